// A writing session in the simulated Word: opens a draft, loads the Word add-in, and plays a
// session script in which the writer selects identifying texts, runs Insert Citation, picks
// records in the add-in's real dialogs, marks records in the citation manager and runs Insert
// Marked References; then saves the document as RTF and prints it as text.
//
//   lq5demo [--addin PATH] [--fresh-writer] [--shot] draft.rtf session.txt result.rtf
//     --fresh-writer  removes the add-in's settings first, as for a writer who has never used
//              it, so that the session plays alike whatever an earlier one left in the registry
//     --shot   before answering the first dialog that a script line marks with "shot", print
//              "READY left top right bottom" (its screen rectangle) and wait a few seconds,
//              so that a picture can be taken
//
// Session lines ('#' starts a comment):
//   cite TEXT [| type TEXT2] [| choose ROWS] [| shot]
//       selects the first TEXT in the document and runs LQ5InsertCitation. "type" answers the
//       Insert Citation dialog with TEXT2; "choose" answers Select Matching Record with rows of
//       the list as it opens (sorted by Ref ID, from 1): "2" or a range "1-3".
//   bibliography
//       runs LQ5GenerateBibliography, taking the bibliography set-up as the sheet shows it.
//   marked RECORDS at TEXT
//       marks RECORDS in the citation manager ("Computing.lqd#12;Sciences.lqd#1"), selects the
//       first TEXT (which the citations replace) and runs LQ5InsertMarkedReferences.
// Message boxes are shown on the terminal and answered OK (Yes to a question).
#include "citemgrclsid.h"
#include "dialoghand.h"
#include "simword.h"

#include <objbase.h>
#include <oleauto.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string command;  // "cite", "marked" or "bibliography"
    std::string text;     // the identifying text, or the text the marked records replace
    std::string records;  // marked: the records to mark
    std::string type;     // cite: what to type in the Insert Citation dialog
    int firstRow = 0, lastRow = 0;  // cite: rows to choose (1-based), 0 for none
    bool shot = false;
};

// The step being played, as the dialogs see it.
const Step* g_step = nullptr;
bool g_takeShots = false;
bool g_shotTaken = false;
UINT_PTR g_shotTimer = 0;
HWND g_shotDialog = nullptr;

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool ParseSession(const char* path, std::vector<Step>& steps)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return false;
    char buffer[2048];
    int number = 0;
    bool ok = true;
    while (fgets(buffer, sizeof buffer, file)) {
        ++number;
        const std::string line = Trim(buffer);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t bar; (bar = line.find(" | ", start)) != std::string::npos; start = bar + 3)
            parts.push_back(Trim(line.substr(start, bar - start)));
        parts.push_back(Trim(line.substr(start)));
        Step step;
        const size_t blank = parts[0].find(' ');
        step.command = parts[0].substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : Trim(parts[0].substr(blank));
        if (step.command == "cite") {
            step.text = rest;
        } else if (step.command == "marked") {
            const size_t at = rest.find(" at ");
            if (at == std::string::npos) {
                ok = false;
                fprintf(stderr, "%s(%d): marked RECORDS at TEXT\n", path, number);
                continue;
            }
            step.records = rest.substr(0, at);
            step.text = Trim(rest.substr(at + 4));
        } else if (step.command == "bibliography") {
            steps.push_back(step);
            continue;
        } else {
            ok = false;
            fprintf(stderr, "%s(%d): unknown command \"%s\"\n", path, number, step.command.c_str());
            continue;
        }
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i].rfind("type ", 0) == 0) {
                step.type = parts[i].substr(5);
            } else if (parts[i].rfind("choose ", 0) == 0) {
                if (sscanf(parts[i].c_str() + 7, "%d-%d", &step.firstRow, &step.lastRow) < 2)
                    step.lastRow = step.firstRow;
            } else if (parts[i] == "shot") {
                step.shot = true;
            } else {
                ok = false;
                fprintf(stderr, "%s(%d): unknown answer \"%s\"\n", path, number, parts[i].c_str());
            }
        }
        if (step.text.empty()) {
            ok = false;
            fprintf(stderr, "%s(%d): no text\n", path, number);
            continue;
        }
        steps.push_back(step);
    }
    fclose(file);
    return ok;
}

// ---- the writer's hand in the dialogs

std::string WindowText(HWND window)
{
    char text[4096] = {};
    if (window)
        GetWindowTextA(window, text, sizeof text);
    return text;
}

struct ChildSearch {
    const char* className;
    HWND found = nullptr;
};

BOOL CALLBACK FindChildOfClass(HWND child, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (_stricmp(cls, search->className) != 0)
        return TRUE;
    search->found = child;
    return FALSE;
}

HWND FindChild(HWND dialog, const char* className)
{
    ChildSearch search{className};
    EnumChildWindows(dialog, FindChildOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PressKey(HWND window, UINT vk, bool shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageA(window, WM_KEYDOWN, vk, 1);
    SendMessageA(window, WM_KEYUP, vk, 0xC0000001);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    Pump();
}

void Click(HWND dialog, int id)
{
    if (HWND button = GetDlgItem(dialog, id))
        SendMessageA(button, BM_CLICK, 0, 0);
    else
        PostMessageA(dialog, WM_COMMAND, WPARAM(id), 0);
}

// The first line of the record preview: the record as the manager shows it.
std::string PreviewLine(HWND dialog)
{
    HWND preview = FindChild(dialog, "RICHEDIT");
    if (!preview)
        preview = FindChild(dialog, "RichEdit20A");
    std::string text = WindowText(preview);
    for (const char* marker : {"Title:", "Title\t"}) {
        const size_t at = text.find(marker);
        if (at != std::string::npos) {
            const size_t end = text.find_first_of("\r\n", at);
            return Trim(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
    }
    const size_t end = text.find_first_of("\r\n");
    return Trim(text.substr(0, end));
}

void AnswerSelectMatchingRecord(HWND dialog)
{
    printf("    Select Matching Record: %s\n", WindowText(GetDlgItem(dialog, 1020)).c_str());
    HWND grid = FindChild(dialog, "CUG30");
    if (!g_step || !g_step->firstRow || !grid) {
        printf("    (no rows to choose: Cancel)\n");
        Click(dialog, IDCANCEL);
        return;
    }
    SetFocus(grid);
    PressKey(grid, VK_HOME, false);
    for (int row = 1; row < g_step->firstRow; ++row)
        PressKey(grid, VK_DOWN, false);
    printf("    row %d: %s\n", g_step->firstRow, PreviewLine(dialog).c_str());
    for (int row = g_step->firstRow; row < g_step->lastRow; ++row)
        PressKey(grid, VK_DOWN, true);
    if (g_step->lastRow > g_step->firstRow)
        printf("    rows %d to %d chosen\n", g_step->firstRow, g_step->lastRow);
    Click(dialog, IDOK);
}

void AnswerInsertCitation(HWND dialog)
{
    HWND text = GetDlgItem(dialog, 1017);
    if (!g_step || g_step->type.empty() || !text) {
        printf("    Insert Citation: nothing to type (Cancel)\n");
        Click(dialog, IDCANCEL);
        return;
    }
    printf("    Insert Citation: typed \"%s\"\n", g_step->type.c_str());
    SetWindowTextA(text, g_step->type.c_str());
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1017, CBN_EDITCHANGE), LPARAM(text));
    Click(dialog, IDOK);
}

void AnswerMessageBox(HWND box)
{
    const std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    printf("    message: %s\n", text.c_str());
    Click(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
}

void Answer(HWND dialog)
{
    const std::string caption = WindowText(dialog);
    if (caption.find("Select Matching Record") != std::string::npos)
        AnswerSelectMatchingRecord(dialog);
    else if (caption == "Insert Citation")
        AnswerInsertCitation(dialog);
    else if (caption == "Insert Marked Records" || !IsWindowVisible(dialog))
        return;  // the progress windows go by themselves
    else if (FindChild(dialog, "SysTabControl32")) {
        printf("    %s: OK\n", caption.c_str());
        Click(dialog, IDOK);
    }
    else if (GetDlgItem(dialog, 0xFFFF))
        AnswerMessageBox(dialog);
    else {
        printf("    dialog \"%s\": Cancel\n", caption.c_str());
        Click(dialog, IDCANCEL);
    }
}

void CALLBACK ShotTaken(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, g_shotTimer);
    if (IsWindow(g_shotDialog))
        Answer(g_shotDialog);
}

// Each dialog or message box, once its modal loop runs, is answered from the session.
void AnswerReady(HWND dialog)
{
    const bool selection = WindowText(dialog).find("Select Matching Record") != std::string::npos;
    if (g_takeShots && !g_shotTaken && g_step && g_step->shot && selection) {
        g_shotTaken = true;
        // The rows are chosen first, so that the picture shows them.
        HWND grid = FindChild(dialog, "CUG30");
        if (grid && g_step->firstRow) {
            SetFocus(grid);
            PressKey(grid, VK_HOME, false);
            for (int row = 1; row < g_step->firstRow; ++row)
                PressKey(grid, VK_DOWN, false);
            for (int row = g_step->firstRow; row < g_step->lastRow; ++row)
                PressKey(grid, VK_DOWN, true);
        }
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT r;
        GetWindowRect(dialog, &r);
        printf("READY %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        fflush(stdout);
        g_shotDialog = dialog;
        g_shotTimer = SetTimer(nullptr, 0, 3000, ShotTaken);
        return;
    }
    Answer(dialog);
}

// ---- the document

// Positions (in the main text's characters) of the visible text, the first occurrence.
bool FindVisible(simword::Document& doc, const std::string& text, long& start, long& end)
{
    const auto& chars = doc.stories[simword::kMain].chars;
    const auto visible = doc.Visibility(simword::kMain);
    std::string shown;
    std::vector<long> at;
    for (size_t i = 0; i < chars.size(); ++i)
        if (visible[i] && chars[i].kind == simword::kText) {
            shown += chars[i].ch == '\r' ? '\n' : chars[i].ch;
            at.push_back(long(i));
        }
    const size_t found = shown.find(text);
    if (found == std::string::npos)
        return false;
    start = at[found];
    end = at[found + text.size() - 1] + 1;
    return true;
}

// The citation manager as the writer has it open: one connection for the whole session keeps
// it running, so that the records marked in it stay marked.
IDispatch* ConnectManager()
{
    IDispatch* manager = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CiteMgrSearch, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER,
                                IID_IDispatch, reinterpret_cast<void**>(&manager))))
        return nullptr;
    return manager;
}

// The records the writer marks in the citation manager (its control member 1001).
bool MarkRecords(IDispatch* manager, const std::string& records)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, records.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, records.c_str(), -1, wide.data(), length);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(wide.c_str());
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    const HRESULT hr = manager->Invoke(1001, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                       nullptr, nullptr, nullptr);
    VariantClear(&arg);
    return SUCCEEDED(hr);
}

std::string DefaultAddin()
{
#ifdef LQ5WD32_DEFAULT
    return simword::DefaultAddinPath(LQ5WD32_DEFAULT, "Lq5wd32.wll");
#else
    return simword::DefaultAddinPath(nullptr, "Lq5wd32.wll");
#endif
}

int Usage()
{
    fprintf(stderr, "usage: lq5demo [--addin PATH] [--fresh-writer] [--shot] draft.rtf session.txt result.rtf\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::string addin = DefaultAddin();
    std::vector<std::string> files;
    bool freshWriter = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--addin" && i + 1 < argc)
            addin = argv[++i];
        else if (arg == "--shot")
            g_takeShots = true;
        else if (arg == "--fresh-writer")
            freshWriter = true;
        else if (arg.rfind("--", 0) == 0)
            return Usage();
        else
            files.push_back(arg);
    }
    if (files.size() != 3)
        return Usage();
    std::vector<Step> steps;
    if (!ParseSession(files[1].c_str(), steps))
        return 2;
    if (freshWriter) {
        const LSTATUS removed = SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Ombrelle\\Lorvane 5\\Quillset");
        if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) {
            fprintf(stderr, "lq5demo: the add-in's settings could not be removed (%ld)\n", long(removed));
            return 1;
        }
    }

    if (FAILED(OleInitialize(nullptr))) {
        fprintf(stderr, "OleInitialize failed\n");
        return 1;
    }
    simword::Host& host = simword::Host::Get();
    host.Start();
    host.Reset();
    std::string error;
    if (!host.doc.LoadRtfFile(files[0], &error)) {
        fprintf(stderr, "%s: %s\n", files[0].c_str(), error.c_str());
        return 1;
    }
    char full[MAX_PATH] = {};
    GetFullPathNameA(files[2].c_str(), MAX_PATH, full, nullptr);
    host.doc.fileName = full;

    simhand::Start(AnswerReady);

    IDispatch* manager = ConnectManager();
    if (!manager) {
        fprintf(stderr, "the citation manager is not installed (sim/citemgr/install)\n");
        return 1;
    }
    simword::AddinLibrary library;
    if (!library.Load(addin)) {
        fprintf(stderr, "cannot load %s (error %lu)\n", addin.c_str(), GetLastError());
        return 1;
    }
    const HMODULE module = library.Module();
    const bool insertCommands = GetProcAddress(module, "LQ5InsertCitation") &&
                                GetProcAddress(module, "LQ5InsertMarkedReferences");
    int result = 0;
    if (library.Open(0) != 1 || !insertCommands) {
        fprintf(stderr, "%s is not a Word add-in with the insert commands\n", addin.c_str());
        result = 1;
    }
    for (const Step& step : steps) {
        if (result)
            break;
        g_step = &step;
        if (step.command == "bibliography") {
            printf("> Generate Bibliography\n");
            if (!library.Run("LQ5GenerateBibliography")) {
                fprintf(stderr, "the add-in has no LQ5GenerateBibliography\n");
                result = 1;
                break;
            }
            continue;
        }
        long start = 0, end = 0;
        if (!FindVisible(host.doc, step.text, start, end)) {
            fprintf(stderr, "the draft has no \"%s\"\n", step.text.c_str());
            result = 1;
            break;
        }
        if (step.command == "cite") {
            printf("> select \"%s\", Insert Citation\n", step.text.c_str());
            host.doc.Select(start, end);
            library.Run("LQ5InsertCitation");
        } else {
            printf("> mark %s in the citation manager, select \"%s\", Insert Marked References\n",
                   step.records.c_str(), step.text.c_str());
            if (!MarkRecords(manager, step.records)) {
                fprintf(stderr, "the citation manager does not take the marks\n");
                result = 1;
                break;
            }
            host.doc.Select(start, end);
            library.Run("LQ5InsertMarkedReferences");
        }
        g_step = nullptr;
    }
    library.Unload();
    simhand::Stop();
    manager->Release();
    for (const std::string& v : host.violations) {
        fprintf(stderr, "violation: %s\n", v.c_str());
        result = 1;
    }

    int citations = 0;
    for (const simword::FieldSpan& f : host.doc.Fields(simword::kMain)) {
        std::string code;
        const auto& chars = host.doc.stories[simword::kMain].chars;
        for (long i = f.begin + 1; i < f.end && code.size() < 7; ++i)
            code += chars[size_t(i)].ch;
        citations += code == " QUOTE ";
    }
    if (!host.doc.SaveRtfFile(files[2])) {
        fprintf(stderr, "cannot save %s\n", files[2].c_str());
        result = 1;
    }
    printf("\n---- %s (%d citations) ----\n%s", files[2].c_str(), citations,
           host.doc.Render(simword::kMain).c_str());
    OleUninitialize();
    return result;
}
