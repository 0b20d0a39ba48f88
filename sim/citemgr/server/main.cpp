// Lq5CiteMgr.exe: the simulated citation manager as a local server. COM starts it with
// "-Embedding"; it serves until the last object is released.
#include "citemgr.h"

#include <objbase.h>

namespace {

DWORD g_mainThread = 0;

// The last object gone: the class objects go at once, so that a client asking now starts a new
// manager rather than reaching this one as it ends.
void OnLastRelease()
{
    citemgr::RevokeClassObjects();
    PostThreadMessageA(g_mainThread, WM_QUIT, 0, 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    g_mainThread = GetCurrentThreadId();
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    citemgr::SetServerExitCallback(OnLastRelease);
    if (FAILED(citemgr::RegisterClassObjects(CLSCTX_LOCAL_SERVER))) {
        CoUninitialize();
        return 2;
    }
    // A manager that nobody connects to does not stay: a first client comes within seconds.
    const UINT_PTR idle = SetTimer(nullptr, 0, 60000, nullptr);
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1)
            break;
        // A client that came in before the class objects went is served until it lets go.
        if (got == 0) {
            if (citemgr::LiveObjects() == 0)
                break;
            continue;
        }
        if (msg.message == WM_TIMER && msg.wParam == idle) {
            KillTimer(nullptr, idle);
            if (citemgr::LiveObjects() == 0)
                break;
            continue;
        }
        DispatchMessageA(&msg);
    }
    citemgr::RevokeClassObjects();
    CoUninitialize();
    return 0;
}
