// Member numbers of the citation manager's automation objects. Every member is called as a
// method by its number; names are never looked up.
#pragma once

// Search object.
enum : long {
    DISPID_SEARCH_INITIALIZE = 1,
    DISPID_SEARCH_SEARCH = 2,
    DISPID_SEARCH_FORMATCITATION = 3,
    DISPID_SEARCH_GETMARKEDRECORDS = 4,
    DISPID_SEARCH_GETRECORDPREVIEW = 5,
};

// Formatting object.
enum : long {
    DISPID_FORMAT_INITIALIZE = 1,
    DISPID_FORMAT_ADDCITATION = 2,
    DISPID_FORMAT_SETBIBLIOGRAPHYSETUP = 3,
    DISPID_FORMAT_FORMAT = 4,
    DISPID_FORMAT_GETFORMATTEDCITATION = 5,
    DISPID_FORMAT_GETBIBLIOGRAPHY = 6,
    DISPID_FORMAT_LOADOUTPUTSTYLE = 7,
};

// Field-name object and its list object.
enum : long {
    DISPID_FIELDNAMES_GETSUBOBJECT = 1,
    DISPID_FIELDLIST_GETCOUNT = 4,
    DISPID_FIELDLIST_GETHEADERSET = 9,
    DISPID_FIELDLIST_GETSET = 11,
};

// Citation formats of FormatCitation (the "Default Citation Format" items).
enum : short {
    CITATIONFORMAT_AUTHOR_DATE_REFID = 0,
    CITATIONFORMAT_REFID = 1,
};
