// Holds the Wine desktop open for a whole test run.
//
// Wine starts its desktop process the first time a process needs a window, and that process
// inherits the starter's standard handles. Were a test program the starter, CTest would wait on
// that program's output pipe until the desktop went away, long after the program itself ended.
// This program is started with no pipe of CTest's open, makes a window so that the desktop
// exists, and stays until it is released.
//
//   desktophold            hold the desktop; "<this folder>\desktophold.ready" once it exists
//   desktophold --release  let the holder go
#include <windows.h>

#include <cstring>
#include <string>

namespace {

const char kReleaseEvent[] = "Lq5TestDesktopRelease";
// A holder left behind by a run that never released it goes by itself.
const DWORD kLongestHoldMs = 3 * 60 * 60 * 1000;

std::string ReadyFile()
{
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, n);
    file.erase(file.find_last_of('\\') + 1);
    return file + "desktophold.ready";
}

void MarkReady(const std::string& file)
{
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string ready = ReadyFile();
    if (argc > 1 && std::strcmp(argv[1], "--release") == 0) {
        HANDLE release = OpenEventA(EVENT_MODIFY_STATE, FALSE, kReleaseEvent);
        if (release) {
            SetEvent(release);
            CloseHandle(release);
        }
        DeleteFileA(ready.c_str());
        return 0;
    }

    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, kReleaseEvent);
    if (!release)
        return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {  // another holder has the desktop already
        MarkReady(ready);
        CloseHandle(release);
        return 0;
    }

    HWND window = CreateWindowA("STATIC", "desktop holder", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return 1;
    MarkReady(ready);

    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kLongestHoldMs)
            break;
        const DWORD r = MsgWaitForMultipleObjects(1, &release, FALSE, kLongestHoldMs - elapsed,
                                                  QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + 1)
            break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    DestroyWindow(window);
    CloseHandle(release);
    DeleteFileA(ready.c_str());
    return 0;
}
