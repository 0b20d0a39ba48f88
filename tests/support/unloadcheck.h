// What an add-in library must leave behind when it is unloaded: nothing. The checks shared by
// the load-and-unload tests of both add-ins.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "processresources.h"

namespace lq5test {

// Load-and-unload cycles of a test, and those after which the host's own one-time state is
// made and the footprint is first measured.
constexpr int kUnloadCycles = 200;
constexpr int kUnloadWarmUp = 10;

// The lowest free thread-local slot: a library that takes a slot at each load and keeps it
// drives this up until the process has none.
inline DWORD LowestFreeTlsSlot()
{
    const DWORD slot = TlsAlloc();
    TlsFree(slot);
    return slot;
}

struct UnloadFootprint {
    ProcessResources resources;
    DWORD tlsSlot = 0;
};

inline UnloadFootprint MeasureFootprint() { return {MeasureProcess(), LowestFreeTlsSlot()}; }

// Nothing grew between `early` (after a few cycles, when the host's own one-time state is made)
// and `late`.
inline void ExpectNoGrowth(const UnloadFootprint& early, const UnloadFootprint& late, int cycles)
{
    SCOPED_TRACE(testing::Message() << "after " << cycles << " more cycles");
    EXPECT_LE(late.resources.gdi, early.resources.gdi) << "GDI objects";
    EXPECT_LE(late.resources.user, early.resources.user) << "USER objects";
    EXPECT_LE(late.resources.handles, early.resources.handles) << "handles";
    EXPECT_LE(late.tlsSlot, early.tlsSlot) << "thread-local slots";
}

// The window classes the library registers in its own name are gone with it.
inline void ExpectNoClassOf(HMODULE formerModule, std::initializer_list<const char*> classes)
{
    for (const char* name : classes) {
        WNDCLASSA wc;
        EXPECT_FALSE(GetClassInfoA(formerModule, name, &wc)) << "window class " << name << " is left";
    }
}

// Alt+1 typed into a window of this thread reaches it: no keyboard hook of the library is left
// to take it (a hook into the freed code would end the process here).
inline bool AltDigitReachesAWindow()
{
    HWND target = CreateWindowA("EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(target);
    SetFocus(target);
    INPUT inputs[4] = {};
    const WORD keys[4] = {VK_MENU, '1', '1', VK_MENU};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, inputs, sizeof(INPUT));
    bool reached = false;
    MSG msg;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == target && msg.message == WM_SYSKEYDOWN && msg.wParam == '1')
                reached = true;
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
    DestroyWindow(target);
    return reached;
}

}  // namespace lq5test
