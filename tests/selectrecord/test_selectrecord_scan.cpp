// The Scan Document template in the WordPerfect add-in's resources: its own buttons end the
// dialog with their own results, and every way out stores the layout.
#include <gtest/gtest.h>

#include "fixture.h"

using lq5test::Dialog;
using lq5test::DialogDriver;
using lq5test::DialogHandle;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class ScanSelectMatchingRecord : public selecttest::SelectRecordTest {};

TEST_F(ScanSelectMatchingRecord, EachButtonEndsWithItsResultAndStoresTheLayout)
{
    EXPECT_EQ(SelectRecordScanTemplate(), 21005u);
    EXPECT_EQ(SelectRecordInsertTemplate(), 21002u);
    struct Case {
        int button;
        INT_PTR result;
    };
    // Buttons 5 and 20006 end the dialog with their own ids as the result.
    const Case cases[] = {{5, 5}, {20006, 20006}, {IDCANCEL, IDCANCEL}, {IDOK, IDOK}};
    for (const Case& c : cases) {
        // Clears the layout stored by the previous case, so the one found below must come from
        // this way out.
        lq5test::DeleteRegSection("Quillset");
        CSelectMatchingRecordDlg dlg("", "gridtest", m_records, SelectRecordScanTemplate());
        DialogDriver driver;
        driver.Expect(Dialog(std::string("Scan Document: Select Matching Record")).Then([&](DialogHandle d) {
            // Control 2 is IDCANCEL, which this template labels Stop.
            EXPECT_EQ(d.GetText(2), "Stop");
            EXPECT_EQ(d.GetText(1020), "500 items in list");
            d.Click(c.button);
        }));
        EXPECT_EQ(dlg.DoModal(), c.result);
        // The first record is chosen on opening, so OK returns one key without any click in the
        // grid; the other buttons return none.
        EXPECT_EQ(dlg.m_chosenKeys.GetSize(), c.result == IDOK ? 1 : 0);
        BYTE* data = nullptr;
        UINT bytes = 0;
        EXPECT_TRUE(AfxGetApp()->GetProfileBinary("Quillset", "Record List Settings", &data, &bytes));
        EXPECT_EQ(bytes, 76u);
        delete[] data;
    }
}

}  // namespace
