/*
 * Divides a window into panes separated by bars that the user can move with the mouse or the keys.
 * SetRowInfo and SetColumnInfo record ideal and minimum sizes; RecalcLayout turns them into
 * current sizes through LayoutRowCol and moves the child windows, which it finds by pane id.
 * Drawing, hit testing and tracking derive their positions from those current sizes. A drag runs
 * from StartTracking over MoveTracker to StopTracking, which can store a new ideal size and lay
 * out again. Commands and notifications from the panes are passed to the parent, so a dialog can
 * handle them itself.
 */
#include "splitter.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>

namespace {

// Cursor resources of the splitter (the libraries carry none; the system's are the fallback).
constexpr UINT kCursorRowBar = 30981;
constexpr UINT kCursorColBar = 30980;
constexpr UINT kCursorIntersection = 30979;
constexpr int kHiddenSize = 0;  // ideal size of a pane dragged below its minimum

// An opaque ExtTextOut without text serves as a solid fill that needs no brush. The top and left
// strips stop one pixel short, so the top-right and bottom-left corners take the bottomRight
// colour.
void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    auto fill = [dc](int x, int y, int w, int h, COLORREF c) {
        RECT rc = {x, y, x + w, y + h};
        SetBkColor(dc, c);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    };
    const int w = r.right - r.left, h = r.bottom - r.top;
    fill(r.left, r.top, w - 1, 1, topLeft);
    fill(r.left, r.top, 1, h - 1, topLeft);
    fill(r.right - 1, r.top, 1, h, bottomRight);
    fill(r.left, r.bottom - 1, w, 1, bottomRight);
}

bool IsNewLookShell()
{
    return LOBYTE(LOWORD(GetVersion())) >= 4;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogSplitterWnd, CWnd)
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_NCCREATE()
    ON_WM_SYSCOMMAND()
    ON_WM_CANCELMODE()
    ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
    ON_WM_SETTINGCHANGE()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CDialogSplitterWnd::CDialogSplitterWnd()
{
    if (IsNewLookShell()) {
        // The gap is the room between two panes, the splitter size the thickness of the dragged
        // bar, and the border the frame drawn round a pane. With 7 and 2, two neighbouring frames
        // leave 3 pixels of plain bar between them.
        m_cxSplitter = m_cySplitter = 7;
        m_cxBorderShare = m_cyBorderShare = 0;
        m_cxSplitterGap = m_cySplitterGap = 7;
        m_cxBorder = m_cyBorder = 2;
    } else {
        m_cxSplitter = m_cySplitter = 4;
        m_cxBorderShare = m_cyBorderShare = 1;
        m_cxSplitterGap = m_cySplitterGap = 6;
        m_cxBorder = m_cyBorder = 0;
    }
}

CDialogSplitterWnd::~CDialogSplitterWnd() = default;

BOOL CDialogSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (!parent || rows < 1 || cols < 1 || rows > maxRowsCols || cols > maxRowsCols || m_hWnd)
        return FALSE;
    m_nMaxRows = m_nRows = rows;
    m_nMaxCols = m_nCols = cols;
    m_pRowInfo.assign(size_t(rows), CRowColInfo{0, 0, -1});
    m_pColInfo.assign(size_t(cols), CRowColInfo{0, 0, -1});
    // Scroll styles decide the shared scroll bars (none are made here); on the new-look shell the
    // splitter draws its own borders.
    m_bHasHScroll = (style & WS_HSCROLL) != 0;
    m_bHasVScroll = (style & WS_VSCROLL) != 0;
    style &= ~(WS_HSCROLL | WS_VSCROLL);
    if (IsNewLookShell())
        style &= ~WS_BORDER;
    // CS_DBLCLKS is what makes Windows send double clicks to OnLButtonDblClk. The window starts
    // with no size, so the caller has to move it into place.
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                          HBRUSH(COLOR_BTNFACE + 1));
    return CreateEx(0, cls, nullptr, style | WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

BOOL CDialogSplitterWnd::OnNcCreate(LPCREATESTRUCT cs)
{
    if (!CWnd::OnNcCreate(cs))
        return FALSE;
    HWND parent = ::GetParent(m_hWnd);
    if (parent) {
        // A sunken edge on the parent is removed here. The system keeps showing the old frame
        // until SWP_FRAMECHANGED makes it recalculate.
        const LONG ex = GetWindowLongA(parent, GWL_EXSTYLE);
        if (ex & WS_EX_CLIENTEDGE) {
            SetWindowLongA(parent, GWL_EXSTYLE, ex & ~WS_EX_CLIENTEDGE);
            ::SetWindowPos(parent, nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }
    return TRUE;
}

// ---- rows, columns and panes ----------------------------------------------------------------

void CDialogSplitterWnd::GetRowInfo(int row, int& cur, int& min) const
{
    if (row < 0 || row >= m_nRows) {
        cur = min = 0;
        return;
    }
    cur = m_pRowInfo[size_t(row)].nCurSize;
    min = m_pRowInfo[size_t(row)].nMinSize;
}

// Records the wish, with negative numbers raised to 0; the panes do not move until the next
// RecalcLayout.
void CDialogSplitterWnd::SetRowInfo(int row, int ideal, int min)
{
    if (row < 0 || row >= m_nRows)
        return;
    m_pRowInfo[size_t(row)].nIdealSize = std::max(0, ideal);
    m_pRowInfo[size_t(row)].nMinSize = std::max(0, min);
}

void CDialogSplitterWnd::GetColumnInfo(int col, int& cur, int& min) const
{
    if (col < 0 || col >= m_nCols) {
        cur = min = 0;
        return;
    }
    cur = m_pColInfo[size_t(col)].nCurSize;
    min = m_pColInfo[size_t(col)].nMinSize;
}

void CDialogSplitterWnd::SetColumnInfo(int col, int ideal, int min)
{
    if (col < 0 || col >= m_nCols)
        return;
    m_pColInfo[size_t(col)].nIdealSize = std::max(0, ideal);
    m_pColInfo[size_t(col)].nMinSize = std::max(0, min);
}

CWnd* CDialogSplitterWnd::GetPane(int row, int col) const
{
    HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return pane ? CWnd::FromHandle(pane) : nullptr;
}

// Recognises direct children alone and gets the position from the id, which counts 16 per row:
// firstPaneId + 18 is row 1, column 2. On failure both outputs are -1, and either pointer may be
// null.
BOOL CDialogSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col)
{
    if (wnd && wnd->m_hWnd && ::GetParent(wnd->m_hWnd) == m_hWnd) {
        const int id = ::GetDlgCtrlID(wnd->m_hWnd);
        if (id >= firstPaneId && id <= lastPaneId) {
            if (row)
                *row = (id - firstPaneId) / 16;
            if (col)
                *col = (id - firstPaneId) % 16;
            return TRUE;
        }
    }
    if (row)
        *row = -1;
    if (col)
        *col = -1;
    return FALSE;
}

CWnd* CDialogSplitterWnd::GetActivePane(int* row, int* col)
{
    HWND focus = ::GetFocus();
    CWnd* pane = focus ? CWnd::FromHandle(focus) : nullptr;
    if (pane && IsChildPane(pane, row, col))
        return pane;
    if (row)
        *row = -1;
    if (col)
        *col = -1;
    return nullptr;
}

void CDialogSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    CWnd* target = wnd ? wnd : GetPane(row, col);
    if (target && target->m_hWnd)
        ::SetFocus(target->m_hWnd);
}

// A control moved into the splitter sends WM_COMMAND here instead of to the dialog. Passing it on
// lets the dialog's message map handle it under its pane id.
BOOL CDialogSplitterWnd::OnCommand(WPARAM wp, LPARAM lp)
{
    if (CWnd::OnCommand(wp, lp))
        return TRUE;
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageA(parent, WM_COMMAND, wp, lp);
    return TRUE;
}

BOOL CDialogSplitterWnd::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (CWnd::OnNotify(wp, lp, result))
        return TRUE;
    HWND parent = ::GetParent(m_hWnd);
    *result = parent ? ::SendMessageA(parent, WM_NOTIFY, wp, lp) : 0;
    return TRUE;
}

// ---- layout --------------------------------------------------------------------------------

void CDialogSplitterWnd::GetInsideRect(CRect& rect) const
{
    ::GetClientRect(m_hWnd, &rect);
    // A client area smaller than two borders would turn the rectangle inside out: 3 pixels high
    // with a border of 2 gives top 2 and bottom 1. The checks raise bottom to 2, so the height is
    // never negative.
    rect.InflateRect(-m_cxBorder, -m_cyBorder);
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
}

// Shares size among rows or columns from first to last, taking off a gap after each but the last.
// With size 300, gap 7 and a first ideal of 100, the first gets 100 and the last takes the
// remaining 193.
void CDialogSplitterWnd::LayoutRowCol(std::vector<CRowColInfo>& info, int count, int size, int gap)
{
    if (count <= 0)
        return;
    if (count == 1) {
        info[0].nCurSize = std::max(0, size);
        return;
    }
    for (int i = 0; i < count; ++i) {
        CRowColInfo& item = info[size_t(i)];
        // Every row but the last gets its ideal size (too small to show counts as hidden).
        int cur = i == count - 1 ? INT_MAX : (item.nIdealSize < item.nMinSize ? 0 : item.nIdealSize);
        // The order of these tests matters: no room means 0, room below the minimum hides the
        // item, and too large an ideal is cut to the room left. With size 112, gap 7, a first
        // ideal of 100 and a minimum of 10, the last has 5 pixels; it becomes 0 and the first
        // grows to 105. The first item has no predecessor to give its room to, hence the test of
        // i.
        if (size <= 0) {
            cur = 0;
        } else if (size < item.nMinSize && i != 0) {
            // Not enough room to show it: hidden, its room goes to the row before.
            info[size_t(i - 1)].nCurSize += size;
            cur = 0;
            size = 0;
        } else if (size < cur) {
            cur = size;
        }
        item.nCurSize = cur;
        size -= cur;
        if (i < count - 1)
            size -= gap;
    }
}

// Adds up the sizes and gaps before the row: with a border of 2, a first row of 100 and a gap of
// 7, row 1 starts at 109. A hidden row still counts its gap, so its bar can be found and dragged
// open again.
int CDialogSplitterWnd::RowTop(int row) const
{
    CRect inside;
    GetInsideRect(inside);
    int y = inside.top;
    for (int r = 0; r < row && r < m_nRows; ++r)
        y += std::max(0, m_pRowInfo[size_t(r)].nCurSize) + m_cySplitterGap;
    return y;
}

int CDialogSplitterWnd::ColLeft(int col) const
{
    CRect inside;
    GetInsideRect(inside);
    int x = inside.left;
    for (int c = 0; c < col && c < m_nCols; ++c)
        x += std::max(0, m_pColInfo[size_t(c)].nCurSize) + m_cxSplitterGap;
    return x;
}

void CDialogSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows <= 0 || m_nCols <= 0)
        return;
    CRect inside;
    GetInsideRect(inside);
    LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);

    // The moves are collected so that the panes change place together. DeferWindowPos can return a
    // new handle, or null when it fails; null ends the batch, and EndDeferWindowPos must then not
    // be called.
    HDWP defer = ::BeginDeferWindowPos(m_nRows * m_nCols);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
            if (!pane)
                continue;
            const int cx = std::max(0, m_pColInfo[size_t(c)].nCurSize);
            const int cy = std::max(0, m_pRowInfo[size_t(r)].nCurSize);
            // A pane too small to show loses its border until it has room again.
            const LONG style = GetWindowLongA(pane, GWL_STYLE);
            // The property marks a pane whose border was taken away here. Without it, a pane that
            // never had WS_BORDER would be given one when it grows again.
            static const char* const kBorderProp = "Lq5SplitterBorder";
            if ((cx < 2 || cy < 2) && (style & WS_BORDER)) {
                SetWindowLongA(pane, GWL_STYLE, style & ~WS_BORDER);
                ::SetPropA(pane, kBorderProp, HANDLE(1));
            } else if (cx >= 2 && cy >= 2 && ::GetPropA(pane, kBorderProp)) {
                SetWindowLongA(pane, GWL_STYLE, style | WS_BORDER);
                ::RemovePropA(pane, kBorderProp);
            }
            if (defer)
                defer = ::DeferWindowPos(defer, pane, nullptr, ColLeft(c), RowTop(r), cx, cy,
                                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    if (defer)
        ::EndDeferWindowPos(defer);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---- drawing -------------------------------------------------------------------------------

void CDialogSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rectArg)
{
    if (!dc) {
        ::InvalidateRect(m_hWnd, &rectArg, TRUE);
        return;
    }
    CRect rect = rectArg;
    switch (type) {
    case splitBorder:
        Draw3dRect(*dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        rect.InflateRect(-1, -1);
        Draw3dRect(*dc, rect, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
        return;
    case splitIntersection:
    case splitBox:
        if (type == splitBox) {
            Draw3dRect(*dc, rect, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
            rect.InflateRect(-1, -1);
            Draw3dRect(*dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
            rect.InflateRect(-1, -1);
        }
        [[fallthrough]];
    case splitBar:
        dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
}

// The bars come first and the frames after them, because a frame reaches into the neighbouring gap
// and the bar's fill would wipe it out.
void CDialogSplitterWnd::DrawAllSplitBars(CDC* dc, int cxInside, int cyInside)
{
    CRect inside;
    GetInsideRect(inside);
    for (int r = 0; r + 1 < m_nRows; ++r) {
        const int y = RowTop(r) + std::max(0, m_pRowInfo[size_t(r)].nCurSize);
        OnDrawSplitter(dc, splitBar, CRect(inside.left, y, inside.left + cxInside, y + m_cySplitterGap));
    }
    for (int c = 0; c + 1 < m_nCols; ++c) {
        const int x = ColLeft(c) + std::max(0, m_pColInfo[size_t(c)].nCurSize);
        OnDrawSplitter(dc, splitBar, CRect(x, inside.top, x + m_cxSplitterGap, inside.top + cyInside));
    }
    if (m_cxBorder == 0 && m_cyBorder == 0)
        return;
    // Each visible pane framed by the splitter itself.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            const int cx = m_pColInfo[size_t(c)].nCurSize, cy = m_pRowInfo[size_t(r)].nCurSize;
            if (cx <= 0 || cy <= 0)
                continue;
            CRect pane(ColLeft(c), RowTop(r), ColLeft(c) + cx, RowTop(r) + cy);
            pane.InflateRect(m_cxBorder, m_cyBorder);
            OnDrawSplitter(dc, splitBorder, pane);
        }
}

void CDialogSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CRect inside;
    GetInsideRect(inside);
    DrawAllSplitBars(&dc, inside.Width(), inside.Height());
}

void CDialogSplitterWnd::OnInvertTracker(const CRect& rect)
{
    // PATINVERT flips pixels, so a second call with the same rectangle puts the picture back.
    // MoveTracker and StopTracking rely on this: the old rectangle must be inverted again before
    // m_rectTracker changes.
    if (rect.IsRectEmpty())
        return;
    // Drawn over the panes as well: no clipping of children.
    HDC dc = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = ::CreatePatternBrush(bitmap);
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
    ::DeleteObject(bitmap);
    ::ReleaseDC(m_hWnd, dc);
}

// ---- hit testing and cursors -----------------------------------------------------------------

int CDialogSplitterWnd::HitTest(CPoint pt) const
{
    // Compares the point with the gap behind each row and column but the last. A crossing is coded
    // as 15 * row + column, so row 2, column 3 gives splitterIntersection1 + 33.
    CRect inside;
    GetInsideRect(inside);
    int row = -1, col = -1;
    for (int r = 0; r + 1 < m_nRows && r < 15; ++r) {
        const int y = RowTop(r) + std::max(0, m_pRowInfo[size_t(r)].nCurSize);
        if (pt.y >= y && pt.y < y + m_cySplitterGap) {
            row = r;
            break;
        }
    }
    for (int c = 0; c + 1 < m_nCols && c < 15; ++c) {
        const int x = ColLeft(c) + std::max(0, m_pColInfo[size_t(c)].nCurSize);
        if (pt.x >= x && pt.x < x + m_cxSplitterGap) {
            col = c;
            break;
        }
    }
    if (!inside.PtInRect(pt) && !(row >= 0 || col >= 0))
        return noHit;
    if (row >= 0 && col >= 0)
        return splitterIntersection1 + 15 * row + col;
    // The vSplitterBar codes belong to bars between rows, which move up and down; the hSplitterBar
    // codes belong to bars between columns.
    if (row >= 0)
        return vSplitterBar1 + row;
    if (col >= 0)
        return hSplitterBar1 + col;
    return noHit;
}

// Reverses HitTest: for 33 past splitterIntersection1, 33 / 15 is row 2 and 33 % 15 is column 3. A
// code it does not handle leaves the rectangle empty, and StartTracking then does nothing.
void CDialogSplitterWnd::GetHitRect(int hit, CRect& rect) const
{
    CRect inside;
    GetInsideRect(inside);
    rect.SetRectEmpty();
    if (hit >= vSplitterBar1 && hit < vSplitterBar1 + 15) {
        const int r = hit - vSplitterBar1;
        const int y = RowTop(r) + std::max(0, m_pRowInfo[size_t(r)].nCurSize);
        rect.SetRect(inside.left, y, inside.right, y + m_cySplitter);
    } else if (hit >= hSplitterBar1 && hit < hSplitterBar1 + 15) {
        const int c = hit - hSplitterBar1;
        const int x = ColLeft(c) + std::max(0, m_pColInfo[size_t(c)].nCurSize);
        rect.SetRect(x, inside.top, x + m_cxSplitter, inside.bottom);
    } else if (hit >= splitterIntersection1 && hit <= splitterIntersection1 + 224) {
        const int r = (hit - splitterIntersection1) / 15, c = (hit - splitterIntersection1) % 15;
        const int x = ColLeft(c) + std::max(0, m_pColInfo[size_t(c)].nCurSize);
        const int y = RowTop(r) + std::max(0, m_pRowInfo[size_t(r)].nCurSize);
        rect.SetRect(x, y, x + m_cxSplitter, y + m_cySplitter);
    }
}

void CDialogSplitterWnd::SetSplitCursor(int hit)
{
    static HCURSOR rowCursor, colCursor, bothCursor, arrow;
    auto load = [](HCURSOR& cached, UINT id, LPCSTR system) {
        if (!cached)
            cached = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
        if (!cached)
            cached = ::LoadCursorA(nullptr, system);
        return cached;
    };
    HCURSOR cursor;
    if (hit == vSplitterBox || (hit >= vSplitterBar1 && hit < vSplitterBar1 + 15))
        cursor = load(rowCursor, kCursorRowBar, IDC_SIZENS);
    else if (hit == hSplitterBox || (hit >= hSplitterBar1 && hit < hSplitterBar1 + 15))
        cursor = load(colCursor, kCursorColBar, IDC_SIZEWE);
    else if (hit == bothSplitterBox || (hit >= splitterIntersection1 && hit <= splitterIntersection1 + 224))
        cursor = load(bothCursor, kCursorIntersection, IDC_SIZEALL);
    else
        cursor = arrow ? arrow : (arrow = ::LoadCursorA(nullptr, IDC_ARROW));
    ::SetCursor(cursor);
}

BOOL CDialogSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // TRUE stops further handling that would put back another cursor. During a drag the cursor set
    // by StartTracking stays, even where the pointer leaves the bar.
    if (hitTest == HTCLIENT && wnd && wnd->m_hWnd == m_hWnd) {
        if (!m_bTracking) {
            POINT pt;
            ::GetCursorPos(&pt);
            ::ScreenToClient(m_hWnd, &pt);
            SetSplitCursor(HitTest(pt));
        }
        return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

// ---- tracking ------------------------------------------------------------------------------

void CDialogSplitterWnd::StartTracking(int hit)
{
    if (hit == noHit || m_bTracking)
        return;
    GetHitRect(hit, m_rectTracker);
    if (m_rectTracker.IsRectEmpty())
        return;
    m_htTrack = hit;
    CRect inside;
    GetInsideRect(inside);
    m_rectLimit = inside;
    if (hit >= vSplitterBar1 && hit < vSplitterBar1 + 15) {
        const int r = hit - vSplitterBar1;
        // A row bar may travel from the top of the row above it to the end of the row below it.
        // For the last bar that end is the inside bottom, as the last row takes the remaining
        // room.
        m_rectLimit.top = RowTop(r);
        m_rectLimit.bottom = r + 2 < m_nRows ? RowTop(r + 1) + m_pRowInfo[size_t(r + 1)].nCurSize
                                             : inside.bottom;
    } else if (hit >= hSplitterBar1 && hit < hSplitterBar1 + 15) {
        const int c = hit - hSplitterBar1;
        m_rectLimit.left = ColLeft(c);
        m_rectLimit.right = c + 2 < m_nCols ? ColLeft(c + 1) + m_pColInfo[size_t(c + 1)].nCurSize
                                            : inside.right;
    }
    ::SetCapture(m_hWnd);
    ::SetFocus(m_hWnd);
    ::UpdateWindow(m_hWnd);
    // The capture keeps mouse messages coming from outside the window and the focus brings in the
    // keys. Pending painting was finished just before, since a later repaint over the inverted bar
    // would spoil the second inversion.
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    SetSplitCursor(hit);
}

void CDialogSplitterWnd::MoveTracker(CPoint pt)
{
    CRect moved = m_rectTracker;
    if (m_htTrack >= vSplitterBar1 && m_htTrack < vSplitterBar1 + 15) {
        // The offset keeps the bar under the point where it was grabbed. With limits of 2 and 300
        // and a thickness of 7 the top stays between 2 and 293. std::max holds the upper bound at
        // or above the lower one, as std::clamp requires.
        const int y = std::clamp<int>(pt.y - m_ptTrackOffset.y, m_rectLimit.top,
                                      std::max<int>(m_rectLimit.top, m_rectLimit.bottom - m_cySplitter));
        moved.OffsetRect(0, y - moved.top);
    } else {
        const int x = std::clamp<int>(pt.x - m_ptTrackOffset.x, m_rectLimit.left,
                                      std::max<int>(m_rectLimit.left, m_rectLimit.right - m_cxSplitter));
        moved.OffsetRect(x - moved.left, 0);
    }
    if (moved != m_rectTracker) {
        OnInvertTracker(m_rectTracker);
        m_rectTracker = moved;
        OnInvertTracker(m_rectTracker);
    }
}

void CDialogSplitterWnd::StopTracking(BOOL accept)
{
    if (!m_bTracking)
        return;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // Erases the tracker while m_rectTracker still holds what was drawn last and before a new
    // layout moves the panes.
    OnInvertTracker(m_rectTracker);
    m_bTracking = FALSE;
    CWnd* oldActive = GetActivePane();
    if (accept) {
        if (m_htTrack >= vSplitterBar1 && m_htTrack < vSplitterBar1 + 15)
            TrackRowSize(m_rectTracker.top, m_htTrack - vSplitterBar1);
        else if (m_htTrack >= hSplitterBar1 && m_htTrack < hSplitterBar1 + 15)
            TrackColumnSize(m_rectTracker.left, m_htTrack - hSplitterBar1);
        RecalcLayout();
    }
    // The focus goes back only to a pane that was active before and still is.
    if (oldActive && GetActivePane() == oldActive)
        SetActivePane(-1, -1, oldActive);
    m_htTrack = noHit;
}

void CDialogSplitterWnd::TrackRowSize(int y, int row)
{
    if (row < 0 || row >= m_nRows)
        return;
    CRowColInfo& info = m_pRowInfo[size_t(row)];
    // The distance from the row's top to the dropped bar is the new height. In a row starting at 2
    // with a minimum of 10, a bar dropped at 60 gives 58; dropped at 9 it gives 7, which is stored
    // as 0 and hides the pane.
    info.nIdealSize = y - RowTop(row);
    if (info.nIdealSize < info.nMinSize)
        info.nIdealSize = kHiddenSize;
}

void CDialogSplitterWnd::TrackColumnSize(int x, int col)
{
    if (col < 0 || col >= m_nCols)
        return;
    CRowColInfo& info = m_pColInfo[size_t(col)];
    info.nIdealSize = x - ColLeft(col);
    if (info.nIdealSize < info.nMinSize)
        info.nIdealSize = kHiddenSize;
}

BOOL CDialogSplitterWnd::DoKeyboardSplit()
{
    int hit = noHit;
    if (m_nRows > 1 && m_nCols > 1)
        hit = splitterIntersection1;
    else if (m_nRows > 1)
        hit = vSplitterBar1;
    else if (m_nCols > 1)
        hit = hSplitterBar1;
    if (hit == noHit)
        return FALSE;
    CRect bar;
    GetHitRect(hit, bar);
    POINT center = {(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
    // The bar is held at its centre and the pointer is placed there as well, so the mouse move
    // that this causes leaves the tracker where it is.
    m_ptTrackOffset = CPoint(center.x - bar.left, center.y - bar.top);
    StartTracking(hit);
    ::ClientToScreen(m_hWnd, &center);
    ::SetCursorPos(center.x, center.y);
    return m_bTracking;
}

void CDialogSplitterWnd::OnLButtonDown(UINT, CPoint pt)
{
    if (m_bTracking)
        return;
    const int hit = HitTest(pt);
    CRect bar;
    GetHitRect(hit, bar);
    // A press 3 pixels below the top of a bar gives an offset of 3, so the bar does not jump to
    // the pointer. For a miss the rectangle is empty and StartTracking returns.
    m_ptTrackOffset = CPoint(pt.x - bar.left, pt.y - bar.top);
    StartTracking(hit);
}

void CDialogSplitterWnd::OnLButtonDblClk(UINT, CPoint)
{
    // Windows sends the second press of a double click as this message and not as WM_LBUTTONDOWN,
    // so it starts no drag; one already running is dropped.
    StopTracking(FALSE);
}

void CDialogSplitterWnd::OnMouseMove(UINT, CPoint pt)
{
    if (m_bTracking)
        MoveTracker(pt);
    else
        SetSplitCursor(HitTest(pt));
}

void CDialogSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    StopTracking(TRUE);
}

void CDialogSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
    Default();
}

void CDialogSplitterWnd::OnKeyDown(UINT ch, UINT, UINT)
{
    if (!m_bTracking) {
        Default();
        return;
    }
    if (ch == VK_RETURN) {
        StopTracking(TRUE);
        return;
    }
    if (ch == VK_ESCAPE) {
        StopTracking(FALSE);
        return;
    }
    // 16 pixels per key press, or 1 with Ctrl for fine placing.
    const int step = ::GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
    int dx = 0, dy = 0;
    switch (ch) {
    case VK_LEFT: dx = -step; break;
    case VK_RIGHT: dx = step; break;
    case VK_UP: dy = -step; break;
    case VK_DOWN: dy = step; break;
    default: return;
    }
    // The cursor moves from where it holds the tracker, within the track limit; the tracker
    // follows it.
    POINT pt = {m_rectTracker.left + m_ptTrackOffset.x, m_rectTracker.top + m_ptTrackOffset.y};
    // Right and bottom are exclusive, hence the - 1. MoveTracker applies the tighter limit that
    // allows for the bar's thickness.
    pt.x = std::clamp<int>(pt.x + dx, m_rectLimit.left, std::max<int>(m_rectLimit.left, m_rectLimit.right - 1));
    pt.y = std::clamp<int>(pt.y + dy, m_rectLimit.top, std::max<int>(m_rectLimit.top, m_rectLimit.bottom - 1));
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    MoveTracker(pt);
}

UINT CDialogSplitterWnd::OnGetDlgCode()
{
    // During a drag the arrows, Enter and Escape must reach OnKeyDown; otherwise the dialog would
    // move the focus or close.
    return m_bTracking ? DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS : UINT(Default());
}

// ---- size and system -------------------------------------------------------------------------

void CDialogSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    // A minimized or empty window is not laid out, which would set the current sizes of the panes
    // to 0.
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
    Default();
}

LRESULT CDialogSplitterWnd::OnDisplayChange(WPARAM, LPARAM)
{
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd))
        RecalcLayout();
    return Default();
}

void CDialogSplitterWnd::OnSettingChange(UINT, LPCSTR)
{
    if (::IsWindowVisible(m_hWnd) && !::IsIconic(m_hWnd))
        RecalcLayout();
    Default();
}

void CDialogSplitterWnd::OnSysCommand(UINT id, LPARAM lp)
{
    // The system uses the low four bits of the command itself, so they are masked off for the
    // comparison.
    if ((id & 0xFFF0) == SC_SIZE) {
        HWND parent = ::GetParent(m_hWnd);
        if (parent && (GetWindowLongA(parent, GWL_STYLE) & WS_THICKFRAME)) {
            CRect mine, client;
            ::GetWindowRect(m_hWnd, &mine);
            ::GetClientRect(parent, &client);
            ::ClientToScreen(parent, reinterpret_cast<POINT*>(&client));
            ::ClientToScreen(parent, reinterpret_cast<POINT*>(&client) + 1);
            // If the splitter fills the parent's client area exactly, the two screen rectangles
            // are equal, and the request to size the splitter is handed to the parent instead.
            if (mine == client) {
                ::SendMessageA(parent, WM_SYSCOMMAND, id, lp);
                return;
            }
        }
    }
    Default();
}

void CDialogSplitterWnd::OnHScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    // Shared scroll bars only; this splitter has none.
    Default();
}

void CDialogSplitterWnd::OnVScroll(UINT code, UINT pos, CWnd* scrollBar)
{
    Default();
}

BOOL CDialogSplitterWnd::OnMouseWheel(UINT, short, CPoint)
{
    // Offered to scrolling view panes, of which there are none; taken either way.
    return TRUE;
}
