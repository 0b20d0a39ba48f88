#include "styledtext.h"

namespace {
int g_starts = 0;
HINSTANCE g_module = nullptr;
UINT g_clipboardFormat = 0;

LRESULT CALLBACK StyledTextWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
}  // namespace

BOOL InitStyledTextControl(HINSTANCE module, const char*, HBRUSH, UINT)
{
    if (g_starts++ > 0)
        return TRUE;
    g_module = module;
    g_clipboardFormat = RegisterClipboardFormatA(STC_CLIPBOARD_FORMAT);
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StyledTextWndProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = STC_WINDOW_CLASS;
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void ShutdownStyledTextControl()
{
    if (g_starts == 0 || --g_starts > 0)
        return;
    UnregisterClassA(STC_WINDOW_CLASS, g_module);
    g_module = nullptr;
}
