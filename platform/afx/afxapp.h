// CWinApp: the module's one application object: the registry profile, help, the wait cursor,
// the message pump and the framework's message box.
#pragma once

#include "afxstr.h"

class CWnd;

#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 57344  // the application's title, the caption of its message boxes
#endif

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Run by the library's entry point at load (FALSE fails the load) and at unload.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Every framework message box goes through here (AfxMessageBox).
    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT promptId);
    // The window that owns the module's message boxes and dialogs (the host's main window).
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    // The application's command handlers (ID_HELP goes to OnHelp). TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id);
    virtual void OnHelp();

    // --- registry profile: HKCU\Software\<registry key>\<profile name>\<section> ---
    // Sets the key and makes the profile name the application title.
    void SetRegistryKey(const char* key);
    // Without a registry key the profile is empty: reads give the defaults, writes do nothing.
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value) const;
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr) const;
    // A null entry deletes the whole section; a null value deletes the entry.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;
    BOOL GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes) const;  // delete[] *data
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) const;
    // The section's key, opened (created when `create`); null when there is none. RegCloseKey it.
    HKEY GetSectionKey(const char* section, bool create) const;

    // --- help ---
    // WinHelp on the help file for the main window; a failure to start help shows 61703.
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

    // --- wait cursor (counted) ---
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // --- message pump ---
    // Takes one message (waiting) and dispatches it; FALSE on WM_QUIT, which it leaves posted.
    virtual BOOL PumpMessage();

    const char* m_pszAppName = nullptr;       // points into m_strAppName
    const char* m_pszRegistryKey = nullptr;   // points into m_strRegistryKey, null when unset
    const char* m_pszProfileName = nullptr;   // points into m_strProfileName
    const char* m_pszHelpFilePath = nullptr;  // points into m_strHelpFilePath

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;

    // The title of message boxes: the name given at construction, else string 57344, else the
    // module's file name. Set at load; AppTitle() fills it in when needed earlier.
    const CString& AppTitle();
    void SetProfileName(const char* name);
    void SetHelpFilePath(const char* path);

protected:
    CString m_strAppName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    CString m_strHelpFilePath;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

// The module's application object, or null when it has none (a test program).
CWinApp* AfxGetApp();
// The application's main window (null without an application or a main window).
CWnd* AfxGetMainWnd();
HWND AfxGetMainWndHandle();

int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));

// Dispatches every message waiting for the thread; FALSE when it met WM_QUIT, which it posts
// again for the outer loop.
BOOL AfxPumpWaitingMessages();

// Shows the wait cursor for the object's lifetime.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
private:
    HCURSOR m_previous = nullptr;
};
