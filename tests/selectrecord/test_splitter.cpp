// The dialog splitter with two real panes: layout, dragging the bar by mouse and keyboard, the
// hide threshold, the active pane and what the panes send on to the dialog.
#include <gtest/gtest.h>

#include "splitter.h"

#include <vector>

namespace {

// Puts a real splitter window with an edit control above a list box into a plain parent window and
// drives it with sent messages, without a message loop. The fixture builds the windows for each
// test, and the tests then read back pane heights, focus, active pane and tracking state. The
// parent's window procedure logs the commands and notifications that reach it in a global list,
// which the fixture empties once the windows stand. Expected heights follow from one sum: the
// client height less two borders and the bar is shared by the two rows.
std::vector<MSG> g_parentMessages;
LRESULT g_notifyAnswer = 0;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only these two messages are logged and answered here; the rest gets default handling. The
    // answer to a notification comes from a global, so a test can check that it travels back to
    // the sender.
    if (msg == WM_COMMAND || msg == WM_NOTIFY) {
        g_parentMessages.push_back(MSG{hwnd, msg, wp, lp, 0, {0, 0}});
        return msg == WM_NOTIFY ? g_notifyAnswer : 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class SplitterTest : public testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "SplitterTestParent";
        // From the second test in a process on, the class is already registered and this call
        // fails; the result is ignored because the earlier registration serves.
        RegisterClassA(&wc);
        parent = CreateWindowExA(WS_EX_CLIENTEDGE, "SplitterTestParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure here keeps the test body from running, so no test works on a splitter
        // without a window.
        ASSERT_TRUE(splitter.CreateStatic(CWnd::FromHandle(parent), 2, 1, WS_CHILD | WS_VISIBLE, 0xE900));
        top = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 10, 10,
                              splitter.m_hWnd, HMENU(UINT_PTR(splitter.IdFromRowCol(0, 0))), nullptr, nullptr);
        // Without LBS_NOINTEGRALHEIGHT the list box would round its height to whole items and the
        // exact heights would not hold.
        bottom = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10,
                                 splitter.m_hWnd, HMENU(UINT_PTR(splitter.IdFromRowCol(1, 0))), nullptr, nullptr);
        splitter.SetRowInfo(0, 80, 10);
        splitter.SetRowInfo(1, 100, 10);
        ::MoveWindow(splitter.m_hWnd, 10, 10, 300, 200, TRUE);
        splitter.RecalcLayout();
        g_parentMessages.clear();
    }
    // Destroying the parent destroys the splitter window and both panes with it, while the
    // splitter object lives on until the fixture goes.
    void TearDown() override { DestroyWindow(parent); }

    int Height(HWND pane)
    {
        RECT r;
        GetWindowRect(pane, &r);
        return r.bottom - r.top;
    }
    int BarTop()
    {
        int cur, min;
        splitter.GetRowInfo(0, cur, min);
        // Follows the current height of the top row: 2 + 80 = 82 after setup, and 2 when the top
        // pane is hidden.
        return splitter.GetBorderY() + cur;
    }
    void Drag(int fromY, int toY)
    {
        // Positions are in the splitter's client area. The bar keeps the offset at which it was
        // grabbed, so its top ends at toY less that offset.
        SendMessageA(splitter.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, fromY));
        SendMessageA(splitter.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, toY));
        SendMessageA(splitter.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(100, toY));
    }

    HWND parent = nullptr, top = nullptr, bottom = nullptr;
    CDialogSplitterWnd splitter;
};

constexpr int kInside = 200 - 2 * 2;  // client height less the two borders

TEST_F(SplitterTest, LaysOutRowsAroundTheBar)
{
    EXPECT_EQ(Height(top), 80);
    // 196 - 80 - 7 = 109, where 7 is the thickness of the bar.
    EXPECT_EQ(Height(bottom), kInside - 80 - 7);
    EXPECT_EQ(splitter.HitTest(CPoint(100, BarTop() + 3)), CDialogSplitterWnd::vSplitterBar1);
    EXPECT_EQ(splitter.HitTest(CPoint(100, 40)), CDialogSplitterWnd::noHit);
    EXPECT_FALSE(GetWindowLongA(parent, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(splitter.GetPane(1, 0)->m_hWnd, bottom);
    int row = 0, col = 0;
    EXPECT_TRUE(splitter.IsChildPane(CWnd::FromHandle(bottom), &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(splitter.IsChildPane(CWnd::FromHandle(parent), &row, &col));
    EXPECT_EQ(row, -1);
}

TEST_F(SplitterTest, DraggingTheBarSetsTheRowAndLeavesTheFocusOnTheSplitter)
{
    SetFocus(bottom);
    // Grabbed 2 below its top and released at 122, the bar starts at 120; less the border of 2 the
    // top row gets 118.
    Drag(BarTop() + 2, 122);
    EXPECT_EQ(Height(top), 120 - 2);
    EXPECT_EQ(Height(bottom), kInside - 118 - 7);
    EXPECT_EQ(GetFocus(), splitter.m_hWnd);
    EXPECT_EQ(splitter.GetActivePane(), nullptr);
    EXPECT_FALSE(splitter.IsTracking());
}

TEST_F(SplitterTest, PanesBelowTheMinimumAreHidden)
{
    struct Case {
        // Where the top of the bar is dropped. The drag grabs it 1 lower, hence the + 1 on both
        // ends. In the last case the bar starts at 182, the top row would get 180 and 196 - 180 -
        // 7 = 9 is left, below the minimum.
        int toY;
        int topHeight;
        int bottomHeight;
    };
    const Case cases[] = {
        {2 + 9, 0, kInside - 7},            // less than 10 for the preview: hidden
        {2 + 10, 10, kInside - 10 - 7},     // exactly the minimum stays
        {200 - 2 - 7 - 9, kInside - 7, 0},  // less than 10 left for the grid: its room goes up
    };
    for (const Case& c : cases) {
        Drag(BarTop() + 1, c.toY + 1);
        EXPECT_EQ(Height(top), c.topHeight) << c.toY;
        EXPECT_EQ(Height(bottom), c.bottomHeight) << c.toY;
    }
    // A hidden pane stays hidden through a new layout until the bar is dragged back.
    splitter.RecalcLayout();
    int cur, min;
    splitter.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, 0);
    // The bar now stands at 191. Dropping its top at 4 would leave the top row 2, so it is the top
    // pane's turn to be hidden, and the resize alone must lay out the rows.
    Drag(BarTop() + 1, 2 + 3);
    ::MoveWindow(splitter.m_hWnd, 10, 10, 300, 260, TRUE);
    EXPECT_EQ(Height(top), 0);
    EXPECT_EQ(Height(bottom), 260 - 4 - 7);
}

TEST_F(SplitterTest, KeyboardTrackingMovesBySixteenAndEnterOrEscapeEnds)
{
    ASSERT_TRUE(splitter.DoKeyboardSplit());
    EXPECT_EQ(GetFocus(), splitter.m_hWnd);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(splitter.IsTracking());
    // Two steps down and one up leave one step of 16.
    EXPECT_EQ(Height(top), 80 + 16);

    ASSERT_TRUE(splitter.DoKeyboardSplit());
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    // Sent key messages do not change the thread's key state, so Ctrl is set by hand. With it the
    // arrow moves by 1, from 96 to 97.
    SetKeyboardState(keys);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Height(top), 80 + 17);

    ASSERT_TRUE(splitter.DoKeyboardSplit());
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(splitter.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Height(top), 80 + 17);

    ASSERT_TRUE(splitter.DoKeyboardSplit());
    SendMessageA(splitter.m_hWnd, WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(splitter.IsTracking());
}

TEST_F(SplitterTest, CommandsAndNotificationsOfPanesReachTheParent)
{
    SendMessageA(splitter.m_hWnd, WM_COMMAND, MAKEWPARAM(0xE900, EN_CHANGE), LPARAM(top));
    g_notifyAnswer = 42;
    NMHDR header = {bottom, 0xE910, UINT(-2)};
    const LRESULT answer = SendMessageA(splitter.m_hWnd, WM_NOTIFY, 0xE910, LPARAM(&header));
    ASSERT_EQ(g_parentMessages.size(), 2u);
    EXPECT_EQ(g_parentMessages[0].message, UINT(WM_COMMAND));
    EXPECT_EQ(g_parentMessages[0].wParam, MAKEWPARAM(0xE900, EN_CHANGE));
    EXPECT_EQ(g_parentMessages[0].lParam, LPARAM(top));
    EXPECT_EQ(g_parentMessages[1].message, UINT(WM_NOTIFY));
    // The same address shows that the header is passed on itself, not as a copy.
    EXPECT_EQ(g_parentMessages[1].lParam, LPARAM(&header));
    EXPECT_EQ(answer, 42);
}

TEST_F(SplitterTest, TheActivePaneIsTheFocusedPane)
{
    SetFocus(top);
    // Start values that no answer gives, so the checks show that row is really written: 0 for the
    // top pane, -1 when no pane has the focus.
    int row = -5, col = -5;
    EXPECT_EQ(splitter.GetActivePane(&row, &col)->m_hWnd, top);
    EXPECT_EQ(row, 0);
    splitter.SetActivePane(1, 0);
    EXPECT_EQ(GetFocus(), bottom);
    splitter.SetActivePane(0, 0, CWnd::FromHandle(top));
    EXPECT_EQ(GetFocus(), top);
    SetFocus(parent);
    EXPECT_EQ(splitter.GetActivePane(&row, &col), nullptr);
    EXPECT_EQ(row, -1);
}

}  // namespace
