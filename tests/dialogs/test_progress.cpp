// The progress dialog against a controlled clock and the thread's real message queue.
#include <gtest/gtest.h>

#include "progressdlg.h"

namespace {

DWORD g_now = 0;
// Has the signature of GetTickCount and is handed to the dialog in its place, so time passes only
// when a test changes g_now.
DWORD WINAPI TestClock() { return g_now; }

// A host: the application object with a main window, which the dialog disables.
class ProgressDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 400, 300), nullptr, 0));
        // A dialog created with a null parent takes this window as its owner and disables it.
        m_app.m_pMainWnd = &m_main;
        g_now = 100000;
        // Creating the window leaves messages behind. They are removed so that SetPos pumps only
        // what a test has posted.
        DrainQueue();
    }
    void TearDown() override
    {
        // Cleared before the window goes, because MFC posts WM_QUIT when the main window is
        // destroyed, and a leftover quit message would stop a later test's pump.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }
    static void DrainQueue()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // A job of `steps` steps; `stepMs` of the clock pass before each step.
    bool RunJob(CProgressDlg& dlg, int steps, DWORD stepMs, bool* everShown)
    {
        // Positions start at 1 on each call, so a second job on the same dialog moves back to the
        // beginning. The clock advances before SetPos, which therefore sees the step's time as
        // already spent.
        for (int i = 1; i <= steps; ++i) {
            g_now += stepMs;
            if (!dlg.SetPos(i))
                return false;
            *everShown |= dlg.IsWindowVisible() != FALSE;
        }
        return true;
    }

    CWinApp m_app{"Progress Test"};
    CWnd m_main;
};

TEST_F(ProgressDialog, WorkWithinHalfASecondNeverShowsYetDisablesTheHost)
{
    bool shown = false;
    {
        // The inner block ends the dialog's life before the last checks, since it is the
        // destructor that enables the host again.
        CProgressDlg dlg(0, 100, 0, nullptr, &TestClock);
        EXPECT_FALSE(m_main.IsWindowEnabled());
        EXPECT_EQ(::GetWindow(dlg.m_hWnd, GW_OWNER), m_main.m_hWnd);
        EXPECT_TRUE(RunJob(dlg, 100, 4, &shown));  // 400 ms in all
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_main.IsWindowEnabled());
}

// One position at which the half second runs out, and whether the dialog should appear then.
struct ShowCase {
    const char* name;
    int firstFastSteps;  // steps before the half second passes
    bool shown;
};

class ProgressShowRule : public ProgressDialog, public testing::WithParamInterface<ShowCase> {};

// The dialog appears only if little has been done when the half second is over. At 1 ms a step the
// fast steps take at most 50 ms; the 600 ms step then forces the decision.
TEST_P(ProgressShowRule, DecidesFromTheProgressWhenTheHalfSecondPasses)
{
    const ShowCase& c = GetParam();
    CProgressDlg dlg(0, 100, 0, nullptr, &TestClock);
    bool shown = false;
    ASSERT_TRUE(RunJob(dlg, c.firstFastSteps, 1, &shown));
    EXPECT_FALSE(shown);
    g_now += 600;  // a slow step
    // The limit lies between two cases: 19 fast steps make this SetPos(20), which shows the
    // dialog, and 20 make it SetPos(21), which does not.
    ASSERT_TRUE(dlg.SetPos(c.firstFastSteps + 1));
    EXPECT_EQ(dlg.IsWindowVisible() != FALSE, c.shown);
    // Zero marks the decision as made, whichever way it went.
    EXPECT_EQ(dlg.m_dwShowTime, 0u);
    // Decided once: the rest of the job does not change it.
    ASSERT_TRUE(RunJob(dlg, 99 - c.firstFastSteps, 600, &shown));
    EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Positions, ProgressShowRule,
                         testing::Values(ShowCase{"SlowFirstStep", 0, true},
                                         ShowCase{"JustUnderAFifth", 19, true},
                                         ShowCase{"AFifthDone", 20, false},
                                         ShowCase{"Halfway", 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The elapsed time must be an unsigned difference, which stays right across the wrap: 0x00000100 -
// 0xFFFFFF00 is 512. Comparing with a computed end time would fail, since 0xFFFFFF00 + 500 wraps
// to 0xF4 and the clock would seem past it after only 240 ms.
TEST_F(ProgressDialog, TheHalfSecondCountsAcrossTheTickCountsWrap)
{
    g_now = 0xFFFFFF00u;
    CProgressDlg dlg(0, 100, 0, nullptr, &TestClock);
    g_now = 0xFFFFFFF0u;  // 240 ms later
    ASSERT_TRUE(dlg.SetPos(1));
    EXPECT_FALSE(dlg.IsWindowVisible());
    g_now = 0x00000100u;  // 512 ms after the start
    ASSERT_TRUE(dlg.SetPos(2));
    EXPECT_TRUE(dlg.IsWindowVisible());
}

// The destructor has to restore the state it found rather than simply enable the window.
TEST_F(ProgressDialog, AHostWindowDisabledBeforeStaysDisabled)
{
    m_main.EnableWindow(FALSE);
    {
        CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
        EXPECT_TRUE(dlg.SetPos(5));
    }
    EXPECT_FALSE(m_main.IsWindowEnabled());
    m_main.EnableWindow(TRUE);
}

TEST_F(ProgressDialog, AClearedPendingFlagKeepsTheDialogHidden)
{
    CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
    // Without this line the call below would show the dialog, as 5 seconds have passed and nothing
    // is done yet.
    dlg.m_bPendingShow = 0;
    g_now += 5000;
    EXPECT_TRUE(dlg.SetPos(0));
    EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(ProgressDialog, StopEndsTheNextStepWithoutPumping)
{
    CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
    // Past the half second with no progress, SetPos(0) shows the dialog, so hiding it on Stop can
    // be observed.
    g_now += 600;
    ASSERT_TRUE(dlg.SetPos(0));
    ASSERT_TRUE(dlg.IsWindowVisible());
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(dlg.m_bCancelled, 1);
    EXPECT_FALSE(dlg.IsWindowVisible());  // Stop hides it; the caller destroys it
    // A message waiting in the queue stays there.
    m_main.PostMessage(WM_USER + 7);
    // The cancelled flag is looked at before any message is pumped; otherwise the message posted
    // to the host would be gone by the next check.
    EXPECT_FALSE(dlg.SetPos(1));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, m_main.m_hWnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));
}

// The user's Stop reaches the dialog through the queue that SetPos pumps: a click, the Esc key
// on the dialog, or its close box.
struct StopCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    // Keys go to the button because it has the focus; the close box command belongs to the dialog
    // itself.
    bool toButton;  // sent to the Stop button rather than the dialog
};

class ProgressStop : public ProgressDialog, public testing::WithParamInterface<StopCase> {};

TEST_P(ProgressStop, WhileTheStepPumpsMakesItReturnFalse)
{
    const StopCase& c = GetParam();
    CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
    g_now += 600;
    ASSERT_TRUE(dlg.SetPos(0));
    HWND stop = ::GetDlgItem(dlg.m_hWnd, IDCANCEL);
    ::SetFocus(stop);
    ::PostMessageA(c.toButton ? stop : dlg.m_hWnd, c.message, c.wParam, 0);
    // The message was posted, not sent, so it is handled only while this call pumps the queue. The
    // same call must already report the stop, not the one after it.
    EXPECT_FALSE(dlg.SetPos(1));
    EXPECT_EQ(dlg.m_bCancelled, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgressStop,
                         testing::Values(StopCase{"Button", BM_CLICK, 0, true},
                                         StopCase{"Escape", WM_KEYDOWN, VK_ESCAPE, true},
                                         StopCase{"Enter", WM_KEYDOWN, VK_RETURN, true},
                                         StopCase{"CloseBox", WM_SYSCOMMAND, SC_CLOSE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pump takes WM_QUIT out of the queue, so SetPos has to post it again with the same exit code,
// 7, or the host's own loop would never learn that it should end.
TEST_F(ProgressDialog, AQuitMessageStopsTheStepAndStaysPosted)
{
    {
        CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
        PostQuitMessage(7);
        EXPECT_FALSE(dlg.SetPos(1));
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_TRUE(m_main.IsWindowEnabled());
}

TEST_F(ProgressDialog, TheBarFillsToThePositionAndShowsItsPercentage)
{
    CProgressDlg dlg(0, 200, 0, nullptr, &TestClock);
    ASSERT_NE(dlg.m_bar.m_hWnd, nullptr);
    // Shown directly, so that the bar can be tested without going through the half-second rule.
    dlg.ShowWindow(SW_SHOW);
    // The bar lies exactly on the frame it replaces.
    CRect frame, bar;
    ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, 1108), &frame);
    dlg.m_bar.GetWindowRect(&bar);
    EXPECT_EQ(bar, frame);
    const CRect inner = dlg.m_bar.m_rcInner;
    EXPECT_EQ(inner.left, 1);
    // 100 of 200 is half, so the fill ends in the middle of the inner rectangle.
    dlg.SetPos(100);
    EXPECT_EQ(dlg.m_bar.m_nFillEdge, inner.left + inner.Width() / 2);
    dlg.SetPos(200);
    EXPECT_EQ(dlg.m_bar.m_nFillEdge, inner.right);
    EXPECT_EQ(dlg.m_bar.m_nPercent, 100);
    dlg.SetPos(500);  // beyond the maximum: full, not wrapped
    EXPECT_EQ(dlg.m_bar.m_nFillEdge, inner.right);
    // Below the minimum the position is held at the start, so the bar is empty.
    dlg.SetPos(-5);
    EXPECT_EQ(dlg.m_bar.m_nFillEdge, inner.left);
}

TEST_F(ProgressDialog, TakesTheApplicationTitleUnlessGivenOne)
{
    CProgressDlg plain(0, 10, 0, nullptr, &TestClock);
    EXPECT_EQ(plain.GetWindowText(), "Lorvane: Quillset");
    // The third argument is a string id for the title; 0, as above, means the application's own
    // title.
    CProgressDlg titled(0, 10, 7501, nullptr, &TestClock);
    EXPECT_EQ(titled.GetWindowText(), "Open Database");
    titled.SetStatusText("Formatting citation 3 of 10");
    EXPECT_EQ(titled.m_status.GetWindowText(), "Formatting citation 3 of 10");
}

// A parent passed in replaces the main window entirely: it alone is disabled, and it is enabled
// again when the dialog is destroyed.
TEST_F(ProgressDialog, AnExplicitParentIsTheOneDisabled)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
    {
        CProgressDlg dlg(0, 10, 0, &other, &TestClock);
        EXPECT_FALSE(other.IsWindowEnabled());
        EXPECT_TRUE(m_main.IsWindowEnabled());
    }
    EXPECT_TRUE(other.IsWindowEnabled());
    other.DestroyWindow();
}

TEST_F(ProgressDialog, UsesTheHostsTemplate)
{
    // CDialog keeps the number of its template in m_nIDHelp, which lets the test see which
    // template each host's build picked.
    CProgressDlg dlg(0, 10, 0, nullptr, &TestClock);
#ifdef LQ5_HOST_WORD
    EXPECT_EQ(dlg.m_nIDHelp, 21007u);
#else
    EXPECT_EQ(dlg.m_nIDHelp, 21000u);
#endif
}

}  // namespace
