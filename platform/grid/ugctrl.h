// The record grid control, window class "CUG30": a small drawn grid with a heading row, whole-row
// multiple selection, a current cell, keyboard and wheel moves, vertical scrolling, column-edge
// dragging and a pluggable data source. A program extends it by deriving from GridCtrl and
// overriding its hooks, and feeds it by deriving from GridDataSource.
//
// Rows are numbered from 0; row -1 is the heading row and column -1 the side-heading column.
// Heading cells are kept by the grid itself; every other cell is asked of the current data
// source each time it is drawn or read.
#pragma once

#include <windows.h>

#include <vector>

#include "afxstr.h"

#define UG_WINDOW_CLASS "CUG30"

// Registers the grid's window class for the process; a class already registered counts as success.
BOOL UGRegisterWindowClass(HINSTANCE module);
// Unregisters the class when `module` registered it (a library being unloaded).
void UGUnregisterWindowClass(HINSTANCE module);

// Results of the grid's operations and of data-source queries.
enum : int { UG_SUCCESS = 0, UG_ERROR = 1, UG_NA = -1 };

// Cell alignment bits.
enum : short { UG_ALIGNLEFT = 1, UG_ALIGNRIGHT = 2, UG_ALIGNCENTER = 4 };
// Cell border bits: thin lines on the right and bottom edges. Data cells start with both.
enum : short { UG_BDR_RTHIN = 1, UG_BDR_BTHIN = 2 };
// Vertical scroll behaviours: 0 moves the rows when the thumb is let go, 1 while it is dragged.
enum : int { UG_SCROLLJUMP = 0, UG_SCROLLTRACKING = 1 };

// Cell types: 0 is plain text; the sort-arrow heading type answers to 1003.
enum : int { UGCT_NORMAL = 0, UGCT_SORTARROW = 1003 };
enum : long { UGCT_SORTARROWUP = 16, UGCT_SORTARROWDOWN = 32 };

class GridCtrl;

// One cell's contents and attributes, as the grid or its data source fills it.
class GridCell {
public:
    void ClearAll() { *this = GridCell(); }
    void SetText(const char* text) { m_text = text; }
    const CString& GetText() const { return m_text; }
    void SetCellType(int id) { m_cellType = id; }
    int GetCellType() const { return m_cellType; }
    void SetCellTypeParam(long param) { m_param = param; }
    long GetCellTypeParam() const { return m_param; }
    void SetAlignment(short alignment) { m_alignment = alignment; }
    short GetAlignment() const { return m_alignment; }
    void SetBorder(short border) { m_border = border; }
    short GetBorder() const { return m_border; }

private:
    CString m_text;
    int m_cellType = UGCT_NORMAL;
    long m_param = -1;
    short m_alignment = UG_ALIGNLEFT;
    short m_border = UG_BDR_RTHIN | UG_BDR_BTHIN;
};

// What a cell type needs to know to draw a cell. The grid has already filled the background.
struct GridDrawState {
    BOOL heading;
    BOOL selected;
    BOOL current;
    COLORREF textColor;
};

// Draws the contents of cells of one type id. The plain text type is built in.
class GridCellType {
public:
    explicit GridCellType(int id = UGCT_NORMAL) : m_id(id) {}
    virtual ~GridCellType() = default;
    int GetId() const { return m_id; }
    virtual void OnDraw(HDC dc, const RECT& rect, int col, long row, const GridCell& cell,
                        const GridDrawState& state);

protected:
    // The cell's text in the cell's alignment, with an ellipsis when it does not fit.
    static void DrawCellText(HDC dc, const RECT& rect, const GridCell& cell, COLORREF color);

private:
    int m_id;
};

// Heading cells that mark the sorted column: the text, and an arrow pointing up for parameter 16
// (ascending) or down for 32 (descending).
class SortArrowCellType : public GridCellType {
public:
    SortArrowCellType() : GridCellType(UGCT_SORTARROW) {}
    void OnDraw(HDC dc, const RECT& rect, int col, long row, const GridCell& cell,
                const GridDrawState& state) override;
};

// The rows and columns a grid shows. The grid asks; the defaults answer "not available".
class GridDataSource {
public:
    GridDataSource() = default;
    // A source that goes first leaves its grid.
    virtual ~GridDataSource();
    GridDataSource(const GridDataSource&) = delete;
    GridDataSource& operator=(const GridDataSource&) = delete;

    virtual long GetNumRows() { return 0; }
    virtual int GetNumCols() { return 0; }
    virtual int GetColName(int col, CString* text) { return UG_NA; }
    // Fills a data cell (row 0 or more); the cell arrives cleared to the defaults.
    virtual int GetCell(int col, long row, GridCell* cell) { return UG_NA; }
    // The grid's SortOnColumn request: the column in bits 0-23, 0xFF in bits 24-31 for descending.
    virtual int SortOnColumn(long request) { return UG_NA; }

    GridCtrl* GetGrid() const { return m_grid; }

private:
    friend class GridCtrl;
    GridCtrl* m_grid = nullptr;
};

class GridCtrl {
public:
    GridCtrl();
    virtual ~GridCtrl();
    GridCtrl(const GridCtrl&) = delete;
    GridCtrl& operator=(const GridCtrl&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Makes the grid window (class "CUG30") and runs SetupHook once.
    BOOL CreateGrid(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle = 0);
    // Takes the place of a dialog's control (usually a list box): same id, rectangle, tab order,
    // border and font; the control itself is destroyed. Runs SetupHook once.
    BOOL AttachToDialogItem(HWND dialog, UINT id);
    // The window the grid's notifications go to; its parent when none is set.
    void SetOwner(HWND owner) { m_owner = owner; }
    HWND GetOwner() const;

    // Shape and look.
    int RegisterCellTypeObject(GridCellType* type);
    void SetWholeRowHighlight(BOOL on);
    void EnableMultiSelection(BOOL on);
    void ChooseVScrollBehaviour(int mode) { m_vscrollMode = mode; }
    void SetSideHeadingWidth(int width);
    // This grid never scrolls sideways; the height is kept for callers that ask.
    void SetHorizontalBarHeight(int height) { m_hbarHeight = height; }
    int GetHorizontalBarHeight() const { return m_hbarHeight; }
    int SetColumnCount(int count);
    int GetColumnCount() const { return int(m_cols.size()); }
    int SetRowCount(long count);
    long GetRowCount() const { return m_rowCount; }
    int SetColumnWidth(int col, int width);
    int GetColumnWidth(int col, int* width) const;
    // Scales columns start..end to fill the cell area left by the other columns: each but the
    // last gets its width times (room / sum of widths), rounded; the last takes what remains.
    // Without any room the widths stay as they are.
    int FitColumnsToWidth(int startCol, int endCol);
    int GetRowHeight() const { return m_rowHeight; }
    int GetHeadingHeight() const { return m_headingHeight; }
    // The cell area (client rectangle below the heading row, right of the side headings).
    RECT GetCellAreaRect() const;
    // A cell's rectangle in client coordinates (row -1: heading); FALSE when out of range.
    BOOL GetCellRect(int col, long row, RECT* rect) const;

    // Heading cells (row -1) are the grid's own; others are answered by the data source.
    int SetCellAlignment(int col, long row, short alignment);
    int SetCellTypeId(int col, long row, int typeId);
    int SetCellTypeParam(int col, long row, long param);
    int SetHeadingText(int col, const char* text);
    int GetCellAt(int col, long row, GridCell* cell);

    // Data sources: attached by index, one current.
    int AttachDataSourceObject(GridDataSource* source);
    // The source leaves the grid (it is no longer current); its index slot stays empty.
    void DetachDataSourceObject(GridDataSource* source);
    int MakeDataSourceCurrent(int index);
    GridDataSource* GetCurrentDataSource() const { return m_source; }
    // Column count, row count and heading texts from the current data source.
    int ShapeGridFromDataSource();
    int SortOnColumn(long request);

    // Current cell and visible rows.
    long CurrentRowIndex() const { return m_currentRow; }
    int CurrentColumnIndex() const { return m_currentCol; }
    long TopRowIndex() const { return m_topRow; }
    int VisibleRowCount() const;
    // A user's move: hooks, selection by the keys held now, scrolled into view.
    int GotoRow(long row);
    int GotoCell(int col, long row);
    int SetTopRow(long row);

    // Selection. Whole-row selections yield each row once, top to bottom, as column 0.
    int DropMultipleSelection();
    int AddToMultipleSelection(int col, long row);
    int FirstSelectedCell(int* col, long* row);
    int NextSelectedCell(int* col, long* row);
    BOOL IsRowSelected(long row) const;

    // Painting: suspended while rows are rebuilt; RepaintEverything draws at once when enabled.
    void EnablePainting(BOOL on) { m_painting = on != FALSE; }
    BOOL IsPaintingEnabled() const { return m_painting; }
    void RepaintEverything();
    // The whole grid is drawn again when the window next paints.
    void InvalidateAll();

protected:
    // The window's messages; a subclass handles its own and passes the rest here.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Places the grid's areas and scroll bar for the client size.
    virtual void LayoutChildWindows();
    virtual void SetupHook() {}
    virtual int CanMoveHook(int oldCol, long oldRow, int newCol, long newRow) { return TRUE; }
    virtual void CellChangedHook(int oldCol, int newCol, long oldRow, long newRow) {}
    virtual void CurrentColumnChangedHook(int oldCol, int newCol) {}
    virtual void CurrentRowChangedHook(long oldRow, long newRow) {}
    virtual void TopRowChangedHook(long oldTop, long newTop) {}
    virtual int CanResizeColumnHook(int col) { return TRUE; }
    // While a column's right edge is dragged: width holds the proposed width and may be changed.
    virtual void ColumnResizingHook(int col, int* width) {}
    virtual void ColumnResizedHook(int col, int* width) {}
    virtual void CellClickedHook(int col, long row, BOOL buttonDown, const RECT* rect,
                                 const POINT* point, BOOL processed) {}
    // On a cell, or below the last row (col -1, row -1).
    virtual void CellDoubleClickedHook(int col, long row, const RECT* rect, const POINT* point,
                                       BOOL processed) {}
    virtual void HeadingClickedHook(int col, long row, BOOL buttonDown, const RECT* rect,
                                    const POINT* point, BOOL processed) {}
    virtual void HeadingDoubleClickedHook(int col, long row, const RECT* rect, const POINT* point,
                                          BOOL processed) {}

    // Pieces of a move, for subclasses that move the current cell their own way.
    long ClampRow(long row) const;
    // Joined cells would move the target; this grid joins none.
    void AdjustForJoinedCells(int* col, long* row) const {}
    BOOL IsMultiSelectEnabled() const { return m_multiSelect; }
    // Makes (col, row) current and runs the hooks of what changed; no scrolling, no selection.
    void SetCurrentCell(int col, long row);
    // The selection after a move to row, by the keys held.
    void UpdateSelectionForMove(long row, BOOL shift, BOOL ctrl);
    void RedrawCell(int col, long row);
    void RedrawRow(long row);

private:
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    struct Heading {
        GridCell cell;
        int width = 75;
    };

    void OnPaint();
    void Draw(HDC dc, const RECT& clip);
    void DrawHeading(HDC dc, int col, const RECT& rect);
    void DrawDataCell(HDC dc, int col, long row, const RECT& rect);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnKeyDown(UINT vkey);
    void OnVScroll(int code);
    BOOL OnSetCursor();
    void SetFont(HFONT font);
    void UpdateScrollBar();
    void EnsureRowVisible(long row);
    int MoveTo(int col, long row, BOOL shift, BOOL ctrl, BOOL fromClick);
    int ColumnLeft(int col) const;
    // Hit test in client coordinates: col/row of the cell, -1 for headings; FALSE outside.
    BOOL HitTest(POINT pt, int* col, long* row) const;
    int ResizeEdgeAt(POINT pt) const;
    BOOL RowInBlock(long row) const;

    std::vector<Heading> m_cols;
    std::vector<GridCellType*> m_cellTypes;
    std::vector<GridDataSource*> m_sources;
    GridDataSource* m_source = nullptr;
    GridCellType m_normalType;
    HWND m_owner = nullptr;
    HFONT m_font = nullptr;
    HBITMAP m_backBuffer = nullptr;
    SIZE m_backSize = {};
    long m_rowCount = 0;
    long m_topRow = 0;
    long m_currentRow = -1;
    int m_currentCol = 0;
    int m_rowHeight = 18;
    int m_headingHeight = 20;
    int m_sideWidth = 25;
    int m_hbarHeight = 15;
    int m_vscrollMode = UG_SCROLLJUMP;
    bool m_wholeRow = false;
    bool m_multiSelect = false;
    bool m_painting = true;
    // Selection: committed rows, plus the block being extended from its anchor.
    std::vector<unsigned char> m_selected;
    long m_blockAnchor = -1;
    long m_blockEnd = -1;
    long m_enumRow = -1;
    // Mouse tracking.
    enum class Track { none, select, resize, heading } m_track = Track::none;
    int m_trackCol = -1;
    int m_trackOffset = 0;
};
