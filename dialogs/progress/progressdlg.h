// The progress window of long commands: a status text, a bar with its percentage and Stop.
//
//     CProgressDlg progress(0, count, IDS_TITLE, nullptr);
//     for (int i = 0; i < count; ++i) {
//         progress.SetStatusText(...);
//         DoOneStep();
//         if (!progress.SetPos(i + 1))
//             break;  // Stop, or the application is quitting
//     }
//
// From construction to destruction the owner's top-level window is disabled and the wait
// cursor shows. The dialog appears only when the work lasts more than half a second and is
// still under a fifth done by then.
#pragma once

#include "afxdlgs.h"

// The tick count in milliseconds (GetTickCount).
using ProgressClock = DWORD(WINAPI*)();

class CProgressBar : public CWnd {
public:
    // Inner rectangle, an empty bar and 0 %.
    void Setup();
    // The bar filled to `position` of `range` (clamped to the range), redrawn at once.
    void SetPos(int range, int position);

    int m_nFillEdge = 0;    // x where the filled part ends
    int m_nPercent = 0;     // the percentage last drawn
    RECT m_rcInner{};       // client area less one pixel on every side
    RECT m_rcOuter{};       // window rectangle in screen coordinates at set-up

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CProgressDlg : public CDialog {
public:
    // Creates the hidden dialog owned by `parent` (null: the application's main window); a
    // title id of 0 keeps the application title. Throws CMemoryException when the dialog
    // cannot be created.
    CProgressDlg(int minimum, int maximum, UINT titleId, CWnd* parent = nullptr,
                 ProgressClock clock = &::GetTickCount);
    ~CProgressDlg() override;

    void SetStatusText(const char* text);
    // One step: shows the dialog when due, moves the bar, lets waiting messages run. FALSE
    // means stop: the user pressed Stop, or the pump met WM_QUIT (left posted for the outer
    // loop).
    BOOL SetPos(int position);

    // Clearing it right after construction keeps the dialog hidden whatever SetPos does.
    int m_bPendingShow = 1;
    int m_nMinimum;
    int m_nMaximum;
    int m_nPosition;
    int m_bCancelled = 0;
    CProgressBar m_bar;
    DWORD m_dwShowTime = 0;  // 0 once the show decision is made
    CStatic m_status;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange*) override {}

private:
    int PercentDone(int position) const;
    ProgressClock m_clock;
    HWND m_hwndDisabled = nullptr;  // the owner window this dialog disabled
    bool m_bWaitCursor = false;
};
