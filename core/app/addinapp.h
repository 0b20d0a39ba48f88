// CAddinApp: the application object of either add-in library, and the support every command
// shares: the one report of an exception that ended a command, Help, string loading and the
// small shared bodies of the command classes.
#pragma once

#include "afx.h"

#include <utility>

class CAddinApp : public CWinApp {
public:
    // What differs between the two hosts; each host gives it at load, before any command.
    struct Host {
        // The word processor's main window (null when there is none).
        CWnd* (*getMainWnd)() = nullptr;
        // The string id of "The database "%s" has been moved or renamed..." in this library.
        UINT databaseMovedPromptId = 0;
    };
    static void SetHost(const Host& host);
    static const Host& GetHost();

    CAddinApp();
    ~CAddinApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    CWnd* GetMainWnd() override;
    int DoMessageBox(LPCSTR prompt, UINT type, UINT promptId) override;

    HMODULE m_hRichEdit = nullptr;  // "RICHED32.DLL", kept for the life of the library
    HFONT m_hDialogFont = nullptr;  // the text engine's default font, 8-point "MS Sans Serif"
};

extern CAddinApp theApp;

// Reports an exception that reached a command's entry point, once: user exceptions silently,
// dispatch exceptions only with a description, others with their own text. Never throws; the
// caller still deletes the exception.
void ReportCommandException(CException* e);
// The Help command of both add-ins: the help file's contents for the main window.
void ShowHelpContents();
// The string-table text with that id, empty when there is none.
CString LoadResString(UINT id);

// Calls a bibliography generator's current pass: the generator keeps the pass as the member
// function pointer m_pfnPassCallback and switches it between its passes.
template <class Generator, class... Args>
BOOL CallPassCallback(Generator* generator, Args&&... args)
{
    return (generator->*(generator->m_pfnPassCallback))(std::forward<Args>(args)...);
}

// The shared empty body of the no-op steps of the data and command classes.
void DoNothing();
// The default per-citation step of the citation operations: always TRUE.
template <class... Args>
BOOL ReturnTrue(Args&&...)
{
    return TRUE;
}
