// Stands in for the help engine's window, which WinHelp finds by its class and sends the
// request to. Records the command and help file of the last request and answers `answer`.
#pragma once

#include <windows.h>

#include <string>

namespace lq5test {

struct HelpEngine {
    static inline UINT command = 0;
    static inline std::string file;
    static inline LRESULT answer = TRUE;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COPYDATA) {
            // The request: a size word, the command word, ..., the file name's offset at 12.
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const auto* bytes = static_cast<const BYTE*>(data->lpData);
            if (!bytes || data->cbData < 14)
                return FALSE;
            command = *reinterpret_cast<const WORD*>(bytes + 2);
            const WORD fileOffset = *reinterpret_cast<const WORD*>(bytes + 12);
            file = fileOffset && fileOffset < data->cbData
                       ? std::string(reinterpret_cast<const char*>(bytes + fileOffset),
                                     strnlen(reinterpret_cast<const char*>(bytes + fileOffset),
                                             data->cbData - fileOffset))
                       : std::string();
            return answer;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    HelpEngine()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MS_WINHELP";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "MS_WINHELP", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        command = 0;
        file.clear();
        answer = TRUE;
    }
    ~HelpEngine() { DestroyWindow(hwnd); }
    HelpEngine(const HelpEngine&) = delete;
    HelpEngine& operator=(const HelpEngine&) = delete;

    HWND hwnd;
};

}  // namespace lq5test
