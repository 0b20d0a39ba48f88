// The bibliography set-up sheet as a host runs it: pages loaded from a set-up, filled in by a
// user, refused where their values are out of range, and the set-up read back after OK.
#include <gtest/gtest.h>

#include <string>

#include "addinapp.h"
#include "bibsetuppages.h"
#include "citemgr.h"
#include "dialogdriver.h"
#include "hostwindow.h"
#include "winepath.h"
#include "../../platform/styledtext/styledtext.h"

using namespace lq5test;

namespace {

// Drives the real property sheet with scripted input and compares the stored set-up with what was
// typed. RunSheet copies m_setup into three pages, shows them modally while a script acts as the
// user, and saves the pages back only when the sheet ends with OK. Scripts run inside DoModal, so
// any box or dialog a click will open has to be expected through Driver() before that click. The
// citation manager and the styled text control are set up once for the suite, while the manager's
// state and the style path are renewed for each test.
const char kCaption[] = "Configure Bibliography";

std::string Samples(const char* relative) { return SourcePath(std::string("samples/") + relative); }

// A click on an item of a multiple-selection list, which toggles it.
void ClickListItem(DialogHandle d, int id, int index)
{
    HWND list = d.Item(id);
    RECT r{};
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r)), LB_ERR);
    // The first measurement only proves that the index exists. The item is then scrolled towards
    // the top so that it lies within the visible part of the list, and is measured again because
    // scrolling moves it. The click goes to its centre: a rectangle from (0, 26) to (200, 39)
    // gives (100, 32).
    SendMessageA(list, LB_SETTOPINDEX, WPARAM(index), 0);
    SendMessageA(list, LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
}

class BibliographySetupSheet : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The profile gets a key of this suite's own, so settings that go through theApp stay
        // apart from the product's.
        theApp.SetRegistryKey("Lq5 Bibsetup Tests");
        theApp.SetProfileName("Lorvane 5");
        // The title, prefix and suffix boxes are styled text fields, so their control has to be
        // initialised before the first sheet is created.
        InitStyledTextControl(GetModuleHandleA(nullptr), nullptr, nullptr, 0);
        // The sample folders are named before the class objects are registered, so the manager
        // knows its data by the time a page can ask for it. Tear-down goes in reverse, withdrawing
        // the class objects before the control is shut down.
        citemgr::Configure(Samples("databases/").c_str(), Samples("styles/").c_str());
        ASSERT_HRESULT_SUCCEEDED(citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER));
    }
    static void TearDownTestSuite()
    {
        citemgr::RevokeClassObjects();
        ShutdownStyledTextControl();
    }
    void SetUp() override
    {
        // Tests that inject faults or change the manager's state do not undo it themselves; this
        // call is what separates one test from the next.
        citemgr::ResetState();
        // Author-Date is the starting style for every test; those that need another replace the
        // path before running the sheet.
        m_setup.m_outputStylePath = m_authorDate.c_str();
    }

    // Runs the sheet as the hosts build it; the script drives it. Answers DoModal's result and
    // leaves the stored set-up in m_setup after OK.
    INT_PTR RunSheet(Script script)
    {
        // The sheet keeps pointers to the pages, so they are declared before it and outlive it.
        // All three are loaded even if the script visits only one, since all three are saved after
        // OK and must then write back what they were given.
        CBibliographySetup_ReferenceList list;
        CBibliographySetup_Fields fields;
        CBibliographySetup_Font font;
        list.LoadSetup(m_setup);
        fields.LoadSetup(m_setup);
        font.LoadSetup(m_setup);
        CPropertySheet sheet(kCaption);
        sheet.AddPage(&list);
        sheet.AddPage(&fields);
        sheet.AddPage(&font);
        DialogDriver driver;
        // The driver lives on this stack frame, so the pointer is valid only while the sheet runs
        // and is cleared before returning. Scripts reach it through Driver().
        m_driver = &driver;
        driver.Expect(Dialog(kCaption).Owner(m_host.hwnd()).Then(script));
        const INT_PTR result = sheet.DoModal();
        EXPECT_TRUE(driver.AllSeen());
        // The boxes are copied out because the driver that recorded them is gone once this method
        // returns.
        m_shown = driver.MessageBoxes();
        m_driver = nullptr;
        // After Cancel the pages are simply discarded and m_setup is never touched.
        if (result == IDOK) {
            list.SaveSetup(m_setup);
            fields.SaveSetup(m_setup);
            font.SaveSetup(m_setup);
        }
        return result;
    }

    // The driver of the running sheet: scripts expect the boxes that their clicks open.
    DialogDriver& Driver() { return *m_driver; }

    // Null except while RunSheet is running, so Driver() may be called only from inside a script.
    DialogDriver* m_driver = nullptr;
    HostMainWindow m_host;
    CBibliographySetup m_setup;
    // The message boxes of the latest RunSheet call, kept so that a test can check them after the
    // sheet has closed.
    std::vector<BoxRecord> m_shown;
    const std::string m_authorDate = Samples("styles/Author-Date.lqs");
    const std::string m_numbered = Samples("styles/Numbered.lqs");
};

TEST_F(BibliographySetupSheet, PagesShowTheSetUpAndOkStoresWhatTheUserChanged)
{
    m_setup.m_fontFace = "Arial";
    m_setup.m_fontSize = 12;
    // Indents are stored in twips, 1440 to the inch, so 360 appears on the page as 0.250 in.
    m_setup.m_referenceList.m_hangingIndent = 360;
    // Starts at 0 so that the 1 expected at the end can come only from the save after OK.
    m_setup.m_referenceList.m_userEdited = 0;
    // The script never touches this value; it must come through the load and the save unchanged.
    m_setup.m_fields.m_extraString = "kept";
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        EXPECT_EQ(page.TemplateId(), UINT(IDD_BIBSETUP_REFERENCE_LIST));
        EXPECT_EQ(page.GetText(IDC_OUTPUT_STYLE), "Author-Date");
        EXPECT_EQ(page.ComboItem(IDC_REFLIST_ORDER, page.ComboSelection(IDC_REFLIST_ORDER)),
                  "Author/Year/Title");
        EXPECT_EQ(page.ComboCount(IDC_SPACE_AFTER), 5);
        EXPECT_EQ(page.GetText(IDC_HANGING_INDENT), "0.250 in");
        EXPECT_TRUE(page.IsChecked(IDC_NUMBER_REFERENCES));
        page.SelectComboText(IDC_REFLIST_ORDER, "First Author/Year/Title");
        page.SelectComboText(IDC_INTEXT_ORDER, "Date (Descending)");
        page.SelectComboText(IDC_SPACE_AFTER, "Page Break");
        page.Check(IDC_NUMBER_REFERENCES, false);
        // A length may be typed in another unit than the one displayed: 2.54 cm is one inch and is
        // stored as 1440.
        page.SetText(IDC_FIRST_LINE_INDENT, "2.54 cm");

        // Each page is a window of its own, so the handle is fetched again after every change of
        // page. Indexes follow the AddPage order: 0 reference list, 1 fields, 2 font.
        sheet.SelectPage(1);
        page = sheet.ActivePage();
        EXPECT_EQ(page.TemplateId(), UINT(IDD_BIBSETUP_FIELDS));
        EXPECT_TRUE(page.IsChecked(IDC_SHOW_NOTES));
        page.Check(IDC_SHOW_KEYWORDS);
        page.Check(IDC_ALTERNATE_TEXT);

        sheet.SelectPage(2);
        page = sheet.ActivePage();
        EXPECT_EQ(page.GetText(IDC_FONT_SIZE), "12");
        page.SetText(IDC_FONT_FACE, "Courier New");
        page.SetText(IDC_FONT_SIZE, "9");
        sheet.Ok();
    }), IDOK);
    EXPECT_TRUE(m_shown.empty());
    const CReferenceListSettings& list = m_setup.m_referenceList;
    EXPECT_EQ(m_setup.m_outputStylePath, m_authorDate.c_str());
    // Orders and spacing are stored as numbers, not as the texts chosen. Page Break, for example,
    // is stored as 4, the last of the five spacing entries counted from 0.
    EXPECT_EQ(list.m_listOrder, 5);
    EXPECT_EQ(m_setup.m_citationFormat.m_inTextOrder, 3);
    EXPECT_EQ(list.m_spaceAfter, 4);
    EXPECT_EQ(list.m_numberReferences, 0);
    EXPECT_EQ(list.m_firstLineIndent, 1440);
    EXPECT_EQ(list.m_hangingIndent, 360);
    EXPECT_EQ(list.m_userEdited, 1);
    // Ticking one box has two results, the flag of its own and the field's number in the short
    // form set. Field 42 is there although the script did not tick it, because its box was already
    // on; 43 was left alone and must not appear.
    EXPECT_EQ(m_setup.m_fields.m_showKeywords, 1);
    EXPECT_EQ(m_setup.m_fields.m_alternateTextSubstitution, 1);
    EXPECT_TRUE(m_setup.m_fields.m_shortFormFields.Contains(42));  // Show Notes
    EXPECT_TRUE(m_setup.m_fields.m_shortFormFields.Contains(45));  // Show Keywords
    EXPECT_FALSE(m_setup.m_fields.m_shortFormFields.Contains(43));
    EXPECT_EQ(m_setup.m_fields.m_extraString, "kept");
    EXPECT_EQ(m_setup.m_fontFace, "Courier New");
    EXPECT_EQ(m_setup.m_fontSize, 9);
}

TEST_F(BibliographySetupSheet, CancelLeavesTheSetUpAsItWas)
{
    // The style's own settings, not yet edited: OK would mark them edited, Cancel must not.
    m_setup.m_referenceList.m_userEdited = 0;
    m_setup.m_referenceList.m_hangingIndent = 360;
    m_setup.m_fontSize = 11;
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        // Two pages are edited, with values that OK would have accepted (1440 twips and 20
        // points), so the old values can survive only because Cancel drops the edits. This also
        // shows that pages do not write to the set-up while the user types.
        sheet.ActivePage().SetText(IDC_HANGING_INDENT, "1 in");
        sheet.SelectPage(2);
        sheet.ActivePage().SetText(IDC_FONT_SIZE, "20");
        sheet.Cancel();
    }), IDCANCEL);
    EXPECT_EQ(m_setup.m_fontSize, 11);
    EXPECT_EQ(m_setup.m_referenceList.m_hangingIndent, 360);
    EXPECT_EQ(m_setup.m_referenceList.m_userEdited, 0);
}

TEST_F(BibliographySetupSheet, FontSizeOutsideTwoToSeventyTwoIsRefused)
{
    struct Case {
        const char* text;
        // A number out of range and text that is not a number bring different messages: 61714
        // names both limits, 61712 is shown without any values filled in.
        UINT message;  // 0: accepted
    } cases[] = {{"1", 61714}, {"73", 61714}, {"2", 0}, {"72", 0}, {"ten", 61712}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
            sheet.SelectPage(2);
            DialogHandle page = sheet.ActivePage();
            page.SetText(IDC_FONT_SIZE, c.text);
            // The expectation is placed before Ok because the box opens, and is answered, inside
            // that call.
            if (c.message == 61714)
                Driver().Expect(Box(61714, {"2", "72"}).Press(IDOK));
            else if (c.message)
                Driver().Expect(Box(c.message).Press(IDOK));
            sheet.Ok();
            if (c.message) {
                // Still open, on the Font page, until a good size is given.
                ASSERT_TRUE(sheet.IsOpen());
                EXPECT_EQ(sheet.ActivePage().TemplateId(), UINT(IDD_BIBSETUP_FONT));
                EXPECT_EQ(sheet.ActivePage().FocusId(), IDC_FONT_SIZE);
                // The sheet can end only with OK once the value is valid, so refused cases are
                // completed with 10. That is why the check after the sheet expects 10 for "1",
                // "73" and "ten", but 2 and 72 for the accepted texts.
                sheet.ActivePage().SetText(IDC_FONT_SIZE, "10");
                sheet.Ok();
            }
        }), IDOK);
        EXPECT_EQ(m_setup.m_fontSize, c.message ? 10 : atoi(c.text));
    }
}

TEST_F(BibliographySetupSheet, StartNumberOutsideOneTo32767IsRefused)
{
    struct Case {
        const char* text;
        // Text after the leading digits is ignored, so "12a" is accepted as 12. Both 0 and 40000
        // fall outside the range and are refused.
        int stored;  // 0: refused
    } cases[] = {{"0", 0}, {"40000", 0}, {"12a", 12}, {"1", 1}, {"32767", 32767}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The set-up carries over from case to case, so the number is put back to 1 for the check
        // on the page's initial text.
        m_setup.m_referenceList.m_startNumber = 1;
        ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
            DialogHandle page = sheet.ActivePage();
            EXPECT_EQ(page.GetText(IDC_START_NUMBER), "1");
            page.SetText(IDC_START_NUMBER, c.text);
            if (!c.stored) {
                Driver().Expect(Box(61714, {"1", "32767"}).Press(IDOK));
                sheet.Ok();
                ASSERT_TRUE(sheet.IsOpen());
                EXPECT_EQ(sheet.ActivePage().TemplateId(), UINT(IDD_BIBSETUP_REFERENCE_LIST));
                // The refused OK left the sheet on this page, so the handle from the start of the
                // script still serves. 7 is the number expected after a refused case.
                page.SetText(IDC_START_NUMBER, "7");
            }
            sheet.Ok();
        }), IDOK);
        EXPECT_EQ(m_setup.m_referenceList.m_startNumber, c.stored ? c.stored : 7);
    }
}

TEST_F(BibliographySetupSheet, TitlePrefixAndSuffixAreStyledTextFields)
{
    m_setup.m_referenceList.m_title.SetText("Works Cited");
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        EXPECT_EQ(page.GetText(IDC_REFLIST_TITLE), "Works Cited");
        // Not set by this test: a new set-up already ends its numbers with a full stop and a
        // space.
        EXPECT_EQ(page.GetText(IDC_NUMBER_SUFFIX), ". ");
        page.SetText(IDC_REFLIST_TITLE, "Literature");
        page.SetText(IDC_NUMBER_PREFIX, "[");
        // One character over the limit of 63. The title and prefix typed just before are valid and
        // are not typed again, so finding them stored at the end shows that a refused OK loses no
        // other edits.
        page.SetText(IDC_NUMBER_SUFFIX, std::string(64, ']'));
        Driver().Expect(Box(61716, {"63"}).Press(IDOK));
        sheet.Ok();
        EXPECT_EQ(sheet.ActivePage().FocusId(), IDC_NUMBER_SUFFIX);
        page.SetText(IDC_NUMBER_SUFFIX, "]");
        sheet.Ok();
    }), IDOK);
    EXPECT_EQ(m_setup.m_referenceList.m_title.GetText(), "Literature");
    EXPECT_EQ(m_setup.m_referenceList.m_prefix.GetText(), "[");
    EXPECT_EQ(m_setup.m_referenceList.m_suffix.GetText(), "]");
}

// Each styled-text field takes exactly up to its limit: one character more is refused, with the
// user kept in that field.
TEST_F(BibliographySetupSheet, EachStyledTextFieldTakesExactlyUpToItsLimit)
{
    struct Case {
        int id;
        size_t limit;
        // The limit once more as text, since the box is matched by the strings filled into its
        // message.
        const char* limitText;
    } cases[] = {{IDC_REFLIST_TITLE, 255, "255"}, {IDC_NUMBER_PREFIX, 63, "63"}, {IDC_NUMBER_SUFFIX, 63, "63"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
            DialogHandle page = sheet.ActivePage();
            // Both sides of the limit are tried in one run: 256 characters in the title are
            // refused and 255 are stored whole. Each case starts from the set-up the last one
            // saved, so fields already filled to their limit have to pass again.
            page.SetText(c.id, std::string(c.limit + 1, 'x'));
            Driver().Expect(Box(61716, {c.limitText}).Press(IDOK));
            sheet.Ok();
            EXPECT_EQ(sheet.ActivePage().FocusId(), c.id);
            page.SetText(c.id, std::string(c.limit, 'x'));
            sheet.Ok();
        }), IDOK);
        const CReferenceListSettings& list = m_setup.m_referenceList;
        // Picks the stored text that belongs to the control under test, so that one loop can serve
        // all three fields.
        const CStyledText& stored = c.id == IDC_REFLIST_TITLE  ? list.m_title
                                    : c.id == IDC_NUMBER_PREFIX ? list.m_prefix
                                                                : list.m_suffix;
        EXPECT_EQ(stored.GetText(), std::string(c.limit, 'x').c_str());
    }
}

TEST_F(BibliographySetupSheet, AFaceLongerThanThirtyOneCharactersIsRefused)
{
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        sheet.SelectPage(2);
        // A Windows LOGFONT holds 32 characters for the face name including the ending null, which
        // leaves 31 for the name itself.
        sheet.ActivePage().SetText(IDC_FONT_FACE, std::string(32, 'F'));
        Driver().Expect(Box(61716, {"31"}).Press(IDOK));
        sheet.Ok();
        sheet.ActivePage().SetText(IDC_FONT_FACE, std::string(31, 'F'));
        sheet.Ok();
    }), IDOK);
    EXPECT_EQ(m_setup.m_fontFace, std::string(31, 'F').c_str());
}

TEST_F(BibliographySetupSheet, IndentsOutOfRangeKeepTheUserOnTheReferenceListPage)
{
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        // The hanging indent may be negative, down to -8 inches, while the first-line indent
        // starts at 0; hence the two different range messages.
        page.SetText(IDC_HANGING_INDENT, "9 in");
        Driver().Expect(Box("The value should be between -8.000 and 8.000 in.").Icon(MB_ICONEXCLAMATION).Press(IDOK));
        sheet.Ok();
        EXPECT_TRUE(sheet.IsOpen());
        EXPECT_EQ(sheet.ActivePage().FocusId(), IDC_HANGING_INDENT);
        // The hanging indent still reads 9 in at this point, yet the box and the focus concern the
        // first line. The first-line indent is therefore checked first, and one OK reports one
        // error.
        page.SetText(IDC_FIRST_LINE_INDENT, "-1 in");
        Driver().Expect(Box("The value should be between 0.000 and 8.000 in.").Icon(MB_ICONEXCLAMATION).Press(IDOK));
        sheet.Ok();
        EXPECT_EQ(sheet.ActivePage().FocusId(), IDC_FIRST_LINE_INDENT);
        // The upper limit itself is allowed: 8 in is stored as 8 * 1440 = 11520, and -0.5 in as
        // -720.
        page.SetText(IDC_FIRST_LINE_INDENT, "8 in");
        page.SetText(IDC_HANGING_INDENT, "-0.5 in");
        sheet.Ok();
    }), IDOK);
    EXPECT_EQ(m_setup.m_referenceList.m_hangingIndent, -720);
    EXPECT_EQ(m_setup.m_referenceList.m_firstLineIndent, 11520);
}

TEST_F(BibliographySetupSheet, AMissingOutputStyleIsRefusedOnOkAndOnReset)
{
    const std::string gone = Samples("styles/Deleted Meanwhile.lqs");
    m_setup.m_outputStylePath = gone.c_str();
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        // The list shows a style by its file name without folder or extension, while the message
        // gives the full path.
        EXPECT_EQ(page.GetText(IDC_OUTPUT_STYLE), "Deleted Meanwhile");
        Driver().Expect(Box(61729, {gone}).Icon(MB_ICONEXCLAMATION).Press(IDOK));
        page.Click(IDC_RESET_STYLE);
        Driver().Expect(Box(61729, {gone}).Press(IDOK));
        sheet.Ok();
        EXPECT_TRUE(sheet.IsOpen());
        // OK cannot close the sheet while the style file is missing, so the script leaves by
        // Cancel and nothing is stored.
        sheet.Cancel();
    }), IDCANCEL);
}

TEST_F(BibliographySetupSheet, ResetLoadsTheStylesOwnSettingsButNotTheEditedFlag)
{
    m_setup.m_outputStylePath = m_numbered.c_str();
    m_setup.m_referenceList.m_userEdited = 0;
    // The first half uses the page without a window: LoadStyleIntoPage fills the members directly,
    // so they can be read without a sheet.
    CBibliographySetup_ReferenceList page;
    page.LoadSetup(m_setup);
    page.LoadStyleIntoPage(m_numbered.c_str());
    EXPECT_EQ(page.m_title.GetText(), "Bibliography");
    EXPECT_EQ(page.m_nListOrder, 0);
    EXPECT_EQ(page.m_nHangingIndent, 360);
    EXPECT_EQ(page.m_nSpaceAfter, 0);
    EXPECT_EQ(page.m_nInTextOrder, 0);
    CBibliographySetup out;
    // Set to 0 explicitly so that the 1 afterwards can only come from SaveSetup, which marks the
    // list as edited even when its values are the style's own.
    out.m_referenceList.m_userEdited = 0;
    page.SaveSetup(out);
    EXPECT_EQ(out.m_referenceList.m_userEdited, 1);

    // Driven: the button reloads the controls from the style.
    m_setup.m_referenceList.m_hangingIndent = 1440;
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        EXPECT_EQ(page.GetText(IDC_HANGING_INDENT), "1.000 in");
        // Replaces the set-up's 1440 with the style's 360, seen as the change from 1.000 in to
        // 0.250 in. OK then stores the reloaded values like any others.
        page.Click(IDC_RESET_STYLE);
        EXPECT_EQ(page.GetText(IDC_HANGING_INDENT), "0.250 in");
        EXPECT_EQ(page.ComboSelection(IDC_REFLIST_ORDER), 0);
        sheet.Ok();
    }), IDOK);
    EXPECT_EQ(m_setup.m_referenceList.m_hangingIndent, 360);
    EXPECT_EQ(m_setup.m_referenceList.m_title.GetText(), "Bibliography");
}

TEST_F(BibliographySetupSheet, BrowsingAddsAStyleAndChoosingAStyleLoadsItsSettings)
{
    m_setup.m_referenceList.m_hangingIndent = 1440;
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        DialogHandle page = sheet.ActivePage();
        // The list starts with just the style named in the set-up; others come in by browsing.
        EXPECT_EQ(page.ComboCount(IDC_OUTPUT_STYLE), 1);
        // The file dialog is expected before the click that opens it. By the time Click returns,
        // the chosen style has been added, selected and loaded into the page.
        Driver().Expect(lq5test::FileDialog("Open Output Style").Then([&](DialogHandle d) {
            d.ChooseFile(m_numbered);
        }));
        page.Click(IDC_BROWSE_STYLE);
        EXPECT_EQ(page.ComboCount(IDC_OUTPUT_STYLE), 2);
        EXPECT_EQ(page.GetText(IDC_OUTPUT_STYLE), "Numbered");
        EXPECT_EQ(page.GetText(IDC_HANGING_INDENT), "0.250 in");
        EXPECT_EQ(page.GetText(IDC_REFLIST_TITLE), "Bibliography");
        // A style chosen in the list: its settings replace the page's.
        page.SelectComboText(IDC_OUTPUT_STYLE, "Author-Date");
        // The script sends the notification for a finished choice itself, and the page is expected
        // to load the style's settings in answer to it. Author-Date then shows 0.500 in, which is
        // 720 twips.
        page.Command(IDC_OUTPUT_STYLE, CBN_SELENDOK);
        EXPECT_EQ(page.GetText(IDC_HANGING_INDENT), "0.500 in");
        EXPECT_EQ(page.GetText(IDC_REFLIST_TITLE), "References");
        EXPECT_EQ(page.ComboItem(IDC_NUMBER_ALIGNMENT, page.ComboSelection(IDC_NUMBER_ALIGNMENT)), "None");
        // Going back to Numbered makes the final check depend on the last choice: 360 and
        // Bibliography rather than 720 and References.
        page.SelectComboText(IDC_OUTPUT_STYLE, "Numbered");
        page.Command(IDC_OUTPUT_STYLE, CBN_SELENDOK);
        sheet.Ok();
    }), IDOK);
    EXPECT_EQ(m_setup.m_outputStylePath, m_numbered.c_str());
    EXPECT_EQ(m_setup.m_referenceList.m_hangingIndent, 360);
    EXPECT_EQ(m_setup.m_referenceList.m_title.GetText(), "Bibliography");
}

// ---- the Fields page and the Selected Fields dialog

#define kSelectedFields UINT(IDD_SELECTED_FIELDS)

TEST_F(BibliographySetupSheet, SelectedFieldsDriveTheShowBoxes)
{
    m_setup.m_fields.m_shortFormFields.Add(42);
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        sheet.SelectPage(1);
        DialogHandle page = sheet.ActivePage();
        page.Check(IDC_SHOW_RECORD_IDS);
        Driver().Expect(Dialog(kSelectedFields).Then([](DialogHandle d) {
            EXPECT_EQ(d.Caption(), "Selected Fields");
            EXPECT_EQ(d.Send(IDC_FIELDS_LIST, LB_GETCOUNT), 45);
            char item[128] = {};
            d.Send(IDC_FIELDS_LIST, LB_GETTEXT, 0, LPARAM(item));
            // Entries start with the field number in two digits, and an entry's index is that
            // number less one. Field 42 is therefore found at index 41.
            EXPECT_EQ(std::string(item).substr(0, 5), "(01) ");
            // Field 42 (Show Notes) arrives selected.
            EXPECT_GT(d.Send(IDC_FIELDS_LIST, LB_GETSEL, 41), 0);
            EXPECT_EQ(d.GetText(IDC_FIELDS_COUNT), "1 Field(s) Selected");
            d.Click(IDC_SELECT_ALL);
            EXPECT_EQ(d.GetText(IDC_FIELDS_COUNT), "45 Field(s) Selected");
            // The list is emptied first because a click toggles an entry; from here the two clicks
            // select exactly fields 12 and 45.
            d.Click(IDC_SELECT_NONE);
            EXPECT_EQ(d.GetText(IDC_FIELDS_COUNT), "0 Field(s) Selected");
            ClickListItem(d, IDC_FIELDS_LIST, 11);  // field 12
            ClickListItem(d, IDC_FIELDS_LIST, 44);  // field 45
            EXPECT_EQ(d.GetText(IDC_FIELDS_COUNT), "2 Field(s) Selected");
            d.Ok();
        }));
        page.Click(IDC_SELECT_FIELDS);
        // After the dialog's OK the boxes are set again from the chosen fields: 12 ticks the
        // reprint status and 45 the keywords, while notes goes off because 42 is no longer
        // selected.
        EXPECT_TRUE(page.IsChecked(IDC_SHOW_REPRINT_STATUS));
        EXPECT_TRUE(page.IsChecked(IDC_SHOW_KEYWORDS));
        EXPECT_FALSE(page.IsChecked(IDC_SHOW_NOTES));
        EXPECT_FALSE(page.IsChecked(IDC_SHOW_ABSTRACT));
        EXPECT_FALSE(page.IsChecked(IDC_SHOW_CALL_NUMBER));
        // The dialog's list holds fields 1 to 45 only: record IDs do not survive its OK.
        EXPECT_FALSE(page.IsChecked(IDC_SHOW_RECORD_IDS));
        sheet.Ok();
    }), IDOK);
    CFieldSet expected;
    expected.Add(12);
    expected.Add(45);
    // The whole sets are compared, so a field left over from before the dialog would fail the test
    // as well.
    EXPECT_TRUE(m_setup.m_fields.m_shortFormFields == expected);
    EXPECT_EQ(m_setup.m_fields.m_showNotes, 0);
    EXPECT_EQ(m_setup.m_fields.m_showKeywords, 1);
}

TEST_F(BibliographySetupSheet, CancelInSelectedFieldsAndSelectNoneThenOk)
{
    struct Case {
        bool ok;
        bool notesAfter;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ok ? "Select None, OK" : "Cancel");
        // Each case needs an unused set-up, or the second would start from what the first one
        // stored. The new one lacks the path given in SetUp, so it is set again.
        m_setup = CBibliographySetup();
        m_setup.m_outputStylePath = m_authorDate.c_str();
        ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
            sheet.SelectPage(1);
            DialogHandle page = sheet.ActivePage();
            // Makes certain that notes is on before the dialog opens, so that there is something
            // for Select None to remove.
            page.Check(IDC_SHOW_NOTES);
            Driver().Expect(Dialog(kSelectedFields).Then([&](DialogHandle d) {
                d.Click(IDC_SELECT_NONE);
                d.Click(c.ok ? IDOK : IDCANCEL);
            }));
            page.Click(IDC_SELECT_FIELDS);
            // Cancel must leave the box ticked although Select None was clicked. With OK an empty
            // selection is accepted and clears the box, and the stored set has to agree with the
            // page in both cases.
            EXPECT_EQ(page.IsChecked(IDC_SHOW_NOTES), c.notesAfter);
            sheet.Ok();
        }), IDOK);
        EXPECT_EQ(m_setup.m_fields.m_shortFormFields.Contains(42), c.notesAfter);
        if (c.ok) {
            EXPECT_TRUE(m_setup.m_fields.m_shortFormFields.IsEmpty());
        }
    }
}

TEST_F(BibliographySetupSheet, FieldNamesThatCannotBeFetchedLeaveOnlyCancel)
{
    // The field and its flag are set together, so the page opens with the abstract box ticked and
    // the test can see whether the failed dialog disturbs either of them.
    m_setup.m_fields.m_shortFormFields.Add(43);
    m_setup.m_fields.m_showAbstract = 1;
    citemgr::SetFault("FieldNames.Create", "fail");
    ASSERT_EQ(RunSheet([&](DialogHandle sheet) {
        sheet.SelectPage(1);
        DialogHandle page = sheet.ActivePage();
        // The two expectations follow the order of events: the failure is reported first, then the
        // dialog opens with an empty list.
        Driver().Expect(AnyBox().Press(IDOK));  // the failed connection, reported
        Driver().Expect(Dialog(kSelectedFields).Then([](DialogHandle d) {
            EXPECT_EQ(d.Send(IDC_FIELDS_LIST, LB_GETCOUNT), 0);
            EXPECT_EQ(d.GetText(IDC_FIELDS_COUNT), "%d Field(s) Selected");
            // With OK disabled, an empty list cannot replace the user's fields. Cancel is the way
            // out, and field 43 is still stored after the sheet's own OK.
            EXPECT_FALSE(d.IsEnabled(IDOK));
            d.Cancel();
        }));
        page.Click(IDC_SELECT_FIELDS);
        EXPECT_TRUE(page.IsChecked(IDC_SHOW_ABSTRACT));
        sheet.Ok();
    }), IDOK);
    EXPECT_TRUE(m_setup.m_fields.m_shortFormFields.Contains(43));
}

}  // namespace
