// The record grid of the Select Matching Record dialog: matching records in four columns
// ("Ref ID", "Author", "Title", "Date") through a sort index, sorted by a click on a heading,
// chosen as whole rows with Shift and Ctrl. The grid posts WM_COMMAND notifications to its owner.
#pragma once

#include "matchingrecord.h"
#include "sort_keys.h"
#include "ugctrl.h"

class CMatchListGrid : public GridCtrl {
public:
    // Notification codes (high word of WM_COMMAND's wParam).
    enum { notifyCurrentRowChanged = 1, notifyCellDoubleClicked = 2, notifyGotFocus = 4 };
    enum { columnCount = 4, minColumnWidth = 10 };

    CMatchListGrid() = default;
    ~CMatchListGrid() override = default;

    // Makes a row current without scrolling it into view: 0 done (or already current),
    // 1 outside the rows, 2 refused by the can-move hook.
    virtual int MoveCurrentRow(long row);
    virtual int GetColumnWidthPixels(int col);
    // Marks the column's heading with the arrow and sorts the rows on it.
    virtual void SetSort(int col, BOOL ascending);
    virtual void GetSort(int* col, BOOL* ascending) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutChildWindows() override;
    void SetupHook() override;
    int CanResizeColumnHook(int col) override;
    void ColumnResizingHook(int col, int* width) override;
    void CurrentRowChangedHook(long oldRow, long newRow) override;
    void CellDoubleClickedHook(int col, long row, const RECT* rect, const POINT* point,
                               BOOL processed) override;
    void HeadingClickedHook(int col, long row, BOOL buttonDown, const RECT* rect,
                            const POINT* point, BOOL processed) override;
    void HeadingDoubleClickedHook(int col, long row, const RECT* rect, const POINT* point,
                                  BOOL processed) override;

private:
    void Notify(int code);

    SortArrowCellType m_sortArrow;
    int m_sortColumn = 0;
    BOOL m_ascending = TRUE;
};

// One entry of the sort index: the record's key in the sort column, and where the record is.
struct CMatchListSortEntry {
    char key[matchListKeySize];
    int recordIndex;
};

class CMatchListDataSource : public GridDataSource {
public:
    CMatchListDataSource() = default;
    ~CMatchListDataSource() override = default;

    // Keeps the pointer (the list stays the caller's) and builds the sort index.
    void SetRecordList(CMatchingRecordList* records);
    // Shows the records as they are now: index rebuilt, first row selected and current.
    void Refresh();

    // The record shown in a row; -1 for a row that shows none.
    int RecordIndexOfRow(long row) const;
    long FirstSelectedRow();
    long NextSelectedRow();
    int SelectedRowCount();

    long GetNumRows() override;
    int GetNumCols() override { return CMatchListGrid::columnCount; }
    int GetColName(int col, CString* text) override;
    int GetCell(int col, long row, GridCell* cell) override;
    // Column in the low 24 bits, descending when the top byte is not 0. Keeps the selected
    // records selected and the current record current.
    int SortOnColumn(long request) override;

    int GetSortColumn() const { return m_sortColumn; }
    BOOL IsAscending() const { return m_ascending; }

private:
    void BuildSortIndex();
    CMatchListGrid* Grid() const { return dynamic_cast<CMatchListGrid*>(GetGrid()); }

    CMatchingRecordList* m_records = nullptr;
    int m_sortColumn = 1;
    BOOL m_ascending = TRUE;
    CArray<CMatchListSortEntry> m_index;
};
