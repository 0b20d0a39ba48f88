// CWinApp: the module's one application object, and the framework's message box.
#pragma once

#include "afxstr.h"

class CWnd;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Every framework message box goes through here.
    virtual int DoMessageBox(LPCSTR text, UINT type, UINT helpId);
    // The window that owns the module's message boxes and dialogs (the host's main window).
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;

    HINSTANCE m_hInstance = nullptr;
    CString m_strAppName;
};

// The module's application object, or null when it has none (a test program).
CWinApp* AfxGetApp();

int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));
