// The set-up dialogs of Scan Document, Revert to Original Text and Unformat Citations and the
// Confirm Revert dialog, driven as a user drives them, with the templates of the add-in this
// program is built for. Settings live under a registry key of the tests' own.
#include <gtest/gtest.h>

#include "addinapp.h"
#include "appwindowtest.h"
#include "dialogdriver.h"
#include "identifydlg.h"
#include "scanrevertdlg.h"
#include "settings.h"

#include <string>

using namespace lq5test;

namespace {

#ifdef LQ5_HOST_WORD
// The same three dialogs have other template ids in each add-in, so the tests name them through
// these constants. The number 21012, for example, is Revert in one build and stands for none of
// the three in the other.
constexpr UINT kScan = 21014, kRevert = 21012, kUnformat = 21005;
#else
constexpr UINT kScan = 21003, kRevert = 21017, kUnformat = 21016;
#endif
constexpr UINT kConfirmRevert = 21011;
constexpr UINT AFX_IDP_FILE_NOT_FOUND = 61729;
constexpr UINT AFX_IDP_TOO_MANY_CHARS = 61716;
const char kAllOpen[] = "[All Open Databases]";

class SetUpDialogs : public AppWindowTest {
protected:
    // Runs once for the whole suite, not before each test. A setting stored by one test can
    // therefore meet the next one, and the tests that depend on the default citation format set it
    // first.
    static void SetUpTestSuite()
    {
        theApp.SetRegistryKey("Lq5 ScanRevert Tests");
        theApp.SetProfileName("Lorvane 5");
    }

    DialogDriver driver;
};

TEST_F(SetUpDialogs, ScanOkIsEnabledExactlyWhileBothDelimitersHoldText)
{
    CScanDlg dlg;
    dlg.m_strLeftDelimiter = "[";
    // What the user does is queued before DoModal, because DoModal does not return until the
    // dialog has closed. The handler runs while the dialog is open and has to close it.
    driver.Expect(Dialog(kScan).Caption("Scan Document").Owner(m_main.m_hWnd).Then([](DialogHandle d) {
        // The left delimiter came in as "[" but the right one is still empty, so one filled box is
        // not enough.
        EXPECT_FALSE(d.IsEnabled(IDOK));
        d.SetText(IDC_RIGHT_DELIMITER, "]");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.SetText(IDC_LEFT_DELIMITER, "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        d.SetText(IDC_LEFT_DELIMITER, "<<");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Ok();
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_STREQ(dlg.m_strLeftDelimiter.c_str(), "<<");
    EXPECT_STREQ(dlg.m_strRightDelimiter.c_str(), "]");
}

TEST_F(SetUpDialogs, DelimiterBoxesTakeEightCharactersInScanAndThirtyOneInRevert)
{
    struct Case {
        UINT templateId;
        LRESULT limit;
    };
    // The template id also picks the dialog class below, since each limit belongs to one of the
    // two dialogs.
    for (const Case c : {Case{kScan, 8}, Case{kRevert, 31}}) {
        // The handler holds c by reference. It runs inside DoModal in the same pass of the loop,
        // while c still exists.
        driver.Expect(Dialog(c.templateId).Then([&](DialogHandle d) {
            for (int id : {IDC_LEFT_DELIMITER, IDC_RIGHT_DELIMITER})
                EXPECT_EQ(d.Send(id, EM_GETLIMITTEXT), c.limit) << c.templateId;
            d.Cancel();
        }));
        if (c.templateId == kScan) {
            CScanDlg dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        } else {
            CRevertDlg dlg;
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
        EXPECT_TRUE(driver.AllSeen());
    }
    // A longer text put there otherwise is refused on OK.
    CRevertDlg dlg;
    // The format is -1 in a new dialog object, so the test gives it a real choice and leaves the
    // delimiter as the one thing OK can refuse.
    dlg.m_nRevertFormat = 0;
    dlg.m_strLeftDelimiter = "[";
    dlg.m_strRightDelimiter = "]";
    driver.Expect(Dialog(kRevert).Then([](DialogHandle d) {
        // A limit of 0 lifts the edit control's own limit to its maximum. The 32 characters, one
        // over the allowed 31, then reach the check made on OK.
        d.Send(IDC_LEFT_DELIMITER, EM_LIMITTEXT, 0);
        d.SetText(IDC_LEFT_DELIMITER, std::string(32, 'x'));
        d.Ok();
        // The first OK brings up the message and leaves the dialog open; the second, with two
        // characters in the box, closes it.
        EXPECT_TRUE(d.IsOpen());
        d.SetText(IDC_LEFT_DELIMITER, "((");
        d.Ok();
    }));
    // Queued after the dialog because the box comes up while the dialog's handler is still inside
    // its first OK. The message must name the limit, 31.
    driver.Expect(Box(AFX_IDP_TOO_MANY_CHARS, {"31"}).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_STREQ(dlg.m_strLeftDelimiter.c_str(), "((");
}

TEST_F(SetUpDialogs, ScanStartsWithNoScanTypeAndStoresWhatTheUserChose)
{
    // A value other than 0 shows that the dialog reads the shared setting and does not simply
    // start on the first format.
    theDefaultCitationFormat.Set(1);
    CScanDlg dlg;
    EXPECT_EQ(dlg.m_nScanType, -1);
    EXPECT_EQ(dlg.m_nCitationFormat, 1);
    dlg.m_strLeftDelimiter = "[";
    dlg.m_strRightDelimiter = "]";
    driver.Expect(Dialog(kScan).Then([](DialogHandle d) {
        EXPECT_FALSE(d.IsChecked(IDC_SCAN_IDENTIFYING_TEXT));
        EXPECT_FALSE(d.IsChecked(IDC_SCAN_RECORD_IDS));
        // Only the entry for all databases when there are no recent ones.
        ASSERT_EQ(d.ComboCount(IDC_LOOK_IN), 1);
        EXPECT_EQ(d.ComboItem(IDC_LOOK_IN, 0), kAllOpen);
        EXPECT_EQ(d.ComboSelection(IDC_LOOK_IN), 0);
        EXPECT_EQ(d.ComboItem(IDC_CITATION_FORMAT, 0), "Author Date RefID");
        EXPECT_EQ(d.ComboSelection(IDC_CITATION_FORMAT), 1);
        d.Ok();
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // OK does not insist on a scan type: with neither button checked the member stays -1. The
    // entry for all databases comes back as an empty path, not as its label.
    EXPECT_EQ(dlg.m_nScanType, -1);
    EXPECT_STREQ(dlg.m_strDatabase.c_str(), "");

    CScanDlg again;
    again.m_strLeftDelimiter = "[";
    again.m_strRightDelimiter = "]";
    driver.Expect(Dialog(kScan).Then([](DialogHandle d) {
        d.Check(IDC_SCAN_RECORD_IDS);
        d.Check(IDC_GENERATE_AFTERWARDS);
        d.SelectComboText(IDC_CITATION_FORMAT, "Author Date RefID");
        d.Ok();
    }));
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    // Record IDs is the second of the two scan types, hence 1. The format chosen by its text comes
    // back as its index, 0, and OK also writes it to the shared setting, which was 1.
    EXPECT_EQ(again.m_nScanType, 1);
    EXPECT_EQ(again.m_bGenerateAfterwards, 1);
    EXPECT_EQ(again.m_nCitationFormat, 0);
    EXPECT_EQ(theDefaultCitationFormat.Get(), 0);
}

TEST_F(SetUpDialogs, ScanRefusesADatabaseThatHasGoneUntilAllDatabasesAreChosen)
{
    const std::string gone = "C:\\nowhere\\Old.lqd";
    CScanDlg dlg;
    dlg.m_strLeftDelimiter = "[";
    dlg.m_strRightDelimiter = "]";
    // The path is put into the member beforehand, as a remembered choice would be, so the dialog
    // opens with a database that does not exist.
    dlg.m_strDatabase = gone.c_str();
    driver.Expect(Dialog(kScan).Then([](DialogHandle d) {
        // The first OK is refused: the dialog stays open and the focus goes to the box at fault.
        // Choosing all databases clears the path, so the second OK has no file to look for.
        d.Ok();
        EXPECT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), IDC_LOOK_IN);
        d.SelectComboText(IDC_LOOK_IN, kAllOpen);
        d.Ok();
    }));
    driver.Expect(Box(AFX_IDP_FILE_NOT_FOUND, {gone}).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_STREQ(dlg.m_strDatabase.c_str(), "");
}

TEST_F(SetUpDialogs, ConfirmRevertAnswersItsButtonAndTheEditedText)
{
    struct Case {
        int button;
        INT_PTR result;
        // The three buttons that go on with the walk hand back the edited text. Cancel leaves the
        // member at "Smith 1990" although the box was edited too.
        const char* text;  // what the caller may take back
    };
    const Case cases[] = {
        {IDOK, IDOK, "Smith 1990 /pt see"},
        {IDREVERT_ALL, IDREVERT_ALL, "Smith 1990 /pt see"},
        {IDSKIP, IDSKIP, "Smith 1990 /pt see"},
        {IDCANCEL, IDCANCEL, "Smith 1990"},
    };
    for (const Case& c : cases) {
        CConfirmRevertDlg dlg;
        EXPECT_TRUE(dlg.m_strText.IsEmpty());
        dlg.m_strText = "Smith 1990";
        driver.Expect(Dialog(kConfirmRevert).Caption("Confirm Revert").Then([&](DialogHandle d) {
            EXPECT_EQ(d.GetText(IDC_REVERT_TEXT), "Smith 1990");
            d.SetText(IDC_REVERT_TEXT, "Smith 1990 /pt see");
            d.Click(c.button);
        }));
        EXPECT_EQ(dlg.DoModal(), c.result) << c.button;
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_STREQ(dlg.m_strText.c_str(), c.text) << c.button;
    }
}

TEST_F(SetUpDialogs, UnformatOpensOnTheSharedFormatAndItsOkChangesIt)
{
    theDefaultCitationFormat.Set(1);
    driver.Expect(Dialog(kUnformat).Caption("Unformat Citations").Then([](DialogHandle d) {
        EXPECT_EQ(d.ComboSelection(IDC_CITATION_FORMAT), 1);
        d.SelectComboText(IDC_CITATION_FORMAT, "Author Date RefID");
        // A new format is selected before Cancel, so the unchanged 1 below shows that the
        // selection alone stores nothing.
        d.Cancel();
    }));
    EXPECT_FALSE(RunUnformatDlg());
    EXPECT_EQ(theDefaultCitationFormat.Get(), 1);
    driver.Expect(Dialog(kUnformat).Then([](DialogHandle d) {
        d.SelectComboText(IDC_CITATION_FORMAT, "Author Date RefID");
        d.Ok();
    }));
    EXPECT_TRUE(RunUnformatDlg());
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(theDefaultCitationFormat.Get(), 0);
    // The default of -1 tells a stored 0 from a value that was not written at all.
    EXPECT_EQ(theApp.GetProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", -1), 0);
}

TEST_F(SetUpDialogs, RevertShowsItsMembersAndHandsBackTheChoice)
{
    CRevertDlg dlg;
    EXPECT_EQ(dlg.m_nRevertFormat, -1);
    // Values unlike those of a new object show that the members reach the controls. Only the
    // format and the right delimiter are then edited, and both must come back.
    dlg.m_nRevertFormat = 1;
    dlg.m_strLeftDelimiter = "<";
    dlg.m_strRightDelimiter = ">";
    driver.Expect(Dialog(kRevert).Caption("Revert to Original Text").Then([](DialogHandle d) {
        EXPECT_EQ(d.ComboSelection(IDC_REVERT_FORMAT), 1);
        EXPECT_EQ(d.GetText(IDC_LEFT_DELIMITER), "<");
        d.SelectCombo(IDC_REVERT_FORMAT, 0);
        d.SetText(IDC_RIGHT_DELIMITER, "]]");
        d.Ok();
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(dlg.m_nRevertFormat, 0);
    EXPECT_STREQ(dlg.m_strRightDelimiter.c_str(), "]]");
}

}  // namespace
