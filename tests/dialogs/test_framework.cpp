// The window and dialog framework: a template dialog with data exchange, validation, message
// maps and handler exceptions, driven as a user drives it.
#include <gtest/gtest.h>

#include "afxdlgs.h"
#include "dialogdriver.h"

using namespace lq5test;

namespace {

// One form dialog carries most of these tests: its members are loaded into the controls on opening
// and read back on OK, with validation in between. A driver plays the user from inside DoModal, so
// its expectations are registered first, and members are checked once the call returns. Other
// tests cover ownership, help, modeless use and a plain window with its own message map.
constexpr UINT kFormDialog = 32600;

// The starting values pass the dialog's own validation, so a test that changes one field sees a
// failure from that field only.
class CFormDlg : public CDialog {
public:
    CFormDlg() : CDialog(kFormDialog) {}

    CString m_name = "Smith";
    int m_count = 3;
    int m_flag = 1;
    int m_side = 1;
    int m_choice = 1;
    CString m_kind = "Book";
    int m_nameChanges = 0;
    CException* m_toThrow = nullptr;  // thrown by the Throw button
    CComboBox m_choiceBox;

protected:
    BOOL OnInitDialog() override
    {
        // The lists are filled before the base call, whose data exchange selects entries by index
        // and by text. The messages go to control ids because m_choiceBox is not attached until
        // that exchange runs.
        for (const char* item : {"Author Date RefID", "RefID"})
            SendDlgItemMessage(1006, CB_ADDSTRING, 0, LPARAM(item));
        for (const char* item : {"Article", "Book", "Chapter"})
            SendDlgItemMessage(1007, CB_ADDSTRING, 0, LPARAM(item));
        return CDialog::OnInitDialog();
    }
    // Runs in both directions, loading the controls and saving them. Each DDV call must directly
    // follow the DDX call for the same control, because a failed check returns the focus to the
    // control exchanged last.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, 1006, m_choiceBox);
        DDX_Text(dx, 1001, m_name);
        DDV_MaxChars(dx, m_name, 10);
        DDX_Text(dx, 1002, m_count);
        DDV_MinMaxInt(dx, m_count, 1, 10);
        DDX_Check(dx, 1003, m_flag);
        // The value is the position within the radio group that starts at 1004, so 1 means the
        // button 1005.
        DDX_Radio(dx, 1004, m_side);
        DDX_CBIndex(dx, 1006, m_choice);
        DDX_CBString(dx, 1007, m_kind);
    }
    void OnNameChange() { ++m_nameChanges; }
    void OnThrow()
    {
        if (CException* e = m_toThrow) {
            // Cleared before the throw, so that another click does not throw the same object
            // twice.
            m_toThrow = nullptr;
            throw e;
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
    ON_EN_CHANGE(1001, OnNameChange)
    ON_BN_CLICKED(1008, OnThrow)
END_MESSAGE_MAP()

TEST(DialogFramework, LoadsTheControlsAndReadsBackWhatTheUserChanged)
{
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([&](DialogHandle d) {
        EXPECT_EQ(d.GetText(1001), "Smith");
        EXPECT_EQ(d.GetText(1002), "3");
        EXPECT_TRUE(d.IsChecked(1003));
        EXPECT_FALSE(d.IsChecked(1004));
        EXPECT_TRUE(d.IsChecked(1005));
        EXPECT_EQ(d.ComboSelection(1006), 1);
        EXPECT_EQ(d.GetText(1007), "Book");
        EXPECT_EQ(CWnd::FromHandlePermanent(d.hwnd()), &dlg);
        EXPECT_EQ(CWnd::FromHandlePermanent(d.Item(1006)), &dlg.m_choiceBox);
        d.SetText(1001, "Jones");
        // Blanks around a number are accepted; the validation cases below show that a trailing
        // letter is not.
        d.SetText(1002, " 7 ");
        d.Check(1003, false);
        d.Check(1004);
        d.SelectCombo(1006, 0);
        // This text is not in the list, so the exchange must take what is in the edit part and not
        // depend on a list entry.
        d.SetText(1007, "Thesis");
        d.Ok();
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, "Jones");
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_EQ(dlg.m_flag, 0);
    EXPECT_EQ(dlg.m_side, 0);
    EXPECT_EQ(dlg.m_choice, 0);
    EXPECT_EQ(dlg.m_kind, "Thesis");
    // A minimum and not an exact count, because loading the control can raise EN_CHANGE as well as
    // the user's edit.
    EXPECT_GE(dlg.m_nameChanges, 1);  // the message map routed EN_CHANGE
    // The window is gone and so is its binding.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    // The combo box was attached during the exchange, so it has to let go of its handle as well.
    EXPECT_EQ(dlg.m_choiceBox.m_hWnd, nullptr);
    EXPECT_TRUE(driver.AllSeen());
}

TEST(DialogFramework, CancelLeavesTheMembersAlone)
{
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([](DialogHandle d) {
        d.SetText(1001, "Jones");
        d.Cancel();
    }));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_name, "Smith");
}

// Text put into one control, and the message that pressing OK must then bring up.
struct ValidationCase {
    int control;
    const char* text;
    const char* message;
};

class DialogValidation : public testing::TestWithParam<ValidationCase> {};

// OK raises the message box while the dialog's script is still running; the second expectation
// answers it, and only then does the script go on to check the focus. The script ends with Cancel,
// since OK would be refused again.
TEST_P(DialogValidation, ShowsTheMessageFocusesTheControlAndKeepsTheDialog)
{
    const ValidationCase& c = GetParam();
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([&](DialogHandle d) {
        d.SetText(c.control, c.text);
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), c.control);
        // The whole text is selected for retyping.
        const DWORD sel = DWORD(d.Send(c.control, EM_GETSEL));
        // EM_GETSEL packs the start into the low word and the end into the high word, so "seven"
        // gives 0 and 5.
        EXPECT_EQ(LOWORD(sel), 0);
        EXPECT_EQ(HIWORD(sel), strlen(c.text));
        d.Cancel();
    }));
    driver.Expect(Box(c.message).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
}

// The eleven-digit number does not fit an int and so counts as no integer at all, not as one out
// of range. 0 and 11 lie just outside the limits, and the name is one character over its ten.
// Setting text from code bypasses the typing limit, which is how that name reaches validation.
INSTANTIATE_TEST_SUITE_P(
    Fields, DialogValidation,
    testing::Values(ValidationCase{1002, "seven", "Please enter an integer."},
                    ValidationCase{1002, "7x", "Please enter an integer."},
                    ValidationCase{1002, "99999999999", "Please enter an integer."},
                    ValidationCase{1002, "11", "Please enter an integer between 1 and 10."},
                    ValidationCase{1002, "0", "Please enter an integer between 1 and 10."},
                    ValidationCase{1001, "Abcdefghijk", "Please enter no more than 10 characters."}));

TEST(DialogFramework, AnEditControlStopsTypingAtItsMaximum)
{
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([](DialogHandle d) {
        // The limit comes from the maximum-length check, which also sets it on the control while
        // the dialog is loading.
        EXPECT_EQ(d.Send(1001, EM_GETLIMITTEXT), 10);
        d.Cancel();
    }));
    dlg.DoModal();
}

TEST(DialogFramework, HandlerExceptionsStopInTheHandler)
{
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([&](DialogHandle d) {
        // A user exception means the user has already been told, so it ends the handler without a
        // message. The memory exception brings up a box, which is why exactly one is expected in
        // total.
        dlg.m_toThrow = new CUserException;
        d.Click(1008);  // silent
        dlg.m_toThrow = new CMemoryException;
        d.Click(1008);  // reported
        EXPECT_TRUE(d.IsOpen());
        d.Cancel();
    }));
    driver.Expect(Box("Out of memory.").Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_TRUE(driver.AllSeen());
}

TEST(DialogFramework, AModalDialogIsOwnedByTheMainWindow)
{
    CWinApp app("Framework Test");
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200),
                              nullptr, 0));
    // The dialog is given no parent, so it takes its owner from the application's main window.
    app.m_pMainWnd = &main;
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Owner(main.m_hWnd).Press(IDCANCEL));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(driver.Shown().size(), 1u);
    // The owner is disabled while the dialog is up and must be usable again once DoModal returns.
    EXPECT_FALSE(driver.Shown()[0].ownerEnabled);
    EXPECT_TRUE(main.IsWindowEnabled());
    // main is destroyed before app, so the application must not keep pointing to it.
    app.m_pMainWnd = nullptr;
}

// The Help button asks the application for the dialog's topic.
class CHelpApp : public CWinApp {
public:
    CHelpApp() : CWinApp("Help Test") {}
    // Records the request in place of opening a help window, so the test can inspect it.
    void WinHelp(DWORD_PTR data, UINT command) override
    {
        m_data = data;
        m_command = command;
    }
    DWORD_PTR m_data = 0;
    UINT m_command = 0;
};

TEST(DialogFramework, HelpShowsTheDialogsTopic)
{
    CHelpApp app;
    CFormDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kFormDialog).Then([](DialogHandle d) {
        d.Click(ID_HELP);
        d.Cancel();
    }));
    dlg.DoModal();
    // Dialog topics are numbered from 0x20000 upwards by resource id: 131072 + 32600 = 163672.
    EXPECT_EQ(app.m_data, DWORD_PTR(0x20000 + kFormDialog));
    EXPECT_EQ(app.m_command, UINT(HELP_CONTEXT));
}

TEST(DialogFramework, AModelessDialogLivesUntilDestroyed)
{
    CFormDlg dlg;
    ASSERT_TRUE(dlg.Create(kFormDialog));
    // Kept aside because m_hWnd is null after the window is destroyed, and the last checks still
    // need the old handle.
    HWND hwnd = dlg.m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dlg);
    EXPECT_EQ(dlg.GetDlgItem(1001)->GetWindowText(), "Smith");
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.SetDlgItemText(1002, "5");
    // Without an argument this saves the controls into the members, with no OK button involved.
    EXPECT_TRUE(dlg.UpdateData());
    EXPECT_EQ(dlg.m_count, 5);
    // A foreign window gets a temporary wrapper, not the permanent object.
    CWnd* edit = CWnd::FromHandle(::GetDlgItem(hwnd, 1001));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit->m_hWnd), nullptr);
    EXPECT_EQ(edit->GetDlgCtrlID(), 1001);
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// A child window made by CreateEx gets its creation messages through the message map.
class CCountingWnd : public CWnd {
public:
    int m_creates = 0;
    int m_sizes = 0;
    CSize m_lastSize;

protected:
    // The base result is passed on, since returning -1 here would cancel the window's creation.
    int OnCreate(LPCREATESTRUCT cs)
    {
        ++m_creates;
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT type, int cx, int cy)
    {
        ++m_sizes;
        m_lastSize = CSize(cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(DialogFramework, CreateExRoutesCreationMessages)
{
    CCountingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, CRect(0, 0, 100, 50), nullptr, 0));
    EXPECT_EQ(wnd.m_creates, 1);
    // WM_SIZE arrives before this call returns, so no message loop is needed. A plain popup has no
    // border, so its client area is the full 120 by 60.
    wnd.SetWindowPos(nullptr, 0, 0, 120, 60, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(wnd.m_lastSize, CSize(120, 60));
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

}  // namespace
