// The simulated Word as a program: opens a document, loads the add-in, runs its commands,
// answers dialogs from a script, saves the document and prints a text rendering.
//
//   lq5wordhost [options] document.rtf [command...]
//     --addin PATH        the add-in library (default Lq5wd32.wll beside the program)
//     --version TEXT      Word's version text (default 8.0)
//     --language TEXT     Word's language name (default English (US))
//     --no-app            wdGetApplicationObject answers null
//     --no-document-window, --macro-window   Word's state for the commands' preconditions
//     --answers FILE      lines "text => button": a dialog or message box whose caption or
//                         text, as shown, contains `text` is answered with the button (OK,
//                         Cancel, Yes, No or a control id); a modeless window (a progress
//                         window) no answer names is left alone; other boxes are cancelled
//                         and reported
//     --select START:END  the selection before the first command
//     --save PATH         save the document as RTF after the commands
//     --print             print the document's text (fields as results) after the commands
//     --log               print every call the add-in made
//   A command is the name of an export of the add-in, such as LQ5FindNextUnlinkedCitation.
#include "simword.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Answer {
    std::string text;
    int button;
};
std::vector<Answer> g_answers;
HHOOK g_hook = nullptr;
// Dialogs activated and not yet answered or let be; looked at once they are shown.
std::vector<HWND> g_pending;
std::vector<HWND> g_seen;
UINT_PTR g_timer = 0;

int ButtonOf(const std::string& name)
{
    if (name == "OK") return IDOK;
    if (name == "Cancel") return IDCANCEL;
    if (name == "Yes") return IDYES;
    if (name == "No") return IDNO;
    return atoi(name.c_str());
}

BOOL CALLBACK CollectText(HWND child, LPARAM param)
{
    char cls[16] = {}, text[1024] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (_stricmp(cls, "Static") == 0 && IsWindowVisible(child)) {
        GetWindowTextA(child, text, sizeof text);
        *reinterpret_cast<std::string*>(param) += std::string(text) + "\n";
    }
    return TRUE;
}

bool Contains(const std::vector<HWND>& list, HWND box)
{
    for (HWND h : list)
        if (h == box)
            return true;
    return false;
}

// A shown dialog, by the caption and texts the user sees: the answer that names it, else a
// modeless window (its owner still enabled: a progress window) is left alone and any other
// box cancelled.
void AnswerShown(HWND box)
{
    char caption[256] = {};
    GetWindowTextA(box, caption, sizeof caption);
    std::string text;
    EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&text));
    int button = 0;
    for (const Answer& a : g_answers)
        if (strstr(caption, a.text.c_str()) || text.find(a.text) != std::string::npos) {
            button = a.button;
            break;
        }
    fprintf(stderr, "dialog \"%s\": %s", caption, text.c_str());
    if (!button) {
        HWND owner = GetWindow(box, GW_OWNER);
        if (owner && IsWindowEnabled(owner)) {
            fprintf(stderr, "  (modeless: left alone)\n");
            return;
        }
        fprintf(stderr, "  (no answer: cancelled)\n");
        button = IDCANCEL;
    }
    PostMessageA(box, WM_COMMAND, WPARAM(button), 0);
}

void CALLBACK LookAtPending(HWND, UINT, UINT_PTR, DWORD)
{
    std::vector<HWND> still;
    for (HWND box : g_pending) {
        if (!IsWindow(box))
            continue;
        if (!IsWindowVisible(box)) {
            still.push_back(box);
            continue;
        }
        g_seen.push_back(box);
        AnswerShown(box);
    }
    g_pending.swap(still);
    if (g_pending.empty() && g_timer) {
        KillTimer(nullptr, g_timer);
        g_timer = 0;
    }
}

LRESULT CALLBACK AnswerHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND) {
        HWND gone = reinterpret_cast<HWND>(wParam);
        for (std::vector<HWND>* list : {&g_pending, &g_seen})
            for (size_t i = list->size(); i-- > 0;)
                if ((*list)[i] == gone)
                    list->erase(list->begin() + long(i));
    } else if (code == HCBT_ACTIVATE) {
        // At activation a property sheet has not set its title yet: the box is looked at from
        // the message loop, once it is shown.
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        GetClassNameA(box, cls, sizeof cls);
        if (strcmp(cls, "#32770") == 0 && !Contains(g_seen, box) && !Contains(g_pending, box)) {
            g_pending.push_back(box);
            if (!g_timer)
                g_timer = SetTimer(nullptr, 0, 10, LookAtPending);
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

bool ReadAnswers(const char* path)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return false;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const size_t arrow = s.find(" => ");
        if (s.empty() || s[0] == '#' || arrow == std::string::npos)
            continue;
        g_answers.push_back({s.substr(0, arrow), ButtonOf(s.substr(arrow + 4))});
    }
    fclose(file);
    return true;
}

std::string DefaultAddin(const char* name)
{
#ifdef LQ5WD32_DEFAULT
    return simword::DefaultAddinPath(LQ5WD32_DEFAULT, name);
#else
    return simword::DefaultAddinPath(nullptr, name);
#endif
}

int Usage()
{
    fprintf(stderr, "usage: lq5wordhost [--addin PATH] [--version TEXT] [--language TEXT] [--no-app]\n"
                    "       [--no-document-window] [--macro-window]\n"
                    "       [--answers FILE] [--select START:END] [--save PATH] [--print] [--log]\n"
                    "       document.rtf [command...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    simword::Host& host = simword::Host::Get();
    std::string addin = DefaultAddin("Lq5wd32.wll"), document, savePath;
    long selStart = -1, selEnd = -1;
    bool print = false, showLog = false, noApp = false;
    std::string version = "8.0", language = "English (US)";
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--addin") { if (const char* v = value()) addin = v; else return Usage(); }
        else if (arg == "--version") { if (const char* v = value()) version = v; else return Usage(); }
        else if (arg == "--language") { if (const char* v = value()) language = v; else return Usage(); }
        else if (arg == "--no-app") noApp = true;
        else if (arg == "--no-document-window") host.documentWindowActive = false;
        else if (arg == "--macro-window") host.macroWindowActive = true;
        else if (arg == "--answers") {
            const char* v = value();
            if (!v || !ReadAnswers(v)) { fprintf(stderr, "cannot read answers\n"); return 2; }
        } else if (arg == "--select") {
            const char* v = value();
            if (!v || sscanf(v, "%ld:%ld", &selStart, &selEnd) != 2) return Usage();
        } else if (arg == "--save") { if (const char* v = value()) savePath = v; else return Usage(); }
        else if (arg == "--print") print = true;
        else if (arg == "--log") showLog = true;
        else if (arg.compare(0, 2, "--") == 0) return Usage();
        else if (document.empty()) document = arg;
        else commands.push_back(arg);
    }
    if (document.empty())
        return Usage();

    if (FAILED(OleInitialize(nullptr))) {
        fprintf(stderr, "OleInitialize failed\n");
        return 1;
    }
    const bool documentWindow = host.documentWindowActive, macroWindow = host.macroWindowActive;
    host.Start();
    host.Reset();
    host.documentWindowActive = documentWindow;
    host.macroWindowActive = macroWindow;
    host.versionText = version;
    host.languageName = language;
    host.applicationObject = !noApp;
    std::string error;
    if (GetFileAttributesA(document.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (!host.doc.LoadRtfFile(document, &error)) {
            fprintf(stderr, "%s: %s\n", document.c_str(), error.c_str());
            return 1;
        }
    }
    char full[MAX_PATH] = {};
    GetFullPathNameA(document.c_str(), MAX_PATH, full, nullptr);
    host.doc.fileName = full;
    if (selStart >= 0)
        host.doc.Select(selStart, selEnd);

    g_hook = SetWindowsHookExA(WH_CBT, AnswerHook, nullptr, GetCurrentThreadId());
    simword::AddinLibrary library;
    if (!library.Load(addin)) {
        fprintf(stderr, "cannot load %s (error %lu)\n", addin.c_str(), GetLastError());
        return 1;
    }
    int result = 0;
    if (library.Open(0) != 1) {
        fprintf(stderr, "wdAutoOpen failed\n");
        result = 1;
    }
    for (const std::string& command : commands) {
        if (result)
            break;
        if (!library.Run(command.c_str())) {
            fprintf(stderr, "the add-in has no command %s\n", command.c_str());
            result = 1;
        }
    }
    library.Unload();
    UnhookWindowsHookEx(g_hook);

    if (showLog)
        for (const simword::LoggedCall& call : host.log)
            printf("%s\n", call.Describe().c_str());
    for (const std::string& v : host.violations) {
        fprintf(stderr, "violation: %s\n", v.c_str());
        result = 1;
    }
    if (!savePath.empty() && !host.doc.SaveRtfFile(savePath)) {
        fprintf(stderr, "cannot save %s\n", savePath.c_str());
        result = 1;
    }
    if (print) {
        const auto& s = host.doc.Cur();
        printf("%s", host.doc.Render(simword::kMain).c_str());
        printf("\n[selection %ld-%ld: \"%s\"]\n", s.SelStart(), s.SelEnd(),
               host.doc.VisibleText(host.doc.current, s.SelStart(), s.SelEnd()).c_str());
    }
    OleUninitialize();
    return result;
}
