// WordPerfect's main window, the owner of every dialog and message box of the add-in.
#include "wphandler.h"

#include "addinapp.h"
#include "afxwin.h"
#include "wpres.h"

#include <cstring>

namespace {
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
    CWinApp* app = AfxGetApp();
    return app ? app->CWinApp::GetMainWnd() : nullptr;
}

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

HWND FindWordPerfectWindow()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindWordPerfectProc, reinterpret_cast<LPARAM>(&found));
    return found;
}
