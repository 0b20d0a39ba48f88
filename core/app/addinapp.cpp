#include "addinapp.h"

#include "helpers.h"
#include "initorder.h"
#include "paths.h"
#include "settings.h"
// The engine's header shares its name with the styled-text records' header.
#include "../../platform/styledtext/styledtext.h"
#include "stcengine.h"
#include "ugctrl.h"

// The library's application object: constructed after the other static objects, with no
// application name (message boxes take their title from string 57344).
CAddinApp theApp LQ5_INIT_ORDER(LQ5_INIT_APP);

namespace {
// Zero-initialised, so a host may set it from its own static objects in any order.
CAddinApp::Host g_host;
}  // namespace

void CAddinApp::SetHost(const Host& host) { g_host = host; }

const CAddinApp::Host& CAddinApp::GetHost() { return g_host; }

CAddinApp::CAddinApp() : CWinApp(nullptr) {}

CAddinApp::~CAddinApp()
{
    if (m_hDialogFont)
        DeleteObject(m_hDialogFont);
}

BOOL CAddinApp::InitInstance()
{
    // Only the grid class and the rich edit library can fail the load.
    if (!UGRegisterWindowClass(m_hInstance))
        return FALSE;
    m_hRichEdit = LoadLibraryA("RICHED32.DLL");
    if (!m_hRichEdit)
        return FALSE;

    if (!m_hDialogFont) {
        const LOGFONTA font = MakeLogFont("MS Sans Serif", 8, FALSE, FALSE, FALSE);
        m_hDialogFont = CreateFontIndirectA(&font);
    }
    InitStyledTextControl(m_hInstance, nullptr, nullptr, 0);
    // The engine's default face and font: the values a new styled-text field starts with.
    // (The engine's other global settings have no meaning for this engine.)
    STCFONT defaultFont = {};
    StcSetFaceName(defaultFont.face, "MS Sans Serif");
    StcSetDefaultFont(defaultFont, m_hDialogFont);

    SetRegistryKey("Ombrelle");
    SetProfileName("Lorvane 5");
    SetHelpFilePath(GetApplicationDirectory() + "Lorvane5.hlp");

    ReadRecentDatabases();
    theRecentSearches.ReadList();
    return TRUE;
}

int CAddinApp::ExitInstance()
{
    ShutdownStyledTextControl();
    WriteRecentDatabases();
    // The grid's class goes with the library: a class left behind names a freed module.
    UGUnregisterWindowClass(m_hInstance);
    return CWinApp::ExitInstance();
}

CWnd* CAddinApp::GetMainWnd()
{
    return g_host.getMainWnd ? g_host.getMainWnd() : CWinApp::GetMainWnd();
}

int CAddinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT promptId)
{
    if (HWND main = AfxGetMainWndHandle())
        SetForegroundWindow(main);
    if ((type & MB_ICONMASK) == 0) {
        switch (type & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
        case MB_YESNO:
        case MB_YESNOCANCEL:
            type |= MB_ICONEXCLAMATION;
            break;
        default:
            break;
        }
    }
    return CWinApp::DoMessageBox(prompt, type, promptId);
}

void ReportCommandException(CException* e)
{
    try {
        ReportExceptionIfNeeded(e);
    } catch (CException* failure) {
        failure->Delete();
    } catch (...) {
    }
}

void ShowHelpContents()
{
    try {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(0, HELP_FINDER);
    } catch (CException* e) {
        ReportCommandException(e);
        e->Delete();
    }
}

CString LoadResString(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

void DoNothing() {}
