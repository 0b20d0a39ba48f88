// CDialogSplitterWnd: panes separated by bars that the user drags, for dialogs. It behaves as a
// frame's splitter window but needs neither frame nor views: its panes are ordinary controls
// that the dialog moves into it (parent = the splitter, id = IdFromRowCol). The active pane is
// the pane with the keyboard focus, and commands and notifications that the splitter does not
// handle go on to its parent, the dialog.
//
// Only static splitting is carried over; the program has no dynamic panes, shared scroll bars
// or view panes.
#pragma once

#include "afxwin.h"

#include <vector>

class CDialogSplitterWnd : public CWnd {
public:
    enum {
        firstPaneId = 0xE900,       // pane (r, c): firstPaneId + 16 r + c
        lastPaneId = 0xE9FF,
        maxRowsCols = 16,
    };
    // Hit codes.
    enum {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,        // the bar below row 0 .. 14
        hSplitterBar1 = 201,        // the bar right of column 0 .. 14
        splitterIntersection1 = 301 // 301 + 15 row + column
    };
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CDialogSplitterWnd();
    ~CDialogSplitterWnd() override;

    // A child of the parent with rows x columns panes; TRUE when the window was made.
    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = firstPaneId);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int& cur, int& min) const;
    void SetRowInfo(int row, int ideal, int min);
    void GetColumnInfo(int col, int& cur, int& min) const;
    void SetColumnInfo(int col, int ideal, int min);

    int IdFromRowCol(int row, int col) const { return firstPaneId + 16 * row + col; }
    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* wnd, int* row, int* col);

    // Metrics (pixels).
    int GetBarHeight() const { return m_cySplitter; }
    int GetGapHeight() const { return m_cySplitterGap; }
    int GetBorderY() const { return m_cyBorder; }

    virtual void RecalcLayout();
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    virtual void OnInvertTracker(const CRect& rect);
    // The pane with the focus, or null.
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    // Focus to the window, or to the pane at (row, col) when none is given.
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);
    // Starts tracking the first bar from the keyboard, the cursor on the bar.
    virtual BOOL DoKeyboardSplit();
    virtual int HitTest(CPoint pt) const;
    virtual void GetInsideRect(CRect& rect) const;
    virtual void GetHitRect(int hit, CRect& rect) const;
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    virtual void DrawAllSplitBars(CDC* dc, int cxInside, int cyInside);
    virtual void SetSplitCursor(int hit);
    virtual void StartTracking(int hit);
    virtual void StopTracking(BOOL accept);

    BOOL IsTracking() const { return m_bTracking; }

    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    // While tracking, every key is the splitter's, also inside a dialog.
    UINT OnGetDlgCode();
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
    BOOL OnNcCreate(LPCREATESTRUCT cs);
    void OnSysCommand(UINT id, LPARAM lp);
    void OnCancelMode();
    LRESULT OnDisplayChange(WPARAM wp, LPARAM lp);
    void OnSettingChange(UINT flags, LPCSTR section);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);

protected:
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;
    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;

    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;
    };

    int m_nMaxRows = 1, m_nMaxCols = 1;
    int m_cxSplitter, m_cySplitter;
    int m_cxBorderShare, m_cyBorderShare;
    int m_cxSplitterGap, m_cySplitterGap;
    int m_cxBorder, m_cyBorder;
    int m_nRows = 0, m_nCols = 0;
    BOOL m_bHasHScroll = FALSE, m_bHasVScroll = FALSE;
    std::vector<CRowColInfo> m_pColInfo;
    std::vector<CRowColInfo> m_pRowInfo;
    BOOL m_bTracking = FALSE, m_bTracking2 = FALSE;
    CPoint m_ptTrackOffset;
    CRect m_rectLimit;
    CRect m_rectTracker, m_rectTracker2;
    int m_htTrack = noHit;

    DECLARE_MESSAGE_MAP()

private:
    static void LayoutRowCol(std::vector<CRowColInfo>& info, int count, int size, int gap);
    // The top (left) of a row's (column's) pane in client coordinates.
    int RowTop(int row) const;
    int ColLeft(int col) const;
    void MoveTracker(CPoint pt);
};
