#include "afxapp.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const char* appName) : m_strAppName(appName)
{
    g_app = this;
    m_hInstance = AfxGetResourceHandle();
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::DoMessageBox(LPCSTR text, UINT type, UINT)
{
    HWND owner = GetActiveWindow();
    return MessageBoxA(owner, text, m_strAppName.IsEmpty() ? nullptr : m_strAppName.c_str(),
                       type | MB_SETFOREGROUND);
}

CWinApp* AfxGetApp() { return g_app; }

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
    return AfxMessageBox(text, type, helpId == UINT(-1) ? textId : helpId);
}
