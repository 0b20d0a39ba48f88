// The entry point of an add-in library: the application object's start and end follow the
// library's load and unload.
#include "afxapp.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    CWinApp* app = AfxGetApp();
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        AfxSetResourceHandle(module);
        DisableThreadLibraryCalls(module);
        if (app) {
            app->m_hInstance = module;
            if (!app->InitInstance()) {
                app->ExitInstance();
                return FALSE;
            }
        }
        break;
    case DLL_PROCESS_DETACH:
        if (app)
            app->ExitInstance();
        break;
    default:
        break;
    }
    return TRUE;
}
