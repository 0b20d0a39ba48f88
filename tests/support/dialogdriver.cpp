/*
 * Plays the user for the dialogs, message boxes and file dialogs that code under test opens on its
 * own thread. A thread hook notices each new top-level window and posts its handle to a hidden
 * message window. The box's own modal loop then delivers that message, so Drive runs while the
 * test is still blocked in the call that opened the box. Drive records the box, picks the first
 * waiting expectation or a standing rule, and runs its script through a DialogHandle. Boxes that
 * match nothing, or that a script leaves open, become test failures and are closed so that the run
 * goes on.
 */
#include "dialogdriver.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

HINSTANCE AfxGetResourceHandle();

namespace lq5test {

namespace {

constexpr UINT kRunBox = WM_APP + 0x501;
constexpr int kMsgBoxTextId = 0xFFFF;
constexpr const char* kDriverClass = "Lq5TestDialogDriver";

// A null window gives an empty string. The reported length may be larger than the text really is,
// so the buffer is sized by it and then cut to the count GetWindowTextA returns.
std::string WindowText(HWND hwnd)
{
    if (!hwnd)
        return {};
    const int length = GetWindowTextLengthA(hwnd);
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(size_t(std::max(got, 0)));
    return text;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

bool IsDialogClass(HWND hwnd) { return ClassOf(hwnd) == "#32770"; }

bool IsStaticText(HWND child)
{
    // Window class names ignore case, hence the comparison without case. Icon, bitmap and metafile
    // statics are left out because they show a picture; frames still pass, and Describe drops
    // those with no text.
    if (lstrcmpiA(ClassOf(child).c_str(), "Static") != 0)
        return false;
    const LONG kind = GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK;
    return kind != SS_ICON && kind != SS_BITMAP && kind != SS_ENHMETAFILE;
}

// Lists direct children only, so the edit inside a combo box does not appear; FocusId climbs out
// of such inner windows for the same reason.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> out;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

HMODULE ModuleOf(HWND hwnd) { return reinterpret_cast<HMODULE>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE)); }

bool IsMessageBox(HWND hwnd)
{
    // The system creates message boxes from its own template, with no module or user32's.
    const HMODULE module = ModuleOf(hwnd);
    if (module && module != GetModuleHandleA("user32.dll"))
        return false;
    HWND text = GetDlgItem(hwnd, kMsgBoxTextId);
    return text && IsStaticText(text);
}

// GetModuleHandleA does not load the library, so while comdlg32 is absent from the process no
// window counts as a file dialog.
bool IsFileDialog(HWND hwnd)
{
    HMODULE comdlg = GetModuleHandleA("comdlg32.dll");
    return comdlg && ModuleOf(hwnd) == comdlg;
}

// Rebuilds the MB_ICON flag by comparing the shown icon with the system's shared icons, whose
// handles stay the same on repeated loading. An icon outside the four gives MB_USERICON; no
// visible icon gives 0.
UINT MessageBoxIcon(HWND hwnd)
{
    struct Known { LPCSTR id; UINT flag; };
    static const Known known[] = {{IDI_HAND, MB_ICONHAND}, {IDI_QUESTION, MB_ICONQUESTION},
                                  {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
                                  {IDI_ASTERISK, MB_ICONASTERISK}};
    for (HWND child : Children(hwnd)) {
        if (lstrcmpiA(ClassOf(child).c_str(), "Static") != 0 || !IsWindowVisible(child))
            continue;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (!icon)
            continue;
        for (const Known& k : known)
            if (icon == LoadIconA(nullptr, k.id))
                return k.flag;
        return MB_USERICON;
    }
    return 0;
}

bool ButtonShown(HWND hwnd, int id)
{
    HWND b = GetDlgItem(hwnd, id);
    return b && IsWindowVisible(b);
}

// Works out the MB_ button set from the buttons on show. The order of tests matters: Retry occurs
// in two sets, so Abort with Retry must be tried before Retry alone, and Yes with No before OK
// with Cancel. A single button, whatever its id, ends as MB_OK.
UINT MessageBoxButtons(HWND hwnd)
{
    const bool ok = ButtonShown(hwnd, IDOK), cancel = ButtonShown(hwnd, IDCANCEL);
    const bool yes = ButtonShown(hwnd, IDYES), no = ButtonShown(hwnd, IDNO);
    const bool abort = ButtonShown(hwnd, IDABORT), retry = ButtonShown(hwnd, IDRETRY);
    const bool again = ButtonShown(hwnd, IDTRYAGAIN);
    if (abort && retry)
        return MB_ABORTRETRYIGNORE;
    if (yes && no)
        return cancel ? MB_YESNOCANCEL : MB_YESNO;
    if (again)
        return MB_CANCELTRYCONTINUE;
    if (retry)
        return MB_RETRYCANCEL;
    if (ok && cancel)
        return MB_OKCANCEL;
    return MB_OK;
}

// Control ids of a dialog template (DLGTEMPLATE or DLGTEMPLATEEX).
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : m_p(data), m_end(data + size) {}

    bool Read(std::string& caption, std::vector<int>& ids)
    {
        // Peeks without moving, because in the old format these same four bytes are the style. The
        // words 1 and 0xFFFF mark the extended format.
        WORD first[2];
        if (!Peek(first, sizeof first))
            return false;
        const bool ex = first[0] == 1 && first[1] == 0xFFFF;
        DWORD style = 0;
        WORD count = 0;
        if (ex) {
            Skip(4 + 4);  // version, signature, help id
            Skip(4);      // extended style
            style = Dword();
        } else {
            style = Dword();
            Skip(4);
        }
        count = Word();
        Skip(8);                      // x, y, cx, cy
        SkipSzOrOrd();                // menu
        SkipSzOrOrd();                // class
        caption = String();
        if (style & (DS_SETFONT | DS_SHELLFONT)) {
            Skip(2);                  // point size
            if (ex)
                Skip(4);              // weight, italic, charset
            String();                 // face
        }
        for (WORD i = 0; i < count && m_ok; ++i) {
            // Each control entry starts on a 4-byte boundary. If the position ends in 6, its low
            // two bits are 2 and two bytes are skipped.
            Align();
            int id;
            if (ex) {
                Skip(4 + 4 + 4 + 8);  // help id, extended style, style, rectangle
                id = int(Dword());
            } else {
                Skip(4 + 4 + 8);
                id = int(Word());
            }
            SkipSzOrOrd();            // class
            SkipSzOrOrd();            // title
            const WORD extra = Word();
            Skip(extra);
            ids.push_back(id);
        }
        return m_ok;
    }

private:
    bool Peek(void* out, size_t n)
    {
        if (size_t(m_end - m_p) < n)
            return m_ok = false;
        memcpy(out, m_p, n);
        return true;
    }
    void Skip(size_t n)
    {
        if (size_t(m_end - m_p) < n) {
            m_ok = false;
            m_p = m_end;
        } else {
            m_p += n;
        }
    }
    WORD Word()
    {
        WORD w = 0;
        if (Peek(&w, 2))
            m_p += 2;
        return w;
    }
    DWORD Dword()
    {
        DWORD d = 0;
        if (Peek(&d, 4))
            m_p += 4;
        return d;
    }
    void Align()
    {
        const size_t offset = reinterpret_cast<uintptr_t>(m_p) & 3;
        if (offset)
            Skip(4 - offset);
    }
    // The field has three forms: a single zero word for none, 0xFFFF followed by one ordinal word,
    // or text up to a zero word. Stopping at the wrong place would shift everything read
    // afterwards.
    void SkipSzOrOrd()
    {
        WORD w = Word();
        if (w == 0xFFFF)
            Word();
        else
            while (w && m_ok)
                w = Word();
    }
    std::string String()
    {
        std::wstring wide;
        for (WORD w = Word(); w && m_ok; w = Word())
            wide += wchar_t(w);
        if (wide.empty())
            return {};
        // The first call only measures, the second fills. The length is passed explicitly, so no
        // terminator is counted or written.
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
        std::string out(size_t(n), '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), n, nullptr,
                            nullptr);
        return out;
    }

    const BYTE* m_p;
    const BYTE* m_end;
    bool m_ok = true;
};

struct DialogTemplateInfo {
    UINT id;
    std::string caption;
    std::vector<int> ids;  // control ids other than the "unused" ones (-1, 0xFFFF)
};

BOOL CALLBACK CollectTemplate(HMODULE module, LPCSTR, LPSTR name, LONG_PTR param)
{
    // Templates named by a string are passed over, since they have no number to report. Returning
    // TRUE here and below keeps the enumeration going, so one unusable template does not hide the
    // rest.
    if (!IS_INTRESOURCE(name))
        return TRUE;
    auto* out = reinterpret_cast<std::vector<DialogTemplateInfo>*>(param);
    HRSRC res = FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = res ? LoadResource(module, res) : nullptr;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return TRUE;
    DialogTemplateInfo info{UINT(reinterpret_cast<uintptr_t>(name)), {}, {}};
    std::vector<int> ids;
    if (TemplateReader(data, SizeofResource(module, res)).Read(info.caption, ids)) {
        for (int id : ids)
            if (id != -1 && id != 0xFFFF && id != 0)
                info.ids.push_back(id);
        out->push_back(std::move(info));
    }
    return TRUE;
}

// Parses a module's templates once and keeps them for the life of the process, even when the list
// is empty. The returned reference stays valid as other modules are added, because map entries do
// not move.
const std::vector<DialogTemplateInfo>& TemplatesOf(HMODULE module)
{
    static std::map<HMODULE, std::vector<DialogTemplateInfo>> cache;
    auto found = cache.find(module);
    if (found != cache.end())
        return found->second;
    std::vector<DialogTemplateInfo>& list = cache[module];
    EnumResourceNamesA(module, RT_DIALOG, CollectTemplate, reinterpret_cast<LONG_PTR>(&list));
    return list;
}

// The template whose every control is present in the live dialog; ties go to the template
// with the dialog's caption, then to the one with most controls.
UINT IdentifyTemplate(HWND hwnd)
{
    std::set<int> live;
    for (HWND child : Children(hwnd))
        live.insert(GetDlgCtrlID(child));
    const std::string caption = WindowText(hwnd);
    UINT best = 0;
    int bestScore = -1;
    for (const DialogTemplateInfo& t : TemplatesOf(ModuleOf(hwnd))) {
        if (!std::all_of(t.ids.begin(), t.ids.end(), [&](int id) { return live.count(id) > 0; }))
            continue;
        // The control count weighs most and the caption only separates equal counts. Five controls
        // without the caption score 10 and beat four with it, which score 9; of two templates with
        // four controls, the caption wins by 9 to 8. On a full tie the template enumerated first
        // stays. If no template fits, the result is 0.
        const int score = int(t.ids.size()) * 2 + (t.caption == caption ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = t.id;
        }
    }
    return best;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string DescribeBox(const BoxRecord& box)
{
    char buffer[64];
    switch (box.kind) {
    case BoxKind::MessageBox:
        snprintf(buffer, sizeof buffer, " (type 0x%X)", box.type);
        return "message box " + Quote(box.text) + buffer;
    case BoxKind::FileDialog:
        return "file dialog " + Quote(box.caption);
    case BoxKind::Dialog:
        snprintf(buffer, sizeof buffer, "dialog %u ", box.templateId);
        return buffer + Quote(box.caption);
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DialogHandle

std::string DialogHandle::Caption() const { return WindowText(m_hwnd); }

HWND DialogHandle::Item(int id) const { return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr; }

std::string DialogHandle::GetText(int id) const { return WindowText(Item(id)); }

bool DialogHandle::IsEnabled(int id) const
{
    HWND item = Item(id);
    return item && IsWindowEnabled(item);
}

bool DialogHandle::IsVisible(int id) const
{
    HWND item = Item(id);
    return item && IsWindowVisible(item);
}

// True only for a full check mark: the indeterminate state and a missing control both give false.
bool DialogHandle::IsChecked(int id) const
{
    return Send(id, BM_GETCHECK) == BST_CHECKED;
}

// Reports the direct child of the dialog that holds the focus, or contains the window that does.
// The result is 0 when this thread has no focus window or it lies outside the dialog.
int DialogHandle::FocusId() const
{
    HWND focus = GetFocus();
    while (focus && GetParent(focus) && GetParent(focus) != m_hwnd)
        focus = GetParent(focus);  // the edit inside a combo box counts as the combo box
    return focus && GetParent(focus) == m_hwnd ? GetDlgCtrlID(focus) : 0;
}

void DialogHandle::SetText(int id, const std::string& text) const
{
    HWND item = Item(id);
    if (!item) {
        ADD_FAILURE() << "SetText: no control " << id << " in " << Quote(Caption());
        return;
    }
    // A combo box does not tell its parent about text set by message, so the edit-change
    // notification is sent by hand below; without it the dialog's handler would not run.
    SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (lstrcmpiA(ClassOf(item).c_str(), "ComboBox") == 0)
        SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(item));
}

// Presses a button as a user could, so a disabled control is a failure. The message is sent, not
// posted: the call returns only after the dialog's handler is done, including any further box that
// handler opens. By then this dialog may be gone.
void DialogHandle::Click(int id) const
{
    HWND item = Item(id);
    if (item && IsWindowVisible(item)) {
        if (!IsWindowEnabled(item)) {
            ADD_FAILURE() << "Click: control " << id << " is disabled in " << Quote(Caption());
            return;
        }
        SendMessageA(item, BM_CLICK, 0, 0);
        return;
    }
    // With no visible OK or Cancel button the command is sent straight to the dialog, as the Enter
    // and Esc keys would do.
    if (id == IDOK || id == IDCANCEL) {
        SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return;
    }
    ADD_FAILURE() << "Click: no visible control " << id << " in " << Quote(Caption());
}

void DialogHandle::Check(int id, bool on) const
{
    if (IsChecked(id) != on)
        Click(id);
    // Reads the state again, since the click may have had no effect. Clearing a radio button that
    // is on, for instance, fails here because clicking it leaves it on.
    if (IsChecked(id) != on)
        ADD_FAILURE() << "Check: control " << id << " did not change in " << Quote(Caption());
}

void DialogHandle::SelectCombo(int id, int index) const
{
    HWND item = Item(id);
    // An index of -1 clears the selection but also answers CB_ERR, so it is reported as a failure
    // too.
    if (!item || SendMessageA(item, CB_SETCURSEL, WPARAM(index), 0) == CB_ERR) {
        ADD_FAILURE() << "SelectCombo: no item " << index << " in control " << id;
        return;
    }
    // Selecting by message raises no notification, so the dialog is told explicitly. SelectList
    // does the same for list boxes.
    SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
}

// Needs the whole text with matching case and takes the first such item, so a prefix is not
// enough.
void DialogHandle::SelectComboText(int id, const std::string& text) const
{
    for (int i = 0, n = ComboCount(id); i < n; ++i)
        if (ComboItem(id, i) == text)
            return SelectCombo(id, i);
    ADD_FAILURE() << "SelectComboText: no item " << Quote(text) << " in control " << id;
}

int DialogHandle::ComboCount(int id) const { return int(Send(id, CB_GETCOUNT)); }

std::string DialogHandle::ComboItem(int id, int index) const
{
    const LRESULT length = Send(id, CB_GETLBTEXTLEN, WPARAM(index));
    if (length == CB_ERR)
        return {};
    std::string text(size_t(length) + 1, '\0');
    Send(id, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    // The length the combo box reports may exceed the real text, so the string is cut at its
    // terminator.
    text.resize(strlen(text.c_str()));
    return text;
}

int DialogHandle::ComboSelection(int id) const { return int(Send(id, CB_GETCURSEL)); }

void DialogHandle::SelectList(int id, int index) const
{
    HWND item = Item(id);
    if (!item || SendMessageA(item, LB_SETCURSEL, WPARAM(index), 0) == LB_ERR) {
        ADD_FAILURE() << "SelectList: no item " << index << " in control " << id;
        return;
    }
    SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item));
}

void DialogHandle::Focus(int id) const
{
    HWND item = Item(id);
    if (!item) {
        ADD_FAILURE() << "Focus: no control " << id;
        return;
    }
    // Going through the dialog instead of calling SetFocus lets the dialog manager update the
    // default button as well. TRUE says that the first parameter is a window handle.
    SendMessageA(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

// Delivers the notification without looking at whether the control is visible or enabled, unlike
// Click. If the control is missing, the handle passed along is null.
void DialogHandle::Command(int id, int notifyCode) const
{
    SendMessageA(m_hwnd, WM_COMMAND, MAKEWPARAM(id, notifyCode), reinterpret_cast<LPARAM>(Item(id)));
}

// A missing control yields 0 and no test failure, so ComboCount then reports an empty list.
LRESULT DialogHandle::Send(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    HWND item = Item(id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

void DialogHandle::ChooseFile(const std::string& path) const
{
    // Explorer style: the file-name combo (cmb13); old style: its edit (edt1).
    const int nameBox = Has(0x47C) ? 0x47C : 0x480;
    if (!Has(nameBox)) {
        ADD_FAILURE() << "ChooseFile: " << Quote(Caption()) << " is not a file dialog";
        return;
    }
    SendMessageA(Item(nameBox), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    Click(IDOK);
}

UINT DialogHandle::TemplateId() const { return m_hwnd ? IdentifyTemplate(m_hwnd) : 0; }

// For a property sheet. A page's controls are children of the page window, not of the sheet, so
// Item finds them only through the handle returned here.
DialogHandle DialogHandle::ActivePage() const
{
    return DialogHandle(reinterpret_cast<HWND>(SendMessageA(m_hwnd, PSM_GETCURRENTPAGEHWND, 0, 0)));
}

void DialogHandle::SelectPage(int index) const
{
    // The sheet also refuses when the current page will not give up activation, for example
    // because its input is not valid.
    if (!SendMessageA(m_hwnd, PSM_SETCURSEL, WPARAM(index), 0))
        ADD_FAILURE() << "SelectPage: no page " << index << " in " << Quote(Caption());
}

// ---------------------------------------------------------------------------------------------
// Expectation

Expectation& Expectation::Icon(UINT mbIcon)
{
    m_hasIcon = true;
    m_icon = mbIcon;
    return *this;
}

Expectation& Expectation::Buttons(UINT mbButtons)
{
    m_hasButtons = true;
    m_buttons = mbButtons;
    return *this;
}

Expectation& Expectation::Caption(const std::string& caption)
{
    m_hasCaption = true;
    m_caption = caption;
    return *this;
}

Expectation& Expectation::Owner(HWND owner)
{
    m_hasOwner = true;
    m_owner = owner;
    return *this;
}

// Press and Then fill the same script, so whichever is called last decides what happens to the
// box.
Expectation& Expectation::Press(int buttonId)
{
    m_script = [buttonId](DialogHandle d) { d.Click(buttonId); };
    return *this;
}

Expectation& Expectation::Then(Script script)
{
    m_script = std::move(script);
    return *this;
}

// Every condition that was set must hold; those not set are ignored. A template id of 0 means that
// none was asked for.
bool Expectation::Matches(const BoxRecord& box) const
{
    if (!m_anyKind && box.kind != m_kind)
        return false;
    if (m_templateId && box.templateId != m_templateId)
        return false;
    // The expected text is the message for a message box but the title for a dialog or file
    // dialog.
    if (m_hasText && (box.kind == BoxKind::MessageBox ? box.text : box.caption) != m_text)
        return false;
    // The type packs both parts into one number. For 0x24 the icon mask leaves 0x20,
    // MB_ICONQUESTION, and the type mask below leaves 4, MB_YESNO.
    if (m_hasIcon && (box.type & MB_ICONMASK) != m_icon)
        return false;
    if (m_hasButtons && (box.type & MB_TYPEMASK) != m_buttons)
        return false;
    if (m_hasCaption && box.caption != m_caption)
        return false;
    if (m_hasOwner && box.owner != m_owner)
        return false;
    return true;
}

std::string Expectation::Describe() const
{
    std::string out;
    if (m_anyKind)
        out = "any box";
    else if (m_kind == BoxKind::MessageBox)
        out = "message box " + Quote(m_text);
    else if (m_kind == BoxKind::FileDialog)
        out = "file dialog " + Quote(m_text);
    else if (m_templateId)
        out = "dialog " + std::to_string(m_templateId);
    else
        out = "dialog " + Quote(m_text);
    char buffer[64];
    if (m_hasIcon) {
        snprintf(buffer, sizeof buffer, " icon 0x%X", m_icon);
        out += buffer;
    }
    if (m_hasButtons) {
        snprintf(buffer, sizeof buffer, " buttons 0x%X", m_buttons);
        out += buffer;
    }
    if (m_hasCaption)
        out += " caption " + Quote(m_caption);
    return out;
}

// An id that is not in the string table gives an empty string, which the Box overloads turn into a
// test failure. Text beyond 4095 characters is cut.
std::string LoadText(UINT id)
{
    char buffer[4096] = {};
    LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
    return buffer;
}

Expectation Box(const std::string& text)
{
    Expectation e;
    e.m_kind = BoxKind::MessageBox;
    e.m_hasText = true;
    e.m_text = text;
    return e;
}

Expectation Box(UINT stringId)
{
    const std::string text = LoadText(stringId);
    EXPECT_FALSE(text.empty()) << "string " << stringId << " is not in the string table";
    return Box(text);
}

// Fills a string resource's placeholders the way the program would before showing it. %1 to %9
// pick an insertion by number, while each %s takes the next one from a counter of its own: "%1 of
// %s" with the single insertion "A" becomes "A of A". A placeholder without an insertion, and
// other sequences such as %d, stay as written. Inserted text is not scanned again.
Expectation Box(UINT stringId, const std::vector<std::string>& insertions)
{
    std::string text = LoadText(stringId);
    EXPECT_FALSE(text.empty()) << "string " << stringId << " is not in the string table";
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            const char c = text[i + 1];
            if (c >= '1' && c <= '9' && size_t(c - '1') < insertions.size()) {
                out += insertions[size_t(c - '1')];
                ++i;
                continue;
            }
            if (c == 's' && next < insertions.size()) {
                out += insertions[next++];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return Box(out);
}

Expectation Dialog(UINT templateId)
{
    Expectation e;
    e.m_kind = BoxKind::Dialog;
    e.m_templateId = templateId;
    return e;
}

Expectation Dialog(const std::string& caption)
{
    Expectation e;
    e.m_kind = BoxKind::Dialog;
    e.m_hasText = true;
    e.m_text = caption;
    return e;
}

Expectation FileDialog(const std::string& title)
{
    Expectation e;
    e.m_kind = BoxKind::FileDialog;
    e.m_hasText = true;
    e.m_text = title;
    return e;
}

// Lifts only the check on the kind of box; an icon, caption or owner added afterwards still has to
// match.
Expectation AnyBox()
{
    Expectation e;
    e.m_anyKind = true;
    return e;
}

// ---------------------------------------------------------------------------------------------
// DialogDriver

struct DialogDriver::State {
    HWND window = nullptr;
    HHOOK hook = nullptr;
    DWORD idleLimit = 10000;
    std::vector<Expectation> expected;     // FIFO
    // Rules that stay after a match and are tried in the order they were added.
    std::vector<Expectation> standing;
    std::vector<BoxRecord> shown;
    std::set<HWND> seen;                   // boxes already driven (until destroyed)
    // Boxes that the idle check leaves alone, until they are destroyed.
    std::set<HWND> keepOpen;
    std::map<UINT_PTR, std::pair<HWND, bool>> timers;  // id -> (box, idle check?)
    UINT_PTR nextTimer = 1;

    // Ids are never reused. A timer message still queued after its timer was killed therefore
    // finds no entry in the map and is ignored, instead of being taken for a newer timer.
    void Arm(HWND box, DWORD ms, bool idle)
    {
        const UINT_PTR id = nextTimer++;
        timers[id] = {box, idle};
        SetTimer(window, id, ms, nullptr);
    }
    void OnTimer(UINT_PTR id);
    void Drive(HWND box);
    BoxRecord Describe(HWND box) const;
    void CloseUnexpected(HWND box) const;
};

namespace {
// Neither callback has a parameter for the driver, so they find it here. That is why only one
// driver can be active at a time.
DialogDriver::State* g_active = nullptr;

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (g_active) {
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
            // At this moment the window has no controls and is not shown, so it cannot be driven
            // yet. Posting puts the work off until a message loop runs. Every top-level window
            // gets here; Drive sorts out those that are not dialogs.
            if (!(create->lpcs->style & WS_CHILD))
                PostMessageA(g_active->window, kRunBox, wParam, 0);
        } else if (code == HCBT_DESTROYWND) {
            // Windows may give the same handle to a later window, which would be taken for one
            // already driven if the entry stayed.
            g_active->seen.erase(hwnd);
            g_active->keepOpen.erase(hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK DriverWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // During CreateWindowExA g_active is still null, so the creation messages go to the default
    // handler.
    if (g_active && hwnd == g_active->window) {
        if (message == kRunBox) {
            g_active->Drive(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        if (message == WM_TIMER) {
            g_active->OnTimer(wParam);
            return 0;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

BoxRecord DialogDriver::State::Describe(HWND box) const
{
    BoxRecord r;
    r.caption = WindowText(box);
    r.owner = GetWindow(box, GW_OWNER);
    r.ownerEnabled = r.owner && IsWindowEnabled(r.owner);
    r.focusId = DialogHandle(box).FocusId();
    if (IsMessageBox(box)) {
        r.kind = BoxKind::MessageBox;
        r.text = WindowText(GetDlgItem(box, kMsgBoxTextId));
        r.type = MessageBoxButtons(box) | MessageBoxIcon(box);
    } else if (IsFileDialog(box)) {
        r.kind = BoxKind::FileDialog;
    } else {
        r.kind = BoxKind::Dialog;
        r.templateId = IdentifyTemplate(box);
        // A dialog's text is its non-empty labels, one to a line: "Name:" and "Year:" give
        // "Name:\nYear:".
        for (HWND child : Children(box)) {
            if (!IsStaticText(child))
                continue;
            const std::string t = WindowText(child);
            if (t.empty())
                continue;
            if (!r.text.empty())
                r.text += '\n';
            r.text += t;
        }
    }
    return r;
}

// Tries the least committing answer first: Cancel, then No, then OK. A box that shows none of
// them, such as Abort, Retry, Ignore, is sent a Cancel command and, if it still exists, a close
// message.
void DialogDriver::State::CloseUnexpected(HWND box) const
{
    DialogHandle d(box);
    for (int id : {IDCANCEL, IDNO, IDOK})
        if (d.IsVisible(id) && d.IsEnabled(id)) {
            SendMessageA(d.Item(id), BM_CLICK, 0, 0);
            return;
        }
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (IsWindow(box))
        PostMessageA(box, WM_CLOSE, 0, 0);
}

void DialogDriver::State::Drive(HWND box)
{
    if (!IsWindow(box) || !IsDialogClass(box) || seen.count(box))
        return;
    // This test comes before the box is marked as seen; otherwise the repeated look would return
    // at once and the box would never be driven.
    if (!IsWindowVisible(box)) {
        Arm(box, 20, false);  // not shown yet: look again shortly
        return;
    }
    seen.insert(box);
    // Another program may hold the foreground (tests run side by side): the box is made the
    // thread's active window, as the user's click on it would, so that its focus is set.
    if (GetActiveWindow() != box && IsWindowEnabled(box))
        SetActiveWindow(box);
    BoxRecord record = Describe(box);

    Script script;
    bool matched = false;
    // Only the front of the queue is compared, which enforces the order. If it does not match, it
    // stays and the standing rules are tried, so a box they handle may appear between two expected
    // ones.
    if (!expected.empty() && expected.front().Matches(record)) {
        script = expected.front().Action();
        // Removed before the script runs, because a click in the script may open the next box and
        // enter Drive again, which must then find the next expectation in front. The script was
        // copied out first for the same reason.
        expected.erase(expected.begin());
        matched = true;
    } else {
        for (const Expectation& e : standing)
            if (e.Matches(record)) {
                script = e.Action();
                matched = true;
                break;
            }
    }
    record.expected = matched;
    // Recorded before the script runs, so boxes opened from within it are listed after this one.
    shown.push_back(record);
    if (!matched) {
        ADD_FAILURE() << "unexpected " << DescribeBox(record)
                      << (expected.empty() ? std::string(" (nothing expected)")
                                           : " (expected " + expected.front().Describe() + ")");
        CloseUnexpected(box);
        return;
    }
    DialogHandle d(box);
    if (script) {
        script(d);
    } else {
        // No action given: Enter on the default button.
        const LRESULT def = SendMessageA(box, DM_GETDEFID, 0, 0);
        d.Click(HIWORD(def) == DC_HASDEFID ? int(LOWORD(def)) : IDOK);
    }
    // A closed dialog may still exist here, because its modal loop destroys it only after the
    // script returns; the timer then finds it gone or hidden and does nothing. The pointer is
    // compared before any member is used, in case the driver was destroyed meanwhile.
    if (IsWindow(box) && g_active == this)
        Arm(box, idleLimit, true);
}

void DialogDriver::State::OnTimer(UINT_PTR id)
{
    // Windows timers repeat, so each is stopped on its first message. Drive arms a new one if the
    // box is still hidden.
    KillTimer(window, id);
    auto found = timers.find(id);
    if (found == timers.end())
        return;
    // A copy, because the map entry is erased on the next line.
    const auto [box, idle] = found->second;
    timers.erase(found);
    if (!IsWindow(box))
        return;
    if (!idle) {
        Drive(box);
        return;
    }
    if (!seen.count(box) || keepOpen.count(box) || !IsWindowVisible(box))
        return;
    ADD_FAILURE() << "the script left " << Quote(WindowText(box)) << " open";
    CloseUnexpected(box);
}

// Starts watching the current thread; boxes opened by other threads are not seen. A second driver
// is reported as a failure and stays inert, without window or hook, and its destructor leaves the
// first one untouched.
DialogDriver::DialogDriver() : m_state(std::make_unique<State>())
{
    if (g_active) {
        ADD_FAILURE() << "only one DialogDriver may be active";
        return;
    }
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DriverWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kDriverClass;
        RegisterClassA(&wc);
        registered = true;
    }
    m_state->window = CreateWindowExA(0, kDriverClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    g_active = m_state.get();
    m_state->hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    if (!m_state->hook || !m_state->window)
        ADD_FAILURE() << "DialogDriver: hook or window failed, error " << GetLastError();
}

DialogDriver::~DialogDriver()
{
    if (g_active != m_state.get())
        return;
    // Expectations left in the queue fail the test here. Standing rules may go unused without
    // complaint.
    for (const Expectation& e : m_state->expected)
        ADD_FAILURE() << "expected " << e.Describe() << " was never shown";
    // The hook goes first, so that no new window is posted to a driver window that no longer
    // exists.
    UnhookWindowsHookEx(m_state->hook);
    for (const auto& [id, entry] : m_state->timers)
        KillTimer(m_state->window, id);
    DestroyWindow(m_state->window);
    g_active = nullptr;
}

DialogDriver& DialogDriver::Expect(Expectation expectation)
{
    m_state->expected.push_back(std::move(expectation));
    return *this;
}

DialogDriver& DialogDriver::OnDialog(UINT templateId, Script script)
{
    return OnBox(Dialog(templateId).Then(std::move(script)));
}

DialogDriver& DialogDriver::OnDialog(const std::string& caption, Script script)
{
    Expectation e = Dialog(caption).Then(std::move(script));
    m_state->standing.push_back(std::move(e));
    // A file dialog with this title is handled too.
    m_state->standing.push_back(FileDialog(caption).Then(m_state->standing.back().Action()));
    return *this;
}

DialogDriver& DialogDriver::OnBox(Expectation expectation)
{
    m_state->standing.push_back(std::move(expectation));
    return *this;
}

const std::vector<BoxRecord>& DialogDriver::Shown() const { return m_state->shown; }

std::vector<BoxRecord> DialogDriver::MessageBoxes() const
{
    std::vector<BoxRecord> out;
    for (const BoxRecord& r : m_state->shown)
        if (r.kind == BoxKind::MessageBox)
            out.push_back(r);
    return out;
}

void DialogDriver::ClearShown() { m_state->shown.clear(); }

bool DialogDriver::AllSeen() const { return m_state->expected.empty(); }

int DialogDriver::Pending() const { return int(m_state->expected.size()); }

// Applies to boxes whose script ends after this call; timers already running keep their old limit.
void DialogDriver::SetIdleLimit(DWORD ms) { m_state->idleLimit = ms; }

// Handles messages until the predicate holds or the time is up. The queue is emptied before each
// test of the predicate, so even a timeout of 0 gives one full round.
bool DialogDriver::PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message was taken off the queue, so it is posted again for the outer
                // loop that has to end.
                PostQuitMessage(int(msg.wParam));
                return pred();
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (pred())
            return true;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 0x20, or 32 ms.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        // Waits at most 50 ms at a time, since the predicate may change without a message
        // arriving. With a timeout of 120 and 100 elapsed, only the remaining 20 ms are waited.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 50),
                                  QS_ALLINPUT);
    }
}

// Called from a script that leaves its box open on purpose, before the idle limit runs out.
// Without an active driver it does nothing.
void DialogHandle::KeepOpen() const
{
    if (g_active)
        g_active->keepOpen.insert(m_hwnd);
}

}  // namespace lq5test
