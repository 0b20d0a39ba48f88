// Opens the Select Matching Record dialog over the sample databases and leaves it on screen in
// one of a few states, for tools/screenshot-select: prints "READY left top right bottom" (the
// dialog's screen rectangle) when the picture can be taken, and closes a few seconds later.
//   shot_selectrecord <samples folder> single|multiple|scan [search text]
#include "addinapp.h"
#include "citemgr.h"
#include "selectrecord.h"

#include <cstdio>
#include <cstring>

namespace {

enum class Mode { single, multiple, scan };

// Two timers drive the run once the base dialog is set up: timer 1 arranges the picture and prints
// READY, and timer 2 ends the dialog. All other messages go to the base class.
class ShotDialog : public CSelectMatchingRecordDlg {
public:
    ShotDialog(const CMatchingRecordList& records, const char* text, UINT templateId, Mode mode)
        : CSelectMatchingRecordDlg("", text, records, templateId), m_mode(mode) {}

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CSelectMatchingRecordDlg::OnInitDialog();
        // Arranging waits for a timer so that it runs from the dialog's message loop, after
        // OnInitDialog has returned, and not in the middle of setup.
        SetTimer(1, 500);
        return result;
    }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_TIMER && wp == 1) {
            // A window timer repeats until it is killed; left running, it would arrange and print
            // READY again every 500 ms.
            KillTimer(1);
            Arrange();
            RECT r;
            ::GetWindowRect(m_hWnd, &r);
            printf("READY %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
            // Output to a pipe is buffered, so without the flush the waiting tool could see READY
            // only after the dialog had gone.
            fflush(stdout);
            SetTimer(2, 6000);
            return 0;
        }
        if (msg == WM_TIMER && wp == 2) {
            KillTimer(2);
            EndDialog(IDCANCEL);
            return 0;
        }
        return CSelectMatchingRecordDlg::WindowProc(msg, wp, lp);
    }

private:
    // Button down and up are sent straight to the grid, with MK_SHIFT or MK_CONTROL in the
    // message's key flags; Pump then handles whatever the click posted.
    void Click(HWND grid, int x, int y, UINT keys)
    {
        ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
        ::SendMessageA(grid, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
        Pump();
    }
    void ClickRow(long row, UINT keys = 0)
    {
        // Aims three pixels into the row. With a heading of 20 and rows of 16, row 3 is hit at y =
        // 20 + 48 + 3 = 71. This holds only while the grid is not scrolled.
        Click(m_grid.m_hWnd, 30, m_grid.GetHeadingHeight() + int(row) * m_grid.GetRowHeight() + 3, keys);
    }
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Timer messages are taken out but not dispatched, so no timer handler runs nested
            // inside Arrange.
            if (msg.message == WM_TIMER)
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Arrange()
    {
        // Sorted by author, as a user looking for a name would.
        const int x = m_grid.GetColumnWidthPixels(0) + 20;
        // The point lies 20 pixels beyond the right edge of column 0, which puts it in the heading
        // of column 1.
        Click(m_grid.m_hWnd, x, m_grid.GetHeadingHeight() / 2, 0);
        if (m_mode == Mode::multiple) {
            ClickRow(2);
            // Shift extends the choice from row 2 to row 4 and the two control clicks add single
            // rows, so rows 2, 3, 4, 7 and 9 end up chosen.
            ClickRow(4, MK_SHIFT);
            ClickRow(7, MK_CONTROL);
            ClickRow(9, MK_CONTROL);
        } else {
            ClickRow(3);
        }
        ::SetFocus(m_grid.m_hWnd);
        Pump();
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    }

    Mode m_mode;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: shot_selectrecord <samples folder> single|multiple|scan [text]\n");
        return 2;
    }
    // A word other than "multiple" or "scan", even a misspelt one, falls through to single.
    const Mode mode = strcmp(argv[2], "multiple") == 0 ? Mode::multiple
                      : strcmp(argv[2], "scan") == 0   ? Mode::scan
                                                         : Mode::single;
    const char* text = argc > 3 ? argv[3] : "19";
    OleInitialize(nullptr);
    const std::string samples = argv[1];
    citemgr::Configure((samples + "\\databases").c_str(), (samples + "\\styles").c_str());
    citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER);
    // Stays 1 unless both InitInstance and the search's Initialize succeed; a wrong command line
    // returns 2.
    int status = 1;
    if (theApp.InitInstance()) {
        CSearchDispatch search;
        CMatchingRecordList records;
        if (search.Initialize()) {
            search.Search("", text, records);
            printf("found %d records\n", records.GetSize());
            ShotDialog dlg(records, text,
                           mode == Mode::scan ? SelectRecordScanTemplate() : SelectRecordInsertTemplate(), mode);
            dlg.DoModal();
            status = 0;
        }
        theApp.ExitInstance();
    }
    citemgr::RevokeClassObjects();
    OleUninitialize();
    return status;
}
