// The driver against real message boxes, template dialogs and the file-open dialog.
#include "dialogdriver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <commctrl.h>
#include <commdlg.h>

#include <string>

using namespace lq5test;

namespace {

// The tests script a DialogDriver with the boxes they expect and then make a real modal call,
// which returns only once the driver has answered and the window is closed. Expectations must
// therefore be in place before the modal call. Afterwards the tests compare the call's return
// value and the data the dialog collected with the script, and look at the driver's own records
// through Shown(). Form, FormProc and RunForm supply the template dialog for these runs. Where the
// driver itself should fail, the failing part runs inside EXPECT_NONFATAL_FAILURE, which wants
// exactly one failure containing the given text.
constexpr UINT kFullDialog = 32700;
constexpr UINT kSmallDialog = 32701;

// What the test dialog's OK read from its controls.
struct Form {
    std::string name;
    bool flag = false;
    // CB_GETCURSEL also answers -1 when nothing is selected, so the field reads the same before OK
    // and after an OK without a choice.
    int choice = -1;
    bool validate = false;  // OK with an empty name shows a message and keeps the dialog
};

// The Form arrives as the lParam of WM_INITDIALOG and is kept in DWLP_USER for the later messages.
// Messages sent before WM_INITDIALOG find a null pointer there, so only the command branch may use
// it.
INT_PTR CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        // A template without control 1003 skips this. The items are added in alphabetical order,
        // so "RefID" has index 1 whether or not the combo sorts.
        if (HWND combo = GetDlgItem(hwnd, 1003))
            for (const char* item : {"Author Date RefID", "RefID"})
                SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char name[256] = {};
            GetDlgItemTextA(hwnd, 1001, name, sizeof name);
            // The message box runs its own modal loop inside this OK click. Returning without
            // EndDialog then keeps the form open with its fields still unset, so that a later OK
            // can succeed.
            if (form->validate && !*name) {
                MessageBoxA(hwnd, "Enter a name.", "Driver Test", MB_OK | MB_ICONEXCLAMATION);
                SetFocus(GetDlgItem(hwnd, 1001));
                return TRUE;
            }
            form->name = name;
            form->flag = IsDlgButtonChecked(hwnd, 1002) == BST_CHECKED;
            form->choice = int(SendDlgItemMessageA(hwnd, 1003, CB_GETCURSEL, 0, 0));
            EndDialog(hwnd, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            // Cancel leaves the Form as the caller made it; only the return value tells the two
            // endings apart.
            EndDialog(hwnd, IDCANCEL);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Blocks until FormProc calls EndDialog and returns the value given there, IDOK or IDCANCEL. The
// Form must live until then, since the dialog writes to it by address.
INT_PTR RunForm(UINT id, Form& form)
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr, FormProc,
                           reinterpret_cast<LPARAM>(&form));
}

struct BoxCase {
    UINT type;
    int press;
    UINT wantType;  // as the driver reads it back
};

class MessageBoxes : public testing::TestWithParam<BoxCase> {};

// The type is split by mask for the two checks: MB_YESNO | MB_ICONHAND is 0x14, which gives 0x4
// for the buttons and 0x10 for the icon. The pressed button is also the value MessageBoxA must
// return.
TEST_P(MessageBoxes, ReadsTypeAndPressesTheButton)
{
    const BoxCase& c = GetParam();
    DialogDriver driver;
    driver.Expect(Box("Save the changes?").Buttons(c.wantType & MB_TYPEMASK)
                      .Icon(c.wantType & MB_ICONMASK).Press(c.press));
    EXPECT_EQ(MessageBoxA(nullptr, "Save the changes?", "Title", c.type), c.press);
    ASSERT_EQ(driver.Shown().size(), 1u);
    const BoxRecord& r = driver.Shown()[0];
    EXPECT_EQ(r.kind, BoxKind::MessageBox);
    EXPECT_EQ(r.caption, "Title");
    EXPECT_EQ(r.type, c.wantType);
    EXPECT_TRUE(driver.AllSeen());
}

// The rows cover five button sets, four icons and five different buttons to press. MB_OK is 0, so
// the first row is also the box without an icon.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxes,
    testing::Values(BoxCase{MB_OK, IDOK, MB_OK},
                    BoxCase{MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
                    BoxCase{MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, MB_YESNOCANCEL | MB_ICONQUESTION},
                    BoxCase{MB_YESNO | MB_ICONHAND, IDYES, MB_YESNO | MB_ICONHAND},
                    BoxCase{MB_RETRYCANCEL | MB_ICONASTERISK, IDRETRY, MB_RETRYCANCEL | MB_ICONASTERISK}));

TEST(DialogDriver, RecordsOwnerAndFocus)
{
    HWND owner = CreateWindowExA(0, "STATIC", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                 100, nullptr, nullptr, nullptr, nullptr);
    DialogDriver driver;
    driver.Expect(Box("Proceed?").Owner(owner).Press(IDOK));
    // MB_DEFBUTTON2 puts the focus on Cancel while the script presses OK, so the test also shows
    // that the press does not depend on the focused button.
    EXPECT_EQ(MessageBoxA(owner, "Proceed?", "T", MB_OKCANCEL | MB_DEFBUTTON2), IDOK);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_EQ(driver.Shown()[0].owner, owner);
    EXPECT_FALSE(driver.Shown()[0].ownerEnabled);  // a modal box disables its owner
    EXPECT_EQ(driver.Shown()[0].focusId, IDCANCEL);
    DestroyWindow(owner);
}

TEST(DialogDriver, FillsATemplateDialog)
{
    DialogDriver driver;
    driver.Expect(Dialog(kFullDialog).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Driver Test");
        d.SetText(1001, "Smith 1990");
        d.Check(1002);
        d.SelectComboText(1003, "RefID");
        d.Ok();
    }));
    Form form;
    EXPECT_EQ(RunForm(kFullDialog, form), IDOK);
    EXPECT_EQ(form.name, "Smith 1990");
    EXPECT_TRUE(form.flag);
    EXPECT_EQ(form.choice, 1);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_EQ(driver.Shown()[0].templateId, kFullDialog);
    EXPECT_EQ(driver.Shown()[0].text, "Name:");
}

TEST(DialogDriver, TellsTemplatesWithTheSameCaptionApart)
{
    DialogDriver driver;
    // The handler matches on the caption alone and answers both runs, so the template number in
    // the records is all that tells the two dialogs apart.
    driver.OnDialog("Driver Test", [](DialogHandle d) { d.Cancel(); });
    Form form;
    EXPECT_EQ(RunForm(kSmallDialog, form), IDCANCEL);
    EXPECT_EQ(RunForm(kFullDialog, form), IDCANCEL);
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Shown()[0].templateId, kSmallDialog);
    EXPECT_EQ(driver.Shown()[1].templateId, kFullDialog);
}

TEST(DialogDriver, DrivesABoxOpenedByTheScript)
{
    DialogDriver driver;
    // The first Ok() returns only after the nested message box has been answered by the second
    // expectation. That is why the focus can be checked on the next line, and why the dialog is
    // record 0 and the box record 1.
    driver.Expect(Dialog(kSmallDialog).Then([](DialogHandle d) {
        d.Ok();  // empty name: the validation message comes up inside this click
        EXPECT_EQ(d.FocusId(), 1001);
        d.SetText(1001, "Jones");
        d.Ok();
    }));
    driver.Expect(Box("Enter a name.").Icon(MB_ICONEXCLAMATION).Press(IDOK));
    Form form;
    form.validate = true;
    EXPECT_EQ(RunForm(kSmallDialog, form), IDOK);
    EXPECT_EQ(form.name, "Jones");
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Shown()[1].kind, BoxKind::MessageBox);
    EXPECT_TRUE(driver.AllSeen());
}

TEST(DialogDriver, FailsOnAnUnexpectedBoxAndClosesIt)
{
    int answer = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            answer = MessageBoxA(nullptr, "Surprise", "T", MB_YESNO);
        },
        "unexpected message box \"Surprise\"");
    // A Yes/No box has no Cancel button and cannot be dismissed with Escape, so the driver has to
    // press one of its buttons to get rid of it.
    EXPECT_EQ(answer, IDNO);
}

TEST(DialogDriver, FailsOnABoxOutOfTurn)
{
    DialogDriver driver;
    driver.Expect(Box("One").Press(IDOK));
    EXPECT_NONFATAL_FAILURE(MessageBoxA(nullptr, "Other", "T", MB_OK),
                            "unexpected message box \"Other\" (type 0x0) (expected message box \"One\")");
    // The failed match did not use up the expectation: "One" is still waiting, and this box
    // satisfies it.
    MessageBoxA(nullptr, "One", "T", MB_OK);
    EXPECT_TRUE(driver.AllSeen());
}

TEST(DialogDriver, FailsOnABoxNeverShown)
{
    // No box is opened at all, so the failure comes when the driver is destroyed at the end of the
    // block. The driver must therefore live inside the macro.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            driver.Expect(Box("One").Press(IDOK));
        },
        "expected message box \"One\" was never shown");
}

TEST(DialogDriver, FailsWhenAScriptLeavesItsDialogOpen)
{
    Form form;
    INT_PTR result = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogDriver driver;
            driver.SetIdleLimit(100);
            driver.Expect(Dialog(kSmallDialog).Then([](DialogHandle) {}));
            result = RunForm(kSmallDialog, form);
        },
        "left \"Driver Test\" open");
    EXPECT_EQ(result, IDCANCEL);
}

TEST(DialogDriver, ChoosesAFileInTheOpenDialog)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    char path[MAX_PATH];
    // With 0 as its number GetTempFileNameA also creates the file, which OFN_FILEMUSTEXIST needs;
    // the test deletes it at the end.
    GetTempFileNameA(folder, "drv", 0, path);

    DialogDriver driver;
    driver.Expect(FileDialog("Pick a File").Then([&](DialogHandle d) { d.ChooseFile(path); }));
    // The buffer must start as an empty string, because the dialog takes its contents as the
    // initial file name.
    char chosen[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    // The filter is a list of string pairs closed by an extra null, which the literal's own
    // terminator supplies.
    ofn.lpstrFilter = "All Files (*.*)\0*.*\0";
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = "Pick a File";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(lstrcmpiA(chosen, path), 0) << chosen;
    DeleteFileA(path);
}

// A page of a property sheet: its edit text is taken on Apply (OK).
INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // A property page gets its PROPSHEETPAGE as the lParam of WM_INITDIALOG, and the address
        // of the target string is that structure's own lParam.
        SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
        return TRUE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
        auto* text = reinterpret_cast<std::string*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        char buffer[256] = {};
        GetDlgItemTextA(hwnd, 1001, buffer, sizeof buffer);
        *text = buffer;
        // A dialog procedure answers a notification through DWLP_MSGRESULT, and the sheet reads it
        // because TRUE is returned.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    }
    return FALSE;
}

TEST(DialogDriver, FillsThePagesOfAPropertySheet)
{
    std::string first, second;
    PROPSHEETPAGEA pages[2] = {};
    std::string* texts[2] = {&first, &second};
    const UINT templates[2] = {kSmallDialog, kFullDialog};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].hInstance = GetModuleHandleA(nullptr);
        pages[i].pszTemplate = MAKEINTRESOURCEA(templates[i]);
        pages[i].pfnDlgProc = PageProc;
        pages[i].lParam = reinterpret_cast<LPARAM>(texts[i]);
    }
    PROPSHEETHEADERA sheet = {};
    sheet.dwSize = sizeof sheet;
    // PSH_PROPSHEETPAGE says that ppsp is an array of page structures, not of handles.
    // PSH_NOAPPLYNOW removes the Apply button, so OK is what sends PSN_APPLY.
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.pszCaption = "Set-up";
    sheet.nPages = 2;
    sheet.ppsp = pages;

    DialogDriver driver;
    driver.Expect(Dialog("Set-up").Then([](DialogHandle d) {
        EXPECT_EQ(d.ActivePage().TemplateId(), kSmallDialog);
        d.ActivePage().SetText(1001, "one");
        // A page is created when it is first shown, and one never shown gets no PSN_APPLY. Without
        // this step `second` would stay empty.
        d.SelectPage(1);
        EXPECT_EQ(d.ActivePage().TemplateId(), kFullDialog);
        d.ActivePage().SetText(1001, "two");
        d.Ok();
    }));
    PropertySheetA(&sheet);
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "two");
    EXPECT_TRUE(driver.AllSeen());
}

}  // namespace
