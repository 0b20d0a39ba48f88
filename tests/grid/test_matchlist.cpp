// The match-list grid over real matching records: sorting by heading clicks, selection and the
// current record kept across sorts, the column resize rules and the posted notifications.
#include <gtest/gtest.h>

#include "matchlist.h"

#include <string>
#include <vector>

namespace {

// One matching record as plain text. SetUp copies the members into columns 0 to 3 in this order.
// The Ref IDs are all different, so a test can name a record by its Ref ID alone.
struct Row {
    const char* refId;
    const char* author;
    const char* title;
    const char* date;
};

// Record index = position in this table.
const Row kRows[] = {
    {"12", "Smith, J.", "The Art of War", "1990"},
    {"7", "=The Royal Society", "Zebras", "May 1990"},
    {"100", "Adams, D.", "A Guide", "500 BC"},
    {"A12", "Brown, K.", "Mountains", "In Press"},
    {"3", "The Beatles", "Cells", "1985"},
};

// Each test gets a fresh list, owner window, grid and source. The click helpers send the grid
// mouse messages, and the reading helpers ask the grid and the source for the outcome.
class MatchListTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const Row& r : kRows) {
            CMatchingRecord record;
            // The list size is read before the record is added, so the five keys run from 1000 to
            // 1004 and no two are equal.
            record.m_key = CRecordKey(LONG(records.GetSize()) + 1000, "C:\\db\\sample.lqd");
            record.m_columns[0].SetText(r.refId);
            record.m_columns[1].SetText(r.author);
            record.m_columns[2].SetText(r.title);
            record.m_columns[3].SetText(r.date);
            records.Add(record);
        }
        owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                                400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(grid.CreateGrid(WS_VISIBLE | WS_BORDER, {0, 0, 600, 300}, owner, 0xE910));
        source.SetRecordList(&records);
        grid.MakeDataSourceCurrent(grid.AttachDataSourceObject(&source));
        grid.ShapeGridFromDataSource();
        // The widths add up to 550, which fits the 600 pixel grid. The column edges start at x =
        // 100, 250, 450 and 550, and the resize test counts on these numbers.
        const int widths[] = {100, 150, 200, 100};
        for (int c = 0; c < 4; ++c)
            grid.SetColumnWidth(c, widths[c]);
        // Every test starts from Ref ID ascending: rows 0 to 4 show 3, 7, 12, 100 and A12. Row
        // numbers passed to ClickRow refer to this order until a heading is clicked.
        grid.SetSort(0, TRUE);
        source.Refresh();
        Notifications();  // drop what set-up posted
    }
    // The test framework calls this before the fixture's members are destroyed, so the grid and
    // source objects outlive the owner window.
    void TearDown() override { DestroyWindow(owner); }

    // Ref IDs in display order.
    std::vector<std::string> Column(int col)
    {
        // The texts come from whichever column is passed in: Column(0) gives the Ref IDs,
        // Column(3) the dates. The heading, row -1, is left out.
        std::vector<std::string> texts;
        for (long row = 0; row < grid.GetRowCount(); ++row) {
            GridCell cell;
            grid.GetCellAt(col, row, &cell);
            texts.push_back(cell.GetText().c_str());
        }
        return texts;
    }
    // Follows the selection from the top row down and turns each row into a record index, which is
    // also an index into kRows. It may only be used while the selected records are among the first
    // five.
    std::vector<std::string> SelectedRefIds()
    {
        std::vector<std::string> ids;
        // NextSelectedRow takes no row, so the source itself remembers the place. Starting another
        // walk inside this loop would disturb it. A negative row ends the walk.
        for (long row = source.FirstSelectedRow(); row >= 0; row = source.NextSelectedRow())
            ids.push_back(kRows[source.RecordIndexOfRow(row)].refId);
        return ids;
    }
    std::string CurrentRefId() { return kRows[source.RecordIndexOfRow(grid.CurrentRowIndex())].refId; }
    void ClickHeading(int col, bool twice = false)
    {
        // The click lands 15 pixels into the column, away from the edges where a press would start
        // a resize. For column 1 at set-up, x is 5 + 100 + 10 = 115. A column must be wider than
        // 15 pixels for this to hit it.
        int x = 5;
        for (int c = 0; c < col; ++c)
            x += grid.GetColumnWidthPixels(c);
        const LPARAM at = MAKELPARAM(x + 10, grid.GetHeadingHeight() / 2);
        SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, at);
        // Windows delivers the second press of a double click as WM_LBUTTONDBLCLK in place of
        // WM_LBUTTONDOWN, so the full sequence is down, up, double click, up.
        if (twice) {
            SendMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            SendMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, at);
        }
    }
    void ClickRow(long row, UINT flags = 0)
    {
        // The row counts from the top of the view, so this needs an unscrolled grid. Sent messages
        // do not change the keyboard state, so MK_CONTROL reaches the grid only through wParam.
        const LPARAM at = MAKELPARAM(50, grid.GetHeadingHeight() + row * grid.GetRowHeight() + 3);
        SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
        SendMessageA(grid.m_hWnd, WM_LBUTTONUP, flags, at);
    }
    // Codes of the WM_COMMAND messages posted to the owner since the last call.
    std::vector<int> Notifications()
    {
        std::vector<int> codes;
        MSG msg;
        // PeekMessage does not wait, and PM_REMOVE takes each message off the queue. An empty
        // result therefore means that nothing was posted since the last call.
        while (PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            // The low word must be the number given to CreateGrid, and lParam the grid's own
            // window. The high word carries the notification code.
            EXPECT_EQ(LOWORD(msg.wParam), 0xE910);
            EXPECT_EQ(HWND(msg.lParam), grid.m_hWnd);
            codes.push_back(HIWORD(msg.wParam));
        }
        return codes;
    }
    std::vector<int> Widths()
    {
        std::vector<int> w;
        for (int c = 0; c < 4; ++c)
            w.push_back(grid.GetColumnWidthPixels(c));
        return w;
    }

    // The source is given a pointer to this list. Declared before the source, the list is
    // destroyed after it.
    CMatchingRecordList records;
    HWND owner = nullptr;
    CMatchListGrid grid;
    CMatchListDataSource source;
};

using Texts = std::vector<std::string>;

TEST_F(MatchListTest, RefreshShowsTheRecordsWithTheFirstRowChosen)
{
    EXPECT_EQ(grid.GetColumnCount(), 4);
    EXPECT_EQ(grid.GetRowCount(), 5);
    const char* names[] = {"Ref ID", "Author", "Title", "Date"};
    for (int c = 0; c < 4; ++c) {
        GridCell heading;
        grid.GetCellAt(c, -1, &heading);
        EXPECT_STREQ(heading.GetText(), names[c]);
    }
    // Numbers sort by value and come before A12. Compared as text, 100 and 12 would come before 3.
    EXPECT_EQ(Column(0), (Texts{"3", "7", "12", "100", "A12"}));
    EXPECT_EQ(SelectedRefIds(), (Texts{"3"}));
    EXPECT_EQ(grid.CurrentRowIndex(), 0);
    EXPECT_EQ(source.SelectedRowCount(), 1);
}

TEST_F(MatchListTest, HeadingClicksSortEachColumnBothWays)
{
    struct Case {
        int col;
        Texts ascending;
    };
    // The author sort passes over "The" only after an equals sign, so the Royal Society stands
    // under R while The Beatles stays under T. Titles drop a leading "The" or "A". A bare 1990
    // comes before May 1990.
    const Case cases[] = {
        {1, {"100", "A12", "7", "12", "3"}},   // Adams, Brown, (=The) Royal, Smith, The Beatles
        {2, {"12", "3", "100", "A12", "7"}},   // Art of War (The), Cells, Guide (A), Mountains, Zebras
        {3, {"100", "3", "12", "7", "A12"}},   // 500 BC, 1985, 1990, May 1990, In Press
    };
    // Each round leaves its column descending, so the next round also shows that a click on a
    // different heading starts again at ascending.
    for (const Case& c : cases) {
        ClickHeading(c.col);
        int col;
        BOOL ascending;
        grid.GetSort(&col, &ascending);
        EXPECT_EQ(col, c.col);
        EXPECT_TRUE(ascending);
        GridCell heading;
        grid.GetCellAt(c.col, -1, &heading);
        EXPECT_EQ(heading.GetCellType(), UGCT_SORTARROW);
        EXPECT_EQ(heading.GetCellTypeParam(), UGCT_SORTARROWUP);
        // Column 0 carried the sort at set-up. Its heading must have lost the arrow and be back at
        // cell type -1.
        grid.GetCellAt(0, -1, &heading);
        EXPECT_EQ(heading.GetCellType(), -1);
        std::vector<std::string> ids = Column(0);
        EXPECT_EQ(ids, c.ascending) << "column " << c.col;
        ClickHeading(c.col);
        grid.GetSort(&col, &ascending);
        EXPECT_FALSE(ascending);
        grid.GetCellAt(c.col, -1, &heading);
        EXPECT_EQ(heading.GetCellTypeParam(), UGCT_SORTARROWDOWN);
        // No two records are equal in any column, so descending order has to be the exact reverse
        // of ascending.
        std::vector<std::string> reversed(ids.rbegin(), ids.rend());
        EXPECT_EQ(Column(0), reversed) << "column " << c.col << " descending";
    }
}

TEST_F(MatchListTest, DoubleClickOnAHeadingCountsAsTwoClicks)
{
    // The first press sorts the dates ascending and the second turns them round, which brings In
    // Press, the latest date, to the top.
    ClickHeading(3, true);
    int col;
    BOOL ascending;
    grid.GetSort(&col, &ascending);
    EXPECT_EQ(col, 3);
    EXPECT_FALSE(ascending);
    EXPECT_EQ(Column(3).front(), "In Press");
}

TEST_F(MatchListTest, SortingKeepsTheChosenRecordsAndTheCurrentOne)
{
    // A plain click replaces the selection, so Ref ID 3, chosen at set-up, drops out. The Ctrl
    // clicks then add to it.
    ClickRow(1);                 // 7
    ClickRow(3, MK_CONTROL);     // 100
    ClickRow(4, MK_CONTROL);     // A12, now current
    EXPECT_EQ(SelectedRefIds(), (Texts{"7", "100", "A12"}));
    // Selection and current record follow the records, not the row numbers: A12 moves from row 4
    // to row 1 here, and to row 3 after the second click.
    ClickHeading(1);
    EXPECT_EQ(Column(0), (Texts{"100", "A12", "7", "12", "3"}));
    EXPECT_EQ(SelectedRefIds(), (Texts{"100", "A12", "7"}));
    EXPECT_EQ(CurrentRefId(), "A12");
    ClickHeading(1);
    EXPECT_EQ(SelectedRefIds(), (Texts{"7", "A12", "100"}));
    EXPECT_EQ(CurrentRefId(), "A12");
}

TEST_F(MatchListTest, NotificationsArePostedToTheOwner)
{
    // The first click moves the focus as well as the current row, and the focus notification comes
    // first. Clicking the same row again changes neither, so nothing is posted.
    ClickRow(2);
    EXPECT_EQ(Notifications(), (std::vector<int>{CMatchListGrid::notifyGotFocus,
                                                 CMatchListGrid::notifyCurrentRowChanged}));
    ClickRow(2);
    EXPECT_TRUE(Notifications().empty());
    SendMessageA(grid.m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Notifications(), (std::vector<int>{CMatchListGrid::notifyCurrentRowChanged}));
    // Below the last row as well as on a cell.
    SendMessageA(grid.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 280));
    EXPECT_EQ(Notifications(), (std::vector<int>{CMatchListGrid::notifyCellDoubleClicked}));
    HWND other = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    grid.SetOwner(other);
    // The current row is 3 by now, so this click is a real change and must notify the new owner
    // only.
    ClickRow(0);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, other, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_TRUE(Notifications().empty());
    DestroyWindow(other);
}

TEST_F(MatchListTest, ColumnResizingKeepsTheTotalWidth)
{
    const int y = grid.GetHeadingHeight() / 2;
    auto drag = [&](int fromX, int toX) {
        SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, y));
        SendMessageA(grid.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, y));
        SendMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(toX, y));
    };
    // The total stays 550 throughout. The edge at 100 moves by 40, so Author shrinks from 150 to
    // 110.
    drag(100, 140);                 // Ref ID wider: Author gives 40
    EXPECT_EQ(Widths(), (std::vector<int>{140, 110, 200, 100}));
    drag(140, 5);                   // narrower than 10 stays 10; Author takes the rest
    EXPECT_EQ(Widths(), (std::vector<int>{10, 240, 200, 100}));
    // The three columns on the right keep 10 each, which leaves 550 - 30 = 520 for Ref ID,
    // although the mouse went to 600.
    drag(10, 600);                  // every column to the right gives until it is 10 wide
    EXPECT_EQ(Widths(), (std::vector<int>{520, 10, 10, 10}));
    drag(548, 700);                 // Date's edge cannot be dragged: a heading click instead
    EXPECT_EQ(Widths(), (std::vector<int>{520, 10, 10, 10}));
    int col;
    BOOL ascending;
    grid.GetSort(&col, &ascending);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(grid.GetColumnWidthPixels(9), 0);
}

TEST_F(MatchListTest, MoveCurrentRowClampsAndDoesNotScroll)
{
    for (int i = 0; i < 60; ++i) {
        CMatchingRecord record;
        record.m_columns[0].SetText("9999");
        records.Add(record);
    }
    source.Refresh();
    Notifications();
    // The 65 rows run from 0 to 64, so 1000 is cut to 64. The result is 0 even when the row was
    // clamped; an empty list gives 1.
    EXPECT_EQ(grid.MoveCurrentRow(1000), 0);
    EXPECT_EQ(grid.CurrentRowIndex(), 64);
    EXPECT_EQ(grid.TopRowIndex(), 0);
    EXPECT_EQ(source.SelectedRowCount(), 1);
    EXPECT_EQ(Notifications(), (std::vector<int>{CMatchListGrid::notifyCurrentRowChanged}));
    // Moving to the row that is already current succeeds but posts nothing.
    EXPECT_EQ(grid.MoveCurrentRow(64), 0);
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(grid.MoveCurrentRow(-5), 0);
    EXPECT_EQ(grid.CurrentRowIndex(), 0);
}

TEST_F(MatchListTest, AnEmptyListHasNoRowsAndNoSelection)
{
    records.SetSize(0);
    source.Refresh();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(source.FirstSelectedRow(), -1);
    EXPECT_EQ(source.SelectedRowCount(), 0);
    // Sorting must also work with no rows to sort.
    grid.SetSort(2, FALSE);
    EXPECT_EQ(grid.MoveCurrentRow(0), 1);
}

}  // namespace
