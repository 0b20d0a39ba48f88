// The set-up dialogs of Scan Document, Revert to Original Text (with its confirmation) and
// Unformat Citations, driven as a user drives them; the settings they keep live under the
// tests' own registry key.
#include <gtest/gtest.h>

#include <string>

#include "addinapp.h"
#include "appwindowtest.h"
#include "dialogdriver.h"
#include "scanrevertdlg.h"
#include "settings.h"
#include "winepath.h"

using namespace lq5test;

namespace {

// The text of the look-in box's first entry. A dialog closed on it hands back an empty
// m_strDatabase, not this text.
const char kAllOpen[] = "[All Open Databases]";
const int IDC_LOOK_IN_BOX = 1032;
const int IDC_FORMAT = 1038;

std::string Samples(const char* relative) { return SourcePath(std::string("samples/") + relative); }

// Builds the message expected for a delimiter over `limit` characters: string 61716 with its "%1"
// replaced by the number, so 8 puts "8" there. The loaded string must contain "%1"; otherwise find
// returns npos and replace throws out_of_range.
std::string TooLong(int limit)
{
    std::string text = LoadText(61716);
    text.replace(text.find("%1"), 2, std::to_string(limit));
    return text;
}

// Types into a control as the keyboard does, one character at a time.
void Type(DialogHandle d, int id, const std::string& text)
{
    // The BYTE cast keeps a character above 127 from being sign-extended into a huge WPARAM where
    // char is signed.
    for (char ch : text)
        SendMessageA(d.Item(id), WM_CHAR, WPARAM(BYTE(ch)), 1);
}

// Gives each test an application window to own the dialogs and a shared citation format of 0. A
// test that needs another starting format calls SetFormat itself before it opens a dialog.
class SetupDialogs : public AppWindowTest {
protected:
    static void SetUpTestSuite()
    {
        // Runs once, before the first SetUp, because SetUp already writes a profile value and that
        // must land under the tests' own key.
        theApp.SetRegistryKey("Lq5 Scan Revert Tests");
        theApp.SetProfileName("Lorvane 5");
    }
    void SetUp() override
    {
        AppWindowTest::SetUp();
        SetFormat(0);
    }
    static void SetFormat(int format)
    {
        // The profile entry is written first and the global assigned anew after it, so both start
        // from the same format whatever the previous test left behind.
        theApp.WriteProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", format);
        theDefaultCitationFormat = CProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 0);
    }
    // The fallback 99 is none of the format indexes used here, so a missing entry fails a
    // comparison with 0 or 1 instead of passing as format 0.
    static UINT StoredFormat() { return theApp.GetProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 99); }
};

TEST_F(SetupDialogs, ScanOpensOnItsMembersAndReturnsWhatTheUserChose)
{
    // Starts from 1, which is not the fixture's format, so the combo selection proves that the
    // dialog read the setting. Choosing 0 later then shows up as a change in both the member and
    // the profile.
    SetFormat(1);
    CScanDlg dlg;
    dlg.m_strLeftDelimiter = "{";
    dlg.m_strRightDelimiter = "}";
    DialogDriver driver;
    // The script has to be queued before DoModal, which does not return until the script has
    // closed the dialog.
    driver.Expect(Dialog(ScanTemplate()).Owner(m_main.m_hWnd).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Scan Document");
        EXPECT_TRUE(d.Has(ID_HELP));
        EXPECT_EQ(d.GetText(IDC_LEFT_DELIMITER), "{");
        EXPECT_FALSE(d.IsChecked(IDC_SCAN_IDENTIFYING_TEXT));
        EXPECT_FALSE(d.IsChecked(IDC_SCAN_RECORD_IDS));
        EXPECT_EQ(d.ComboCount(IDC_LOOK_IN_BOX), 1);  // no recent databases
        EXPECT_EQ(d.GetText(IDC_LOOK_IN_BOX), kAllOpen);
        ASSERT_EQ(d.ComboCount(IDC_FORMAT), 2);
        EXPECT_EQ(d.ComboItem(IDC_FORMAT, 0), "Author Date RefID");
        EXPECT_EQ(d.ComboItem(IDC_FORMAT, 1), "RefID");
        EXPECT_EQ(d.ComboSelection(IDC_FORMAT), 1);
        d.Check(IDC_SCAN_RECORD_IDS);
        d.Check(IDC_GENERATE_AFTERWARDS);
        d.SetText(IDC_RIGHT_DELIMITER, "]]");
        d.SelectCombo(IDC_FORMAT, 0);
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    // The left delimiter was not touched in the dialog, so it must come back as it went in; only
    // the right one was replaced.
    EXPECT_EQ(dlg.m_strLeftDelimiter, "{");
    EXPECT_EQ(dlg.m_strRightDelimiter, "]]");
    EXPECT_EQ(dlg.m_nScanType, 1);
    EXPECT_EQ(dlg.m_bGenerateAfterwards, 1);
    EXPECT_EQ(dlg.m_nCitationFormat, 0);
    EXPECT_TRUE(dlg.m_strDatabase.IsEmpty());
    EXPECT_EQ(StoredFormat(), 0u);
}

TEST_F(SetupDialogs, ScanOkNeedsBothDelimiters)
{
    CScanDlg dlg;
    dlg.m_strLeftDelimiter = "<<";
    DialogDriver driver;
    driver.Expect(Dialog(ScanTemplate()).Then([](DialogHandle d) {
        // Only the left delimiter is filled at this point. The steps below fill and empty the
        // fields both by typing and by setting the text, and OK must follow each change at once.
        EXPECT_FALSE(d.IsEnabled(IDOK));
        Type(d, IDC_RIGHT_DELIMITER, ">");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.SetText(IDC_LEFT_DELIMITER, "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        d.SetText(IDC_LEFT_DELIMITER, "[");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nScanType, -1);  // nothing picked stays nothing
    EXPECT_EQ(dlg.m_strLeftDelimiter, "[");
    EXPECT_EQ(dlg.m_strRightDelimiter, ">");
}

// Scan takes delimiters of up to 8 characters and Revert up to 31. The limit is met twice: typing
// stops at it, while a longer text set directly is refused on OK with a message.
TEST_F(SetupDialogs, DelimiterLimits)
{
    struct Case {
        bool scan;
        int limit;
    };
    for (const Case& c : {Case{true, 8}, Case{false, 31}}) {
        DialogDriver driver;
        // Five characters past the limit: 13 typed for Scan must leave 8, and 36 for Revert must
        // leave 31.
        const std::string typed(size_t(c.limit + 5), 'x');
        const UINT templateId = c.scan ? ScanTemplate() : RevertTemplate();
        driver.Expect(Dialog(templateId).Then([&](DialogHandle d) {
            Type(d, IDC_LEFT_DELIMITER, typed);
            EXPECT_EQ(d.GetText(IDC_LEFT_DELIMITER), std::string(size_t(c.limit), 'x'));
            Type(d, IDC_RIGHT_DELIMITER, "y");
            // Text put in by other means than typing is checked on OK.
            d.SetText(IDC_RIGHT_DELIMITER, typed);
            // This OK brings up the message box queued below. The dialog must survive it with the
            // focus on the offending field, and the script then cancels so that DoModal can
            // return.
            d.Ok();
            ASSERT_TRUE(d.IsOpen());
            EXPECT_EQ(d.FocusId(), IDC_RIGHT_DELIMITER);
            d.Cancel();
        }));
        driver.Expect(Box(TooLong(c.limit)).Icon(MB_ICONEXCLAMATION).Press(IDOK));
        if (c.scan) {
            CScanDlg dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        } else {
            CRevertDlg dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
        EXPECT_TRUE(driver.AllSeen()) << c.limit;
    }
}

// The refused OK is followed by Cancel, yet the path heads the recent list and the new format is
// stored: leaving by Cancel does not take them back.
TEST_F(SetupDialogs, ScanRefusesAMissingDatabaseYetRemembersItAndTheFormat)
{
    const char gone[] = "C:\\nowhere\\Gone.lqd";
    CScanDlg dlg;
    dlg.m_strLeftDelimiter = "{";
    dlg.m_strRightDelimiter = "}";
    dlg.m_strDatabase = gone;
    DialogDriver driver;
    driver.Expect(Dialog(ScanTemplate()).Then([](DialogHandle d) {
        d.SelectCombo(IDC_FORMAT, 1);
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), IDC_LOOK_IN_BOX);
        d.Cancel();
    }));
    driver.Expect(Box(std::string(gone) + "\nCannot find this file.\nPlease verify that the correct path and "
                                          "file name are given.")
                      .Icon(MB_ICONEXCLAMATION)
                      .Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(theRecentDatabases[0], gone);
    EXPECT_EQ(StoredFormat(), 1u);
}

TEST_F(SetupDialogs, ScanLooksInARecentDatabaseOrInAllOpenOnes)
{
    const std::string computing = Samples("databases/Computing.lqd");
    const std::string sciences = Samples("databases/Sciences.lqd");
    theRecentDatabases.Add(sciences.c_str());
    theRecentDatabases.Add(computing.c_str());
    // The recent list carries over from one pass to the next. The first pass accepts Sciences; the
    // second opens on it again and switches to all open databases.
    for (const bool all : {false, true}) {
        CScanDlg dlg;
        dlg.m_strLeftDelimiter = "{";
        dlg.m_strRightDelimiter = "}";
        dlg.m_strDatabase = sciences.c_str();
        DialogDriver driver;
        driver.Expect(Dialog(ScanTemplate()).Then([&](DialogHandle d) {
            EXPECT_EQ(d.ComboCount(IDC_LOOK_IN_BOX), 3);
            EXPECT_EQ(d.ComboItem(IDC_LOOK_IN_BOX, 0), kAllOpen);
            // The box shows the file's bare name, while m_strDatabase takes and returns the full
            // path.
            EXPECT_EQ(d.GetText(IDC_LOOK_IN_BOX), "Sciences");
            if (all)
                d.SelectComboText(IDC_LOOK_IN_BOX, kAllOpen);
            d.Ok();
        }));
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_strDatabase, all ? "" : sciences.c_str());
        // "All open databases" is no entry of the list: Sciences stays in front.
        EXPECT_EQ(theRecentDatabases[0], sciences.c_str());
        EXPECT_EQ(theRecentDatabases[1], computing.c_str());
    }
}

TEST_F(SetupDialogs, RevertOpensWithoutAFormatAndReturnsTheChosenOne)
{
    CRevertDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(RevertTemplate()).Owner(m_main.m_hWnd).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Revert to Original Text");
        EXPECT_TRUE(d.Has(ID_HELP));
        // Unlike Scan, which opens on the shared format, Revert starts with no format selected.
        EXPECT_EQ(d.ComboSelection(IDC_REVERT_FORMAT), -1);
        EXPECT_EQ(d.GetText(IDC_LEFT_DELIMITER), "");
        d.SelectComboText(IDC_REVERT_FORMAT, "RefID");
        d.SetText(IDC_LEFT_DELIMITER, "(");
        d.SetText(IDC_RIGHT_DELIMITER, ")");
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nRevertFormat, 1);
    EXPECT_EQ(dlg.m_strLeftDelimiter, "(");
    EXPECT_EQ(dlg.m_strRightDelimiter, ")");
    EXPECT_EQ(StoredFormat(), 0u);  // Revert leaves the shared format alone
}

// Checks each button through DoModal and through Confirm, which treat a skip differently. After
// IDSKIP the dialog's m_strText holds the edited "{Smith, 1990}", but Confirm leaves its caller's
// text at "Smith 1990". Cancel drops the edit in both.
TEST_F(SetupDialogs, ConfirmRevertAnswersEachButton)
{
    struct Case {
        int button;
        INT_PTR result;
    };
    for (const Case& c : {Case{IDOK, IDOK}, Case{IDREVERT_ALL, IDREVERT_ALL}, Case{IDSKIP, IDSKIP},
                          Case{IDCANCEL, IDCANCEL}}) {
        CConfirmRevertDlg dlg;
        dlg.m_strText = "Smith 1990";
        DialogDriver driver;
        driver.Expect(Dialog(ConfirmRevertTemplate()).Then([&](DialogHandle d) {
            EXPECT_EQ(d.Caption(), "Confirm Revert");
            EXPECT_TRUE(d.Has(ID_HELP));
            EXPECT_EQ(d.GetText(IDC_REVERT_TEXT), "Smith 1990");
            d.SetText(IDC_REVERT_TEXT, "{Smith, 1990}");
            d.Click(c.button);
        }));
        EXPECT_EQ(dlg.DoModal(), c.result) << c.button;
        EXPECT_EQ(dlg.m_strText, c.button == IDCANCEL ? "Smith 1990" : "{Smith, 1990}") << c.button;

        // What a walk is handed: the edited text when it reverts, its own text when it does not.
        CString text = "Smith 1990";
        // A second dialog for the same button, queued once the first has closed; Confirm creates
        // its own, so the text reaches it through the argument alone.
        driver.Expect(Dialog(ConfirmRevertTemplate()).Then([&](DialogHandle d) {
            d.SetText(IDC_REVERT_TEXT, "{Smith, 1990}");
            d.Click(c.button);
        }));
        EXPECT_EQ(CConfirmRevertDlg::Confirm(text), int(c.result)) << c.button;
        const bool reverts = c.button == IDOK || c.button == IDREVERT_ALL;
        EXPECT_EQ(text, reverts ? "{Smith, 1990}" : "Smith 1990") << c.button;
        EXPECT_TRUE(driver.AllSeen());
    }
}

TEST_F(SetupDialogs, UnformatOpensOnTheSharedFormatAndChangesIt)
{
    SetFormat(1);
    DialogDriver driver;
    driver.Expect(Dialog(UnformatTemplate()).Owner(m_main.m_hWnd).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Unformat Citations");
        EXPECT_TRUE(d.Has(ID_HELP));
        EXPECT_EQ(d.GetText(IDC_FORMAT), "RefID");
        d.SelectComboText(IDC_FORMAT, "Author Date RefID");
        d.Ok();
    }));
    // No dialog object is at hand here: the return value tells OK from Cancel, and the choice is
    // read back from the profile.
    EXPECT_TRUE(RunUnformatDlg());
    EXPECT_EQ(StoredFormat(), 0u);

    // Picks the format that is not stored and cancels, so a selection saved too early would show
    // as 1 instead of 0.
    driver.Expect(Dialog(UnformatTemplate()).Then([](DialogHandle d) {
        d.SelectComboText(IDC_FORMAT, "RefID");
        d.Cancel();
    }));
    EXPECT_FALSE(RunUnformatDlg());
    EXPECT_EQ(StoredFormat(), 0u);
    EXPECT_TRUE(driver.AllSeen());
}

}  // namespace
