// The entry point of an add-in library: the application object's start and end follow the
// library's load and unload. A FALSE InitInstance fails the load.
#include "afxapp.h"
#include "afxexcept.h"
#include "afxwin.h"

namespace {
// ExitInstance runs once per InitInstance, also when the loader sends the detach of a failed
// attach.
bool g_started = false;

BOOL StartApp(CWinApp* app)
{
    g_started = true;
    try {
        if (app->InitInstance())
            return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

void EndApp(CWinApp* app)
{
    if (!g_started)
        return;
    g_started = false;
    try {
        app->ExitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    CWinApp* app = AfxGetApp();
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        AfxSetResourceHandle(module);
        DisableThreadLibraryCalls(module);
        if (app) {
            app->m_hInstance = module;
            app->AppTitle();
            if (!StartApp(app)) {
                EndApp(app);
                return FALSE;
            }
        }
        break;
    case DLL_PROCESS_DETACH:
        if (app)
            EndApp(app);
        AfxTermThreadState();
        break;
    default:
        break;
    }
    return TRUE;
}
