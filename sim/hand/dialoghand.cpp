// A CBT hook sees each box as it is activated and posts it to a message-only window; the
// box's modal loop delivers the post once the box is initialised.
#include "dialoghand.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace simhand {

namespace {

constexpr UINT kReady = WM_APP + 1;

HWND g_window = nullptr;
HHOOK g_hook = nullptr;
void (*g_answer)(HWND) = nullptr;
std::vector<HWND> g_seen;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kReady) {
        HWND box = reinterpret_cast<HWND>(wParam);
        if (IsWindow(box) && g_answer)
            g_answer(box);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        GetClassNameA(box, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0 && std::find(g_seen.begin(), g_seen.end(), box) == g_seen.end()) {
            // A handle comes back once its window has gone: only the living ones are kept.
            std::erase_if(g_seen, [](HWND h) { return !IsWindow(h); });
            g_seen.push_back(box);
            PostMessageA(g_window, kReady, WPARAM(box), 0);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

void Start(void (*answer)(HWND box))
{
    g_answer = answer;
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LorvaneSimHand";
    RegisterClassA(&wc);
    g_window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    g_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

void Stop()
{
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    if (g_window)
        DestroyWindow(g_window);
    g_hook = nullptr;
    g_window = nullptr;
    g_answer = nullptr;
    g_seen.clear();
}

}  // namespace simhand
