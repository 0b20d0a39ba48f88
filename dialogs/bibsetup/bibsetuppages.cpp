/*
 * Edits a bibliography set-up through a modal three-page property sheet. LoadSetup copies the
 * set-up into a page's members before the sheet opens, DoDataExchange moves them to and from the
 * controls, and SaveSetup copies them back only after OK. Choosing an output style replaces the
 * first page's list settings by those read from the style file. On the second page the check boxes
 * and a field set hold overlapping state, which is brought into line at each exchange and after
 * the field-selection dialog. Lists are filled before the base OnInitDialog, because that call
 * runs the first exchange.
 */
#include "bibsetuppages.h"

#include <cstdio>

#include "citemgrdispatch.h"
#include "fieldnames.h"
#include "helpers.h"
#include "identifydlg.h"
#include "measurement.h"
#include "paigeedit.h"
#include "paths.h"

namespace {

// The items of the pages' drop-down lists; a selection is stored as its index.
const char* const kListOrders[] = {"Manuscript Order", "Author/Title/Year", "Author/Year/Title",
                                   "Author-Title/Title/Year", "First Author/Title/Year",
                                   "First Author/Year/Title", "First Author-Title/Title/Year"};
// Index 0 is the page's default. This value is stored in the citation format, while the other
// lists' values go into the reference-list settings.
const char* const kInTextOrders[] = {"Citation Order", "Author/Date", "Date (Ascending)",
                                     "Date (Descending)"};
// The page's default of 1 is "Right".
const char* const kAlignments[] = {"Left", "Right", "None"};
const char* const kLineSpacings[] = {"Single", "1.5 Lines", "Double"};
// The indexes are shifted by one against kLineSpacings: "Single" is 0 there and 1 here, so a value
// of one list cannot be used for the other.
const char* const kSpacesAfter[] = {"None", "Single", "1.5 Lines", "Double", "Page Break"};

// The array is taken by reference so that N is deduced and the loop covers the whole list. A
// missing control is skipped without an error.
template <size_t N>
void FillList(CWnd* page, int id, const char* const (&items)[N])
{
    HWND combo = ::GetDlgItem(page->m_hWnd, id);
    if (!combo)
        return;
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Items are added in array order, and DDX_CBIndex later stores the position. Reordering an
    // array, or giving the combo box a sorted style, would change the meaning of values already
    // saved.
    for (const char* item : items)
        ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

}  // namespace

void FillStyleCombo(CFileListComboBox& box)
{
    box.ResetContent();
    box.Fill(GetStyleSearchPath(), ".lqs");
    box.Refill();
}

// ---- Reference List

BEGIN_MESSAGE_MAP(CBibliographySetup_ReferenceList, CPropertyPage)
    ON_BN_CLICKED(IDC_BROWSE_STYLE, OnBrowseStyle)
    ON_BN_CLICKED(IDC_RESET_STYLE, OnResetStyle)
    ON_CONTROL(CBN_SELENDOK, IDC_OUTPUT_STYLE, OnSelEndOkStyle)
END_MESSAGE_MAP()

CBibliographySetup_ReferenceList::CBibliographySetup_ReferenceList()
    : CPropertyPage(IDD_BIBSETUP_REFERENCE_LIST)
{
    // These texts only serve until LoadSetup or a loaded style replaces them.
    CString title;
    title.LoadString(IDS_REFERENCE_LIST_TITLE);
    m_title.SetText(title);
    m_suffix.SetText(". ");
}

CBibliographySetup_ReferenceList::~CBibliographySetup_ReferenceList() = default;

void CBibliographySetup_ReferenceList::LoadSetup(const CBibliographySetup& setup)
{
    m_strOutputStyle = setup.m_outputStylePath;
    LoadListSettings(setup.m_referenceList, setup.m_citationFormat.m_inTextOrder);
}

// Shared by LoadSetup and LoadStyleIntoPage, so a set-up and a style file fill the same members.
// The in-text order is a separate argument because it belongs to the citation format. A new list
// setting has to be added here, in SaveSetup and in DoDataExchange.
void CBibliographySetup_ReferenceList::LoadListSettings(const CReferenceListSettings& list,
                                                        int inTextOrder)
{
    m_title = list.m_title;
    m_nListOrder = list.m_listOrder;
    m_bNumberReferences = list.m_numberReferences;
    m_nStartNumber = list.m_startNumber;
    m_numberingRun = list.m_numberingRun;
    m_prefix = list.m_prefix;
    m_suffix = list.m_suffix;
    m_nAlignment = list.m_numberAlignment;
    m_nFirstLineIndent = list.m_firstLineIndent;
    m_nHangingIndent = list.m_hangingIndent;
    m_nLineSpacing = list.m_lineSpacing;
    m_nSpaceAfter = list.m_spaceAfter;
    m_nInTextOrder = inTextOrder;
}

void CBibliographySetup_ReferenceList::SaveSetup(CBibliographySetup& setup)
{
    CReferenceListSettings& list = setup.m_referenceList;
    setup.m_outputStylePath = m_strOutputStyle;
    list.m_title = m_title;
    list.m_listOrder = m_nListOrder;
    list.m_numberReferences = m_bNumberReferences;
    list.m_startNumber = m_nStartNumber;
    list.m_numberingRun = m_numberingRun;
    list.m_prefix = m_prefix;
    list.m_suffix = m_suffix;
    list.m_numberAlignment = m_nAlignment;
    list.m_firstLineIndent = m_nFirstLineIndent;
    list.m_hangingIndent = m_nHangingIndent;
    list.m_lineSpacing = m_nLineSpacing;
    list.m_spaceAfter = m_nSpaceAfter;
    list.m_userEdited = 1;
    setup.m_citationFormat.m_inTextOrder = m_nInTextOrder;
}

// Each DDV check directly follows the exchange of its own control, because a failed check returns
// the focus to the control prepared last. The style box's exchange takes no control id, hence the
// explicit PrepareCtrl before it.
void CBibliographySetup_ReferenceList::DoDataExchange(CDataExchange* dx)
{
    dx->PrepareCtrl(IDC_OUTPUT_STYLE);
    m_styleBox.DDX_FilePath(dx, m_strOutputStyle);
    DDV_FileMustExist(dx, m_strOutputStyle);
    DDX_PaigeText(dx, IDC_REFLIST_TITLE, m_title);
    DDV_MaxChars(dx, m_title.GetText(), 255);
    DDX_CBIndex(dx, IDC_REFLIST_ORDER, m_nListOrder);
    DDX_CBIndex(dx, IDC_INTEXT_ORDER, m_nInTextOrder);
    DDX_Check(dx, IDC_NUMBER_REFERENCES, m_bNumberReferences);
    // The number and its character formatting travel together: m_numberingRun is exchanged here
    // and saved next to m_nStartNumber.
    DDX_PaigeNumber(dx, IDC_START_NUMBER, m_nStartNumber, m_numberingRun);
    DDV_MinMaxInt(dx, m_nStartNumber, 1, 32767);
    DDX_PaigeText(dx, IDC_NUMBER_PREFIX, m_prefix);
    DDV_MaxChars(dx, m_prefix.GetText(), 63);
    DDX_PaigeText(dx, IDC_NUMBER_SUFFIX, m_suffix);
    DDV_MaxChars(dx, m_suffix.GetText(), 63);
    DDX_CBIndex(dx, IDC_NUMBER_ALIGNMENT, m_nAlignment);
    DDX_Measurement(dx, IDC_FIRST_LINE_INDENT, m_nFirstLineIndent);
    // Limits are in twips, 1440 to the inch, so 11520 is 8 inches. The first-line indent cannot be
    // negative, but the hanging indent below may go 8 inches either way.
    DDV_Measurement(dx, m_nFirstLineIndent, 0, 11520);
    DDX_Measurement(dx, IDC_HANGING_INDENT, m_nHangingIndent);
    DDV_Measurement(dx, m_nHangingIndent, -11520, 11520);
    DDX_CBIndex(dx, IDC_LINE_SPACING, m_nLineSpacing);
    DDX_CBIndex(dx, IDC_SPACE_AFTER, m_nSpaceAfter);
}

BOOL CBibliographySetup_ReferenceList::OnInitDialog()
{
    // The box must be attached to its control before FillStyleCombo can put entries into it.
    m_styleBox.SubclassDlgItem(IDC_OUTPUT_STYLE, this);
    m_styleBox.m_strExtension = ".lqs";
    FillStyleCombo(m_styleBox);
    FillList(this, IDC_REFLIST_ORDER, kListOrders);
    FillList(this, IDC_INTEXT_ORDER, kInTextOrders);
    FillList(this, IDC_NUMBER_ALIGNMENT, kAlignments);
    FillList(this, IDC_LINE_SPACING, kLineSpacings);
    FillList(this, IDC_SPACE_AFTER, kSpacesAfter);
    // The base call copies the members into the controls. Selecting an index in a list that is
    // still empty would fail, so the lists are filled above.
    CPropertyPage::OnInitDialog();
    return TRUE;
}

void CBibliographySetup_ReferenceList::OnBrowseStyle()
{
    // A local path is used instead of m_strOutputStyle, so cancelling the browse leaves both the
    // member and the box as they were.
    CString path;
    {
        CDataExchange dx(this, TRUE);
        dx.PrepareCtrl(IDC_OUTPUT_STYLE);
        m_styleBox.DDX_FilePath(&dx, path);
    }
    // Browsing starts in the folder of the style now in the box, or in the styles directory when
    // the box is empty.
    const CString start = path.IsEmpty() ? GetStylesDirectory() : GetFolder(path);
    CString chosen;
    if (!BrowseForOutputStyle(start, chosen))
        return;
    {
        CDataExchange dx(this, FALSE);
        dx.PrepareCtrl(IDC_OUTPUT_STYLE);
        m_styleBox.DDX_FilePath(&dx, chosen);
    }
    // The chosen path is now in the box, and OnResetStyle reads it back from there, so a browsed
    // style passes the same file check and loading as a reset.
    OnResetStyle();
}

// Works from the path in the box, not from m_strOutputStyle, and discards changes made to the list
// settings on this page by loading the style again.
void CBibliographySetup_ReferenceList::OnResetStyle()
{
    CString path;
    CDataExchange dx(this, TRUE);
    dx.PrepareCtrl(IDC_OUTPUT_STYLE);
    m_styleBox.DDX_FilePath(&dx, path);
    DDV_FileMustExist(&dx, path);
    LoadStyleIntoPage(path);
}

void CBibliographySetup_ReferenceList::OnSelEndOkStyle()
{
    const int selected = m_styleBox.GetCurSel();
    if (selected < 0)
        return;
    // The path is looked up by list index because the box's text may not yet show the new choice
    // when CBN_SELENDOK arrives.
    const CString path = m_styleBox.GetPath(selected);
    CDataExchange dx(this, TRUE);
    dx.PrepareCtrl(IDC_OUTPUT_STYLE);
    DDV_FileMustExist(&dx, path);
    LoadStyleIntoPage(path);
}

void CBibliographySetup_ReferenceList::LoadStyleIntoPage(const char* path)
{
    // The style is read into locals first, so the early return below leaves the page's members
    // untouched.
    CReferenceListSettings list;
    CCitationFormatSettings format;
    {
        CFormatDispatch formatter;
        if (!formatter.Initialize())
            return;
        formatter.LoadOutputStyle(path, list, format);
    }
    m_strOutputStyle = path;
    LoadListSettings(list, format.m_inTextOrder);
    // Before the page has a window only the members are set, and OnInitDialog shows them later.
    // With a window, this overwrites edits in the controls that have not yet been read into the
    // members.
    if (m_hWnd)
        UpdateData(FALSE);
}

// ---- Fields

BEGIN_MESSAGE_MAP(CBibliographySetup_Fields, CPropertyPage)
    ON_BN_CLICKED(IDC_SELECT_FIELDS, OnSelectFields)
END_MESSAGE_MAP()

CBibliographySetup_Fields::CBibliographySetup_Fields() : CPropertyPage(IDD_BIBSETUP_FIELDS) {}

CBibliographySetup_Fields::~CBibliographySetup_Fields() = default;

void CBibliographySetup_Fields::LoadSetup(const CBibliographySetup& setup)
{
    const CFieldSettings& fields = setup.m_fields;
    m_bShowRecordIds = fields.m_showRecordIds;
    m_bShowNotes = fields.m_showNotes;
    m_bShowAbstract = fields.m_showAbstract;
    m_bShowCallNumber = fields.m_showCallNumber;
    m_bShowKeywords = fields.m_showKeywords;
    m_bUseShortForm = fields.m_useShortForm;
    m_bAlternateText = fields.m_alternateTextSubstitution;
    // Reprint status is taken from the field set, whereas the other five "Show" boxes come from
    // flags of their own. SaveSetup accordingly returns it only as a bit of m_shortFormFields.
    m_bShowReprintStatus = fields.m_shortFormFields.Contains(kReprintStatusField) ? 1 : 0;
    m_selectedFields = fields.m_shortFormFields;
    // Carried through unchanged, so that saving gives back what the set-up held.
    m_strFieldSettings = fields.m_extraString;
}

void CBibliographySetup_Fields::SaveSetup(CBibliographySetup& setup)
{
    CFieldSettings& fields = setup.m_fields;
    fields.m_showRecordIds = m_bShowRecordIds;
    fields.m_showNotes = m_bShowNotes;
    fields.m_showAbstract = m_bShowAbstract;
    fields.m_showCallNumber = m_bShowCallNumber;
    fields.m_showKeywords = m_bShowKeywords;
    fields.m_useShortForm = m_bUseShortForm;
    fields.m_alternateTextSubstitution = m_bAlternateText;
    fields.m_shortFormFields = m_selectedFields;
    fields.m_extraString = m_strFieldSettings;
}

// Writes only the six mirrored bits; other fields chosen in the dialog keep their state. With
// m_bShowNotes at 1, for example, bit 42 is set whatever it was before.
void CBibliographySetup_Fields::UpdateFieldMask()
{
    m_selectedFields.Set(kRecordIdsField, m_bShowRecordIds);
    m_selectedFields.Set(kReprintStatusField, m_bShowReprintStatus);
    m_selectedFields.Set(kNotesField, m_bShowNotes);
    m_selectedFields.Set(kAbstractField, m_bShowAbstract);
    m_selectedFields.Set(kCallNumberField, m_bShowCallNumber);
    m_selectedFields.Set(kKeywordsField, m_bShowKeywords);
}

void CBibliographySetup_Fields::UpdateFieldChecks()
{
    m_bShowRecordIds = m_selectedFields.Contains(kRecordIdsField) ? 1 : 0;
    m_bShowReprintStatus = m_selectedFields.Contains(kReprintStatusField) ? 1 : 0;
    m_bShowNotes = m_selectedFields.Contains(kNotesField) ? 1 : 0;
    m_bShowAbstract = m_selectedFields.Contains(kAbstractField) ? 1 : 0;
    m_bShowCallNumber = m_selectedFields.Contains(kCallNumberField) ? 1 : 0;
    m_bShowKeywords = m_selectedFields.Contains(kKeywordsField) ? 1 : 0;
}

void CBibliographySetup_Fields::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_SHOW_RECORD_IDS, m_bShowRecordIds);
    DDX_Check(dx, IDC_SHOW_REPRINT_STATUS, m_bShowReprintStatus);
    DDX_Check(dx, IDC_SHOW_NOTES, m_bShowNotes);
    DDX_Check(dx, IDC_SHOW_ABSTRACT, m_bShowAbstract);
    DDX_Check(dx, IDC_SHOW_CALL_NUMBER, m_bShowCallNumber);
    DDX_Check(dx, IDC_SHOW_KEYWORDS, m_bShowKeywords);
    DDX_Check(dx, IDC_USE_SHORT_FORM, m_bUseShortForm);
    DDX_Check(dx, IDC_ALTERNATE_TEXT, m_bAlternateText);
    // Runs in both directions, so even the first display makes the set follow the boxes. If the
    // page is never opened, no exchange takes place and SaveSetup returns the set as loaded.
    UpdateFieldMask();
}

BOOL CBibliographySetup_Fields::OnInitDialog() { return CPropertyPage::OnInitDialog(); }

void CBibliographySetup_Fields::OnSelectFields()
{
    // Brings the current check marks into m_selectedFields first, so that the dialog opens with
    // them.
    UpdateData(TRUE);
    CSelectedFieldsDlg dlg(&m_selectedFields, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Must come before UpdateData(FALSE), whose exchange ends in UpdateFieldMask. If field 42 was
    // deselected in the dialog, this turns m_bShowNotes to 0; without it the old 1 would set bit
    // 42 again and undo the choice.
    UpdateFieldChecks();
    UpdateData(FALSE);
}

// ---- Font

BEGIN_MESSAGE_MAP(CBibliographySetup_Font, CPropertyPage)
END_MESSAGE_MAP()

CBibliographySetup_Font::CBibliographySetup_Font() : CPropertyPage(IDD_BIBSETUP_FONT) {}

CBibliographySetup_Font::~CBibliographySetup_Font() = default;

void CBibliographySetup_Font::LoadSetup(const CBibliographySetup& setup)
{
    m_strFace = setup.m_fontFace;
    m_nPointSize = setup.m_fontSize;
}

void CBibliographySetup_Font::SaveSetup(CBibliographySetup& setup)
{
    setup.m_fontFace = m_strFace;
    setup.m_fontSize = m_nPointSize;
}

void CBibliographySetup_Font::DoDataExchange(CDataExchange* dx)
{
    DDX_CBString(dx, IDC_FONT_FACE, m_strFace);
    DDV_MaxChars(dx, m_strFace, 31);
    DDX_Text(dx, IDC_FONT_SIZE, m_nPointSize);
    // The size is limited to 2 to 72 points, whether typed or picked from the list.
    DDV_MinMaxInt(dx, m_nPointSize, 2, 72);
}

BOOL CBibliographySetup_Font::OnInitDialog()
{
    // Without a default printer the list stays empty; a face can still be typed.
    FillFontNameCombo(::GetDlgItem(m_hWnd, IDC_FONT_FACE));
    FillFontSizeCombo(::GetDlgItem(m_hWnd, IDC_FONT_SIZE));
    CPropertyPage::OnInitDialog();
    return TRUE;
}

// ---- Selected Fields

BEGIN_MESSAGE_MAP(CSelectedFieldsDlg, CDialog)
    ON_BN_CLICKED(IDC_SELECT_ALL, OnSelectAll)
    ON_BN_CLICKED(IDC_SELECT_NONE, OnSelectNone)
    ON_LBN_SELCHANGE(IDC_FIELDS_LIST, OnSelChangeList)
END_MESSAGE_MAP()

CSelectedFieldsDlg::CSelectedFieldsDlg(CFieldSet* fields, CWnd* parent)
    : CDialog(IDD_SELECTED_FIELDS, parent), m_pFields(fields)
{
}

CSelectedFieldsDlg::~CSelectedFieldsDlg() = default;

// Works directly on the caller's set, which is written when OK runs the exchange in the saving
// direction. Cancel runs no such exchange.
void CSelectedFieldsDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_FIELDS_COUNT, m_countLabel);
    DDX_FieldSetListBox(dx, IDC_FIELDS_LIST, *m_pFields);
}

BOOL CSelectedFieldsDlg::OnInitDialog()
{
    CFieldNameTable names;
    if (!names.Load() || !names.m_header) {
        // The failure has been reported. With no names to choose from, OK would only empty
        // the caller's set; Cancel is the way out.
        if (HWND ok = ::GetDlgItem(m_hWnd, IDOK))
            ::EnableWindow(ok, FALSE);
        // Leaving before CDialog::OnInitDialog means m_countLabel never gets a window, the case in
        // which ShowSelectedCount returns at once.
        return FALSE;
    }
    HWND list = ::GetDlgItem(m_hWnd, IDC_FIELDS_LIST);
    // Numbering starts at 1, so field 0, the record ids, has no row and can be switched only by
    // its check box on the Fields page. Field i lands in row i - 1, and the two-digit prefix keeps
    // that order even in a sorted list box.
    for (int i = 1; i <= FIELDSET_LAST_FIELD; ++i) {
        char item[128];
        snprintf(item, sizeof item, "(%02d) %s", i, names.m_header->GetName(i));
        ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // The rows must exist by now, since this exchange marks the ones in the set. It also attaches
    // m_countLabel, which the next line reads.
    CDialog::OnInitDialog();
    // The label's original text is kept before ShowSelectedCount overwrites it; later updates need
    // its %d again.
    m_countLabel.GetWindowText(m_strLabelFormat);
    ShowSelectedCount();
    return TRUE;
}

void CSelectedFieldsDlg::ShowSelectedCount()
{
    if (!m_countLabel.m_hWnd)
        return;
    const int count = int(SendDlgItemMessage(IDC_FIELDS_LIST, LB_GETSELCOUNT));
    // The format is the label's own text, which holds one %d.
    char text[256];
    // The label text is split around %d and never used as a format itself, so another percent sign
    // in it does no harm. For "%d fields" and a count of 3, at is 0, Left gives nothing, Mid(2)
    // gives " fields" and the result is "3 fields". A negative count, the list box's error value,
    // is shown as 0.
    const int at = m_strLabelFormat.Find("%d");
    if (at < 0)
        snprintf(text, sizeof text, "%s", static_cast<const char*>(m_strLabelFormat));
    else
        snprintf(text, sizeof text, "%s%d%s", static_cast<const char*>(m_strLabelFormat.Left(at)),
                 count < 0 ? 0 : count, static_cast<const char*>(m_strLabelFormat.Mid(at + 2)));
    m_countLabel.SetWindowText(text);
}

void CSelectedFieldsDlg::OnSelectAll()
{
    const int count = int(SendDlgItemMessage(IDC_FIELDS_LIST, LB_GETCOUNT));
    if (count > 0)
        SendDlgItemMessage(IDC_FIELDS_LIST, LB_SELITEMRANGEEX, 0, count - 1);
    // LB_SELITEMRANGEEX sends no LBN_SELCHANGE, so the count has to be refreshed here.
    ShowSelectedCount();
}

// Passing the range backwards makes LB_SELITEMRANGEEX deselect: with 45 rows, 0 to 44 selects them
// and 44 to 0 clears them.
void CSelectedFieldsDlg::OnSelectNone()
{
    const int count = int(SendDlgItemMessage(IDC_FIELDS_LIST, LB_GETCOUNT));
    if (count > 0)
        SendDlgItemMessage(IDC_FIELDS_LIST, LB_SELITEMRANGEEX, count - 1, 0);
    ShowSelectedCount();
}

void CSelectedFieldsDlg::OnSelChangeList() { ShowSelectedCount(); }

BOOL RunBibliographySetupSheet(UINT captionId, CBibliographySetup& setup)
{
    // The pages are declared before the sheet and so outlive it, as the sheet holds pointers to
    // them.
    CBibliographySetup_ReferenceList referenceList;
    CBibliographySetup_Fields fields;
    CBibliographySetup_Font font;
    referenceList.LoadSetup(setup);
    fields.LoadSetup(setup);
    font.LoadSetup(setup);
    CPropertySheet sheet(captionId);
    // Removes the Apply button, leaving OK as the single point at which changes are taken over.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&referenceList);
    sheet.AddPage(&fields);
    sheet.AddPage(&font);
    {
        // The pages live on this stack: an exception from the sheet takes the hook away and
        // destroys them on its way.
        struct ShortcutHook {
            ShortcutHook() { InstallPaigeShortcutHook(); }
            ~ShortcutHook() { RemovePaigeShortcutHook(); }
        } hook;
        if (sheet.DoModal() != IDOK)
            return FALSE;
    }
    // The pages write separate parts of the set-up, so their order here does not matter. OK marks
    // the reference list as user-edited even if nothing was changed.
    referenceList.SaveSetup(setup);
    fields.SaveSetup(setup);
    font.SaveSetup(setup);
    return TRUE;
}
