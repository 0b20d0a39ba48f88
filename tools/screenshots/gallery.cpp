// Opens each dialog in turn for tools/screenshots. For each scene it writes
// "<name> <left> <top> <width> <height>" (the screen rectangle to capture) to <dir>\ready,
// waits until the script has taken the picture and removed that file, then closes the scene.
//
//   dialogs_gallery.exe <exchange folder>
#include <cstdio>
#include <string>
#include <vector>

#include "addinapp.h"
#include "identifydlg.h"
#include "progressdlg.h"
#include "settings.h"

namespace {

std::string g_dir;
const char* g_scene = "";
bool g_dropLookIn = false;
HWND g_dialog = nullptr;
HHOOK g_hook = nullptr;
bool g_signalled = false;
int g_ticks = 0;  // timer ticks since the scene opened

std::string ReadyFile() { return g_dir + "\\ready"; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Signal(const RECT& r)
{
    const std::string temp = ReadyFile() + ".tmp";
    if (FILE* f = fopen(temp.c_str(), "w")) {
        fprintf(f, "%s %ld %ld %ld %ld\n", g_scene, r.left, r.top, r.right - r.left, r.bottom - r.top);
        fclose(f);
        MoveFileA(temp.c_str(), ReadyFile().c_str());
    }
    g_signalled = true;
}

// The window as it paints itself (WM_PRINT), as a 24-bit BMP at <dir>\overlay.bmp, and its
// offset in the scene in <dir>\overlay.
void SaveOverlay(HWND window, const RECT& scene)
{
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(window, WM_PRINT, WPARAM(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    GdiFlush();
    const DWORD stride = DWORD((w * 3 + 3) & ~3), size = stride * DWORD(h);
    BITMAPFILEHEADER fh{0x4D42, DWORD(sizeof fh + sizeof bi.bmiHeader + size), 0, 0,
                        DWORD(sizeof fh + sizeof bi.bmiHeader)};
    if (FILE* f = fopen((g_dir + "\\overlay.bmp").c_str(), "wb")) {
        fwrite(&fh, sizeof fh, 1, f);
        fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
        fwrite(bits, size, 1, f);
        fclose(f);
    }
    if (FILE* f = fopen((g_dir + "\\overlay").c_str(), "w")) {
        fprintf(f, "%ld %ld\n", r.left - scene.left, r.top - scene.top);
        fclose(f);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

RECT SceneRect(HWND dialog)
{
    RECT r;
    GetWindowRect(dialog, &r);
    if (g_dropLookIn) {
        COMBOBOXINFO info{sizeof info};
        if (GetComboBoxInfo(GetDlgItem(dialog, IDC_LOOK_IN), &info) && IsWindowVisible(info.hwndList)) {
            RECT list;
            GetWindowRect(info.hwndList, &list);
            UnionRect(&r, &r, &list);
        }
    }
    InflateRect(&r, 1, 1);
    return r;
}

// Runs inside the dialog's modal loop: set the scene up, signal, wait for the picture, close.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_dialog || !IsWindow(g_dialog))
        return;
    if (!g_signalled) {
        // First arrange the scene, then give it two ticks to paint.
        if (++g_ticks == 1) {
            // Without a window manager the X focus follows the pointer.
            RECT r;
            GetWindowRect(g_dialog, &r);
            SetCursorPos((r.left + r.right) / 2, r.top + 8);
            SetForegroundWindow(g_dialog);
            if (g_dropLookIn)
                SendDlgItemMessageA(g_dialog, IDC_LOOK_IN, CB_SHOWDROPDOWN, TRUE, 0);
        } else if (g_ticks == 3 && g_dropLookIn) {
            // Without a window manager Wine's X11 driver stacks the dropped list below the dialog,
            // which leaves a black hole where they overlap; the list paints itself into a bitmap
            // that the script lays over the picture.
            COMBOBOXINFO info{sizeof info};
            if (GetComboBoxInfo(GetDlgItem(g_dialog, IDC_LOOK_IN), &info))
                SaveOverlay(info.hwndList, SceneRect(g_dialog));
        } else if (g_ticks == 4) {
            Signal(SceneRect(g_dialog));
        }
    } else if (!Exists(ReadyFile())) {
        if (g_dropLookIn)
            SendDlgItemMessageA(g_dialog, IDC_LOOK_IN, CB_SHOWDROPDOWN, FALSE, 0);
        PostMessageA(g_dialog, WM_COMMAND, IDCANCEL, 0);
        g_dialog = nullptr;
    }
}

LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE && !g_dialog) {
        char cls[16] = {};
        GetClassNameA(HWND(wp), cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0)
            g_dialog = HWND(wp);
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}

template <class Dialog>
void Modal(const char* scene, Dialog& dlg, bool dropLookIn = false)
{
    g_scene = scene;
    g_dropLookIn = dropLookIn;
    g_dialog = nullptr;
    g_signalled = false;
    g_ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 300, &Tick);
    dlg.DoModal();
    KillTimer(nullptr, timer);
}

void Progress()
{
    CProgressDlg progress(0, 10, 0);
    progress.m_bPendingShow = 0;
    progress.SetStatusText("Formatting citation 4 of 10");
    progress.ShowWindow(SW_SHOW);
    progress.SetPos(4);
    RECT r;
    progress.GetWindowRect(&r);
    SetCursorPos((r.left + r.right) / 2, r.top + 8);
    progress.SetForegroundWindow();
    progress.UpdateWindow();
    g_scene = "progress";
    g_dropLookIn = false;
    Signal(SceneRect(progress.m_hWnd));
    MSG msg;
    while (Exists(ReadyFile())) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(50);
    }
}

}  // namespace

// Not used: no scene inserts a citation.
BOOL SelectMatchingRecords(CString&, CString&, CMatchingRecordList&, CRecordKeyArray&, CStringArray&)
{
    return FALSE;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: dialogs_gallery <exchange folder>\n");
        return 2;
    }
    g_dir = argv[1];
    LoadLibraryA("RICHED32.DLL");
    g_hook = SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId());

    // What a user of some weeks has in the lists.
    for (const char* db : {"C:\\Users\\Shared\\Lorvane\\Sciences.lqd",
                           "C:\\Program Files\\Lorvane 5\\Database\\Sciences.lqd",
                           "C:\\Program Files\\Lorvane 5\\Database\\Computing.lqd"})
        theRecentDatabases.Add(db);
    for (const char* text : {"Darwin 1859", "Watson & Crick", "Turing 1950"})
        theRecentSearches.Add(text);

    {
        CInsertCitationDlg dlg("C:\\Program Files\\Lorvane 5\\Database\\Computing.lqd", "Turing 1950", 21003);
        Modal("insert-citation", dlg);
    }
    {
        CInsertCitationDlg dlg("", "Watson & Crick", 21003);
        Modal("insert-citation-look-in", dlg, true);
    }
    {
        CNoMatchDlg dlg("", "Shannon 1984");
        Modal("no-matching-records", dlg);
    }
    Progress();
    UnhookWindowsHookEx(g_hook);
    return 0;
}
