// The dialog driver: scripts every dialog and message box that opens on the test thread, as a
// user would, and records what was shown.
//
//   lq5test::DialogDriver driver;                        // hooks the current thread
//   driver.Expect(lq5test::Box("No matching records were found.").Press(IDOK));
//   driver.Expect(lq5test::Box(22019, {path}).Icon(MB_ICONEXCLAMATION).Press(IDCANCEL));
//   driver.Expect(lq5test::Dialog(IDD_INSERT).Then([](lq5test::DialogHandle d) {
//       d.SetText(1001, "Smith 1990");
//       d.Click(IDOK);
//   }));
//   driver.OnDialog("Open Database", [](lq5test::DialogHandle d) { d.Cancel(); });
//   RunTheCommand();                                      // boxes are driven as they open
//   EXPECT_TRUE(driver.AllSeen());
//   driver.Shown()                                        // every box, in order (BoxRecord)
//
// How it works: a WH_CBT hook on the test thread sees each top-level dialog window (class
// "#32770": template dialogs, message boxes, the common dialogs) as it is created and posts a
// message to the driver's own message-only window. The modal loop that the dialog runs delivers
// that message once the dialog is initialised, so the script runs inside the dialog's modal
// loop, on the test thread, and acts through real messages (BM_CLICK, WM_SETTEXT,
// CB_SETCURSEL + CBN_SELCHANGE, ...). A box opened by a script (a validation message after a
// click) is driven in the same way, nested inside that script.
//
// Matching: each box that opens is first compared with the oldest pending Expect(); when that
// one does not match, the OnDialog/OnBox handlers are tried in the order they were added. A box
// that matches nothing is an unexpected box: the test fails (ADD_FAILURE) and the driver closes
// the box (Cancel, else No, else OK) so that the test goes on. A script that leaves its dialog
// open and idle for ten seconds (the idle limit) fails the test and the dialog is cancelled;
// call KeepOpen() for a modeless dialog that is meant to stay. Expectations still pending when
// the driver is destroyed fail the test.
//
// Identification: a message box has its text (the static control 0xFFFF), its buttons and its
// icon (BoxRecord::type holds MB_OK.. | MB_ICON..). A template dialog has its template id, found
// by comparing the dialog's controls with the RT_DIALOG resources of the module that created it
// (0 when no template fits), its caption and the texts of its static controls.
// Box(id) and Dialog(id) resolve string ids through the test program's string table
// (AfxGetResourceHandle()); an expected text may also be a whole formatted message.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lq5test {

// A live dialog or message box, as the script sees it. All operations send real messages.
class DialogHandle {
public:
    explicit DialogHandle(HWND hwnd = nullptr) : m_hwnd(hwnd) {}
    HWND hwnd() const { return m_hwnd; }
    bool IsOpen() const { return m_hwnd && IsWindow(m_hwnd); }

    std::string Caption() const;
    HWND Item(int id) const;                  // null when the dialog has no such control
    bool Has(int id) const { return Item(id) != nullptr; }
    std::string GetText(int id) const;        // window text of a control
    bool IsEnabled(int id) const;
    bool IsVisible(int id) const;
    bool IsChecked(int id) const;             // BM_GETCHECK == BST_CHECKED
    int FocusId() const;                      // control id of the focused control, 0 when none

    // Edit or combo box text: WM_SETTEXT, then EN_CHANGE / CBN_EDITCHANGE to the dialog as typing
    // would (an edit control notifies by itself).
    void SetText(int id, const std::string& text) const;
    // A button press: BM_CLICK on an enabled visible button. A missing IDOK/IDCANCEL (a box
    // without such a button) is sent as WM_COMMAND; any other missing or disabled control fails.
    void Click(int id) const;
    void Ok() const { Click(IDOK); }
    void Cancel() const { Click(IDCANCEL); }
    // Check box or radio button: clicks it when its state differs.
    void Check(int id, bool on = true) const;
    // Combo box: selects by index or by the exact text of an item, then CBN_SELCHANGE.
    void SelectCombo(int id, int index) const;
    void SelectComboText(int id, const std::string& text) const;
    int ComboCount(int id) const;
    std::string ComboItem(int id, int index) const;
    int ComboSelection(int id) const;
    // List box: selects by index, then LBN_SELCHANGE.
    void SelectList(int id, int index) const;
    // Moves the focus as the Tab key would (WM_NEXTDLGCTL).
    void Focus(int id) const;
    // WM_COMMAND with a notification code from the control.
    void Command(int id, int notifyCode = BN_CLICKED) const;
    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // The common file dialog: types a path into the file-name box and presses Open.
    void ChooseFile(const std::string& path) const;

    // The dialog's template id, found as for BoxRecord::templateId (0 when none fits).
    UINT TemplateId() const;
    // A property sheet's current page, as a dialog of its own (null handle when none).
    DialogHandle ActivePage() const;
    // Selects a property sheet's page by index (PSM_SETCURSEL), as a click on its tab would.
    void SelectPage(int index) const;

    // Tells the driver that this dialog may stay open (a modeless dialog).
    void KeepOpen() const;

private:
    HWND m_hwnd;
};

enum class BoxKind { MessageBox, Dialog, FileDialog };

// What was shown, recorded when the box opened.
struct BoxRecord {
    BoxKind kind = BoxKind::Dialog;
    std::string caption;
    std::string text;            // message box: its text; dialog: its static texts, '\n'-joined
    UINT type = 0;               // message box: button set | icon, as MessageBox's type
    UINT templateId = 0;         // dialog: template id, 0 when unknown
    int focusId = 0;             // control that had the focus when the box was ready
    HWND owner = nullptr;        // owner window
    bool ownerEnabled = false;   // whether the owner could take input while the box was up
    bool expected = true;        // false for a box that matched nothing
};

using Script = std::function<void(DialogHandle)>;

// What an expected box must look like, and what to do with it.
class Expectation {
public:
    // Checks beyond the identity (each adds a condition).
    Expectation& Icon(UINT mbIcon);            // MB_ICONEXCLAMATION, ..., 0 for none
    Expectation& Buttons(UINT mbButtons);      // MB_OK, MB_OKCANCEL, MB_YESNO, ...
    Expectation& Caption(const std::string& caption);
    Expectation& Owner(HWND owner);            // the box's owner window
    // The action: press one button, or run a script.
    Expectation& Press(int buttonId);
    Expectation& Then(Script script);

    bool Matches(const BoxRecord& box) const;
    std::string Describe() const;
    const Script& Action() const { return m_script; }

private:
    friend Expectation Box(const std::string&);
    friend Expectation Box(UINT);
    friend Expectation Dialog(UINT);
    friend Expectation Dialog(const std::string&);
    friend Expectation FileDialog(const std::string&);
    friend Expectation AnyBox();
    BoxKind m_kind = BoxKind::MessageBox;
    bool m_anyKind = false;
    std::string m_text;          // message text, or dialog caption
    bool m_hasText = false;
    UINT m_templateId = 0;
    bool m_hasIcon = false;
    UINT m_icon = 0;
    bool m_hasButtons = false;
    UINT m_buttons = 0;
    bool m_hasCaption = false;
    std::string m_caption;
    bool m_hasOwner = false;
    HWND m_owner = nullptr;
    Script m_script;
};

// A message box with exactly this text / the text of this string id.
Expectation Box(const std::string& text);
Expectation Box(UINT stringId);
// A message box with the string's text, its insertions filled in as the program formats them:
// "%1", "%2" (framework style) or each "%s" in turn.
Expectation Box(UINT stringId, const std::vector<std::string>& insertions);
// A template dialog by template id, or any dialog by caption.
Expectation Dialog(UINT templateId);
Expectation Dialog(const std::string& caption);
// The common file dialog with this title.
Expectation FileDialog(const std::string& title);
// Any box at all.
Expectation AnyBox();

// The text of a string id in the test program's string table ("" when absent).
std::string LoadText(UINT id);

class DialogDriver {
public:
    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // The next box must match (FIFO among expectations).
    DialogDriver& Expect(Expectation expectation);
    // Standing handlers for any number of boxes.
    DialogDriver& OnDialog(UINT templateId, Script script);
    DialogDriver& OnDialog(const std::string& caption, Script script);
    DialogDriver& OnBox(Expectation expectation);

    // Every box shown so far, in order of opening.
    const std::vector<BoxRecord>& Shown() const;
    // Message boxes only.
    std::vector<BoxRecord> MessageBoxes() const;
    // Forgets the record (not the expectations).
    void ClearShown();
    // True when no expectation is pending.
    bool AllSeen() const;
    int Pending() const;
    // Runs the thread's message loop until pred() holds or timeoutMs passes; true when it held.
    bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 5000);

    // The idle limit for a script that leaves its dialog open (default 10 s).
    void SetIdleLimit(DWORD ms);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace lq5test
