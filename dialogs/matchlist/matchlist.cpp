/*
 * Shows matching records in a four-column grid that can be sorted by clicking a heading. The data
 * source leaves the record list in place and sorts an index of keys and record numbers, through
 * which grid rows are translated into records. A heading click reaches SetSort, which packs column
 * and direction into one number for SortOnColumn; that rebuilds the index and restores the
 * selection. Focus, row changes and double clicks are posted to the owner window as WM_COMMAND
 * notifications.
 */
#include "matchlist.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const char* const kColumnNames[CMatchListGrid::columnCount] = {"Ref ID", "Author", "Title", "Date"};

// The comparison of the C library's sort takes no context: the direction of the sort under
// way is process-wide, set by every sort request.
int g_sortAscending = 1;

// Compares zero-terminated keys as unsigned bytes, so bytes from 0x80 up sort after ASCII. Equal
// keys return 0, and since qsort is not stable, their relative order is not fixed.
int CompareSortEntries(const void* a, const void* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(static_cast<const CMatchListSortEntry*>(a)->key);
    const auto* y = reinterpret_cast<const unsigned char*>(static_cast<const CMatchListSortEntry*>(b)->key);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    if (*x == *y)
        return 0;
    const int less = *x < *y ? -1 : 1;
    // For "abc" and "abd" the bytes c and d decide: -1 when ascending, 1 when descending.
    return g_sortAscending == 1 ? less : -less;
}

}  // namespace

// ---- grid ----------------------------------------------------------------------------------

LRESULT CMatchListGrid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = GridCtrl::WindowProc(message, wParam, lParam);
    // The base class handles the focus change first, so the owner hears of it afterwards.
    if (message == WM_SETFOCUS)
        Notify(notifyGotFocus);
    return result;
}

void CMatchListGrid::LayoutChildWindows()
{
    GridCtrl::LayoutChildWindows();
}

void CMatchListGrid::SetupHook()
{
    // The arrow cell type is registered before a heading is given its id below.
    RegisterCellTypeObject(&m_sortArrow);
    SetWholeRowHighlight(TRUE);
    EnableMultiSelection(TRUE);
    ChooseVScrollBehaviour(UG_SCROLLTRACKING);
    SetSideHeadingWidth(0);
    SetHorizontalBarHeight(0);
    SetColumnCount(columnCount);
    // Row -1 addresses the heading row here and in the sorting code.
    for (int col = 0; col < columnCount; ++col)
        SetCellAlignment(col, -1, UG_ALIGNLEFT);
    SetCellTypeId(0, -1, UGCT_SORTARROW);
    m_sortColumn = 0;
    m_ascending = TRUE;
}

void CMatchListGrid::SetSort(int col, BOOL ascending)
{
    m_sortColumn = col;
    m_ascending = ascending;
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (c == col) {
            SetCellTypeId(c, -1, UGCT_SORTARROW);
            SetCellTypeParam(c, -1, ascending ? UGCT_SORTARROWUP : UGCT_SORTARROWDOWN);
        } else {
            // Clearing the arrow from the other headings also makes the next click on one of them
            // start ascending, because HeadingClickedHook looks for an up arrow.
            SetCellTypeId(c, -1, -1);
            SetCellTypeParam(c, -1, -1);
        }
    }
    // The top byte carries the direction: column 2 is sent as 2 for ascending and as 0xFF000002
    // for descending. SortOnColumn takes the two apart again.
    SortOnColumn(ascending ? long(col) : long(col + 0xFF000000UL));
    RepaintEverything();
}

void CMatchListGrid::GetSort(int* col, BOOL* ascending) const
{
    if (col)
        *col = m_sortColumn;
    if (ascending)
        *ascending = m_ascending;
}

int CMatchListGrid::GetColumnWidthPixels(int col)
{
    int width = 0;
    // A failed query counts as width 0.
    return GetColumnWidth(col, &width) == UG_SUCCESS ? width : 0;
}

int CMatchListGrid::CanResizeColumnHook(int col)
{
    // The last column has no right-hand neighbour to exchange width with, so its edge cannot be
    // dragged.
    return col != GetColumnCount() - 1;
}

void CMatchListGrid::ColumnResizingHook(int col, int* width)
{
    // The grid still has the old width while the proposed one arrives in *width, which this hook
    // may correct.
    const int current = GetColumnWidthPixels(col);
    int delta = *width - current;
    if (delta <= 0) {
        // Narrowing: the next column takes exactly what this one gives up.
        const int proposed = std::max<int>(*width, minColumnWidth);
        // With widths 100 and 80 and the first dragged to 70, the second becomes 80 + 100 - 70 =
        // 110, provided the minimum is not above 70. The total stays the same.
        if (col + 1 < GetColumnCount())
            SetColumnWidth(col + 1, GetColumnWidthPixels(col + 1) + current - proposed);
        *width = proposed;
        return;
    }
    // Widening: the columns to the right give up room, nearest first, none below the minimum.
    for (int c = col + 1; c < GetColumnCount() && delta > 0; ++c) {
        const int w = GetColumnWidthPixels(c);
        // If 50 pixels are wanted and the next two columns can spare 30 and 40, they give 30 and
        // 20. If they could spare just 30 in all, the remaining 20 would be taken off the proposed
        // width after the loop. The lower bound of 0 keeps a column already under the minimum from
        // giving a negative amount.
        const int give = std::max(0, std::min(delta, w - minColumnWidth));
        if (give > 0)
            SetColumnWidth(c, w - give);
        delta -= give;
    }
    *width -= delta;
}

void CMatchListGrid::CurrentRowChangedHook(long, long)
{
    Notify(notifyCurrentRowChanged);
}

void CMatchListGrid::CellDoubleClickedHook(int, long, const RECT*, const POINT*, BOOL)
{
    Notify(notifyCellDoubleClicked);
}

void CMatchListGrid::HeadingClickedHook(int col, long, BOOL buttonDown, const RECT*, const POINT*,
                                        BOOL)
{
    // Sorting happens on the press, so the release of the same click does not reverse it again.
    if (!buttonDown || col < 0)
        return;
    GridCell heading;
    // Ascending unless this heading already shows the up arrow; repeated clicks therefore
    // alternate.
    BOOL ascending = TRUE;
    if (GetCellAt(col, -1, &heading) == UG_SUCCESS && heading.GetCellType() == UGCT_SORTARROW &&
        heading.GetCellTypeParam() == UGCT_SORTARROWUP)
        ascending = FALSE;
    SetSort(col, ascending);
}

void CMatchListGrid::HeadingDoubleClickedHook(int col, long row, const RECT* rect,
                                              const POINT* point, BOOL processed)
{
    // The second press of a double click counts as another click, so fast clicking keeps reversing
    // the order.
    HeadingClickedHook(col, row, TRUE, rect, point, processed);
}

// Returns 0 when the row is current afterwards, 1 when there is no row to move to and 2 when
// CanMoveHook refuses.
int CMatchListGrid::MoveCurrentRow(long row)
{
    if (GetRowCount() <= 0)
        return 1;
    row = ClampRow(row);
    if (row == CurrentRowIndex())
        return 0;
    int col = CurrentColumnIndex();
    AdjustForJoinedCells(&col, &row);
    // Joined cells may have changed the row after it was clamped, so the range is tested again.
    if (row >= GetRowCount())
        return 1;
    const long oldRow = CurrentRowIndex();
    if (!CanMoveHook(CurrentColumnIndex(), oldRow, col, row))
        return 2;
    SetCurrentCell(col, row);
    // GetKeyState is negative while a key is held, so Shift and Ctrl affect the selection even
    // when the move comes from code.
    if (IsMultiSelectEnabled())
        UpdateSelectionForMove(row, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
    // Both rows are redrawn to move the highlight; a negative old row means there was none.
    if (oldRow >= 0)
        RedrawCell(col, oldRow);
    RedrawCell(col, row);
    return 0;
}

void CMatchListGrid::Notify(int code)
{
    if (!m_hWnd)
        return;
    HWND owner = GetOwner();
    // Posted, not sent, so the owner's handler runs after the grid has finished the current event.
    // The code travels in the high word, as with standard control notifications.
    if (owner)
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hWnd), code), LPARAM(m_hWnd));
}

// ---- data source ---------------------------------------------------------------------------

void CMatchListDataSource::SetRecordList(CMatchingRecordList* records)
{
    // The list is kept by pointer, so it must outlive its use here. The index is rebuilt at once
    // because the old record numbers refer to the previous list; the grid's row count is updated
    // separately by Refresh.
    m_records = records;
    BuildSortIndex();
}

void CMatchListDataSource::BuildSortIndex()
{
    m_index.SetSize(0);
    if (!m_records)
        return;
    // A sort column from outside the four falls back to the first rather than run off the table.
    const int col = m_sortColumn >= 0 && m_sortColumn < CMatchListGrid::columnCount ? m_sortColumn : 0;
    const int count = m_records->GetSize();
    m_index.SetSize(count);
    std::vector<CSortRun> runs;
    for (int i = 0; i < count; ++i) {
        const CStyledText& text = (*m_records)[i].m_columns[col];
        const CStyleRunArray& styled = text.GetRuns();
        // One buffer serves all records and is resized to the runs of the current text.
        runs.resize(size_t(styled.GetSize()));
        for (int r = 0; r < styled.GetSize(); ++r)
            runs[size_t(r)] = {styled[r].length,
                               GetRunLeadByte(styled[r].kind, styled[r].charset, styled[r].face)};
        const CSortColumnText column(text.GetText(), text.GetLength(), runs.data(), int(runs.size()));
        CMatchListSortEntry& entry = m_index[i];
        // Starting empty gives a defined key even if the builder writes nothing, and the
        // terminator set after it keeps CompareSortEntries inside the array. Texts whose keys
        // agree up to the size limit count as equal.
        entry.key[0] = '\0';
        sortKeyBuilders[col](entry.key, column, matchListKeySize);
        entry.key[matchListKeySize - 1] = '\0';
        entry.recordIndex = i;
    }
    qsort(m_index.GetData(), size_t(count), sizeof(CMatchListSortEntry), CompareSortEntries);
}

long CMatchListDataSource::GetNumRows()
{
    return m_records ? m_records->GetSize() : 0;
}

int CMatchListDataSource::GetColName(int col, CString* text)
{
    *text = col >= 0 && col < CMatchListGrid::columnCount ? kColumnNames[col] : "";
    return UG_SUCCESS;
}

int CMatchListDataSource::GetCell(int col, long row, GridCell* cell)
{
    if (col < 0 || col >= CMatchListGrid::columnCount)
        return UG_SUCCESS;
    // Rows are display positions; the index supplies the record behind them. A row without a
    // record leaves the cell text unset.
    const int record = RecordIndexOfRow(row);
    if (m_records && record >= 0 && record < m_records->GetSize())
        cell->SetText((*m_records)[record].m_columns[col].GetText());
    cell->SetBorder(0);
    return UG_SUCCESS;
}

int CMatchListDataSource::RecordIndexOfRow(long row) const
{
    if (row < 0)
        return -1;
    // Without an index, rows and records have the same numbers. The result is not checked against
    // the record count here, so callers test it.
    if (m_index.GetSize() == 0)
        return int(row);
    return row < m_index.GetSize() ? m_index[int(row)].recordIndex : -1;
}

int CMatchListDataSource::SortOnColumn(long request)
{
    const unsigned long bits = static_cast<unsigned long>(request);
    // 0xFF000002 gives 0xFF in the top byte, hence descending, and 2 in the lower 24 bits.
    // Unsigned arithmetic keeps the shift from copying the sign bit.
    g_sortAscending = (bits >> 24) == 0 ? 1 : 0;
    m_ascending = g_sortAscending;
    m_sortColumn = int(bits & 0x00FFFFFFUL);
    CMatchListGrid* grid = Grid();
    // Column and direction are already stored, so a sort requested on an empty grid takes effect
    // at the next index build.
    if (!grid || grid->GetRowCount() <= 0)
        return 0;
    const int count = m_records ? m_records->GetSize() : 0;
    // The selection is remembered by record because sorting changes the rows: if record 5 is
    // selected at row 0 and moves to row 3, row 3 is selected afterwards.
    std::vector<unsigned char> marked(size_t(count), 0);
    for (long row = FirstSelectedRow(); row >= 0; row = NextSelectedRow()) {
        const int record = RecordIndexOfRow(row);
        if (record >= 0 && record < count)
            marked[size_t(record)] = 1;
    }
    // Must be read before the rebuild, while the row still leads to the old record.
    const int current = RecordIndexOfRow(grid->CurrentRowIndex());

    BuildSortIndex();

    // The current row is moved before the marks are restored, since MoveCurrentRow can itself
    // change the selection.
    grid->DropMultipleSelection();
    for (long row = 0; row < m_index.GetSize(); ++row)
        if (m_index[int(row)].recordIndex == current) {
            grid->MoveCurrentRow(row);
            break;
        }
    for (long row = 0; row < m_index.GetSize(); ++row) {
        const int record = m_index[int(row)].recordIndex;
        if (record >= 0 && record < count && marked[size_t(record)])
            grid->AddToMultipleSelection(1, row);
    }
    return 0;
}

void CMatchListDataSource::Refresh()
{
    CMatchListGrid* grid = Grid();
    if (!grid)
        return;
    grid->EnablePainting(FALSE);
    // The index is rebuilt before the row count changes, so that new rows already lead to the
    // right records. Painting is off until both agree.
    BuildSortIndex();
    grid->DropMultipleSelection();
    grid->SetRowCount(GetNumRows());
    // Row 0 is selected explicitly because MoveCurrentRow returns early, without touching the
    // selection, when row 0 is already current.
    grid->AddToMultipleSelection(1, 0);
    grid->MoveCurrentRow(0);
    grid->EnablePainting(TRUE);
    grid->RepaintEverything();
}

long CMatchListDataSource::FirstSelectedRow()
{
    CMatchListGrid* grid = Grid();
    if (!grid || grid->GetRowCount() <= 0)
        return -1;
    int col;
    long row;
    // The result -1 covers both an empty grid and an empty selection, and ends the loops that walk
    // the rows.
    return grid->FirstSelectedCell(&col, &row) == UG_SUCCESS ? row : -1;
}

long CMatchListDataSource::NextSelectedRow()
{
    CMatchListGrid* grid = Grid();
    int col;
    long row;
    // Continues from the position the grid keeps since FirstSelectedRow, which must therefore be
    // called first.
    return grid && grid->NextSelectedCell(&col, &row) == UG_SUCCESS ? row : -1;
}

int CMatchListDataSource::SelectedRowCount()
{
    int n = 0;
    // This restarts the grid's walk, so calling it inside another loop over the selected rows
    // would disturb that loop.
    for (long row = FirstSelectedRow(); row >= 0; row = NextSelectedRow())
        ++n;
    return n;
}
