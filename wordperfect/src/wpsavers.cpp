// The environment savers and the style-edit scope.
#include "wpsavers.h"

#include "addinapp.h"
#include "wpapi.h"

namespace {

// The setters that take a flag normalise it themselves; 897 keeps its value.
template <void (CWPAPI::*Set)(BOOL)>
void SetFlag(CWPAPI& api, long value)
{
    (api.*Set)(BOOL(value));
}

struct Row {
    long (CWPAPI::*query)();
    void (*set)(CWPAPI&, long);
};

void Set897(CWPAPI& api, long value) { api.SetSetting897(value); }

const Row kRows[CWPEnvironmentSaver::kSettingCount] = {
    {&CWPAPI::QuerySetting889, &SetFlag<&CWPAPI::SetSetting889>},
    {&CWPAPI::QuerySetting623, &SetFlag<&CWPAPI::SetSetting623>},
    {&CWPAPI::QuerySetting891, &SetFlag<&CWPAPI::SetSetting891>},
    {&CWPAPI::QuerySetting892, &SetFlag<&CWPAPI::SetSetting892>},
    {&CWPAPI::QuerySetting893, &SetFlag<&CWPAPI::SetSetting893>},
    {&CWPAPI::QuerySetting896, &SetFlag<&CWPAPI::SetSetting896>},
    {&CWPAPI::QuerySetting897, &Set897},
    {&CWPAPI::QuerySetting999, &SetFlag<&CWPAPI::SetSetting999>},
    {&CWPAPI::QuerySetting996, &SetFlag<&CWPAPI::SetSetting996>},
    {&CWPAPI::QuerySetting982, &SetFlag<&CWPAPI::SetSetting982>},
    {&CWPAPI::QuerySetting997, &SetFlag<&CWPAPI::SetSetting997>},
    {&CWPAPI::QuerySetting998, &SetFlag<&CWPAPI::SetSetting998>},
    {&CWPAPI::QuerySetting895, &SetFlag<&CWPAPI::SetSetting895>},
    {&CWPAPI::QuerySetting894, &SetFlag<&CWPAPI::SetSetting894>},
};

// Runs one restoring step, once more when it fails (a setting left off would outlast the
// command); a lasting failure is kept to be reported once all steps have run.
template <class Step>
void Try(CException*& first, Step step)
{
    for (int attempt = 0;; ++attempt) {
        try {
            step();
            return;
        } catch (CException* e) {
            if (attempt == 0) {
                e->Delete();
                continue;
            }
            if (first)
                e->Delete();
            else
                first = e;
            return;
        }
    }
}

// A destructor cannot pass a failure on: it is reported as the command's entry point would.
void ReportRestoreFailure(CException* e)
{
    if (!e)
        return;
    ReportCommandException(e);
    e->Delete();
}

// The scope whose OpenEditor is waiting for WordPerfect's editor window (on WordPerfect's one
// user-interface thread).
CWPStyleEditScope* g_awaitingEditor = nullptr;
HHOOK g_editorHook = nullptr;

LRESULT CALLBACK EditorCreateHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND && g_awaitingEditor) {
        CWPStyleEditScope* scope = g_awaitingEditor;
        g_awaitingEditor = nullptr;
        scope->editorWnd.SubclassWindow(reinterpret_cast<HWND>(wp));
    }
    return CallNextHookEx(g_editorHook, code, wp, lp);
}
}  // namespace

// ---- CWPEnvironmentSaver

CWPEnvironmentSaver::CWPEnvironmentSaver()
{
    int kept = 0;  // rows whose value is known
    try {
        if (theWPAPI.Token49193() == 0) {
            theWPAPI.SetScreenUpdate(TRUE);
            theWPAPI.SetScreenUpdate(FALSE);
        }
        for (int row = 0; row < kSettingCount; ++row) {
            m_settings[row] = (theWPAPI.*kRows[row].query)();
            kept = row + 1;
            kRows[row].set(theWPAPI, 0);
        }
    } catch (CException*) {
        Restore(kept);
        throw;
    }
}

CWPEnvironmentSaver::~CWPEnvironmentSaver() { Restore(kSettingCount); }

void CWPEnvironmentSaver::Restore(int count)
{
    CException* failure = nullptr;
    for (int i = 0; i < count; ++i)
        Try(failure, [&] { kRows[i].set(theWPAPI, m_settings[i]); });
    Try(failure, [] { theWPAPI.SetScreenUpdate(TRUE); });
    ReportRestoreFailure(failure);
}

// ---- CWPOperationEnvironmentSaver

CWPOperationEnvironmentSaver::CWPOperationEnvironmentSaver()
{
    m_setting655 = theWPAPI.QuerySetting655();
    theWPAPI.SetSetting655(1);
}

CWPOperationEnvironmentSaver::~CWPOperationEnvironmentSaver()
{
    CException* failure = nullptr;
    Try(failure, [&] { theWPAPI.SetSetting655(m_setting655); });
    ReportRestoreFailure(failure);
}

// ---- CWPStyleEditScope

CWPStyleEditScope::~CWPStyleEditScope()
{
    CException* failure = nullptr;
    Try(failure, [&] { Close(FALSE); });
    ReportRestoreFailure(failure);
}

void CWPStyleEditScope::Open(const char* styleName)
{
    theWPAPI.EditStyle(styleName, 0);
    styleOpen = TRUE;
}

void CWPStyleEditScope::OpenEditor()
{
    g_awaitingEditor = this;
    HHOOK outer = g_editorHook;
    g_editorHook = SetWindowsHookExA(WH_CBT, &EditorCreateHook, nullptr, GetCurrentThreadId());
    auto unhook = [&] {
        if (g_editorHook)
            UnhookWindowsHookEx(g_editorHook);
        g_editorHook = outer;
        g_awaitingEditor = nullptr;
    };
    try {
        theWPAPI.OpenStyleContents(0);
    } catch (CException*) {
        unhook();
        throw;
    }
    editorOpen = TRUE;
    unhook();
}

void CWPStyleEditScope::Close(BOOL save)
{
    if (editorOpen) {
        HWND editor = editorWnd.GetSafeHwnd();
        if (editor && IsWindow(editor)) {
            editorOpen = FALSE;
            styleOpen = FALSE;
            ::SendMessageA(editor, WM_COMMAND, save ? IDOK : IDCANCEL, 0);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {  // the outer loop must still see it
                    PostQuitMessage(int(msg.wParam));
                    break;
                }
                HWND stillThere = editorWnd.GetSafeHwnd();
                if (stillThere && IsWindow(stillThere) && IsDialogMessageA(stillThere, &msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            return;
        }
        // Each flag goes only once its step is done, so that the destructor can finish it.
        theWPAPI.CloseStyleContents();
        editorOpen = FALSE;
    }
    if (styleOpen) {
        theWPAPI.EndStyleEdit(save);
        styleOpen = FALSE;
    }
}
