// What the Select Matching Record tests share: a database of 500 records written for the test,
// the simulated citation manager serving it in this process, and a user's hand on the grid.
#pragma once

#include "citemgr.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "selectrecord.h"

#include <string>
#include <vector>

namespace selecttest {

// The texts that make the sort orders easy to check.
inline const char* const kSurnames[] = {"Moreau", "Baker", "Okafor", "Lindqvist", "Zhang",
                                        "Dubois", "Ivanova", "Fischer", "Nakamura", "Hughes"};
inline const char* const kTitleWords[] = {"Rivers", "Glaciers", "Markets", "Proteins", "Engines",
                                          "Songs", "Bridges", "Lichens", "Tides", "Codes"};

// Record i (1..500): special records 10, 20 and 30 also answer "special"; 250 has the title that
// sorts first, 77 the earliest date and 78 "In Press".
inline std::string DatabaseText()
{
    std::string text = "Database: Grid Test\n\n";
    for (int i = 1; i <= 500; ++i) {
        std::string title = std::string(i % 3 == 0 ? "The " : i % 3 == 1 ? "A " : "") +
                            kTitleWords[(i * 7) % 10] + " of region " + std::to_string(i);
        if (i == 250)
            title = "The Aardvark Problem";
        std::string year = std::to_string(1900 + (i * 37) % 120);
        if (i == 77)
            year = "500 BC";
        if (i == 78)
            year = "In Press";
        text += "ID: " + std::to_string(i) + "\nType: Book\nAuthor: " + kSurnames[(i * 3) % 10] +
                ", " + char('A' + i % 26) + ".\nYear: " + year + "\nTitle: " + title +
                "\nKeywords: gridtest" + (i % 10 == 0 && i <= 30 ? "; special" : "") + "\n\n";
    }
    return text;
}

class SelectRecordTest : public lq5test::RegistryTest {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        m_folder = std::string(temp) + "lq5gridtest\\";
        CreateDirectoryA(m_folder.c_str(), nullptr);
        m_database = m_folder + "GridTest.lqd";
        HANDLE file = CreateFileA(m_database.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const std::string text = DatabaseText();
        DWORD written = 0;
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
        // And 600 records that one search finds all of: more than the manager offers.
        m_generated = m_folder + "Generated.lqd";
        file = CreateFileA(m_generated.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const char generated[] = "Database: Generated\nGenerate: 600\n";
        WriteFile(file, generated, DWORD(sizeof generated - 1), &written, nullptr);
        CloseHandle(file);
        citemgr::Configure(m_folder.c_str(), m_folder.c_str());
        citemgr::ResetState();
        ASSERT_EQ(citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER), S_OK);
        lq5test::RegistryTest::SetUp();
        CSearchDispatch search;
        ASSERT_TRUE(search.Initialize());
        search.Search("", "gridtest", m_records);
        ASSERT_EQ(m_records.GetSize(), 500);
    }
    void TearDown() override
    {
        lq5test::RegistryTest::TearDown();
        citemgr::ResetState();
        citemgr::RevokeClassObjects();
        DeleteFileA(m_database.c_str());
        DeleteFileA(m_generated.c_str());
        RemoveDirectoryA(m_folder.c_str());
    }

    std::string m_folder, m_database, m_generated;
    CMatchingRecordList m_records;
};

// The dialog as the user sees it: clicks and keys go to its windows as messages.
class Hand {
public:
    explicit Hand(CSelectMatchingRecordDlg& dlg) : m_dlg(dlg) {}
    HWND Grid() const { return m_dlg.m_grid.m_hWnd; }
    HWND Preview() const { return ::GetDlgItem(m_dlg.m_splitter.m_hWnd, 0xE900); }

    // Lets posted notifications arrive.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void ClickHeading(int col)
    {
        int x = 0;
        for (int c = 0; c < col; ++c)
            x += m_dlg.m_grid.GetColumnWidthPixels(c);
        Mouse(WM_LBUTTONDOWN, x + 8, m_dlg.m_grid.GetHeadingHeight() / 2, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x + 8, m_dlg.m_grid.GetHeadingHeight() / 2, 0);
        Pump();
    }
    // A click on a visible row (counted from the top row shown), with MK_SHIFT or MK_CONTROL.
    void ClickRow(long row, UINT keys = 0)
    {
        const int y = m_dlg.m_grid.GetHeadingHeight() +
                      int(row - m_dlg.m_grid.TopRowIndex()) * m_dlg.m_grid.GetRowHeight() + 2;
        Mouse(WM_LBUTTONDOWN, 20, y, MK_LBUTTON | keys);
        Mouse(WM_LBUTTONUP, 20, y, keys);
        Pump();
    }
    void DoubleClickBelowRows()
    {
        RECT r;
        GetClientRect(Grid(), &r);
        Mouse(WM_LBUTTONDBLCLK, 20, r.bottom - 2, MK_LBUTTON);
        Pump();
    }
    void DragColumnEdge(int col, int dx)
    {
        int x = 0;
        for (int c = 0; c <= col; ++c)
            x += m_dlg.m_grid.GetColumnWidthPixels(c);
        const int y = m_dlg.m_grid.GetHeadingHeight() / 2;
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, x + dx, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x + dx, y, 0);
        Pump();
    }
    void DragSplitterBar(int toY)
    {
        int cur, min;
        m_dlg.m_splitter.GetRowInfo(0, cur, min);
        HWND s = m_dlg.m_splitter.m_hWnd;
        const int y = m_dlg.m_splitter.GetBorderY() + cur + 2;
        SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
        SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, toY + 2));
        SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(40, toY + 2));
        Pump();
    }
    std::string Cell(int col, long row)
    {
        GridCell cell;
        m_dlg.m_grid.GetCellAt(col, row, &cell);
        return cell.GetText().c_str();
    }
    // Record ids of the selected rows, top to bottom.
    std::vector<long> SelectedIds()
    {
        std::vector<long> ids;
        for (long row = m_dlg.m_gridSource.FirstSelectedRow(); row >= 0; row = m_dlg.m_gridSource.NextSelectedRow())
            ids.push_back(m_dlg.m_records[m_dlg.m_gridSource.RecordIndexOfRow(row)].m_key.m_recordId);
        return ids;
    }
    std::string PreviewText()
    {
        char text[4096] = {};
        GetWindowTextA(Preview(), text, sizeof text);
        return text;
    }

private:
    void Mouse(UINT message, int x, int y, UINT keys)
    {
        SendMessageA(Grid(), message, keys, MAKELPARAM(x, y));
    }
    CSelectMatchingRecordDlg& m_dlg;
};

}  // namespace selecttest
