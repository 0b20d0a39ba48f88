// The grid control in a real window, fed by a data source and driven by mouse, key and scroll
// messages as a user's input arrives.
#include <gtest/gtest.h>

#include "ugctrl.h"

#include <string>
#include <vector>

namespace {

// A source of three columns whose cell text depends only on the position, such as "r4 c1". It
// counts the questions it is asked, so a test can tell whether the grid painted from it or left it
// alone.
class RowsSource : public GridDataSource {
public:
    explicit RowsSource(long rows) : m_rows(rows) {}
    long GetNumRows() override { return m_rows; }
    int GetNumCols() override { return 3; }
    int GetColName(int col, CString* text) override
    {
        *text = col == 0 ? "One" : col == 1 ? "Two" : "Three";
        return UG_SUCCESS;
    }
    int GetCell(int col, long row, GridCell* cell) override
    {
        ++cellQueries;
        // Heading rows have negative numbers. The tests expect this count to stay at zero, since
        // the heading texts are to come from GetColName.
        if (row < 0)
            ++headingQueries;
        CString text;
        text.Format("r%ld c%d", row, col);
        cell->SetText(text);
        return UG_SUCCESS;
    }
    int SortOnColumn(long request) override
    {
        // Kept exactly as received, so a test can check that the grid passes the whole number on.
        sortRequests.push_back(request);
        return UG_SUCCESS;
    }
    long m_rows;
    int cellQueries = 0;
    int headingQueries = 0;
    std::vector<long> sortRequests;
};

// Each hook that reports something appends a short line to events, so a test can compare both what
// was called and in what order. The setup hook and the resize permission are not logged.
class TestGrid : public GridCtrl {
public:
    int setups = 0;
    int fixedColumn = -1;  // a column whose edge cannot be dragged
    std::vector<std::string> events;
    using GridCtrl::ClampRow;

protected:
    void SetupHook() override
    {
        ++setups;
        // Without a side heading, column 0 begins at the left edge of the window, which the x
        // positions in RowPoint and in the resizing test depend on.
        SetSideHeadingWidth(0);
        SetWholeRowHighlight(TRUE);
        EnableMultiSelection(TRUE);
    }
    void CurrentRowChangedHook(long oldRow, long newRow) override
    {
        Log("row %ld>%ld", oldRow, newRow);
    }
    void TopRowChangedHook(long oldTop, long newTop) override { Log("top %ld>%ld", oldTop, newTop); }
    int CanResizeColumnHook(int col) override { return col != fixedColumn; }
    // The width comes by pointer and may be changed here before the grid applies it. It is logged
    // after the correction, so a drag to 5 appears as 10.
    void ColumnResizingHook(int col, int* width) override
    {
        if (*width < 10)
            *width = 10;
        Log("resizing %d %d", col, *width);
    }
    void CellDoubleClickedHook(int col, long row, const RECT*, const POINT*, BOOL) override
    {
        Log("dblclk %d %ld", col, row);
    }
    void HeadingClickedHook(int col, long, BOOL down, const RECT*, const POINT*, BOOL) override
    {
        Log("heading %d %s", col, down ? "down" : "up");
    }
    void HeadingDoubleClickedHook(int col, long, const RECT*, const POINT*, BOOL) override
    {
        Log("heading dblclk %d", col);
    }

private:
    void Log(const char* format, long a, long b = 0)
    {
        char buffer[64];
        snprintf(buffer, sizeof buffer, format, a, b);
        events.push_back(buffer);
    }
    void Log(const char* format, long a, const char* b)
    {
        char buffer[64];
        snprintf(buffer, sizeof buffer, format, a, b);
        events.push_back(buffer);
    }
};

// Gives each test a fresh grid of 100 rows and three columns of 100 pixels in a real window.
// Messages are sent directly to that window and are handled before the call returns, so results
// can be checked on the next line.
class GridTest : public testing::Test {
protected:
    void SetUp() override
    {
        UGRegisterWindowClass(GetModuleHandleA(nullptr));
        m_frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_frame);
        ASSERT_TRUE(grid.CreateGrid(WS_VISIBLE | WS_TABSTOP, {10, 10, 410, 310}, m_frame, 77));
        // The order matters: the source is attached first and, as the first one, gets index 0, is
        // then made current, and only then can the grid take its rows and columns from it.
        grid.AttachDataSourceObject(&source);
        grid.MakeDataSourceCurrent(0);
        grid.ShapeGridFromDataSource();
        for (int c = 0; c < 3; ++c)
            grid.SetColumnWidth(c, 100);
        // Drops what creation and shaping may have logged, so a test sees only events it caused
        // itself.
        grid.events.clear();
    }
    void TearDown() override
    {
        // The keyboard state belongs to the thread and would carry over into the next test.
        SetModifiers(false, false);
        DestroyWindow(m_frame);
    }

    // The middle of a cell in client coordinates, relative to the row now at the top. With row 0
    // on top, row 4 of column 1 lies at x 150 and four and a half row heights below the heading.
    // The row is not checked: one above the top row gives a point outside the cell area.
    POINT RowPoint(long row, int col = 1) const
    {
        return {col * 100 + 50,
                grid.GetHeadingHeight() + int(row - grid.TopRowIndex()) * grid.GetRowHeight() +
                    grid.GetRowHeight() / 2};
    }
    void Mouse(UINT message, POINT pt, UINT flags = 0)
    {
        // A move is sent with the left button held, so each one counts as part of a drag.
        SendMessageA(grid.m_hWnd, message, flags | (message == WM_MOUSEMOVE ? MK_LBUTTON : 0),
                     MAKELPARAM(pt.x, pt.y));
    }
    // Shift and Ctrl travel in the message flags, as Windows sends them with mouse messages. The
    // release no longer carries MK_LBUTTON, because the button is up by then.
    void Click(long row, UINT flags = 0)
    {
        Mouse(WM_LBUTTONDOWN, RowPoint(row), flags | MK_LBUTTON);
        Mouse(WM_LBUTTONUP, RowPoint(row), flags);
    }
    // Key messages carry no Shift or Ctrl flags, so the state is set where GetKeyState looks for
    // it. The high bit, 0x80, means that the key is down.
    static void SetModifiers(bool shift, bool ctrl)
    {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    void Key(UINT vkey, bool shift = false, bool ctrl = false)
    {
        SetModifiers(shift, ctrl);
        SendMessageA(grid.m_hWnd, WM_KEYDOWN, vkey, 0);
        // Released at once, so that a later key or click is not taken as modified.
        SetModifiers(false, false);
    }
    // Collects the rows in the order in which the grid enumerates them. An empty result means that
    // the first call already found nothing.
    std::vector<long> Selected()
    {
        std::vector<long> rows;
        int col;
        long row;
        for (int r = grid.FirstSelectedCell(&col, &row); r == UG_SUCCESS;
             r = grid.NextSelectedCell(&col, &row))
            rows.push_back(row);
        return rows;
    }

    HWND m_frame = nullptr;
    // Declared before the grid, so the source is destroyed after it.
    RowsSource source{100};
    TestGrid grid;
};

TEST_F(GridTest, CreationShapesFromTheSourceAndRunsSetupOnce)
{
    EXPECT_EQ(grid.setups, 1);
    char cls[32];
    GetClassNameA(grid.m_hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "CUG30");
    EXPECT_EQ(GetDlgCtrlID(grid.m_hWnd), 77);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetRowCount(), 100);
    GridCell heading;
    // Row -1 is the heading row, and its text comes from the source's GetColName.
    ASSERT_EQ(grid.GetCellAt(2, -1, &heading), UG_SUCCESS);
    EXPECT_STREQ(heading.GetText(), "Three");
    EXPECT_EQ(grid.CurrentRowIndex(), 0);
    // Being current and being selected are separate: row 0 is current from the start, yet nothing
    // is selected.
    EXPECT_TRUE(Selected().empty());
}

TEST_F(GridTest, MouseSelectsWholeRowsWithShiftAndCtrl)
{
    struct Step {
        long row;
        UINT flags;
        std::vector<long> selected;
    };
    // The steps build on one another: each expected selection is the result of all the clicks so
    // far, so a step cannot be moved or removed alone.
    const Step steps[] = {
        {2, 0, {2}},
        {5, MK_SHIFT, {2, 3, 4, 5}},
        {3, MK_SHIFT, {2, 3}},               // the block shrinks back towards its anchor
        {8, MK_CONTROL, {2, 3, 8}},
        {3, MK_CONTROL, {2, 8}},             // Ctrl takes a selected row out
        {10, MK_SHIFT, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {7, 0, {7}},
        {7, MK_CONTROL, {}},
    };
    for (const Step& step : steps) {
        Click(step.row, step.flags);
        // The clicked row becomes current even when Ctrl has just taken it out of the selection,
        // as in the last step, where nothing remains selected.
        EXPECT_EQ(grid.CurrentRowIndex(), step.row);
        EXPECT_EQ(Selected(), step.selected) << "click on row " << step.row << " flags " << step.flags;
    }
}

TEST_F(GridTest, DraggingOverRowsExtendsTheBlock)
{
    Mouse(WM_LBUTTONDOWN, RowPoint(4), MK_LBUTTON);
    // The pointer jumps from row 4 to row 6. Row 5 gets no message of its own and must still be
    // selected, as part of the block from the pressed row to the pointer.
    Mouse(WM_MOUSEMOVE, RowPoint(6));
    Mouse(WM_MOUSEMOVE, RowPoint(7));
    Mouse(WM_LBUTTONUP, RowPoint(7));
    EXPECT_EQ(Selected(), (std::vector<long>{4, 5, 6, 7}));
    EXPECT_EQ(grid.CurrentRowIndex(), 7);
}

TEST_F(GridTest, KeysMoveTheCurrentRowAndScrollItIntoView)
{
    Click(0);
    Key(VK_DOWN);
    EXPECT_EQ(grid.CurrentRowIndex(), 1);
    EXPECT_EQ(Selected(), (std::vector<long>{1}));
    // Shift extends the block from row 1, where the plain key press before it left the selection.
    Key(VK_DOWN, true);
    Key(VK_DOWN, true);
    EXPECT_EQ(Selected(), (std::vector<long>{1, 2, 3}));
    Key(VK_END);
    EXPECT_EQ(grid.CurrentRowIndex(), 99);
    EXPECT_EQ(Selected(), (std::vector<long>{99}));
    // Scrolls just far enough: with 100 rows the last page begins at 100 minus the number of
    // visible rows.
    EXPECT_EQ(grid.TopRowIndex(), 100 - grid.VisibleRowCount());
    Key(VK_HOME);
    EXPECT_EQ(grid.CurrentRowIndex(), 0);
    EXPECT_EQ(grid.TopRowIndex(), 0);
    Key(VK_NEXT);
    // From row 0, Page Down goes to the last row of the page, index count - 1. The two presses of
    // Up then give count - 3.
    EXPECT_EQ(grid.CurrentRowIndex(), grid.VisibleRowCount() - 1);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(grid.CurrentRowIndex(), grid.VisibleRowCount() - 3);
    // The click on row 0 logged nothing because that row was already current; the first change is
    // the one made by the Down key.
    EXPECT_EQ(grid.events.front(), "row 0>1");
}

TEST_F(GridTest, ScrollBarAndWheelMoveTheTopRow)
{
    const int page = grid.VisibleRowCount();
    SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.TopRowIndex(), 1);
    SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page step is one row less than the page, so the last row seen stays in view: from 1 the
    // top row moves to 1 + page - 1, which equals page.
    EXPECT_EQ(grid.TopRowIndex(), 1 + page - 1);
    // A positive delta turns the wheel away from the user, and one notch moves up three rows, from
    // page to page - 3.
    SendMessageA(grid.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(grid.TopRowIndex(), page - 3);
    SendMessageA(grid.m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(grid.TopRowIndex(), 100 - page);
    SCROLLINFO si = {sizeof si, SIF_ALL};
    GetScrollInfo(grid.m_hWnd, SB_VERT, &si);
    // Windows lets a scroll bar reach nMax - nPage + 1 at most. With 99 as the maximum that is 100
    // - page, the same as the top row of the last page.
    EXPECT_EQ(si.nMax, 99);
    EXPECT_EQ(si.nPage, UINT(page));
    EXPECT_EQ(si.nPos, 100 - page);
    EXPECT_EQ(grid.CurrentRowIndex(), 0);  // scrolling leaves the current row alone
}

TEST_F(GridTest, HeadingClicksAndDoubleClicksReachTheirHooks)
{
    const POINT heading = {150, grid.GetHeadingHeight() / 2};
    // The sequence Windows produces for a double click: down, up, double click, up. The second
    // press arrives as the double-click message, and the release after it must not log another
    // "up".
    Mouse(WM_LBUTTONDOWN, heading, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, heading);
    Mouse(WM_LBUTTONDBLCLK, heading, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, heading);
    EXPECT_EQ(grid.events, (std::vector<std::string>{"heading 1 down", "heading 1 up",
                                                     "heading dblclk 1"}));
    EXPECT_EQ(source.headingQueries, 0);
}

TEST_F(GridTest, DoubleClickReportsTheCellOrTheEmptyAreaBelowTheRows)
{
    grid.SetRowCount(3);
    Mouse(WM_LBUTTONDBLCLK, RowPoint(1, 2), MK_LBUTTON);
    // With three rows left, the place where row 10 would be is empty, and the hook receives -1 for
    // both column and row. RowPoint takes the row first, while the event shows the column first.
    Mouse(WM_LBUTTONDBLCLK, RowPoint(10, 0), MK_LBUTTON);
    EXPECT_EQ(grid.events, (std::vector<std::string>{"dblclk 2 1", "dblclk -1 -1"}));
}

TEST_F(GridTest, DraggingAColumnEdgeGoesThroughTheResizingHook)
{
    const int y = grid.GetHeadingHeight() / 2;
    // Taking hold of the edge at 100 and moving to 130 makes the column 130 wide, since it starts
    // at 0. No heading event appears, because a press on an edge starts a resize instead.
    Mouse(WM_LBUTTONDOWN, {100, y}, MK_LBUTTON);   // right edge of column 0
    Mouse(WM_MOUSEMOVE, {130, y});
    Mouse(WM_MOUSEMOVE, {5, y});                   // the hook keeps it at 10
    Mouse(WM_LBUTTONUP, {5, y});
    int width = 0;
    grid.GetColumnWidth(0, &width);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(grid.events, (std::vector<std::string>{"resizing 0 130", "resizing 0 10"}));

    grid.events.clear();
    grid.fixedColumn = 1;
    // Column 0 is now 10 wide, so column 1 ends at 110 and 108 is close enough to take hold of its
    // edge. As the hook forbids resizing, the press counts as an ordinary heading click and the
    // move changes nothing.
    Mouse(WM_LBUTTONDOWN, {108, y}, MK_LBUTTON);   // right edge of column 1, now fixed
    Mouse(WM_MOUSEMOVE, {150, y});
    Mouse(WM_LBUTTONUP, {150, y});
    grid.GetColumnWidth(1, &width);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(grid.events, (std::vector<std::string>{"heading 1 down", "heading 1 up"}));
}

TEST_F(GridTest, FitColumnsToWidthFillsTheCellArea)
{
    // The room is read from the grid and not assumed to be 400, because borders and the scroll bar
    // take their share of the window.
    const RECT area = grid.GetCellAreaRect();
    const int room = area.right - area.left;
    struct Case {
        std::vector<int> widths;
    };
    // Besides ordinary proportions: columns much too narrow, widths that add up to zero and so
    // give no proportion to follow, and one huge column beside an empty one.
    const Case cases[] = {{{100, 300, 500}}, {{1, 1, 1}}, {{0, 0, 0}}, {{5000, 0, 7}}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            grid.SetColumnWidth(i, c.widths[size_t(i)]);
        ASSERT_EQ(grid.FitColumnsToWidth(0, 2), UG_SUCCESS);
        int sum = 0;
        std::vector<int> got;
        for (int i = 0; i < 3; ++i) {
            int w = -1;
            grid.GetColumnWidth(i, &w);
            EXPECT_GE(w, 0);
            got.push_back(w);
            sum += w;
        }
        // Rounding must not lose or add a pixel: the columns have to fill the area exactly,
        // whatever their proportions.
        EXPECT_EQ(sum, room);
        if (c.widths[0] == 100) {
            // The widths add up to 900, so column 0 gets 100 * room / 900 rounded to the nearest
            // pixel. Doubling both sides and adding 900 does this in integers: a room of 395 gives
            // 79900 / 1800 = 44, where plain division would give 43.
            EXPECT_EQ(got[0], (100 * room * 2 + 900) / 1800);
        }
    }
}

TEST_F(GridTest, FitColumnsToNoRoomKeepsTheWidths)
{
    grid.SetColumnWidth(0, 50);
    // A window of zero width leaves nothing to share out. The call still reports success and must
    // not reduce the columns to zero, since their proportions would then be lost.
    SetWindowPos(grid.m_hWnd, nullptr, 0, 0, 0, 100, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(grid.FitColumnsToWidth(0, 2), UG_SUCCESS);
    int widths[3];
    for (int c = 0; c < 3; ++c)
        grid.GetColumnWidth(c, &widths[c]);
    EXPECT_EQ(widths[0], 50);
    EXPECT_EQ(widths[1], 100);
    EXPECT_EQ(widths[2], 100);
}

TEST_F(GridTest, PaintingSwitchedOffAsksNothingOfTheSource)
{
    grid.EnablePainting(FALSE);
    // Cleared because earlier painting may already have asked for cells.
    source.cellQueries = 0;
    InvalidateRect(grid.m_hWnd, nullptr, FALSE);
    // UpdateWindow has a pending paint handled at once, so the check below covers the system's own
    // paint request as well as RepaintEverything.
    UpdateWindow(grid.m_hWnd);
    grid.RepaintEverything();
    EXPECT_EQ(source.cellQueries, 0);
    grid.EnablePainting(TRUE);
    grid.RepaintEverything();
    EXPECT_GT(source.cellQueries, 0);
    EXPECT_EQ(source.headingQueries, 0);
}

TEST_F(GridTest, SortRequestsGoToTheCurrentSource)
{
    grid.SortOnColumn(2);
    // A number with its high bits set is negative as a 32-bit long. It must reach the source
    // unchanged, without being masked or checked against the column count.
    grid.SortOnColumn(long(0xFF000001));
    EXPECT_EQ(source.sortRequests, (std::vector<long>{2, long(0xFF000001)}));
}

TEST_F(GridTest, ProgrammaticSelectionAndDrop)
{
    grid.AddToMultipleSelection(1, 9);
    grid.AddToMultipleSelection(1, 3);
    grid.AddToMultipleSelection(1, 500);  // outside: refused
    // Rows come back in ascending order, not in the order in which they were added.
    EXPECT_EQ(Selected(), (std::vector<long>{3, 9}));
    grid.DropMultipleSelection();
    EXPECT_TRUE(Selected().empty());
    grid.SetRowCount(0);
    int col;
    long row;
    // With no rows there is nothing to enumerate and no current row, which the grid shows as -1.
    EXPECT_NE(grid.FirstSelectedCell(&col, &row), UG_SUCCESS);
    Key(VK_DOWN);  // nothing to move to
    EXPECT_EQ(grid.CurrentRowIndex(), -1);
}

TEST_F(GridTest, ASourceThatGoesFirstLeavesItsGrid)
{
    {
        // The second source dies at the end of this block while the grid still has it as current.
        // Its destruction has to clear the grid's pointer, or the repaint below would use a dead
        // object.
        RowsSource other(7);
        grid.MakeDataSourceCurrent(grid.AttachDataSourceObject(&other));
        grid.ShapeGridFromDataSource();
        EXPECT_EQ(grid.GetRowCount(), 7);
        EXPECT_EQ(other.GetGrid(), &grid);
    }
    EXPECT_EQ(grid.GetCurrentDataSource(), nullptr);
    grid.RepaintEverything();  // paints without a source
    GridCell cell;
    // Without a source a cell can still be read: the call succeeds and the text is empty.
    EXPECT_EQ(grid.GetCellAt(0, 3, &cell), UG_SUCCESS);
    EXPECT_STREQ(cell.GetText(), "");
    // The index of the source that has gone is refused, while the fixture's own source keeps index
    // 0 and can be made current again.
    EXPECT_EQ(grid.MakeDataSourceCurrent(1), UG_ERROR);
    EXPECT_EQ(grid.MakeDataSourceCurrent(0), UG_SUCCESS);
}

// A dialog's list box is replaced by the grid, which keeps its id, place and tab order.
TEST(GridAttach, TakesTheListBoxPlace)
{
    UGRegisterWindowClass(GetModuleHandleA(nullptr));
    HWND dialog = CreateWindowExA(0, "STATIC", "dlg", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND before = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_TABSTOP, 0, 0, 50, 20, dialog,
                                  HMENU(1), nullptr, nullptr);
    // Created between the other two controls, so it stands between them in the sibling order,
    // which is also the order the Tab key follows.
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                20, 30, 200, 100, dialog, HMENU(1019), nullptr, nullptr);
    HWND after = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_TABSTOP, 0, 200, 50, 20, dialog,
                                 HMENU(2), nullptr, nullptr);
    RECT listRect;
    // Measured beforehand, because the list box is destroyed when the grid takes its place.
    GetWindowRect(list, &listRect);
    TestGrid grid;
    ASSERT_TRUE(grid.AttachToDialogItem(dialog, 1019));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetDlgItem(dialog, 1019), grid.m_hWnd);
    EXPECT_EQ(grid.setups, 1);
    RECT gridRect;
    GetWindowRect(grid.m_hWnd, &gridRect);
    EXPECT_TRUE(EqualRect(&gridRect, &listRect));
    // The grid must be inserted directly after the first control. A new window simply left at the
    // end would change the tab order.
    EXPECT_EQ(GetWindow(before, GW_HWNDNEXT), grid.m_hWnd);
    EXPECT_EQ(GetWindow(grid.m_hWnd, GW_HWNDNEXT), after);
    EXPECT_TRUE(GetWindowLongA(grid.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // There is no control with this id, so the call has to report failure.
    EXPECT_FALSE(grid.AttachToDialogItem(dialog, 4242));
    DestroyWindow(dialog);
}

}  // namespace
