// The writer's hand in the commands' dialogs: a CBT hook sees each dialog as it is activated
// and posts it to a message-only window; the dialog's own modal loop delivers the post, so the
// answer runs inside that loop, as a user's click would.
#include "bench.h"

#include <cstring>

namespace bench {

namespace {

constexpr UINT kAnswer = WM_APP + 1;
// The controls the writer uses, by their ids in the add-ins' dialog templates.
constexpr int kLeftDelimiter = 1009, kRightDelimiter = 1010, kScanIdentifyingText = 1012,
              kGenerateAfterwards = 1036, kRevertFormat = 1039, kRevertAll = 20002, kRecoverAll = 3;

HWND g_hand = nullptr;
HHOOK g_hook = nullptr;
std::vector<HWND> g_seen;
std::vector<std::string> g_unexpected;
int g_endMessages = 0;
std::string g_left = "[", g_right = "]";

std::string Text(HWND window)
{
    char text[1024] = {};
    if (window)
        GetWindowTextA(window, text, sizeof text);
    return text;
}

void Click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && IsWindowEnabled(button))
        SendMessageA(button, BM_CLICK, 0, 0);
    else
        PostMessageA(dialog, WM_COMMAND, WPARAM(id), 0);
}

void Check(HWND dialog, int id, bool on)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
        SendMessageA(button, BM_CLICK, 0, 0);
}

void SetText(HWND dialog, int id, const char* text)
{
    if (HWND edit = GetDlgItem(dialog, id))
        SetWindowTextA(edit, text);
}

bool HasTabs(HWND dialog) { return FindWindowExA(dialog, nullptr, "SysTabControl32", nullptr) != nullptr; }

// A progress or busy window: Stop is its only button.
bool IsProgress(HWND dialog)
{
    return !GetDlgItem(dialog, IDOK) && GetDlgItem(dialog, IDCANCEL) && Text(GetDlgItem(dialog, IDCANCEL)) == "Stop";
}

void Answer(HWND dialog)
{
    if (!IsWindow(dialog) || IsProgress(dialog))
        return;
    const std::string caption = Text(dialog);
    if (caption == "Scan Document") {
        SetText(dialog, kLeftDelimiter, g_left.c_str());
        SetText(dialog, kRightDelimiter, g_right.c_str());
        Check(dialog, kScanIdentifyingText, true);
        Check(dialog, kGenerateAfterwards, false);
        Click(dialog, IDOK);
    } else if (caption == "Revert to Original Text") {
        // Back to the identifying texts, between the delimiters the scan used.
        HWND format = GetDlgItem(dialog, kRevertFormat);
        SendMessageA(format, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kRevertFormat, CBN_SELCHANGE), LPARAM(format));
        SetText(dialog, kLeftDelimiter, g_left.c_str());
        SetText(dialog, kRightDelimiter, g_right.c_str());
        Click(dialog, IDOK);
    } else if (caption == "Confirm Revert") {
        Click(dialog, kRevertAll);
    } else if (caption == "Recover Citation") {
        Click(dialog, kRecoverAll);
    } else if (caption == "Unformat Citations" || HasTabs(dialog)) {
        Click(dialog, IDOK);
    } else if (HWND message = GetDlgItem(dialog, 0xFFFF)) {
        const std::string text = Text(message);
        if (text.rfind("Lorvane has finished searching the", 0) == 0)
            ++g_endMessages;
        else
            g_unexpected.push_back("message \"" + text + "\"");
        Click(dialog, GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
    } else {
        g_unexpected.push_back("dialog \"" + caption + "\"");
        Click(dialog, IDCANCEL);
    }
}

LRESULT CALLBACK HandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAnswer) {
        Answer(reinterpret_cast<HWND>(wParam));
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
        bool seen = false;
        for (HWND h : g_seen)
            seen = seen || h == box;
        if (!seen && strcmp(cls, "#32770") == 0) {
            // Handles are reused once a window has gone: keep only the living ones.
            std::erase_if(g_seen, [](HWND h) { return !IsWindow(h); });
            g_seen.push_back(box);
            PostMessageA(g_hand, kAnswer, WPARAM(box), 0);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

void StartHand()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = HandProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LorvaneBenchHand";
    RegisterClassA(&wc);
    g_hand = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    g_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

void StopHand()
{
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    if (g_hand)
        DestroyWindow(g_hand);
    g_hook = nullptr;
    g_hand = nullptr;
}

void SetDelimiters(const char* left, const char* right)
{
    g_left = left;
    g_right = right;
}

std::vector<std::string> TakeUnexpected()
{
    std::vector<std::string> out;
    out.swap(g_unexpected);
    return out;
}

int TakeEndMessages()
{
    const int n = g_endMessages;
    g_endMessages = 0;
    return n;
}

}  // namespace bench
