// WordPerfect's main window, the owner of every dialog and message box of the add-in; the hot
// keys, the toolbar import, the private-style guard and the prompt bracket.
#include "wpwindow.h"

#include "addinapp.h"
#include "afxwin.h"
#include "settings.h"
#include "wpapi.h"
#include "wpdocument.h"
#include "wphandler.h"
#include "wpres.h"

#include <cstdio>
#include <cstring>

namespace {
// Only the first 11 characters of the class name are compared, so a longer name with this
// beginning matches too. Returning FALSE ends the enumeration at the first match. If the name
// cannot be read, the zeroed buffer matches nothing.
BOOL CALLBACK FindWordPerfectProc(HWND hwnd, LPARAM found)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, int(sizeof name));
    if (strncmp(name, "WordPerfect", 11) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// Looked up once per process; a failed search is remembered too.
CWnd* GetWordPerfectMainWnd()
{
    static const HWND window = FindWordPerfectWindow();
    if (window)
        return CWnd::FromHandle(window);
    // The qualified call runs the base class's version and bypasses any override in the
    // application class.
    CWinApp* app = AfxGetApp();
    return app ? app->CWinApp::GetMainWnd() : nullptr;
}

// The constructor of the global below hands the host settings over while the module's globals are
// being set up, before any command can run.
struct WordPerfectHostRegistration {
    WordPerfectHostRegistration()
    {
        CAddinApp::Host host;
        host.getMainWnd = &GetWordPerfectMainWnd;
        host.databaseMovedPromptId = IDS_WP_DATABASE_MOVED;
        CAddinApp::SetHost(host);
    }
} g_hostRegistration;
}  // namespace

// Looks only at top-level windows of the calling thread and returns null when none fits.
// GetWordPerfectMainWnd keeps the first answer, so its first call has to come from WordPerfect's
// own thread.
HWND FindWordPerfectWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindWordPerfectProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

// ---- Hot keys

namespace {
// Alt+1, Alt+2 and Alt+3 are kept for the next notification 33394 and reach no window.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM key, LPARAM data);

// The hook is set for the thread that constructs this global and is removed with it, so the system
// does not keep calling a procedure in an unloaded module.
struct CKeyboardHook {
    CKeyboardHook() { handle = SetWindowsHookExA(WH_KEYBOARD, &KeyboardHookProc, nullptr, GetCurrentThreadId()); }
    ~CKeyboardHook()
    {
        if (handle)
            UnhookWindowsHookEx(handle);
    }
    HHOOK handle = nullptr;
} g_keyboardHook;

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM key, LPARAM data)
{
    // Bit 29 of a keyboard hook's data is set while Alt is down.
    const bool altHeld = (DWORD(data) & (1u << 29)) != 0;
    // Virtual key codes of the digits equal their characters, so Alt+2 stores 50. A negative code
    // has to be passed on untouched, and returning 1 keeps the key from the window.
    if (code >= 0 && altHeld && key >= '1' && key <= '3') {
        g_pendingHotKey = int(key);
        return 1;
    }
    return CallNextHookEx(g_keyboardHook.handle, code, key, data);
}

// ---- Window creation blocked during the toolbar import

HHOOK g_blockHook = nullptr;

LRESULT CALLBACK BlockCreationHookProc(int code, WPARAM wp, LPARAM lp)
{
    // A nonzero answer to HCBT_CREATEWND makes the system drop the new window, and its creator
    // gets a null handle.
    if (code == HCBT_CREATEWND)
        return 1;
    return CallNextHookEx(g_blockHook, code, wp, lp);
}

// Lifts the block on every way out of the scope, an exception included; otherwise the thread could
// open no window afterwards.
struct CCreationBlock {
    CCreationBlock() { BlockWindowCreation(); }
    ~CCreationBlock() { UnblockWindowCreation(); }
};
}  // namespace

void BlockWindowCreation()
{
    // Blocks do not nest: a second call changes nothing, and the first UnblockWindowCreation ends
    // them all.
    if (!g_blockHook)
        g_blockHook = SetWindowsHookExA(WH_CBT, &BlockCreationHookProc, nullptr, GetCurrentThreadId());
}

void UnblockWindowCreation()
{
    if (g_blockHook) {
        UnhookWindowsHookEx(g_blockHook);
        g_blockHook = nullptr;
    }
}

// ---- Toolbar

BOOL ToolbarExists(const char* name)
{
    if (g_wpVersion >= 8)
        return FALSE;
    try {
        // Selecting a toolbar is the only test used for its existence, and it changes what the
        // user sees. The current name and visibility are therefore read first and put back after
        // the test.
        const BOOL shown = theWPAPI.IsToolbarShown();
        const CString current = theWPAPI.GetToolbarName();
        const BOOL exists = theWPAPI.SelectToolbar(name);
        theWPAPI.SelectToolbar(current);
        theWPAPI.ShowToolbar(shown, current);
        return exists;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

void ImportToolbarTemplate()
{
    char entry[32];
    snprintf(entry, sizeof entry, "ToolbarLoaded_%d", int(g_wpVersion));
    CWinApp* app = AfxGetApp();
    if (app && app->GetProfileInt(LQ5_SECTION_WORDPERFECT, entry, 0) != 0)
        return;

    char path[MAX_PATH] = {};
    // 0 means failure, and MAX_PATH means the path was cut off; neither gives a usable folder.
    const DWORD length = GetModuleFileNameA(AddinModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    // The template is looked for beside the add-in: the file name after the last backslash is
    // overwritten in place, so version 8 looks for lq5wp8.wpt. A snprintf result of room or more
    // means that the name did not fit.
    char* name = strrchr(path, '\\');
    name = name ? name + 1 : path;
    const size_t room = size_t(path + MAX_PATH - name);
    if (snprintf(name, room, "lq5wp%d.wpt", int(g_wpVersion)) >= int(room))
        return;
    // The registry entry is not written on this way out, so the checks run again next time.
    // ToolbarExists stands last because it switches toolbars, and it is skipped when an earlier
    // test already decides.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || g_toolbarSeen || ToolbarExists(WP_TOOLBAR_NAME))
        return;

    // Declared before the import so that it covers it. If the import throws, the block is lifted
    // and the entry stays unwritten, which leaves the import to be tried again.
    CCreationBlock block;
    theWPAPI.ImportToolbar(path, 1, WP_TOOLBAR_NAME);
    if (app)
        app->WriteProfileInt(LQ5_SECTION_WORDPERFECT, entry, 1);
}

// ---- Private styles

BOOL GuardPrivateStyle(const BYTE* block)
{
    uint32_t count;
    memcpy(&count, block + wpblock::kCount, sizeof count);
    if (count < 1)
        return FALSE;
    uint32_t type, value;
    memcpy(&type, block + wpblock::kParams + wpblock::kType, sizeof type);
    memcpy(&value, block + wpblock::kParams + wpblock::kValue, sizeof value);
    // Only a first parameter that is a non-null WordPerfect string can name a style; any other
    // call is let through.
    if (type != 'Q' || value == 0)
        return FALSE;
    const CString style = WPStringToAnsi(reinterpret_cast<const WPCHAR*>(uintptr_t(value)));
    if (style.CompareNoCase(WP_STYLE_CITATION) != 0 && style.CompareNoCase(WP_STYLE_REFLIST) != 0)
        return FALSE;
    CString first, second;
    first.LoadString(IDS_WP_PRIVATE_STYLE);
    second.LoadString(IDS_WP_PRIVATE_STYLE_DELETE);
    CString text;
    text.Format(first, style.c_str());
    text += second;
    // Cancel is the default button, and every answer but OK keeps the style.
    return AfxMessageBox(text, MB_OKCANCEL | MB_DEFBUTTON2) != IDOK;
}

// ---- The prompt bracket

namespace {
// Runs the waiting messages; FALSE when the application is quitting.
BOOL PumpWaiting()
{
    CWinApp* app = AfxGetApp();
    MSG msg;
    // The message is only looked at here and left in the queue, because PumpMessage fetches it
    // itself and reports a quit message by returning FALSE.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (app ? !app->PumpMessage() : !AfxPumpWaitingMessages())
            return FALSE;
    }
    return TRUE;
}
}  // namespace

void BeginModal()
{
    // Updates go on before the pumping, so that waiting paint messages can show the document
    // behind the prompt.
    theWPAPI.SetScreenUpdate(TRUE);
    PumpWaiting();
}

void EndModal()
{
    // When the application is quitting, no further command is sent to WordPerfect.
    if (PumpWaiting())
        theWPAPI.SetScreenUpdate(FALSE);
}

CCollapseWindowGuard::CCollapseWindowGuard(CWnd* window) : m_window(window)
{
    HWND hwnd = m_window ? m_window->GetSafeHwnd() : nullptr;
    if (!hwnd)
        return;
    ::GetWindowRect(hwnd, &m_rect);
    // A window from 100 to 500 across and 100 to 300 down shrinks to the point 300, 200.
    const int x = (m_rect.left + m_rect.right) / 2, y = (m_rect.top + m_rect.bottom) / 2;
    ::SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    m_collapsed = true;
}

CCollapseWindowGuard::~CCollapseWindowGuard() { Restore(); }

void CCollapseWindowGuard::Restore()
{
    if (!m_collapsed)
        return;
    // Cleared first, so a second call does nothing. CPromptBracket relies on this: it calls
    // Restore itself, and the member's destructor calls it again.
    m_collapsed = false;
    // The handle is fetched anew because the window may have been destroyed while the prompt was
    // up.
    HWND hwnd = m_window ? m_window->GetSafeHwnd() : nullptr;
    if (hwnd)
        ::SetWindowPos(hwnd, nullptr, m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                       m_rect.bottom - m_rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
// Lets BeginModal run inside the initializer of m_collapse, before the busy dialog is shrunk.
CWnd* Begun(CWnd* busyDialog)
{
    BeginModal();
    return busyDialog;
}
}  // namespace

CPromptBracket::CPromptBracket(CWnd* busyDialog) : m_collapse(Begun(busyDialog)) {}

CPromptBracket::~CPromptBracket()
{
    // The dialog is put back before EndModal, whose pumping then lets it repaint before screen
    // updates go off. MFC exceptions stop here, since one leaving a destructor would end the
    // process.
    m_collapse.Restore();
    try {
        EndModal();
    } catch (CException* e) {
        e->Delete();
    }
}
