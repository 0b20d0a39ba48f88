// The bibliography set-up: how the citation manager formats a document's citations and its
// reference list. Every record's archive starts with a u16 major version (always 0) and a u16
// minor version; a major version other than 0 is refused with badSchema.
#pragma once

#include "fieldset.h"
#include "styledtext.h"

class CReferenceListSettings : public CObject {
public:
    CReferenceListSettings();
    void Serialize(CArchive& ar) override;  // minor version 1; the numbering run needs 1 or more
    const char* GetRuntimeClassName() const override { return "CReferenceListSettings"; }

    CStyledText m_title;          // "Reference List"
    int m_listOrder = 0;          // 0 "Manuscript Order" .. 6 "First Author-Title/Title/Year"
    int m_userEdited = 1;
    int m_numberReferences = 1;
    int m_startNumber = 1;
    CStyleRun m_numberingRun;     // length 1, otherwise plain
    CStyledText m_prefix;         // empty
    CStyledText m_suffix;         // ". "
    int m_numberAlignment = 1;    // 0 "Left", 1 "Right", 2 "None"
    int m_firstLineIndent = 0;    // twips
    int m_hangingIndent = 0;      // twips
    int m_lineSpacing = 0;        // 0 "Single", 1 "1.5 Lines", 2 "Double"
    int m_spaceAfter = 1;         // 0 "None", 1 "Single", 2 "1.5 Lines", 3 "Double", 4 "Page Break"
};

class CFieldSettings : public CObject {
public:
    void Serialize(CArchive& ar) override;  // minor version 0
    const char* GetRuntimeClassName() const override { return "CFieldSettings"; }

    int m_showRecordIds = 0;
    int m_showNotes = 1;
    int m_showAbstract = 0;
    int m_showCallNumber = 0;
    int m_showKeywords = 0;
    int m_useShortForm = 0;
    CFieldSet m_shortFormFields;
    int m_alternateTextSubstitution = 0;
    CString m_extraString;  // carried unchanged
};

// Values no page edits; they come from the output style and go back unchanged.
class CPageSettings : public CObject {
public:
    CPageSettings();
    void Serialize(CArchive& ar) override;  // minor version 1; the five ints need 1 or more
    const char* GetRuntimeClassName() const override { return "CPageSettings"; }

    int m_fourInts[4];  // 1440 each
    int m_fiveInts[5];  // 1 each
};

class CBibliographySettings : public CObject {
public:
    CBibliographySettings();
    void Serialize(CArchive& ar) override;  // minor version 0
    const char* GetRuntimeClassName() const override { return "CBibliographySettings"; }

    CString m_outputStylePath;  // ".lqs"
    CString m_fontFace;         // "Times New Roman"
    int m_fontSize = 10;        // points
    CReferenceListSettings m_referenceList;
    CFieldSettings m_fields;
    CPageSettings m_page;
};

class CCitationFormatSettings : public CObject {
public:
    CCitationFormatSettings();
    void Serialize(CArchive& ar) override;  // minor version 0
    const char* GetRuntimeClassName() const override { return "CCitationFormatSettings"; }

    int m_inTextOrder = 0;    // 0 "Citation Order", 1 "Author/Date", 2 "Date (Ascending)", 3 "Date (Descending)"
    int m_secondInteger = 0;  // carried unchanged
    CStyledText m_prefix;     // "("
    CStyledText m_suffix;     // ")"
    CStyledText m_separator;  // ";"
    int m_thirdInteger = 1;   // carried unchanged
    CStyledText m_fourthText; // "-", carried unchanged
};

class CBibliographySetup : public CBibliographySettings {
public:
    CBibliographySetup();  // list order 2, "Author/Year/Title"
    void Serialize(CArchive& ar) override;  // minor version 0: the settings, then the citation format
    const char* GetRuntimeClassName() const override { return "CBibliographySetup"; }

    CCitationFormatSettings m_citationFormat;
};
