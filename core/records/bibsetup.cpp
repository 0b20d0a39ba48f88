/*
 * Sets the defaults of the bibliography set-up records and reads or writes them as nested,
 * versioned archives. Each Serialize first handles its own version header, then passes its fields
 * in one fixed order that serves both directions, so reordering them would break stored data.
 * Containing records call the Serialize of their parts, each of which adds a header of its own.
 */
#include "bibsetup.h"

namespace {
void StoreHeader(CArchive& ar, WORD minor)
{
    ar << WORD(0) << minor;
}

// Answers the minor version; any major version but 0 is a schema this reader does not know.
WORD LoadHeader(CArchive& ar)
{
    WORD major = 0;
    ar >> major;
    if (major != 0)
        ar.ThrowArchiveException(CArchiveException::badSchema);
    WORD minor = 0;
    ar >> minor;
    return minor;
}

// The argument order is the archive order in both directions. Arguments are references because
// loading writes into them.
template <class... Ints>
void Exchange(CArchive& ar, Ints&... values)
{
    if (ar.IsStoring())
        (ar << ... << values);
    else
        (ar >> ... >> values);
}
}  // namespace

CReferenceListSettings::CReferenceListSettings()
    : m_numberingRun(CStyleRun::Plain(1))
{
    m_title.SetText("Reference List");
    m_suffix.SetText(". ");
}

void CReferenceListSettings::Serialize(CArchive& ar)
{
    // When storing, this is the version written and it also enables the block at the end; when
    // loading, it is replaced by the archive's own.
    WORD minor = 1;
    if (ar.IsStoring())
        StoreHeader(ar, minor);
    else
        minor = LoadHeader(ar);
    m_title.Serialize(ar);
    Exchange(ar, m_listOrder, m_userEdited, m_numberReferences, m_startNumber);
    m_prefix.Serialize(ar);
    m_suffix.Serialize(ar);
    Exchange(ar, m_numberAlignment, m_firstLineIndent, m_hangingIndent, m_lineSpacing, m_spaceAfter);
    // An archive of minor version 0 ends before the run, so reading it would consume the next
    // record's bytes. The current run is kept instead.
    if (minor >= 1)
        m_numberingRun.Serialize(ar);
}

void CFieldSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreHeader(ar, 0);
    else
        LoadHeader(ar);
    Exchange(ar, m_showRecordIds, m_showNotes, m_showAbstract, m_showCallNumber, m_showKeywords, m_useShortForm);
    if (ar.IsStoring())
        m_shortFormFields.Store(ar);
    else
        m_shortFormFields.Load(ar);
    Exchange(ar, m_alternateTextSubstitution, m_extraString);
}

CPageSettings::CPageSettings()
{
    for (int& value : m_fourInts)
        value = 1440;
    for (int& value : m_fiveInts)
        value = 1;
}

void CPageSettings::Serialize(CArchive& ar)
{
    WORD minor = 1;
    if (ar.IsStoring())
        StoreHeader(ar, minor);
    else
        minor = LoadHeader(ar);
    for (int& value : m_fourInts)
        Exchange(ar, value);
    // With a minor version 0 archive these keep their present values, which are 1 in a new object.
    if (minor >= 1) {
        for (int& value : m_fiveInts)
            Exchange(ar, value);
    }
}

CBibliographySettings::CBibliographySettings() : m_fontFace("Times New Roman") {}

void CBibliographySettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreHeader(ar, 0);
    else
        LoadHeader(ar);
    Exchange(ar, m_outputStylePath, m_fontFace, m_fontSize);
    m_referenceList.Serialize(ar);
    m_fields.Serialize(ar);
    m_page.Serialize(ar);
}

CCitationFormatSettings::CCitationFormatSettings()
{
    m_prefix.SetText("(");
    m_suffix.SetText(")");
    m_separator.SetText(";");
    m_fourthText.SetText("-");
}

void CCitationFormatSettings::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreHeader(ar, 0);
    else
        LoadHeader(ar);
    Exchange(ar, m_inTextOrder, m_secondInteger);
    m_prefix.Serialize(ar);
    m_suffix.Serialize(ar);
    m_separator.Serialize(ar);
    Exchange(ar, m_thirdInteger);
    m_fourthText.Serialize(ar);
}

// Replaces the list order 0 that the reference list starts with on its own.
CBibliographySetup::CBibliographySetup()
{
    m_referenceList.m_listOrder = 2;
}

void CBibliographySetup::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        StoreHeader(ar, 0);
    else
        LoadHeader(ar);
    // The base call writes a second header straight after this one; both belong to the format. A
    // bad version found further in throws after earlier fields have already been overwritten.
    CBibliographySettings::Serialize(ar);
    m_citationFormat.Serialize(ar);
}
