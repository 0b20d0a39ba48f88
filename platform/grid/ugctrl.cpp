/*
 * Runs a scrolling grid inside a single Win32 child window, with a heading row numbered -1 and
 * data cells that are fetched from the current data source as they are painted. Messages enter
 * through StaticWndProc, which finds the object and hands them to WindowProc. Clicks, drags and
 * keys end in MoveTo, which updates the current cell, the selection and the scroll position.
 * Painting reads that shared state back: OnPaint has Draw fill a back buffer, and cell type
 * objects render the text. A data source is attached, made current and then used to shape the
 * grid, in that order.
 */
#include "ugctrl.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>

// The linker supplies this symbol, and its address is the load address of the module this code is
// linked into. ThisModule uses it as the instance handle, which stays right inside a DLL, where
// the process's own handle would name the EXE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
constexpr int kResizeSlop = 3;     // pixels either side of a column edge that grab it
constexpr int kTextPadding = 4;
// Rows scrolled for one full wheel notch. The user's system setting for wheel lines is not
// consulted.
constexpr int kWheelRows = 3;

HINSTANCE ThisModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

// An opaque text call with no characters fills the rectangle with the background colour, so no
// brush has to be made and freed. The DC's background colour stays changed afterwards.
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// As in a RECT, the far end is excluded: x0 = 0 and x1 = 10 paint pixels 0 to 9.
void HLine(HDC dc, int x0, int x1, int y, COLORREF color)
{
    RECT r = {x0, y, x1, y + 1};
    FillSolid(dc, r, color);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF color)
{
    RECT r = {x, y0, x + 1, y1};
    FillSolid(dc, r, color);
}
}  // namespace

namespace {
// The module that registered the class here, which unregisters it when it unloads.
HINSTANCE g_classOwner = nullptr;
}  // namespace

BOOL UGRegisterWindowClass(HINSTANCE module)
{
    WNDCLASSA existing;
    // Makes repeated calls harmless: a class that can already be found counts as success, and its
    // owner is left as it was.
    if (GetClassInfoA(module, UG_WINDOW_CLASS, &existing))
        return TRUE;
    WNDCLASSA wc = {};
    // CS_DBLCLKS is needed for the window to receive WM_LBUTTONDBLCLK at all. CS_GLOBALCLASS lets
    // other modules in the process create windows of this class.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = UG_WINDOW_CLASS;
    if (RegisterClassA(&wc)) {
        g_classOwner = module;
        return TRUE;
    }
    // The class may still turn out to exist, which is as good for the caller. g_classOwner is not
    // set then, so this module will not unregister a class it did not register.
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void UGUnregisterWindowClass(HINSTANCE module)
{
    // Acts for the recorded owner alone. Other modules may call this freely and the class stays.
    if (!module || g_classOwner != module)
        return;
    UnregisterClassA(UG_WINDOW_CLASS, module);
    g_classOwner = nullptr;
}

// ---- cell types ------------------------------------------------------------------------------

void GridCellType::DrawCellText(HDC dc, const RECT& rect, const GridCell& cell, COLORREF color)
{
    // Works on a copy padded by 4 pixels on both sides, so a cell 8 pixels wide or less has no
    // room left and draws nothing.
    RECT r = rect;
    r.left += kTextPadding;
    r.right -= kTextPadding;
    if (r.right <= r.left || cell.GetText().IsEmpty())
        return;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Centre is tested first and wins if both bits are set. With neither bit the text is left
    // aligned, which is DrawText's default.
    const short align = cell.GetAlignment();
    if (align & UG_ALIGNCENTER)
        format |= DT_CENTER;
    else if (align & UG_ALIGNRIGHT)
        format |= DT_RIGHT;
    SetTextColor(dc, color);
    // The caller has already filled the cell. Transparent mode keeps that fill, highlight
    // included, visible behind the letters.
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, cell.GetText(), cell.GetText().GetLength(), &r, format);
}

void GridCellType::OnDraw(HDC dc, const RECT& rect, int, long, const GridCell& cell,
                          const GridDrawState& state)
{
    DrawCellText(dc, rect, cell, state.textColor);
}

void SortArrowCellType::OnDraw(HDC dc, const RECT& rect, int, long, const GridCell& cell,
                               const GridDrawState& state)
{
    const long param = cell.GetCellTypeParam();
    const bool arrow = param == UGCT_SORTARROWUP || param == UGCT_SORTARROWDOWN;
    // The arrow takes 9 + 2 * 4 = 17 pixels from the text. For a rectangle ending at x = 100 the
    // text area ends at 83 and the triangle is centred on 91, spanning 87 to 95. A cell narrower
    // than 17 pixels gets no arrow.
    constexpr int arrowWidth = 9;
    RECT text = rect;
    if (arrow)
        text.right -= arrowWidth + 2 * kTextPadding;
    DrawCellText(dc, text, cell, state.textColor);
    if (!arrow || rect.right - rect.left < arrowWidth + 2 * kTextPadding)
        return;
    // A small solid triangle at the right of the heading.
    const int cx = rect.right - kTextPadding - arrowWidth / 2 - 1;
    // With top 0 and bottom 20, cy is 10: the up arrow has its base at y = 12 and its tip at 7,
    // the down arrow its base at 8 and its tip at 13.
    const int cy = (rect.top + rect.bottom) / 2;
    const int half = arrowWidth / 2;
    POINT pts[3];
    if (param == UGCT_SORTARROWUP) {
        pts[0] = {cx - half, cy + 2};
        pts[1] = {cx + half, cy + 2};
        pts[2] = {cx, cy - 3};
    } else {
        pts[0] = {cx - half, cy - 2};
        pts[1] = {cx + half, cy - 2};
        pts[2] = {cx, cy + 3};
    }
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, pts, 3);
    // The old objects go back in first, because GDI objects must not be deleted while they are
    // selected into a DC.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

// ---- window --------------------------------------------------------------------------------

GridCtrl::GridCtrl()
{
    // The list holds plain pointers that the control does not delete, so a type registered later
    // has to outlive its use by the grid.
    m_cellTypes.push_back(&m_normalType);
}

GridCtrl::~GridCtrl()
{
    // Sources are not owned and may live longer than the grid. Without clearing their back
    // pointers, a source destroyed later would call DetachDataSourceObject on a dead grid.
    for (GridDataSource* source : m_sources)
        if (source && source->m_grid == this)
            source->m_grid = nullptr;
    if (m_hWnd && IsWindow(m_hWnd)) {
        // Cutting the link before DestroyWindow sends the messages of the teardown to
        // DefWindowProcA instead of to an object that is half destroyed.
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    if (m_backBuffer)
        DeleteObject(m_backBuffer);
}

LRESULT CALLBACK GridCtrl::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is null before CreateGrid stores it and again after the window is gone, and then
    // the system default handles the message.
    auto* grid = reinterpret_cast<GridCtrl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!grid)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const LRESULT result = grid->WindowProc(message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets. Clearing both sides here, after the object
    // has handled it, lets CreateGrid be used again on the same object.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        grid->m_hWnd = nullptr;
    }
    return result;
}

BOOL GridCtrl::CreateGrid(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle)
{
    // One object drives one window at a time, so a second create fails and leaves the first window
    // alone.
    if (m_hWnd)
        return FALSE;
    // The result needs no check, since CreateWindowExA fails by itself when the class is missing.
    UGRegisterWindowClass(ThisModule());
    HWND hwnd = CreateWindowExA(exStyle, UG_WINDOW_CLASS, "", style | WS_CHILD | WS_VSCROLL, rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(UINT_PTR(id)), ThisModule(), nullptr);
    if (!hwnd)
        return FALSE;
    // The class's window procedure is the system default (the class may be registered by a
    // module that is not this one); every grid window is subclassed to its object here.
    m_hWnd = hwnd;
    // Messages sent during CreateWindowExA, WM_CREATE among them, went to the class's own
    // procedure, so the setup that needs the object is done by the calls below rather than in a
    // message handler.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GridCtrl::StaticWndProc));
    // Must precede SetupHook so that the row and heading heights are known there. A null handle
    // selects the default GUI font.
    SetFont(parent ? reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr);
    LayoutChildWindows();
    SetupHook();
    // Runs a second time in case the hook changed the row count or the sizes that scrolling
    // depends on.
    LayoutChildWindows();
    return TRUE;
}

// Replaces a placeholder control in a dialog with the grid, taking over its position, id, font and
// a few of its style bits. If creation fails, the placeholder is left in place.
BOOL GridCtrl::AttachToDialogItem(HWND dialog, UINT id)
{
    HWND item = GetDlgItem(dialog, int(id));
    if (!item || m_hWnd)
        return FALSE;
    RECT rect;
    GetWindowRect(item, &rect);
    // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
    // coordinates. A RECT is converted as two points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    const DWORD style = DWORD(GetWindowLongA(item, GWL_STYLE)) &
                        (WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_DISABLED | WS_GROUP);
    const DWORD exStyle = DWORD(GetWindowLongA(item, GWL_EXSTYLE)) & WS_EX_CLIENTEDGE;
    // Has to be read while the placeholder still exists. It replaces the dialog font that
    // CreateGrid picks up.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0));
    if (!CreateGrid(style, rect, dialog, id, exStyle))
        return FALSE;
    // Same place in the tab order, then the control goes and the grid takes its id.
    SetWindowPos(m_hWnd, item, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    DestroyWindow(item);
    if (font)
        SetFont(font);
    LayoutChildWindows();
    return TRUE;
}

HWND GridCtrl::GetOwner() const
{
    return m_owner ? m_owner : GetParent(m_hWnd);
}

LRESULT GridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased. OnPaint covers the painted area from its buffer, so a
        // separate erase would only flicker.
        return 1;
    case WM_SIZE:
        LayoutChildWindows();
        return 0;
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam));
        if (LOWORD(lParam))
            RepaintEverything();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
        // Inside a dialog, the arrow keys would otherwise move the focus to another control. Tab
        // is not claimed, so it still leaves the grid.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(UINT(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(UINT(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(UINT(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // For WM_CAPTURECHANGED, lParam is the window gaining the capture, so the grid taking it
        // again does not end its own drag. Losing it to another window drops the drag without
        // calling the release hooks.
        if (m_track != Track::none && HWND(lParam) != m_hWnd) {
            m_track = Track::none;
            if (message == WM_CANCELMODE && GetCapture() == m_hWnd)
                ReleaseCapture();
        }
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && OnSetCursor())
            return TRUE;
        break;
    case WM_KEYDOWN:
        OnKeyDown(UINT(wParam));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // Positive deltas scroll up: +120 moves 1 * 3 rows up and -240 moves six rows down.
        // SetTopRow clamps the result.
        SetTopRow(m_topRow - (delta / WHEEL_DELTA) * kWheelRows);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Draw shows the focus rectangle only while the window has the focus, so the current row
        // has to be redrawn on both changes.
        if (m_currentRow >= 0)
            RedrawRow(m_currentRow);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void GridCtrl::SetFont(HFONT font)
{
    // Keeps the handle itself and does not delete it, so the font's owner must keep it alive while
    // the grid uses it.
    m_font = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // With no window yet, GetDC(nullptr) yields the screen DC, so the font can also be measured
    // before creation.
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    // A font 13 pixels high with no external leading gives rows of 16 and a heading of 20. The
    // floor of 8 keeps the row height usable as a divisor.
    m_rowHeight = std::max<int>(tm.tmHeight + tm.tmExternalLeading + 3, 8);
    m_headingHeight = m_rowHeight + 4;
    LayoutChildWindows();
}

void GridCtrl::LayoutChildWindows()
{
    if (!m_hWnd)
        return;
    // The highest top row that still fills the view: 100 rows with 10 visible give 90. When the
    // window grows or rows go away, the top row is pulled back to it.
    const long maxTop = std::max<long>(0, m_rowCount - VisibleRowCount());
    if (m_topRow > maxTop)
        m_topRow = maxTop;
    UpdateScrollBar();
}

RECT GridCtrl::GetCellAreaRect() const
{
    RECT r = {};
    if (m_hWnd)
        GetClientRect(m_hWnd, &r);
    // Clamping to the client edges keeps the rectangle from turning inside out when the window is
    // smaller than its headings. Without a window it is empty.
    r.left = std::min<LONG>(r.right, m_sideWidth);
    r.top = std::min<LONG>(r.bottom, m_headingHeight);
    return r;
}

int GridCtrl::VisibleRowCount() const
{
    const RECT area = GetCellAreaRect();
    // Counts whole rows, and at least 1 so that paging still moves. A row cut off at the bottom is
    // not counted, which is why Draw and RedrawRow add one.
    return std::max<int>(1, (area.bottom - area.top) / std::max(1, m_rowHeight));
}

void GridCtrl::UpdateScrollBar()
{
    // While m_painting is off, the scroll bar and the invalidating calls do nothing.
    // RepaintEverything catches up once it is on again.
    if (!m_hWnd || !m_painting)
        return;
    SCROLLINFO si = {sizeof si};
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = m_rowCount > 0 ? int(m_rowCount - 1) : 0;
    // When the rows fit, the page spans the whole range: 5 rows with 10 visible give nMax 4 and
    // nPage 5. SIF_DISABLENOSCROLL then greys the bar instead of hiding it, so the client width
    // does not jump.
    si.nPage = UINT(m_rowCount > VisibleRowCount() ? VisibleRowCount() : si.nMax + 1);
    si.nPos = int(m_topRow);
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

// ---- shape ---------------------------------------------------------------------------------

int GridCtrl::RegisterCellTypeObject(GridCellType* type)
{
    if (!type)
        return UG_ERROR;
    // Ids stay unique in the list: a type with a known id takes the old one's slot, which also
    // lets a caller replace the built-in type.
    for (GridCellType*& t : m_cellTypes)
        if (t->GetId() == type->GetId()) {
            t = type;
            return UG_SUCCESS;
        }
    m_cellTypes.push_back(type);
    return UG_SUCCESS;
}

void GridCtrl::SetWholeRowHighlight(BOOL on)
{
    m_wholeRow = on != FALSE;
    InvalidateAll();
}

void GridCtrl::EnableMultiSelection(BOOL on)
{
    m_multiSelect = on != FALSE;
    // Clears rows marked under the previous mode, so they cannot reappear when the mode is
    // switched back.
    DropMultipleSelection();
}

void GridCtrl::SetSideHeadingWidth(int width)
{
    m_sideWidth = std::max(0, width);
    LayoutChildWindows();
    InvalidateAll();
}

int GridCtrl::SetColumnCount(int count)
{
    if (count < 0)
        return UG_ERROR;
    // Columns that remain keep their widths and heading cells; only the tail is dropped or added.
    m_cols.resize(size_t(count));
    if (m_currentCol >= count)
        m_currentCol = std::max(0, count - 1);
    InvalidateAll();
    return UG_SUCCESS;
}

int GridCtrl::SetRowCount(long count)
{
    if (count < 0)
        return UG_ERROR;
    m_rowCount = count;
    // m_selected must have one entry per row, as IsRowSelected indexes it unchecked after testing
    // the row against m_rowCount. Setting the count clears the selection even if the number is
    // unchanged.
    m_selected.assign(size_t(count), 0);
    m_blockAnchor = m_blockEnd = -1;
    // An emptied grid ends up with current row -1, and the next non-zero count moves it to row 0.
    // The move hooks are not called for either change.
    if (m_currentRow >= count)
        m_currentRow = count - 1;
    if (m_currentRow < 0 && count > 0)
        m_currentRow = 0;
    LayoutChildWindows();
    InvalidateAll();
    return UG_SUCCESS;
}

int GridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= GetColumnCount())
        return UG_ERROR;
    // Zero hides a column: Draw skips it and HitTest cannot land on it.
    m_cols[size_t(col)].width = std::max(0, width);
    InvalidateAll();
    return UG_SUCCESS;
}

int GridCtrl::GetColumnWidth(int col, int* width) const
{
    if (col < 0 || col >= GetColumnCount() || !width)
        return UG_ERROR;
    *width = m_cols[size_t(col)].width;
    return UG_SUCCESS;
}

int GridCtrl::FitColumnsToWidth(int startCol, int endCol)
{
    if (startCol < 0 || endCol >= GetColumnCount() || startCol > endCol)
        return UG_ERROR;
    const RECT area = GetCellAreaRect();
    // 64-bit, because a width multiplied by the room could overflow an int below.
    int64_t room = area.right - area.left;
    int64_t sum = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (c < startCol || c > endCol)
            room -= m_cols[size_t(c)].width;
        else
            sum += m_cols[size_t(c)].width;
    }
    // No room at all (a window shrunk to nothing): the widths keep their proportions for later.
    if (room <= 0)
        return UG_SUCCESS;
    // The scaling formula is width * room / sum rounded to nearest. Widths 50, 50 and 100 fitted
    // to 301 give 75.25, so 75, for the first two, and the last takes the remaining 151. Giving it
    // the remainder makes the total exact.
    const int n = endCol - startCol + 1;
    int64_t given = 0;
    for (int c = startCol; c < endCol; ++c) {
        int& w = m_cols[size_t(c)].width;
        // Columns that add up to nothing share the room equally.
        const int64_t scaled = sum > 0 ? (2 * int64_t(w) * room + sum) / (2 * sum) : room / n;
        w = int(scaled);
        given += scaled;
    }
    // Rounding up can hand out more than there is: widths 1, 1 and 0 in a room of 1 give 1 and 1,
    // leaving -1, which becomes 0.
    m_cols[size_t(endCol)].width = int(std::max<int64_t>(room - given, 0));
    InvalidateAll();
    return UG_SUCCESS;
}

// Accepts the column count as well, giving the right edge of the last column. OnLButtonDown relies
// on this when it asks for edge + 1.
int GridCtrl::ColumnLeft(int col) const
{
    int x = m_sideWidth;
    for (int c = 0; c < col && c < GetColumnCount(); ++c)
        x += m_cols[size_t(c)].width;
    return x;
}

BOOL GridCtrl::GetCellRect(int col, long row, RECT* rect) const
{
    if (col < 0 || col >= GetColumnCount() || row < -1 || row >= m_rowCount)
        return FALSE;
    rect->left = ColumnLeft(col);
    rect->right = rect->left + m_cols[size_t(col)].width;
    if (row == -1) {
        rect->top = 0;
        rect->bottom = m_headingHeight;
    } else {
        // Rows scrolled out of view get coordinates too, possibly negative. With a heading of 20,
        // rows of 16 and top row 5, row 7 spans 52 to 68.
        rect->top = m_headingHeight + int(row - m_topRow) * m_rowHeight;
        rect->bottom = rect->top + m_rowHeight;
    }
    return TRUE;
}

// ---- cells ---------------------------------------------------------------------------------

int GridCtrl::SetCellAlignment(int col, long row, short alignment)
{
    // Just the heading row stores cell settings. Data cells get theirs from the source's GetCell,
    // so other rows are refused. This setter and the three after it do not repaint.
    if (row != -1 || col < 0 || col >= GetColumnCount())
        return UG_ERROR;
    m_cols[size_t(col)].cell.SetAlignment(alignment);
    return UG_SUCCESS;
}

int GridCtrl::SetCellTypeId(int col, long row, int typeId)
{
    if (row != -1 || col < 0 || col >= GetColumnCount())
        return UG_ERROR;
    m_cols[size_t(col)].cell.SetCellType(typeId);
    return UG_SUCCESS;
}

int GridCtrl::SetCellTypeParam(int col, long row, long param)
{
    if (row != -1 || col < 0 || col >= GetColumnCount())
        return UG_ERROR;
    m_cols[size_t(col)].cell.SetCellTypeParam(param);
    return UG_SUCCESS;
}

int GridCtrl::SetHeadingText(int col, const char* text)
{
    if (col < 0 || col >= GetColumnCount())
        return UG_ERROR;
    m_cols[size_t(col)].cell.SetText(text);
    return UG_SUCCESS;
}

int GridCtrl::GetCellAt(int col, long row, GridCell* cell)
{
    if (!cell || col < 0 || col >= GetColumnCount() || row < -1 || row >= m_rowCount)
        return UG_ERROR;
    if (row == -1) {
        *cell = m_cols[size_t(col)].cell;
        return UG_SUCCESS;
    }
    // Cleared first so nothing from the caller's last use of the cell shows through where the
    // source sets nothing. Without a source the call still succeeds, with a cleared cell.
    cell->ClearAll();
    if (m_source)
        m_source->GetCell(col, row, cell);
    return UG_SUCCESS;
}

// ---- data sources --------------------------------------------------------------------------

GridDataSource::~GridDataSource()
{
    // A source that dies first takes itself out of the grid, so m_source cannot be left pointing
    // at it.
    if (m_grid)
        m_grid->DetachDataSourceObject(this);
}

void GridCtrl::DetachDataSourceObject(GridDataSource* source)
{
    // The slot is emptied rather than erased, because AttachDataSourceObject has handed out
    // indexes that must keep their meaning.
    for (GridDataSource*& s : m_sources)
        if (s == source)
            s = nullptr;
    if (m_source == source)
        m_source = nullptr;
    if (source && source->m_grid == this)
        source->m_grid = nullptr;
}

int GridCtrl::AttachDataSourceObject(GridDataSource* source)
{
    if (!source)
        return UG_ERROR;
    // Attaching the same source twice returns its existing index.
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i] == source)
            return int(i);
    // A source has one back pointer and so belongs to one grid at a time; it leaves the old grid
    // first.
    if (source->m_grid)
        source->m_grid->DetachDataSourceObject(source);
    source->m_grid = this;
    m_sources.push_back(source);
    return int(m_sources.size() - 1);
}

int GridCtrl::MakeDataSourceCurrent(int index)
{
    if (index < 0 || size_t(index) >= m_sources.size() || !m_sources[size_t(index)])
        return UG_ERROR;
    // Only selects the source. Columns and rows keep their shape until ShapeGridFromDataSource
    // runs.
    m_source = m_sources[size_t(index)];
    return UG_SUCCESS;
}

int GridCtrl::ShapeGridFromDataSource()
{
    if (!m_source)
        return UG_ERROR;
    const int cols = std::max(0, m_source->GetNumCols());
    // Comes before the loop because it sizes m_cols, which the loop writes to.
    SetColumnCount(cols);
    for (int c = 0; c < cols; ++c) {
        CString text;
        // A column the source has no name for keeps the heading it had.
        if (m_source->GetColName(c, &text) == UG_SUCCESS)
            m_cols[size_t(c)].cell.SetText(text);
    }
    SetRowCount(std::max<long>(0, m_source->GetNumRows()));
    return UG_SUCCESS;
}

int GridCtrl::SortOnColumn(long request)
{
    return m_source ? m_source->SortOnColumn(request) : UG_ERROR;
}

// ---- current cell and selection -----------------------------------------------------------

long GridCtrl::ClampRow(long row) const
{
    // Returns 0 for an empty grid, which is no real row, so MoveTo tests for emptiness before
    // calling this.
    return std::clamp<long>(row, 0, std::max<long>(0, m_rowCount - 1));
}

void GridCtrl::SetCurrentCell(int col, long row)
{
    const int oldCol = m_currentCol;
    const long oldRow = m_currentRow;
    // Both fields change before the hooks run, so a hook that asks the grid for its position sees
    // the new one. The row hook comes first, then the column hook, then the combined one.
    m_currentCol = col;
    m_currentRow = row;
    if (oldRow != row)
        CurrentRowChangedHook(oldRow, row);
    if (oldCol != col)
        CurrentColumnChangedHook(oldCol, col);
    if (oldRow != row || oldCol != col)
        CellChangedHook(oldCol, col, oldRow, row);
}

BOOL GridCtrl::RowInBlock(long row) const
{
    if (m_blockAnchor < 0 || m_blockEnd < 0)
        return FALSE;
    // The block may run either way from its anchor: anchor 6 and end 3 cover rows 3 to 6.
    return row >= std::min(m_blockAnchor, m_blockEnd) && row <= std::max(m_blockAnchor, m_blockEnd);
}

BOOL GridCtrl::IsRowSelected(long row) const
{
    if (row < 0 || row >= m_rowCount)
        return FALSE;
    // Without multiple selection, the current row is the selection and the stored flags are
    // ignored.
    if (!m_multiSelect)
        return row == m_currentRow;
    // The selection is the union of the fixed flags and the live block between anchor and end.
    return m_selected[size_t(row)] || RowInBlock(row);
}

void GridCtrl::UpdateSelectionForMove(long row, BOOL shift, BOOL ctrl)
{
    if (!m_multiSelect || row < 0 || row >= m_rowCount)
        return;
    if (shift) {
        if (m_blockAnchor < 0)
            m_blockAnchor = m_currentRow >= 0 ? m_currentRow : row;
        // Moving just the end lets a block shrink or cross its anchor: with anchor 3, going from
        // row 6 to row 1 changes the block from 3-6 to 1-3.
        m_blockEnd = row;
    } else if (ctrl) {
        // The block so far becomes part of the fixed selection; the row itself flips.
        if (m_blockAnchor >= 0 && m_blockEnd >= 0)
            for (long r = std::min(m_blockAnchor, m_blockEnd); r <= std::max(m_blockAnchor, m_blockEnd); ++r)
                m_selected[size_t(r)] = 1;
        // With a block of 2 to 4, Ctrl on row 3 first fixes all three and then flips 3 off,
        // leaving 2 and 4. The end of -1 turns the live block off while the anchor waits for a
        // later Shift.
        m_selected[size_t(row)] ^= 1;
        m_blockAnchor = row;
        m_blockEnd = -1;
    } else {
        std::fill(m_selected.begin(), m_selected.end(), 0);
        m_blockAnchor = m_blockEnd = row;
    }
    InvalidateAll();
}

int GridCtrl::DropMultipleSelection()
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    m_blockAnchor = m_blockEnd = -1;
    InvalidateAll();
    return UG_SUCCESS;
}

int GridCtrl::AddToMultipleSelection(int col, long row)
{
    if (!m_multiSelect || row < 0 || row >= m_rowCount)
        return UG_ERROR;
    m_selected[size_t(row)] = 1;
    RedrawRow(row);
    return UG_SUCCESS;
}

int GridCtrl::FirstSelectedCell(int* col, long* row)
{
    // The position is kept in the control, so one enumeration can run at a time, and starting
    // another restarts it. Rows come back in ascending order.
    m_enumRow = -1;
    return NextSelectedCell(col, row);
}

int GridCtrl::NextSelectedCell(int* col, long* row)
{
    for (long r = m_enumRow + 1; r < m_rowCount; ++r)
        if (IsRowSelected(r)) {
            m_enumRow = r;
            if (col)
                *col = m_wholeRow ? 0 : m_currentCol;
            if (row)
                *row = r;
            return UG_SUCCESS;
        }
    // Parks past the end, so further calls keep failing until FirstSelectedCell starts over.
    m_enumRow = m_rowCount;
    return UG_ERROR;
}

int GridCtrl::SetTopRow(long row)
{
    const long maxTop = std::max<long>(0, m_rowCount - VisibleRowCount());
    // Callers lean on this clamp: the scroll handlers pass rows below 0 or, for the bottom,
    // m_rowCount itself.
    row = std::clamp<long>(row, 0, maxTop);
    if (row == m_topRow)
        return UG_SUCCESS;
    const long old = m_topRow;
    m_topRow = row;
    TopRowChangedHook(old, row);
    UpdateScrollBar();
    InvalidateAll();
    return UG_SUCCESS;
}

void GridCtrl::EnsureRowVisible(long row)
{
    if (row < m_topRow)
        SetTopRow(row);
    else if (row >= m_topRow + VisibleRowCount())
        SetTopRow(row - VisibleRowCount() + 1);
}

int GridCtrl::MoveTo(int col, long row, BOOL shift, BOOL ctrl, BOOL fromClick)
{
    if (m_rowCount <= 0 || GetColumnCount() <= 0)
        return UG_ERROR;
    row = ClampRow(row);
    col = std::clamp(col, 0, GetColumnCount() - 1);
    // A key press that leads nowhere stops here, but a click on the current cell goes on, as it
    // can still change the selection.
    const bool moved = row != m_currentRow || col != m_currentCol;
    if (!moved && !fromClick)
        return UG_SUCCESS;
    // A refusal returns 2 before any state has changed.
    if (moved && !CanMoveHook(m_currentCol, m_currentRow, col, row))
        return 2;
    const long oldRow = m_currentRow;
    if (moved)
        SetCurrentCell(col, row);
    UpdateSelectionForMove(row, shift, ctrl);
    EnsureRowVisible(row);
    // With single selection nothing else invalidates the window, so the old row must be redrawn to
    // lose its highlight and focus rectangle. Its number is saved above because SetCurrentCell
    // overwrites it.
    if (oldRow >= 0)
        RedrawRow(oldRow);
    RedrawRow(row);
    return UG_SUCCESS;
}

int GridCtrl::GotoRow(long row)
{
    return GotoCell(m_currentCol, row);
}

int GridCtrl::GotoCell(int col, long row)
{
    // Reads the keyboard at the moment of the call, so a jump made by the program while the user
    // holds Shift or Ctrl is treated as a move with that key.
    return MoveTo(col, row, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, FALSE);
}

// ---- painting ------------------------------------------------------------------------------

void GridCtrl::RedrawCell(int col, long row)
{
    RedrawRow(row);
}

void GridCtrl::RedrawRow(long row)
{
    // The extra row covers the one partly visible at the bottom.
    if (!m_hWnd || !m_painting || row < m_topRow || row >= m_topRow + VisibleRowCount() + 1)
        return;
    RECT r;
    GetClientRect(m_hWnd, &r);
    r.top = m_headingHeight + int(row - m_topRow) * m_rowHeight;
    r.bottom = r.top + m_rowHeight;
    InvalidateRect(m_hWnd, &r, FALSE);
}

void GridCtrl::InvalidateAll()
{
    if (!m_hWnd || !m_painting)
        return;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void GridCtrl::RepaintEverything()
{
    if (!m_hWnd || !m_painting)
        return;
    UpdateScrollBar();
    InvalidateRect(m_hWnd, nullptr, FALSE);
    // Paints at once instead of waiting for the message queue to run dry.
    UpdateWindow(m_hWnd);
}

void GridCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even while painting is off. Without them the update region would
    // stay, and WM_PAINT would keep coming.
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (m_painting && dc) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        // Drawn off screen, then copied: no flicker while rows are scrolled or re-sorted. The
        // buffer is kept while the size stays.
        const SIZE size = {std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)};
        if (!m_backBuffer || m_backSize.cx != size.cx || m_backSize.cy != size.cy) {
            if (m_backBuffer)
                DeleteObject(m_backBuffer);
            m_backBuffer = CreateCompatibleBitmap(dc, size.cx, size.cy);
            m_backSize = size;
        }
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ oldBitmap = SelectObject(mem, m_backBuffer);
        HGDIOBJ oldFont = SelectObject(mem, m_font);
        // Draw skips rows outside the clip, so the buffer is complete only inside rcPaint. Copying
        // a larger area would put blank rows on the screen.
        Draw(mem, ps.rcPaint);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        // Takes the kept bitmap out before its DC goes, so that the next paint can select it into
        // a new one.
        SelectObject(mem, oldFont);
        SelectObject(mem, oldBitmap);
        DeleteDC(mem);
    }
    EndPaint(m_hWnd, &ps);
}

void GridCtrl::DrawHeading(HDC dc, int col, const RECT& rect)
{
    FillSolid(dc, rect, GetSysColor(COLOR_BTNFACE));
    HLine(dc, rect.left, rect.right, rect.top, GetSysColor(COLOR_BTNHIGHLIGHT));
    VLine(dc, rect.left, rect.top, rect.bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
    HLine(dc, rect.left, rect.right, rect.bottom - 1, GetSysColor(COLOR_BTNSHADOW));
    VLine(dc, rect.right - 1, rect.top, rect.bottom, GetSysColor(COLOR_BTNSHADOW));
    // A negative column means a plain raised box: the side headings, the corner and the filler
    // after the last column.
    if (col < 0)
        return;
    const GridCell& cell = m_cols[size_t(col)].cell;
    // An id with no registered type falls back to the normal type, here and in DrawDataCell.
    GridCellType* type = &m_normalType;
    for (GridCellType* t : m_cellTypes)
        if (t->GetId() == cell.GetCellType())
            type = t;
    const GridDrawState state = {TRUE, FALSE, FALSE, GetSysColor(COLOR_BTNTEXT)};
    RECT inner = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    type->OnDraw(dc, inner, col, -1, cell, state);
}

void GridCtrl::DrawDataCell(HDC dc, int col, long row, const RECT& rect)
{
    // Asks the source anew on each paint, so changed data appears after a redraw and a slow
    // GetCell slows scrolling.
    GridCell cell;
    if (m_source)
        m_source->GetCell(col, row, &cell);
    // A selected row is highlighted across its columns, or just in the current column when
    // whole-row highlighting is off.
    const bool selected = IsRowSelected(row) && (m_wholeRow || col == m_currentCol);
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    FillSolid(dc, rect, back);
    const COLORREF line = GetSysColor(COLOR_BTNFACE);
    if (cell.GetBorder() & UG_BDR_RTHIN)
        VLine(dc, rect.right - 1, rect.top, rect.bottom, line);
    if (cell.GetBorder() & UG_BDR_BTHIN)
        HLine(dc, rect.left, rect.right, rect.bottom - 1, line);
    GridCellType* type = &m_normalType;
    for (GridCellType* t : m_cellTypes)
        if (t->GetId() == cell.GetCellType())
            type = t;
    const GridDrawState state = {FALSE, selected, row == m_currentRow, text};
    type->OnDraw(dc, rect, col, row, cell, state);
}

void GridCtrl::Draw(HDC dc, const RECT& clip)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    const int cols = GetColumnCount();
    // Heading row.
    if (m_sideWidth > 0)
        DrawHeading(dc, -1, {0, 0, m_sideWidth, m_headingHeight});
    int x = m_sideWidth;
    for (int c = 0; c < cols && x < client.right; ++c) {
        const int w = m_cols[size_t(c)].width;
        if (w > 0)
            DrawHeading(dc, c, {x, 0, x + w, m_headingHeight});
        x += w;
    }
    // The extra 2 pixels push the box's dark right edge out of sight, so the heading seems to run
    // on past the window.
    if (x < client.right)
        DrawHeading(dc, -1, {x, 0, client.right + 2, m_headingHeight});
    // Rows.
    const long last = std::min<long>(m_rowCount, m_topRow + VisibleRowCount() + 1);
    for (long row = m_topRow; row < last; ++row) {
        const int y = m_headingHeight + int(row - m_topRow) * m_rowHeight;
        if (y + m_rowHeight <= clip.top || y >= clip.bottom)
            continue;
        if (m_sideWidth > 0)
            DrawHeading(dc, -1, {0, y, m_sideWidth, y + m_rowHeight});
        x = m_sideWidth;
        for (int c = 0; c < cols && x < client.right; ++c) {
            const int w = m_cols[size_t(c)].width;
            if (w > 0)
                DrawDataCell(dc, c, row, {x, y, x + w, y + m_rowHeight});
            x += w;
        }
        // Carries the highlight on from the last column to the window's edge.
        if (m_wholeRow && IsRowSelected(row) && x < client.right)
            FillSolid(dc, {x, y, client.right, y + m_rowHeight}, GetSysColor(COLOR_HIGHLIGHT));
        if (row == m_currentRow && GetFocus() == m_hWnd) {
            RECT focus = {m_sideWidth, y, std::max<int>(x, client.right), y + m_rowHeight};
            // DrawFocusRect depends on the DC's colours, which the cells drawn before have
            // changed; black on white gives a steady dotted pattern.
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            DrawFocusRect(dc, &focus);
        }
    }
}

// ---- mouse and keys ------------------------------------------------------------------------

BOOL GridCtrl::HitTest(POINT pt, int* col, long* row) const
{
    // Gives row -1 for the heading and -2 below the last row, and column -1 over the side heading
    // or past the last column. With heading 20, row height 16 and top row 5, y = 55 gives 5 + 35 /
    // 16 = row 7. On FALSE the outputs are not set.
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (!PtInRect(&client, pt))
        return FALSE;
    *row = pt.y < m_headingHeight ? -1 : m_topRow + (pt.y - m_headingHeight) / m_rowHeight;
    *col = -1;
    if (pt.x >= m_sideWidth) {
        int x = m_sideWidth;
        for (int c = 0; c < GetColumnCount(); ++c) {
            x += m_cols[size_t(c)].width;
            if (pt.x < x) {
                *col = c;
                break;
            }
        }
    }
    if (*row >= m_rowCount)
        *row = -2;  // below the last row
    return TRUE;
}

int GridCtrl::ResizeEdgeAt(POINT pt) const
{
    if (pt.y < 0 || pt.y >= m_headingHeight)
        return -1;
    int x = m_sideWidth;
    for (int c = 0; c < GetColumnCount(); ++c) {
        x += m_cols[size_t(c)].width;
        // An edge at 100 is caught from 97 to 103. Where such zones overlap, the leftmost column
        // wins.
        if (pt.x >= x - kResizeSlop && pt.x <= x + kResizeSlop)
            return c;
    }
    return -1;
}

BOOL GridCtrl::OnSetCursor()
{
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(m_hWnd, &pt);
    // During a drag the column is already fixed, so the sizing cursor stays even when the pointer
    // leaves the heading.
    const int edge = m_track == Track::resize ? m_trackCol : ResizeEdgeAt(pt);
    if (edge >= 0 && (m_track == Track::resize || CanResizeColumnHook(edge))) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    return FALSE;
}

void GridCtrl::OnLButtonDown(UINT flags, POINT pt)
{
    if (GetFocus() != m_hWnd)
        SetFocus(m_hWnd);
    // Tested before the heading itself, because the grab zone lies over the ends of the heading
    // cells and would otherwise count as a click on them.
    const int edge = ResizeEdgeAt(pt);
    if (edge >= 0 && CanResizeColumnHook(edge)) {
        m_track = Track::resize;
        m_trackCol = edge;
        // Remembers how far from the edge the grab was, so the column does not jump: an edge at
        // 100 caught at 98 gives 2.
        m_trackOffset = ColumnLeft(edge + 1) - pt.x;
        SetCapture(m_hWnd);
        return;
    }
    int col;
    long row;
    if (!HitTest(pt, &col, &row))
        return;
    if (row == -1) {
        if (col < 0)
            return;
        RECT rect;
        GetCellRect(col, -1, &rect);
        m_track = Track::heading;
        m_trackCol = col;
        SetCapture(m_hWnd);
        HeadingClickedHook(col, -1, TRUE, &rect, &pt, FALSE);
        return;
    }
    if (row < 0 || col < 0)
        return;
    MoveTo(col, row, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0, TRUE);
    RECT rect;
    // Computed after MoveTo, which may have scrolled the row to a new place.
    GetCellRect(col, row, &rect);
    CellClickedHook(col, row, TRUE, &rect, &pt, FALSE);
    m_track = Track::select;
    SetCapture(m_hWnd);
}

void GridCtrl::OnMouseMove(UINT flags, POINT pt)
{
    if (m_track == Track::resize) {
        // With the offset of 2 and a column starting at 40, a pointer at 120 gives a width of 82.
        // Dragging past the column's left side stops at 0. The hook can adjust the value before it
        // is applied.
        int width = std::max<int>(0, pt.x + m_trackOffset - ColumnLeft(m_trackCol));
        ColumnResizingHook(m_trackCol, &width);
        SetColumnWidth(m_trackCol, width);
        return;
    }
    if (m_track == Track::select && m_multiSelect && (flags & MK_LBUTTON)) {
        // Dragging over rows extends the block, scrolling when the pointer leaves the area.
        long row = m_topRow + (pt.y - m_headingHeight) / std::max(1, m_rowHeight);
        // Needed because integer division rounds towards zero: 5 pixels above the rows would still
        // give the top row, and the drag would not scroll up.
        if (pt.y < m_headingHeight)
            row = m_topRow - 1;
        row = ClampRow(row);
        // Moving with Shift set extends the block from the pressed row, and MoveTo scrolls as
        // needed. Movement within the same row is ignored.
        if (row != m_currentRow)
            MoveTo(m_currentCol, row, TRUE, FALSE, FALSE);
    }
}

void GridCtrl::OnLButtonUp(UINT flags, POINT pt)
{
    // The state is copied and reset before ReleaseCapture, which sends WM_CAPTURECHANGED straight
    // back here, and before the hooks, which then find no drag in progress.
    const Track track = m_track;
    m_track = Track::none;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    if (track == Track::resize) {
        int width = m_cols[size_t(m_trackCol)].width;
        ColumnResizedHook(m_trackCol, &width);
    } else if (track == Track::heading) {
        RECT rect;
        GetCellRect(m_trackCol, -1, &rect);
        HeadingClickedHook(m_trackCol, -1, FALSE, &rect, &pt, FALSE);
    } else if (track == Track::select) {
        int col;
        long row;
        // Reports the cell under the pointer at release, which can differ from the pressed one
        // after a drag. The heading case above reports the pressed column instead.
        if (HitTest(pt, &col, &row) && row >= 0 && col >= 0) {
            RECT rect;
            GetCellRect(col, row, &rect);
            CellClickedHook(col, row, FALSE, &rect, &pt, FALSE);
        }
    }
}

void GridCtrl::OnLButtonDblClk(UINT flags, POINT pt)
{
    // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so it
    // neither moves the current cell nor starts a drag.
    if (ResizeEdgeAt(pt) >= 0)
        return;
    int col;
    long row;
    if (!HitTest(pt, &col, &row))
        return;
    RECT rect = {};
    if (row == -1) {
        if (col >= 0) {
            GetCellRect(col, -1, &rect);
            HeadingDoubleClickedHook(col, -1, &rect, &pt, FALSE);
        }
        return;
    }
    // A double click on an empty area is still reported, as cell -1, -1 with an empty rectangle.
    if (row == -2 || col < 0) {
        CellDoubleClickedHook(-1, -1, &rect, &pt, FALSE);
        return;
    }
    GetCellRect(col, row, &rect);
    CellDoubleClickedHook(col, row, &rect, &pt, FALSE);
}

void GridCtrl::OnKeyDown(UINT vkey)
{
    const BOOL shift = GetKeyState(VK_SHIFT) < 0;
    const BOOL ctrl = GetKeyState(VK_CONTROL) < 0;
    // One row less than the view, so a row stays in sight as context: 10 visible rows page by 9.
    const long page = std::max(1, VisibleRowCount() - 1);
    long row = m_currentRow < 0 ? 0 : m_currentRow;
    int col = m_currentCol;
    switch (vkey) {
    // These steps may leave the grid's range; MoveTo clamps the row and the column.
    case VK_UP: row -= 1; break;
    case VK_DOWN: row += 1; break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_HOME: row = 0; break;
    case VK_END: row = m_rowCount - 1; break;
    case VK_LEFT: col -= 1; break;
    case VK_RIGHT: col += 1; break;
    // Passes TRUE for fromClick because the position does not change, and MoveTo would otherwise
    // return early. Ctrl+Space therefore flips the current row.
    case VK_SPACE:
        // Space selects the current row the way a click would.
        if (m_currentRow >= 0)
            MoveTo(col, m_currentRow, shift, ctrl, TRUE);
        return;
    default:
        return;
    }
    MoveTo(col, row, shift, ctrl, FALSE);
}

void GridCtrl::OnVScroll(int code)
{
    // The drag position is read from here because the scroll message itself carries just 16 bits,
    // too few for long lists.
    SCROLLINFO si = {sizeof si};
    si.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    const long page = std::max(1, VisibleRowCount() - 1);
    switch (code) {
    case SB_LINEUP: SetTopRow(m_topRow - 1); break;
    case SB_LINEDOWN: SetTopRow(m_topRow + 1); break;
    case SB_PAGEUP: SetTopRow(m_topRow - page); break;
    case SB_PAGEDOWN: SetTopRow(m_topRow + page); break;
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(m_rowCount); break;
    // The view follows the thumb only in tracking mode; otherwise it moves once, when the thumb is
    // released.
    case SB_THUMBTRACK:
        if (m_vscrollMode == UG_SCROLLTRACKING)
            SetTopRow(si.nTrackPos);
        break;
    case SB_THUMBPOSITION:
        SetTopRow(si.nTrackPos);
        break;
    default:
        break;
    }
}
