// The Select Matching Record dialog driven as a user would, over 500 records that the simulated
// citation manager finds: sorting, choosing, the preview, searching again and the stored layout.
#include <gtest/gtest.h>

#include "fixture.h"
#include "hosttemplate.h"
#include "settings.h"

#include <cstring>

using lq5test::Dialog;
using lq5test::DialogDriver;
using lq5test::DialogHandle;
using selecttest::Hand;

namespace {

// Message 22000 of the Word add-in, whose strings this program carries.
const char kTooMany[] =
    "More than 500 matching records were found. Please refine your search to include fewer matching records.";

// Run opens a dialog, plays a script in it and keeps the dialog object, so a test can look at the
// chosen keys after DoModal has returned. The layout helpers read and write the same profile value
// that the dialog uses, which lets a test plant a layout before a Run or examine the one left
// behind.
class SelectMatchingRecord : public selecttest::SelectRecordTest {
protected:
    // Opens the Insert Citation template over the 500 records and runs the script in it.
    INT_PTR Run(const std::function<void(CSelectMatchingRecordDlg&, Hand&, DialogHandle)>& script,
                const char* text = "gridtest")
    {
        m_dlg = std::make_unique<CSelectMatchingRecordDlg>("", text, m_records, SelectRecordInsertTemplate());
        DialogDriver driver;
        // These two boxes are answered in every Run, so a script may search in vain or find too
        // much without stopping; tests that care check m_boxes afterwards.
        driver.OnBox(lq5test::Box(22001).Press(IDOK));
        driver.OnBox(lq5test::Box(kTooMany).Press(IDOK));
        if (!m_allowedBox.empty())
            driver.OnBox(lq5test::Box(m_allowedBox).Press(IDOK));
        // The script runs inside DoModal, so it has to end the dialog itself with a button, a key
        // or Cancel before Run can return.
        driver.Expect(Dialog(std::string("Insert Citation: Select Matching Record")).Then([&](DialogHandle d) {
            Hand hand(*m_dlg);
            // Messages still queued from opening are handled first, so the script starts from a
            // settled dialog.
            Hand::Pump();
            script(*m_dlg, hand, d);
        }));
        const INT_PTR result = m_dlg->DoModal();
        // The driver is local to Run, so its record of boxes is saved before it goes away.
        m_boxes = driver.MessageBoxes();
        return result;
    }
    std::vector<BYTE> StoredLayout()
    {
        BYTE* data = nullptr;
        UINT bytes = 0;
        // On success the call hands over a buffer made with new[], which the caller must delete[].
        // A missing value gives an empty vector, which tests use to mean that nothing was stored.
        if (!AfxGetApp()->GetProfileBinary("Quillset", "Record List Settings", &data, &bytes))
            return {};
        std::vector<BYTE> out(data, data + bytes);
        delete[] data;
        return out;
    }
    void StoreLayout(const std::vector<BYTE>& bytes)
    {
        AfxGetApp()->WriteProfileBinary("Quillset", "Record List Settings", bytes.data(), UINT(bytes.size()));
    }

    // Replaced by each Run, so after two Runs only the second dialog can be examined.
    std::unique_ptr<CSelectMatchingRecordDlg> m_dlg;
    std::vector<lq5test::BoxRecord> m_boxes;  // message boxes of the last Run
    std::string m_allowedBox;                  // one more message box that Run answers
};

// Keys of the shown column in display order are ordered the way the arrow says.
void ExpectSortedOn(Hand& hand, CSelectMatchingRecordDlg& dlg, int col, bool ascending)
{
    // Holds the key of the row above. Each row is compared only with that one, which is enough to
    // prove the order of the whole list.
    char previous[matchListKeySize] = {};
    for (long row = 0; row < dlg.m_grid.GetRowCount(); ++row) {
        const std::string text = hand.Cell(col, row);
        char key[matchListKeySize] = {};
        // Rows are compared by the key built for their column and not by the shown text, since as
        // plain text "10" would come before "9".
        sortKeyBuilders[col](key, CSortColumnText(text.c_str()), matchListKeySize);
        if (row > 0) {
            const int order = strcmp(previous, key);
            // Equal keys pass in both directions. A failed ASSERT leaves only this helper, and the
            // calling test goes on.
            ASSERT_TRUE(ascending ? order <= 0 : order >= 0)
                << "column " << col << " row " << row << ": " << text;
        }
        memcpy(previous, key, sizeof key);
    }
}

TEST_F(SelectMatchingRecord, ListsSortsChoosesAndReturnsTheRecordsInDisplayOrder)
{
    std::vector<long> expectedIds;
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        EXPECT_EQ(d.GetText(1020), "500 items in list");
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 500);
        EXPECT_EQ(GetFocus(), hand.Grid());
        // Opened sorted by Ref ID, the first record chosen and previewed.
        EXPECT_EQ(hand.Cell(0, 0), "1");
        EXPECT_EQ(hand.SelectedIds(), std::vector<long>{1});
        EXPECT_NE(hand.PreviewText().find("Record Number: 1"), std::string::npos);

        struct Case {
            int col;
            const char* firstAscending;
            const char* firstDescending;
        };
        // The order matters: each column differs from the one sorted before it, so its first click
        // sorts ascending and its second descending. Ref ID comes last because the row numbers
        // used below rely on its descending order. A null text skips the check of the first row.
        const Case cases[] = {
            {1, "Baker, ", "Zhang, "},
            {2, "The Aardvark Problem", nullptr},
            {3, "500 BC", "In Press"},
            {0, "1", "500"},
        };
        for (const Case& c : cases) {
            hand.ClickHeading(c.col);
            int col;
            BOOL ascending;
            dlg.m_grid.GetSort(&col, &ascending);
            EXPECT_EQ(col, c.col);
            EXPECT_TRUE(ascending);
            ExpectSortedOn(hand, dlg, c.col, true);
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(hand.Cell(c.col, 0).rfind(c.firstAscending, 0), 0u) << hand.Cell(c.col, 0);
            hand.ClickHeading(c.col);
            dlg.m_grid.GetSort(&col, &ascending);
            EXPECT_FALSE(ascending);
            ExpectSortedOn(hand, dlg, c.col, false);
            if (c.firstDescending) {
                EXPECT_EQ(hand.Cell(c.col, 0).rfind(c.firstDescending, 0), 0u) << hand.Cell(c.col, 0);
            }
        }
        // Ref ID descending: row r shows record 500 - r.
        hand.ClickRow(2);
        EXPECT_EQ(hand.SelectedIds(), std::vector<long>{498});
        EXPECT_NE(hand.PreviewText().find("Record Number: 498"), std::string::npos);
        EXPECT_EQ(d.GetText(1036), "Database: " + m_database);
        EXPECT_TRUE(d.IsEnabled(IDOK));

        // Row 2 (498) is already chosen. Control adds row 9 (491) and makes it the anchor, shift
        // adds rows 5 to 9 (495 to 491) without dropping row 2, and control adds row 12 (488).
        hand.ClickRow(9, MK_CONTROL);
        hand.ClickRow(5, MK_SHIFT);
        hand.ClickRow(12, MK_CONTROL);
        EXPECT_EQ(hand.SelectedIds(), (std::vector<long>{498, 495, 494, 493, 492, 491, 488}));
        // The preview and the database name belong to a single chosen record; with seven chosen
        // both are blank, yet Insert stays enabled.
        EXPECT_EQ(hand.PreviewText(), "");
        EXPECT_EQ(d.GetText(1036), "Database: ");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        // Re-sorting keeps the choice; the keys come back in the order now shown.
        hand.ClickHeading(0);
        expectedIds = {488, 491, 492, 493, 494, 495, 498};
        EXPECT_EQ(hand.SelectedIds(), expectedIds);
        d.Click(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    // Keys and texts are parallel lists: entry i of m_chosenTexts is the search text that goes
    // with key i.
    ASSERT_EQ(m_dlg->m_chosenKeys.GetSize(), int(expectedIds.size()));
    for (int i = 0; i < m_dlg->m_chosenKeys.GetSize(); ++i) {
        EXPECT_EQ(m_dlg->m_chosenKeys[i].m_recordId, expectedIds[size_t(i)]);
        EXPECT_EQ(m_dlg->m_chosenKeys[i].m_databasePath, m_database.c_str());
        EXPECT_EQ(m_dlg->m_chosenTexts[i], "gridtest");
    }
}

TEST_F(SelectMatchingRecord, ADoubleClickChoosesTheSelectedRowsButNeverNothing)
{
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        hand.ClickRow(0, MK_CONTROL);  // the only chosen row is taken out
        EXPECT_TRUE(hand.SelectedIds().empty());
        // The double click lands below the last row, so it changes no choice and acts only on what
        // is already chosen, which here is nothing.
        hand.DoubleClickBelowRows();
        EXPECT_TRUE(d.IsOpen());
        // The button may be disabled or may ignore the click; the test accepts either, as long as
        // the dialog stays open.
        if (d.IsEnabled(IDOK))
            d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        hand.ClickRow(3);
        // The same double click now ends the dialog, because row 3 is chosen.
        hand.DoubleClickBelowRows();
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(m_dlg->m_chosenKeys.GetSize(), 1);
    // In the opening order by Ref ID, row r shows record r + 1, so row 3 is record 4.
    EXPECT_EQ(m_dlg->m_chosenKeys[0].m_recordId, 4);
}

TEST_F(SelectMatchingRecord, SearchAgainReplacesTheListAndRemembersTheText)
{
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        d.Focus(1017);
        // DM_GETDEFID returns the default button's id in the low word and a flag in the high word,
        // hence LOWORD. The default is 1024 while the text box has the focus and goes back to IDOK
        // once the grid has it.
        EXPECT_EQ(LOWORD(SendMessageA(d.hwnd(), DM_GETDEFID, 0, 0)), 1024);
        d.SetText(1017, "");
        // An empty search text disables the search button, and any text enables it again.
        EXPECT_FALSE(d.IsEnabled(1022));
        d.SetText(1017, "gridtest special");
        EXPECT_TRUE(d.IsEnabled(1022));
        d.Click(1022);
        Hand::Pump();
        EXPECT_EQ(d.GetText(1020), "3 items in list");
        // A new list starts like the first one, with its top row chosen and the focus in the grid.
        EXPECT_EQ(hand.SelectedIds(), std::vector<long>{10});
        EXPECT_EQ(GetFocus(), hand.Grid());
        EXPECT_EQ(LOWORD(SendMessageA(d.hwnd(), DM_GETDEFID, 0, 0)), IDOK);
        // A search that finds nothing says so and keeps the list.
        d.SetText(1017, "nothing at all");
        d.Click(1022);
        Hand::Pump();
        EXPECT_EQ(d.GetText(1020), "3 items in list");
        // So does one that finds more than the manager offers.
        d.SetText(1017, "generated");
        d.Click(1022);
        Hand::Pump();
        EXPECT_EQ(d.GetText(1020), "3 items in list");
        d.Cancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    // One box for each of the two failed searches, in the order they were made.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "No matching records were found.");
    EXPECT_EQ(m_boxes[1].text, kTooMany);
    // The newest text is stored first. The two searches that failed have not pushed the last
    // successful one out of first place.
    EXPECT_EQ(lq5test::GetReg("Quillset\\Recent Searches", "01"), "gridtest special");
    EXPECT_EQ(lq5test::GetReg("Quillset\\Recent Searches", "02"), "gridtest");
    EXPECT_STREQ(m_dlg->m_strDatabase, "");
}

// A key as the dialog's message loop delivers it: the dialog manager sees it first.
void PressKey(DialogHandle d, HWND target, UINT vkey)
{
    MSG msg = {target, WM_KEYDOWN, vkey, 0, GetTickCount(), {0, 0}};
    // A nonzero result means the dialog manager has dealt with the key, for instance by pressing
    // the default button, so it must not be dispatched a second time.
    if (!IsDialogMessageA(d.hwnd(), &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // TranslateMessage posts characters and a handler may post more, so the queue is emptied
    // before the test looks at the result.
    Hand::Pump();
}

TEST_F(SelectMatchingRecord, EnterSearchesFromTheTextBoxAndInsertsFromTheGrid)
{
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        d.Focus(1017);
        Hand::Pump();
        d.SetText(1017, "gridtest special");
        // Enter goes to whichever window has the focus, here the text box, so it searches and does
        // not insert.
        PressKey(d, GetFocus(), VK_RETURN);
        EXPECT_EQ(d.GetText(1020), "3 items in list");
        ASSERT_EQ(GetFocus(), hand.Grid());
        PressKey(d, hand.Grid(), VK_DOWN);
        // The new list begins with records 10 and 20; Down moves the choice from the first to the
        // second.
        EXPECT_EQ(hand.SelectedIds(), std::vector<long>{20});
        PressKey(d, hand.Grid(), VK_RETURN);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(m_dlg->m_chosenKeys.GetSize(), 1);
    EXPECT_EQ(m_dlg->m_chosenKeys[0].m_recordId, 20);
    // The text returned is the one that found the record, not the one the dialog was opened with.
    EXPECT_EQ(m_dlg->m_chosenTexts[0], "gridtest special");
}

TEST_F(SelectMatchingRecord, ResizingStretchesTheListsAndMovesTheButtons)
{
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        // Gives a control's rectangle in the dialog's client coordinates, so that results do not
        // depend on where the dialog stands. MapWindowPoints treats the RECT as two points, hence
        // the count of 2.
        auto rectOf = [&](HWND w) {
            RECT r;
            GetWindowRect(w, &r);
            MapWindowPoints(nullptr, d.hwnd(), reinterpret_cast<POINT*>(&r), 2);
            return r;
        };
        const RECT split0 = rectOf(dlg.m_splitter.m_hWnd), ok0 = rectOf(d.Item(IDOK)),
                   count0 = rectOf(d.Item(1020)), db0 = rectOf(d.Item(1036)), box0 = rectOf(d.Item(1017));
        RECT w;
        GetWindowRect(d.hwnd(), &w);
        // The dialog grows by 60 across and 40 down with its top left corner kept. Different
        // amounts show up any mix of the two directions.
        MoveWindow(d.hwnd(), w.left, w.top, w.right - w.left + 60, w.bottom - w.top + 40, TRUE);
        Hand::Pump();
        const RECT split1 = rectOf(dlg.m_splitter.m_hWnd), ok1 = rectOf(d.Item(IDOK)),
                   count1 = rectOf(d.Item(1020)), db1 = rectOf(d.Item(1036)), box1 = rectOf(d.Item(1017));
        // The splitter takes up all the growth in both directions while its top stays put.
        EXPECT_EQ(split1.right - split0.right, 60);
        EXPECT_EQ(split1.bottom - split0.bottom, 40);
        EXPECT_EQ(split1.top, split0.top);
        // The button moves by the full growth. Below, the count line widens from a fixed left
        // edge, the database line only moves down, and the text box does not change at all.
        EXPECT_EQ(ok1.left - ok0.left, 60);
        EXPECT_EQ(ok1.top - ok0.top, 40);
        EXPECT_EQ(count1.right - count0.right, 60);
        EXPECT_EQ(count1.left, count0.left);
        EXPECT_EQ(db1.top - db0.top, 40);
        EXPECT_EQ(db1.left, db0.left);
        EXPECT_TRUE(EqualRect(&box1, &box0));
        // The columns fill the grid's new width.
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += dlg.m_grid.GetColumnWidthPixels(c);
        const RECT area = dlg.m_grid.GetCellAreaRect();
        // The sum must match to the pixel, so rounding the single columns may leave no gap and no
        // overhang.
        EXPECT_EQ(sum, area.right - area.left);
        d.Cancel();
    });
}

TEST_F(SelectMatchingRecord, LayoutSurvivesClosingAndReopening)
{
    RECT placed = {};
    int heights[2] = {};
    std::vector<int> widths;
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        RECT r;
        GetWindowRect(d.hwnd(), &r);
        // The default size can be expected only where it fits, so a small screen skips this check.
        if (work.right - work.left > 760 && work.bottom - work.top > 560) {
            EXPECT_EQ(r.right - r.left, 760);
            EXPECT_EQ(r.bottom - r.top, 560);
        }
        // From here on everything the layout holds is changed from its default: place, a column
        // width, sort column and direction, and the row heights.
        MoveWindow(d.hwnd(), 40, 30, 700, 500, TRUE);
        hand.DragColumnEdge(0, 40);
        // The first click sorts by column 2 ascending, the second turns it to descending.
        hand.ClickHeading(2);
        hand.ClickHeading(2);
        hand.DragSplitterBar(150);
        GetWindowRect(d.hwnd(), &placed);
        for (int row = 0; row < 2; ++row) {
            int min;
            dlg.m_splitter.GetRowInfo(row, heights[row], min);
        }
        for (int col = 0; col < 4; ++col)
            widths.push_back(dlg.m_grid.GetColumnWidthPixels(col));
        d.Cancel();
    });
    ASSERT_EQ(StoredLayout().size(), 76u);
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        RECT r;
        GetWindowRect(d.hwnd(), &r);
        EXPECT_TRUE(EqualRect(&r, &placed));
        int col;
        BOOL ascending;
        dlg.m_grid.GetSort(&col, &ascending);
        EXPECT_EQ(col, 2);
        EXPECT_FALSE(ascending);
        // Checks the rows too, since the arrow alone could be restored over an unsorted list.
        ExpectSortedOn(hand, dlg, 2, false);
        for (int row = 0; row < 2; ++row) {
            int cur, min;
            dlg.m_splitter.GetRowInfo(row, cur, min);
            EXPECT_EQ(cur, heights[row]) << "row " << row;
        }
        // Widths may differ by a pixel after reopening, while the heights above must match
        // exactly.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(dlg.m_grid.GetColumnWidthPixels(c), widths[size_t(c)], 1) << "column " << c;
        d.Cancel();
    });
}

// What the default layout looks like once the dialog has fitted it to the grid.
void ExpectDefaultLayout(CSelectMatchingRecordDlg& dlg, DialogHandle d)
{
    int col;
    BOOL ascending;
    dlg.m_grid.GetSort(&col, &ascending);
    EXPECT_EQ(col, 0);
    EXPECT_TRUE(ascending);
    // The default widths stand in the ratio 1 : 3 : 5. An error of up to one pixel in w0 grows
    // threefold and fivefold in the products, which is why the tolerances are 3 and 5.
    const int w0 = dlg.m_grid.GetColumnWidthPixels(0);
    EXPECT_NEAR(dlg.m_grid.GetColumnWidthPixels(1), 3 * w0, 3);
    EXPECT_NEAR(dlg.m_grid.GetColumnWidthPixels(2), 5 * w0, 5);
    RECT work, r;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(d.hwnd(), &r);
    if (work.right - work.left > 760 && work.bottom - work.top > 560) {
        EXPECT_EQ(r.right - r.left, 760);
        // The dialog is centred across the work area: with one from 0 to 1920 its left edge is
        // (1920 - 760) / 2 = 580.
        EXPECT_EQ(r.left, work.left + (work.right - work.left - 760) / 2);
    }
}

// Builds the stored form by hand, so a test can plant values that are out of range. Four widths
// take bytes 0 to 15, the sort column starts at 16, the direction at 20, the 44-byte placement at
// 24 and the two row heights at 68, which makes 76.
std::vector<BYTE> LayoutBytes(const CRecordListSettings& s)
{
    std::vector<BYTE> bytes(76);
    memcpy(&bytes[0], s.columnWidths, 16);
    memcpy(&bytes[16], &s.sortColumn, 4);
    memcpy(&bytes[20], &s.ascending, 4);
    memcpy(&bytes[24], &s.placement, 44);
    memcpy(&bytes[68], s.rowHeights, 8);
    return bytes;
}

TEST_F(SelectMatchingRecord, DamagedOrShortLayoutsOpenWithDefaults)
{
    CRecordListSettings offDesktop;
    offDesktop.placement.length = 44;
    // An ordinary 800 by 600 rectangle, so only its position can make it unusable.
    offDesktop.placement.rcNormalPosition = {-5000, -4000, -4200, -3400};
    CRecordListSettings badSort;
    badSort.sortColumn = 7;
    badSort.ascending = 9;
    CRecordListSettings badWidths;
    badWidths.columnWidths[1] = -300;
    CRecordListSettings noWidths;
    // With every width zero there are no proportions left by which to share out the grid.
    for (int& w : noWidths.columnWidths)
        w = 0;
    CRecordListSettings badHeights;
    badHeights.rowHeights[0] = -77;
    badHeights.rowHeights[1] = 900000;
    CRecordListSettings topAtDesktopTop;
    // Its size and left edge are ordinary; it is refused because its top is not below the top of
    // the desktop.
    topAtDesktopTop.placement.rcNormalPosition = {100, 0, 700, 400};
    // Together with the limits tested in AShortLayoutKeepsWhatWasThere this fixes the ranges: sort
    // column 0 to 3, direction 0 or 1, row heights -1 to 30000.
    CRecordListSettings justPast;  // each one past its limit
    justPast.sortColumn = 4;
    justPast.ascending = 2;
    justPast.rowHeights[0] = -2;
    justPast.rowHeights[1] = 30001;
    // The empty case must come first: nothing is stored for it, and closing the dialog in each Run
    // writes a layout that a later empty case would read.
    const std::vector<BYTE> cases[] = {
        {}, {1, 2, 3}, LayoutBytes(offDesktop), LayoutBytes(badSort), LayoutBytes(badWidths),
        LayoutBytes(noWidths), LayoutBytes(badHeights), LayoutBytes(topAtDesktopTop), LayoutBytes(justPast),
    };
    for (const std::vector<BYTE>& bytes : cases) {
        if (!bytes.empty())
            StoreLayout(bytes);
        // The reader is checked by itself first, then the dialog that opens with the same stored
        // bytes.
        const CRecordListSettings read = ReadRecordListSettings();
        // Every field out of range is repaired to its default.
        EXPECT_EQ(read.sortColumn, 0);
        EXPECT_EQ(read.ascending, 1);
        EXPECT_EQ(read.rowHeights[0], -1);
        EXPECT_EQ(read.rowHeights[1], -1);
        Run([&](CSelectMatchingRecordDlg& dlg, Hand&, DialogHandle d) {
            ExpectDefaultLayout(dlg, d);
            d.Cancel();
        });
    }
}

// The desktop is measured, so the cases hold for any size that has room for the rectangles used.
// The pairs that differ by one pixel pin each limit: a top edge 0 or 1 below the desktop's top,
// and 10 or 11 pixels left showing at the right or left side.
TEST(RecordListPlacement, OnlyARectangleWellOnTheDesktopIsUsed)
{
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    struct Case {
        RECT rect;
        BOOL used;
    };
    const Case cases[] = {
        {{d.left + 50, d.top + 40, d.left + 650, d.top + 440}, TRUE},
        {{d.left + 50, d.top, d.left + 650, d.top + 400}, FALSE},                 // top at the top
        {{d.left + 50, d.top + 1, d.left + 650, d.top + 401}, TRUE},
        {{d.right - 10, d.top + 40, d.right + 300, d.top + 400}, FALSE},          // 10 from the right
        {{d.right - 11, d.top + 40, d.right + 300, d.top + 400}, TRUE},
        {{d.left - 600, d.top + 40, d.left + 10, d.top + 400}, FALSE},            // right edge 10 in
        {{d.left - 600, d.top + 40, d.left + 11, d.top + 400}, TRUE},
        {{d.left + 50, d.bottom - 10, d.left + 650, d.bottom + 300}, FALSE},      // top 10 above bottom
        {{d.left, d.top + 1, d.right + 1, d.top + 300}, FALSE},                   // wider than the desktop
        {{0, 0, 0, 0}, FALSE},                                                     // the default
        {{d.left + 650, d.top + 440, d.left + 50, d.top + 40}, FALSE},            // inverted
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlacementOnDesktop(c.rect), c.used)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
}

// A layout cut short still supplies each field that is complete; the fields after the cut keep
// their defaults.
TEST_F(SelectMatchingRecord, AShortLayoutKeepsWhatWasThere)
{
    struct Case {
        std::vector<BYTE> bytes;
        int width0, sortColumn, heightPreview;
    };
    std::vector<BYTE> full = LayoutBytes(CRecordListSettings());
    // The bytes are little-endian: 2C 01 is 0x012C, or 300.
    memcpy(&full[0], "\x2C\x01\x00\x00", 4);        // Ref ID 300 wide
    memcpy(&full[16], "\x02\x00\x00\x00", 4);       // sorted by Title
    memcpy(&full[68], "\x50\x00\x00\x00", 4);       // preview 80 high
    std::vector<BYTE> longer = full;
    // Adds 14 bytes of filler, which must not reach any field.
    longer.resize(90, 0xEE);
    std::vector<BYTE> atLimits = full;
    memcpy(&atLimits[16], "\x03\x00\x00\x00", 4);   // sorted by the last column
    // 30 75 is 0x7530, or 30000, the greatest height accepted; 30001 falls back to -1 in the test
    // of damaged layouts.
    memcpy(&atLimits[68], "\x30\x75\x00\x00", 4);   // preview 30000 high
    // The cuts follow the byte offsets: 5 bytes hold one width, 20 end just after the sort column,
    // 50 stop inside the placement at 24 to 67, and 72 end just after the first row height.
    const Case cases[] = {
        {{0x2C, 0x01, 0x00, 0x00, 0x07}, 300, 0, -1},      // one width and a stray byte
        {std::vector<BYTE>(full.begin(), full.begin() + 20), 300, 2, -1},
        {std::vector<BYTE>(full.begin(), full.begin() + 50), 300, 2, -1},  // placement cut short
        {std::vector<BYTE>(full.begin(), full.begin() + 72), 300, 2, 80},
        {longer, 300, 2, 80},                                // bytes beyond 76 are ignored
        {atLimits, 300, 3, 30000},
    };
    for (const Case& c : cases) {
        StoreLayout(c.bytes);
        const CRecordListSettings read = ReadRecordListSettings();
        EXPECT_EQ(read.columnWidths[0], c.width0);
        // Also shows that the stray fifth byte was not taken for part of the second width, which
        // keeps its default of 300.
        EXPECT_EQ(read.columnWidths[1], 300);
        EXPECT_EQ(read.sortColumn, c.sortColumn);
        EXPECT_EQ(read.rowHeights[0], c.heightPreview);
        EXPECT_EQ(read.rowHeights[1], -1);
    }
}

TEST_F(SelectMatchingRecord, TheLayoutIsStoredAsSeventySixBytes)
{
    CRecordListSettings s;
    // Four different bytes make the byte order visible: they are stored as 4, 3, 2, 1.
    s.columnWidths[0] = 0x01020304;
    s.sortColumn = 3;
    s.ascending = 0;
    s.placement.length = 44;
    s.placement.showCmd = SW_SHOWNORMAL;
    s.placement.rcNormalPosition = {10, 20, 770, 580};
    s.rowHeights[0] = 0;
    s.rowHeights[1] = 123;
    WriteRecordListSettings(s);
    const std::vector<BYTE> stored = StoredLayout();
    // Covers bytes 0 to 35, up to the placement's showCmd. The other widths were left alone, so
    // 300, 500 and 100 are the defaults.
    const BYTE head[] = {4, 3, 2, 1, 0x2C, 1, 0, 0, 0xF4, 1, 0, 0, 100, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0,
                         44, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(stored.size(), 76u);
    EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.begin() + sizeof head),
              std::vector<BYTE>(head, head + sizeof head));
    // The last 24 bytes are the normal rectangle and the two row heights; 770 is 0x0302 and so
    // stored as 2, 3, and 580 is 0x0244. The placement's minimized and maximized positions, bytes
    // 36 to 51, are not compared.
    const BYTE tail[] = {10, 0, 0, 0, 20, 0, 0, 0, 2, 3, 0, 0, 0x44, 2, 0, 0, 0, 0, 0, 0, 123, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(stored.end() - sizeof tail, stored.end()),
              std::vector<BYTE>(tail, tail + sizeof tail));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ombrelle\\Lorvane 5\\Quillset", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    // Null data and size pointers ask for the value's type alone.
    RegQueryValueExA(key, "Record List Settings", nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
}

TEST_F(SelectMatchingRecord, AFailedConnectionEndsAtOnceWithoutALayout)
{
    citemgr::SetFault("Search.Initialize", "false");
    // Built directly and not through Run, because Run expects the dialog to appear, and here
    // DoModal must return without showing one.
    CSelectMatchingRecordDlg dlg("", "gridtest", m_records, SelectRecordInsertTemplate());
    DialogDriver driver;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.Shown().empty());
    // Nothing is written when the dialog never opened, so a failed connection cannot replace a
    // user's stored layout.
    EXPECT_TRUE(StoredLayout().empty());
    EXPECT_EQ(dlg.m_chosenKeys.GetSize(), 0);
}

TEST_F(SelectMatchingRecord, SplitterBarHidesThePreviewAndTheHeightsAreKept)
{
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        // Dropping the bar 3 pixels down closes the preview completely: its height becomes 0, not
        // 3.
        hand.DragSplitterBar(3);
        int cur, min;
        dlg.m_splitter.GetRowInfo(0, cur, min);
        EXPECT_EQ(cur, 0);
        EXPECT_EQ(GetFocus(), dlg.m_splitter.m_hWnd);
        d.Cancel();
    });
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        int cur, min;
        dlg.m_splitter.GetRowInfo(0, cur, min);
        // A stored height of 0 means hidden and is kept; only -1 stands for the default height.
        EXPECT_EQ(cur, 0);
        dlg.m_splitter.GetRowInfo(1, cur, min);
        EXPECT_GT(cur, 100);
        d.Cancel();
    });
}

// While the bar is dragged, the keys a user presses are the splitter's, not the dialog's: Down
// moves the bar, Enter ends the drag with the change and Esc without; the dialog stays open.
TEST_F(SelectMatchingRecord, KeysWhileDraggingTheBarMoveTheBarNotTheDialog)
{
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        HWND s = dlg.m_splitter.m_hWnd;
        auto rowHeight = [&] {
            int cur, min;
            dlg.m_splitter.GetRowInfo(0, cur, min);
            return cur;
        };
        auto pressOnBar = [&] {
            // The bar lies just below the preview, so its y is the border plus the preview's
            // height, and 2 more to land on the bar itself. The height is read afresh because the
            // first drag changes it.
            const int y = dlg.m_splitter.GetBorderY() + rowHeight() + 2;
            SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
            ASSERT_TRUE(dlg.m_splitter.IsTracking());
        };
        const int before = rowHeight();
        pressOnBar();
        // The key goes through the dialog manager as in real use; sent straight to the splitter,
        // it would not show whether Enter or Esc closes the dialog.
        PressKey(d, GetFocus(), VK_DOWN);
        EXPECT_TRUE(dlg.m_splitter.IsTracking());
        EXPECT_EQ(GetFocus(), s);
        PressKey(d, GetFocus(), VK_RETURN);
        ASSERT_TRUE(d.IsOpen());
        EXPECT_FALSE(dlg.m_splitter.IsTracking());
        // One Down moves the bar by 16 pixels, and Enter keeps the change.
        EXPECT_EQ(rowHeight(), before + 16);

        pressOnBar();
        PressKey(d, GetFocus(), VK_DOWN);
        PressKey(d, GetFocus(), VK_ESCAPE);
        ASSERT_TRUE(d.IsOpen());
        EXPECT_FALSE(dlg.m_splitter.IsTracking());
        // The second drag also moved the bar by 16, but Esc took that back, so the height is not
        // before + 32.
        EXPECT_EQ(rowHeight(), before + 16);
        // Esc ended the drag with the button still held, so the release arrives when no drag is
        // running and must do no harm.
        SendMessageA(s, WM_LBUTTONUP, 0, 0);
        d.Cancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_dlg->m_chosenKeys.GetSize(), 0);
}

// A preview that fails while the dialog opens: the dialog is still set up in full (identifying
// text, the search button's bitmaps, the focus in the grid), the error shows once, and Insert
// returns the record with its identifying text.
TEST_F(SelectMatchingRecord, AFailedPreviewWhileOpeningLeavesTheDialogSetUp)
{
    citemgr::SetFault("Search.GetRecordPreview", "dispexc");
    // Lets Run answer the error box, which would otherwise be an unexpected one.
    m_allowedBox = "The citation manager could not complete the request.";
    const INT_PTR result = Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "gridtest");
        RECT button;
        GetClientRect(d.Item(1022), &button);
        BITMAP bitmap = {};
        // The button should be as wide as its bitmap, so the test loads the bitmap itself to learn
        // the width. GetObject copies the measurements, and the handle can be deleted right after.
        HBITMAP up = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(HostTemplate(136, 139)));
        ASSERT_NE(up, nullptr);
        GetObjectA(up, sizeof bitmap, &bitmap);
        DeleteObject(up);
        EXPECT_EQ(button.right, bitmap.bmWidth);
        EXPECT_EQ(GetFocus(), hand.Grid());
        PressKey(d, hand.Grid(), VK_RETURN);
    });
    ASSERT_EQ(result, IDOK);
    // Exactly one box: neither the rest of the opening nor the Enter that inserts may show the
    // error again.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "The citation manager could not complete the request.");
    ASSERT_EQ(m_dlg->m_chosenKeys.GetSize(), 1);
    EXPECT_EQ(m_dlg->m_chosenTexts[0], "gridtest");
}

// With a taskbar at the top and left the work area is not the screen: the dialog opens again
// where it was closed.
TEST_F(SelectMatchingRecord, TheLayoutKeepsItsPlaceWithATaskbarAtTheTopAndLeft)
{
    RECT work, screen;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(GetDesktopWindow(), &screen);
    RECT shifted = screen;
    shifted.left += 60;
    shifted.top += 40;
    // This changes the work area for the whole session, so it is put back before the results are
    // checked. The last argument of 0 keeps the change out of the user's profile.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &shifted, 0));
    RECT closed = {};
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        // A window placement counts from the work area, while GetWindowRect and MoveWindow count
        // from the screen. Mixing them would shift the dialog by 60 and 40 on reopening, from 150,
        // 120 to 90, 80 or 210, 160.
        MoveWindow(d.hwnd(), 150, 120, 700, 500, TRUE);
        GetWindowRect(d.hwnd(), &closed);
        d.Cancel();
    });
    RECT reopened = {};
    Run([&](CSelectMatchingRecordDlg& dlg, Hand& hand, DialogHandle d) {
        GetWindowRect(d.hwnd(), &reopened);
        d.Cancel();
    });
    SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, 0);
    // Confirms that the dialog really stood at the chosen place; otherwise the comparison below
    // would prove little.
    EXPECT_EQ(closed.left, 150);
    EXPECT_EQ(closed.top, 120);
    EXPECT_TRUE(EqualRect(&reopened, &closed))
        << reopened.left << "," << reopened.top << " " << closed.left << "," << closed.top;
}

}  // namespace
