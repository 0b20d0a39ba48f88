// The add-in's entry points, the command guard, Find Previous and Next Unlinked Citation, and
// the main-window look-up that owns every dialog and message box.
#include "wordentry.h"

#include "addinapp.h"
#include "afxwin.h"
#include "worddocvars.h"
#include "wordfields.h"
#include "wordframes.h"
#include "wordres.h"

#include <new>

namespace {
int g_commandDepth = 0;

struct CommandRow {
    const char* name;
    UINT description;
};
// The commands in the order Word learns them.
const CommandRow kCommands[] = {
    {"LQ5InsertCitation", 1},
    {"LQ5RecallLastSearch", 7},
    {"LQ5InsertMarkedReferences", 6},
    {"LQ5ScanDocument", 2},
    {"LQ5GenerateBibliography", 3},
    {"LQ5FindPreviousUnlinkedCitation", 9},
    {"LQ5FindNextUnlinkedCitation", 10},
    {"LQ5UnformatCitations", 4},
    {"LQ5RevertToOriginalText", 5},
    {"LQ5RecoverCitations", 11},
    {"LQ5Help", 8},
};

// Reports the exception being handled once: the framework's by its own report, memory as the
// framework's memory exception, anything else with the framework's fallback text.
void ReportCaughtException() noexcept
{
    try {
        throw;
    } catch (CException* e) {
        ReportCommandException(e);
        e->Delete();
    } catch (const WordHeldFailure& held) {
        ReportCommandException(held.e);
        held.e->Delete();
    } catch (const std::bad_alloc&) {
        CMemoryException memory;
        ReportCommandException(&memory);
    } catch (...) {
        CException unknown;
        ReportCommandException(&unknown);
    }
}

// Word calls every add-in dialog's owner through here.
struct WordHostRegistration {
    WordHostRegistration()
    {
        CAddinApp::Host host;
        host.getMainWnd = &GetWordMainWnd;
        host.databaseMovedPromptId = IDS_WORD_DATABASE_MOVED;
        CAddinApp::SetHost(host);
    }
} g_hostRegistration;
}  // namespace

int GetWordCommandDepth() { return g_commandDepth; }

CWnd* GetWordMainWnd()
{
    // Asked while a box opens, perhaps inside a window procedure: a held failure waits.
    RestoringWord asking;
    try {
        const long handle = theWordAPI.GetMainWindow();
        return CWnd::FromHandle(reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle)));
    } catch (CException* e) {
        e->Delete();
    }
    if (HWND active = ::GetActiveWindow())
        return CWnd::FromHandle(active);
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

short __stdcall wdAutoOpen(short documentId)
{
    try {
        InitFieldWords();
        for (const CommandRow& row : kCommands) {
            CString description;
            if (!description.LoadString(row.description))
                AfxThrowNotSupportedException();
            theWordAPI.RegisterCommand(documentId, row.name, description);
        }
        return 1;
    } catch (...) {
        ReportCaughtException();
        return 0;
    }
}

void __stdcall wdAutoRemove() {}

BOOL CheckCommandAvailable(BOOL checkHeaderFooter)
{
    UINT refusal = 0;
    try {
        if (theWordAPI.IsDocumentWindowActive() == 0)
            refusal = IDS_WORD_NOT_DOCUMENT_WINDOW;
        else if (theWordAPI.GetSelectionInfo(27) == -1)
            refusal = IDS_WORD_MACRO_WINDOW;
        else if (checkHeaderFooter && theWordAPI.GetSelectionInfo(28) == -1)
            refusal = IDS_WORD_IN_HEADER_FOOTER;
    } catch (CException* e) {
        e->Delete();
        refusal = IDS_WORD_NOT_DOCUMENT_WINDOW;
    }
    if (!refusal)
        return TRUE;
    AfxMessageBox(refusal, MB_OK);
    return FALSE;
}

void RunWordCommand(BOOL checkHeaderFooter, void (*command)())
{
    if (++g_commandDepth > 1) {
        MessageBeep(MB_ICONEXCLAMATION);
        --g_commandDepth;
        return;
    }
    // Nothing reaches Word, not even from the precondition's own message.
    try {
        if (CheckCommandAvailable(checkHeaderFooter))
            command();
        --g_commandDepth;
        // A restore on the way out that failed after the command's last Word call.
        if (CException* held = TakeHeldWordFailure()) {
            ReportCommandException(held);
            held->Delete();
        }
    } catch (...) {
        --g_commandDepth;
        if (CException* held = TakeHeldWordFailure())
            held->Delete();
        ReportCaughtException();
    }
}

// ---- Find Previous / Next Unlinked Citation

namespace {
void Collapse(BOOL toStart)
{
    long start, end;
    theWordAPI.GetSelection(start, end);
    theWordAPI.CollapseTo(toStart ? start : end);
}
}  // namespace

void FindUnlinkedCitation(BOOL backwards)
{
    WORDFINDSETTINGS saved;
    theWordAPI.SaveFindSettings(saved);
    struct FindRestorer {
        WORDFINDSETTINGS& saved;
        ~FindRestorer() { RunRestore([&] { theWordAPI.RestoreFindSettings(saved); }); }
    } restoreFind{saved};

    CString left, right;
    int scanType = 0, generateAfterScan = 0;
    ReadScanSettings(left, right, scanType, generateAfterScan);
    const CString findText = EscapeFindText(left) + "(*)" + EscapeFindText(right);

    CScreenFreeze freeze(0);
    CFieldCodeSwitch codes(TRUE);
    long lastStart = -1, lastEnd = -1;
    for (;;) {
        theWordAPI.Find(findText, backwards ? 1 : 0, 0, 0, 1, 0, 0, 2, 0);
        if (!theWordAPI.FindFound())
            break;
        long start, end;
        theWordAPI.GetSelection(start, end);
        // A Word that finds the same match again would keep the loop going for ever.
        if (start == lastStart && end == lastEnd)
            break;
        lastStart = start;
        lastEnd = end;
        if (IsSelectionInRefList()) {
            theWordAPI.GoToBookmark(GetRefListBookmarkName());
            Collapse(backwards);
        } else if (IsMatchInsideField()) {
            Collapse(backwards);
        } else {
            break;
        }
    }
}

void __stdcall LQ5FindPreviousUnlinkedCitation()
{
    RunWordCommand(FALSE, [] { FindUnlinkedCitation(TRUE); });
}

void __stdcall LQ5FindNextUnlinkedCitation()
{
    RunWordCommand(FALSE, [] { FindUnlinkedCitation(FALSE); });
}

void __stdcall LQ5Help()
{
    try {
        ShowHelpContents();
    } catch (...) {
        ReportCaughtException();
    }
}
