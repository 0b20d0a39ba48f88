// The application object inside a program: its start, its message boxes, exception reports
// and Help.
#include "addinapp.h"
#include "afxwin.h"
#include "dialogdriver.h"
#include "helpengine.h"
#include "hostwindow.h"
#include "regfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace lq5test;

namespace {

// Checks the application object through what a user or host would notice: profile names, box
// captions and icons, exception reports, Help, cursors and the message queue. A DialogDriver is
// told beforehand which box to expect and which button to press, because the call under test does
// not return until its box closes. Registry-based fixtures prepare the settings from which the
// start-up paths are derived. The remaining tests use the shared theApp or the free functions
// directly.
const std::string kTitle = "Lorvane: Quillset";

class App : public RegistryTest {};

TEST_F(App, StartSetsTheProfileAndHelpFile)
{
    EXPECT_STREQ(theApp.m_pszRegistryKey, "Ombrelle");
    EXPECT_STREQ(theApp.m_pszProfileName, "Lorvane 5");
    EXPECT_STREQ(theApp.m_pszHelpFilePath, "Lorvane5.hlp");  // no program path set
    EXPECT_EQ(theApp.AppTitle(), kTitle.c_str());
    EXPECT_NE(theApp.m_hRichEdit, nullptr);
    EXPECT_NE(theApp.m_hDialogFont, nullptr);
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(theApp.m_hInstance, "CUG30", &wc));
    EXPECT_TRUE(GetClassInfoA(theApp.m_hInstance, "paige", &wc));
}

class AppWithProgramPath : public RegistryTest {
    // The help file's folder is taken from this stored program path: Lorvane.exe is dropped and
    // Lorvane5.hlp put in its place. Without the value the help file has no folder at all, as the
    // test above expects.
    void Arrange() override
    {
        SetRegString("Application Settings\\Application Options", "Application Pathname",
                     "C:\\Program Files\\Lorvane\\Lorvane.exe");
    }
};

TEST_F(AppWithProgramPath, HelpFileLiesInTheManagersFolder)
{
    EXPECT_STREQ(theApp.m_pszHelpFilePath, "C:\\Program Files\\Lorvane\\Lorvane5.hlp");
}

// --- message boxes ---

struct IconCase {
    UINT type;
    UINT shown;
};

class BoxIcons : public testing::TestWithParam<IconCase> {};

// A type without an icon gains the exclamation mark, while one that names its icon is left alone:
// MB_YESNO (0x04) is shown as 0x34, but MB_YESNO with the question icon stays 0x24. MB_RETRYCANCEL
// is the exception, shown without an icon.
TEST_P(BoxIcons, PlainBoxesGetTheExclamationIcon)
{
    DialogDriver driver;
    driver.Expect(Box("Message").Caption(kTitle).Press(IDCANCEL));
    AfxMessageBox("Message", GetParam().type);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_EQ(driver.Shown()[0].type, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Types, BoxIcons,
    testing::Values(IconCase{MB_OK, MB_OK | MB_ICONEXCLAMATION},
                    IconCase{MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
                    IconCase{MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
                    IconCase{MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
                    IconCase{MB_RETRYCANCEL, MB_RETRYCANCEL},
                    IconCase{MB_OK | MB_ICONHAND, MB_OK | MB_ICONHAND},
                    IconCase{MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION}));

TEST(AppBoxes, BoxesBelongToTheHostsMainWindowAndBringItForward)
{
    HostMainWindow host;
    // A second visible top-level window competes for the foreground, so that the box has something
    // to come in front of.
    HWND other = CreateWindowExA(0, "STATIC", "Another Program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    const bool otherInFront = GetForegroundWindow() == other;  // not when another program holds it
    DialogDriver driver;
    // The box comes up owned by the main window, which it disables while it is up.
    driver.Expect(Box(AFX_IDS_MEMORY_EXCEPTION).Owner(host.hwnd()).Press(IDOK));
    EXPECT_EQ(AfxMessageBox(AFX_IDS_MEMORY_EXCEPTION), IDOK);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_FALSE(driver.Shown()[0].ownerEnabled);
    if (otherInFront)
        EXPECT_NE(GetForegroundWindow(), other);
    DestroyWindow(other);
}

// --- ReportCommandException ---

struct ReportCase {
    const char* name;
    // A factory rather than an object, because each run deletes the exception it reports and the
    // parameters are built long before the test body runs.
    std::function<CException*()> make;
    std::string shown;  // empty: no box at all
};

class Reports : public testing::TestWithParam<ReportCase> {};

// For a silent case nothing is expected and the box count must be 0. The exception is deleted here
// after the report, so ReportCommandException must leave it alive.
TEST_P(Reports, ReportsOnceByTheRules)
{
    const ReportCase& c = GetParam();
    DialogDriver driver;
    if (!c.shown.empty())
        driver.Expect(Box(c.shown).Caption(kTitle).Buttons(MB_OK).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    CException* e = c.make();
    ReportCommandException(e);
    e->Delete();
    EXPECT_EQ(driver.MessageBoxes().size(), c.shown.empty() ? 0u : 1u);
    EXPECT_TRUE(driver.AllSeen());
}

// User exceptions and dispatch exceptions with an empty description stay silent. An exception with
// no text of its own still gets a box, with the general message. The name of each case becomes
// part of the test name, so it holds only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, Reports,
    testing::Values(
        ReportCase{"user", [] { return new CUserException; }, ""},
        ReportCase{"dispatch_without_description",
                   [] { return new COleDispatchException("", 0, 0); }, ""},
        ReportCase{"dispatch_with_description",
                   [] { return new COleDispatchException("The database is locked.", 0, 0); },
                   "The database is locked."},
        ReportCase{"memory", [] { return new CMemoryException; }, "Out of memory."},
        ReportCase{"archive_end", [] { return new CArchiveException(CArchiveException::endOfFile); },
                   "An attempt was made to access an unnamed file past its end."},
        ReportCase{"archive_class", [] { return new CArchiveException(CArchiveException::badClass); },
                   "an unnamed file contained an unexpected object."},
        ReportCase{"not_supported", [] { return new CNotSupportedException; },
                   "No error message is available."}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// An exception whose own report fails: the failure stays inside.
class FailingReport : public CException {
public:
    BOOL GetErrorMessage(LPSTR, UINT, PUINT) const override { AfxThrowMemoryException(); }
};

TEST(AppReports, AFailureWhileReportingIsDropped)
{
    DialogDriver driver;
    // The exception lives on the stack, so the report must not free it.
    FailingReport e;
    EXPECT_NO_THROW(ReportCommandException(&e));
    EXPECT_TRUE(driver.Shown().empty());
}

// --- Help ---

using lq5test::HelpEngine;

class Help : public AppWithProgramPath {};

TEST_F(Help, OpensTheContentsOfTheHelpFile)
{
    HelpEngine engine;
    DialogDriver driver;
    ShowHelpContents();
    EXPECT_EQ(HelpEngine::command, UINT(HELP_FINDER));
    EXPECT_EQ(HelpEngine::file, "C:\\Program Files\\Lorvane\\Lorvane5.hlp");
    EXPECT_TRUE(driver.Shown().empty());
}

TEST_F(Help, AHelpEngineThatRefusesShowsTheFailure)
{
    HelpEngine engine;
    // With FALSE as the engine's answer, ShowHelpContents has to tell the user itself; the test
    // above shows that success brings no box.
    HelpEngine::answer = FALSE;
    DialogDriver driver;
    driver.Expect(Box("Failed to launch help.").Press(IDOK));
    ShowHelpContents();
    EXPECT_TRUE(driver.AllSeen());
}

TEST(AppStrings, LoadResString)
{
    EXPECT_EQ(LoadResString(57344), kTitle.c_str());
    EXPECT_EQ(LoadResString(7501), "Open Database");
    EXPECT_EQ(LoadResString(29999), "");  // no such string in the table
}

// --- the wait cursor ---

TEST(AppWaitCursor, NestedWaitsRestoreTheCursorAtTheLastEnd)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), wait = LoadCursor(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        // Waits nest: the end of the inner one must leave the wait cursor up because the outer one
        // still runs, and only the outer one's end brings back the arrow. Restore covers the case
        // where something else changed the cursor during a wait.
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor inner;
            SetCursor(arrow);  // a dialog came and went
            inner.Restore();
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);
}

// --- the message pump ---

TEST(AppPump, WaitingMessagesAreDispatchedAndQuitIsLeftForTheOuterLoop)
{
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);
    // Windows delivers WM_QUIT only once the posted messages are gone, so the pump meets WM_NULL
    // first. It then answers FALSE and leaves the quit, with its exit code 3, to be found by the
    // next reader.
    PostQuitMessage(3);
    EXPECT_FALSE(AfxPumpWaitingMessages());
    MSG msg;
    // Taking the quit out of the queue is what lets the second pump call answer TRUE; left there,
    // it would also end message loops in later tests.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(AfxPumpWaitingMessages());
    DestroyWindow(window);
}

}  // namespace
