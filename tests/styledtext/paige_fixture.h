// What the styled-text tests share: the engine started once, a parent window with "paige"
// children, styled texts written as tables of runs, and runs read back as one line each.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "paigeedit.h"

namespace paigetest {

struct RunSpec {
    int length;
    WORD style;
    WORD size;
    const char* face;
    BYTE charset;
};

CStyledText Styled(const char* text, std::initializer_list<RunSpec> runs);
// "length style size 'face' charset" for each run, joined by " | ".
std::string Runs(const CStyledText& text);
std::string Runs(std::initializer_list<RunSpec> runs);

// A hidden top-level window with styled-text children; it records the character filter
// notifications it gets and drops the characters in `dropped`.
class Host {
public:
    Host();
    ~Host();
    HWND Make(DWORD style = ES_MULTILINE | ES_WANTRETURN, UINT id = 100);
    HWND hwnd() const { return m_hwnd; }
    std::string filtered;     // characters offered through STCN_CHARFILTER
    std::string dropped;      // characters the parent refuses

private:
    HWND m_hwnd = nullptr;
};

// The face of a TrueType font installed in `charset` (and in charset 0), "" when none.
std::string TrueTypeFaceIn(BYTE charset);

// Key presses as a user makes them: the modifier state set, WM_KEYDOWN posted to the window,
// and the queue run through the dialog manager as a modal dialog's loop does.
void PressKey(HWND dialog, HWND target, UINT vk, bool ctrl, bool shift = false, bool alt = false);

}  // namespace paigetest
