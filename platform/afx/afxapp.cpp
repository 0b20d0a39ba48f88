/*
 * Keeps the module's single application object and the services that hang on it: its title and
 * profile names, message boxes, help, the wait cursor and the message loops. The free functions
 * look the object up through one global pointer, set by the constructor, and those that show boxes
 * or cursors have a fallback for a module without it. Message boxes and help take their owner from
 * the main window. Both loops offer a message to AfxPreTranslateMessage before dispatching it and
 * put WM_QUIT back for the loop outside.
 */
#include "afxapp.h"

#include "afxres.h"
#include "afxwin.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_strAppName(appName)
{
    g_app = this;
    m_hInstance = AfxGetResourceHandle();
    m_pszAppName = m_strAppName.IsEmpty() ? nullptr : m_strAppName.c_str();
}

CWinApp::~CWinApp()
{
    // The pointer is cleared only if it still names this object, so a later application object
    // stays registered.
    if (g_app == this)
        g_app = nullptr;
}

const CString& CWinApp::AppTitle()
{
    // The title is worked out on the first call that finds it empty and then kept.
    if (m_strAppName.IsEmpty()) {
        if (!m_strAppName.LoadString(AFX_IDS_APP_TITLE)) {
            char path[MAX_PATH] = {};
            GetModuleFileNameA(m_hInstance, path, MAX_PATH);
            const char* name = strrchr(path, '\\');
            m_strAppName = name ? name + 1 : path;
            const int dot = m_strAppName.ReverseFind('.');
            // Only an extension is cut: "Editor.exe" becomes "Editor", while a name whose only dot
            // is its first character stays whole.
            if (dot > 0)
                m_strAppName = m_strAppName.Left(dot);
        }
        // The public pointer must be taken again after each assignment, which may move the
        // string's buffer.
        m_pszAppName = m_strAppName.c_str();
    }
    return m_strAppName;
}

void CWinApp::SetProfileName(const char* name)
{
    m_strProfileName = name;
    m_pszProfileName = m_strProfileName.c_str();
}

void CWinApp::SetHelpFilePath(const char* path)
{
    m_strHelpFilePath = path;
    m_pszHelpFilePath = m_strHelpFilePath.c_str();
}

void CWinApp::SetRegistryKey(const char* key)
{
    m_strRegistryKey = key;
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : m_strRegistryKey.c_str();
    // This overwrites the profile name, so a name of the caller's own has to be set after the
    // registry key.
    SetProfileName(AppTitle());
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT)
{
    HWND owner = AfxGetMainWndHandle();
    if (!owner)
        owner = GetActiveWindow();
    // While a modal dialog of the main window is up, the box belongs to that dialog.
    if (owner) {
        HWND popup = GetLastActivePopup(owner);
        // A disabled popup cannot take input, so it is passed over and the owner stays.
        if (popup && IsWindowEnabled(popup))
            owner = popup;
    }
    const CString& title = AppTitle();
    return MessageBoxA(owner, prompt, title.IsEmpty() ? nullptr : title.c_str(), type);
}

BOOL CWinApp::OnCmdMsg(UINT id)
{
    if (id == ID_HELP) {
        OnHelp();
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }

void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    HWND main = AfxGetMainWndHandle();
    // A failed start is reported through AfxMessageBox, which returns to this object's
    // DoMessageBox.
    if (!::WinHelpA(main, m_strHelpFilePath.c_str(), command, data))
        AfxMessageBox(AFX_IDP_FAILED_TO_LAUNCH_HELP);
}

void CWinApp::BeginWaitCursor()
{
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Only the outermost call saves the cursor; a nested one would save the hourglass itself.
    // After two calls the first EndWaitCursor takes the count from 2 to 1 and the second restores
    // the cursor.
    if (m_nWaitCursorCount++ == 0)
        m_hcurWaitCursorRestore = previous;
}

void CWinApp::EndWaitCursor()
{
    // An unmatched call is ignored, so the count cannot go below zero.
    if (m_nWaitCursorCount == 0)
        return;
    if (--m_nWaitCursorCount == 0)
        SetCursor(m_hcurWaitCursorRestore);
}

void CWinApp::RestoreWaitCursor()
{
    if (m_nWaitCursorCount > 0)
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

BOOL CWinApp::PumpMessage()
{
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        // GetMessageA has removed the WM_QUIT, so it is posted again with its exit code. A result
        // of -1 is an error and posts nothing.
        if (got == 0)
            PostQuitMessage(int(msg.wParam));
        return FALSE;
    }
    if (!AfxPreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }

HWND AfxGetMainWndHandle()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

BOOL AfxPumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessageA hands over WM_QUIT like any other message, hence the explicit test.
        // Handlers run inside this loop, so the caller must expect its own state to change.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            return FALSE;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return TRUE;
}

int AfxMessageBox(LPCSTR text, UINT type, UINT helpId)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return MessageBoxA(GetActiveWindow(), text, nullptr, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(textId);
    // Without a help id the text id serves as one.
    return AfxMessageBox(text, type, helpId == UINT(-1) ? textId : helpId);
}

CWaitCursor::CWaitCursor()
{
    // The destructor makes the same choice again, so the application object must not come or go
    // during the cursor's lifetime.
    if (CWinApp* app = AfxGetApp())
        app->BeginWaitCursor();
    else
        m_previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->EndWaitCursor();
    else
        SetCursor(m_previous);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->RestoreWaitCursor();
    else
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
