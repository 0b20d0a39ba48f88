/*
 * Brings up the styled-text engine once for the whole test program and gives the tests a hidden
 * parent window, texts built from run tables, and simulated keystrokes. Tests make controls as
 * children of a host, write a text into one, read it back and compare the printed runs of both
 * sides. The host's window procedure finds its object through the window's user data, so a host
 * has to stay at one address while its window exists.
 */
#include "paige_fixture.h"

#include <cstdio>
#include <vector>

#include "../../platform/styledtext/styledtext.h"

namespace paigetest {

namespace {

class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(InitStyledTextControl(GetModuleHandleA(nullptr), nullptr, nullptr, 0)); }
    void TearDown() override { ShutdownStyledTextControl(); }
};
// Registered during static initialisation, so it is in place before the tests run; googletest
// takes ownership and deletes it.
testing::Environment* const g_engine = testing::AddGlobalTestEnvironment(new EngineEnvironment);

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Null for the messages that arrive inside CreateWindowExA, before the constructor has stored
    // the pointer; those go on to DefWindowProcA.
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == STCN_CHARFILTER && host) {
        host->filtered += char(lp);
        return host->dropped.find(char(lp)) != std::string::npos;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

struct FaceSearch {
    BYTE charset;
    std::string face;
};

int CALLBACK FindFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM lp)
{
    auto* search = reinterpret_cast<FaceSearch*>(lp);
    // Returning 1 goes on with the enumeration, 0 ends it at the first match. Names with a leading
    // '@' are the vertical variants of a font.
    if (!(type & TRUETYPE_FONTTYPE) || font->lfCharSet != search->charset || font->lfFaceName[0] == '@')
        return 1;
    if (!FaceExistsInCharset(font->lfFaceName, ANSI_CHARSET))
        return 1;
    search->face = font->lfFaceName;
    return 0;
}

}  // namespace

CStyledText Styled(const char* text, std::initializer_list<RunSpec> runs)
{
    CStyleRunArray array;
    for (const RunSpec& r : runs) {
        CStyleRun run{};
        run.Set(r.style, r.size, r.face, r.length, r.charset, RUNKIND_WINDOWS);
        array.Add(run);
    }
    return CStyledText(CString(text), array);
}

std::string Runs(const CStyledText& text)
{
    std::string out;
    for (int i = 0; i < text.GetRuns().GetSize(); ++i) {
        const CStyleRun& r = text.GetRuns()[i];
        char line[96];
        // A plain run of two bytes prints as "2 0 0 '' 0"; %#x puts 0x only before a non-zero
        // style.
        snprintf(line, sizeof line, "%s%d %#x %u '%s' %u", i ? " | " : "", r.length, r.style,
                 r.pointSize, r.face, r.charset);
        out += line;
    }
    return out;
}

std::string Runs(std::initializer_list<RunSpec> runs) { return Runs(Styled("", runs)); }

Host::Host()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Lq5PaigeTestHost";
    // From the second host on this fails because the class is already registered, and the window
    // is made from that class.
    RegisterClassA(&wc);
    m_hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, LONG_PTR(this));
}

Host::~Host() { DestroyWindow(m_hwnd); }

HWND Host::Make(DWORD style, UINT id)
{
    HWND control = CreateWindowExA(0, "paige", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 5, 5,
                                   300, 60, m_hwnd, reinterpret_cast<HMENU>(UINT_PTR(id)),
                                   GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(control, nullptr);
    return control;
}

std::string TrueTypeFaceIn(BYTE charset)
{
    FaceSearch search{charset, ""};
    HDC dc = GetDC(nullptr);
    LOGFONTA lf = {};
    lf.lfCharSet = charset;
    EnumFontFamiliesExA(dc, &lf, &FindFace, LPARAM(&search), 0);
    ReleaseDC(nullptr, dc);
    return search.face;
}

void PressKey(HWND dialog, HWND target, UINT vk, bool ctrl, bool shift, bool alt)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE pressed[256];
    memcpy(pressed, keys, sizeof keys);
    // Both the general and the left-hand key are set, so a query for either gives the same answer;
    // 0x80 is the "down" bit.
    pressed[VK_CONTROL] = pressed[VK_LCONTROL] = ctrl ? 0x80 : 0;
    pressed[VK_SHIFT] = pressed[VK_LSHIFT] = shift ? 0x80 : 0;
    pressed[VK_MENU] = pressed[VK_LMENU] = alt ? 0x80 : 0;
    pressed[vk] = 0x80;
    SetKeyboardState(pressed);
    // Ctrl+Alt (AltGr) still comes as WM_KEYDOWN.
    const LPARAM scan = LPARAM(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, vk, 1 | scan);
    PostMessageA(target, WM_KEYUP, vk, 1 | scan | (1u << 30) | (1u << 31));
    MSG msg;
    // The queue is emptied before the old keyboard state returns, because the modifiers must still
    // read as down while the messages are handled.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    SetKeyboardState(keys);
}

}  // namespace paigetest
