// Measurement fields and anchored layout.
#include <gtest/gtest.h>

#include "dialogdriver.h"
#include "dialogresizer.h"
#include "measurement.h"

using namespace lq5test;

namespace {

constexpr UINT kIndentDialog = 32602;
constexpr UINT kLayoutDialog = 32601;

// Two fields whose values are kept in twips, 1440 to the inch: the first line starts at half an
// inch (720), the hanging indent at minus a quarter (-360).
class CIndentDlg : public CDialog {
public:
    CIndentDlg() : CDialog(kIndentDialog) {}
    int m_firstLine = 720;
    int m_hanging = -360;

protected:
    // Each range check directly follows the exchange of its own field, because MFC puts the focus
    // on the control exchanged last when a check fails. Swapping the calls would send the user to
    // the wrong field.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Measurement(dx, 1201, m_firstLine);
        // 11520 twips are 8 inches (8 * 1440), the limit that the refusal message names.
        DDV_Measurement(dx, m_firstLine, 0, 11520);
        DDX_Measurement(dx, 1202, m_hanging);
        DDV_Measurement(dx, m_hanging, -11520, 11520);
    }
};

TEST(Measurement, ShowsTwipsAsInches)
{
    CIndentDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kIndentDialog).Then([](DialogHandle d) {
        // 720 / 1440 is 0.5 and -360 / 1440 is -0.25, shown with three decimals and the unit.
        EXPECT_EQ(d.GetText(1201), "0.500 in");
        EXPECT_EQ(d.GetText(1202), "-0.250 in");
        d.Cancel();
    }));
    dlg.DoModal();
}

struct ParseCase {
    const char* text;
    int twips;
};

class MeasurementInput : public testing::TestWithParam<ParseCase> {};

// Types into the second field and leaves the first alone, which must survive its own trip through
// text: 720 is shown as "0.500 in" and read back as 720.
TEST_P(MeasurementInput, ReadsTheUnitsAUserTypes)
{
    const ParseCase& c = GetParam();
    CIndentDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kIndentDialog).Then([&](DialogHandle d) {
        d.SetText(1202, c.text);
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_hanging, c.twips);
    EXPECT_EQ(dlg.m_firstLine, 720);
}

// A bare number means inches, the case of a unit does not matter and leading blanks are skipped.
// Fractions of a twip are cut off, not rounded: 1 cm is 1440 / 2.54 = 566.9 and gives 566, and
// -0.0007 inch is -1.008 and gives -1.
INSTANTIATE_TEST_SUITE_P(
    Units, MeasurementInput,
    testing::Values(ParseCase{"1", 1440}, ParseCase{"1 cm", 566}, ParseCase{"12pt", 240},
                    ParseCase{"1 pi", 240}, ParseCase{"0.5\"", 720}, ParseCase{"1 inch", 1440},
                    ParseCase{"2.5 LI", 600}, ParseCase{"  -0.25In", -360}, ParseCase{"8", 11520},
                    ParseCase{"-0.0007", -1}));

struct RefusedCase {
    int control;
    const char* text;
    const char* message;
};

// Covers two kinds of refusal with the same message: text that cannot be read as a measurement,
// and a readable value outside the field's range.
class MeasurementRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(MeasurementRefused, ShowsTheRangeAndKeepsTheDialogOnTheField)
{
    const RefusedCase& c = GetParam();
    CIndentDlg dlg;
    DialogDriver driver;
    driver.Expect(Dialog(kIndentDialog).Then([&](DialogHandle d) {
        d.SetText(c.control, c.text);
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), c.control);
        d.Cancel();
    }));
    driver.Expect(Box(c.message).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
    // Unreadable text leaves the value as it was (never -1 twip).
    int parsed = 0;
    // Only unreadable text is checked here. Text such as "9 in" does parse, and its 12960 twips
    // are stored in the member before the range check that follows refuses them.
    if (!ParseMeasurement(c.text, parsed)) {
        EXPECT_EQ(dlg.m_hanging, -360);
        EXPECT_EQ(dlg.m_firstLine, 720);
    }
}

const char kHangingRange[] = "The value should be between -8.000 and 8.000 in.";
const char kFirstLineRange[] = "The value should be between 0.000 and 8.000 in.";

// -1 twip lies inside the hanging indent's range: unreadable text must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, MeasurementRefused,
    testing::Values(RefusedCase{1202, "1 ft", kHangingRange}, RefusedCase{1202, "abc", kHangingRange},
                    RefusedCase{1202, "", kHangingRange}, RefusedCase{1202, "inf", kHangingRange},
                    RefusedCase{1202, "nan in", kHangingRange}, RefusedCase{1202, "1e300", kHangingRange},
                    RefusedCase{1202, "9 in", kHangingRange}, RefusedCase{1201, "-0.0007", kFirstLineRange},
                    RefusedCase{1201, "x", kFirstLineRange}));

TEST(Measurement, HugeNumbersNeverBecomeAnInt)
{
    int twips = 7;
    EXPECT_FALSE(ParseMeasurement("3e6 in", twips));  // 4.3e9 twips
    EXPECT_FALSE(ParseMeasurement("-1e10", twips));
    // 1491308 * 1440 is 2147483520, which is 127 below INT_MAX; one more inch would overflow.
    EXPECT_TRUE(ParseMeasurement("1491308 in", twips));  // just inside INT_MAX
    EXPECT_EQ(twips, 1491308 * 1440);
}

// dx and dy are how much the dialog grows; the other four are how far each side of the control
// must move, negative meaning left or up.
struct AnchorCase {
    int flags;
    int dx, dy;
    int dl, dt, dr, db;  // expected change of each side
};

class DialogResizer : public testing::TestWithParam<AnchorCase> {};

TEST_P(DialogResizer, MovesTheSidesThatItsFlagsName)
{
    const AnchorCase& c = GetParam();
    CDialog dlg(kLayoutDialog);
    ASSERT_TRUE(dlg.Create(kLayoutDialog));
    CRect client;
    dlg.GetClientRect(&client);
    // Window rectangles come in screen coordinates; converting them to the dialog's client area
    // makes the result independent of where the dialog stands.
    auto rectOf = [&](int id) {
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    };
    const CRect before = rectOf(1105);
    CDialogResizer resizer;
    // Init comes before AddControl, and both before the first Resize, so that the original layout
    // is recorded while it is still unchanged.
    resizer.Init(&dlg);
    resizer.AddControl(1105, c.flags);
    resizer.AddControl(4242, c.flags);  // no such control: ignored
    // Resize takes the new client size, not the difference.
    resizer.Resize(client.Width() + c.dx, client.Height() + c.dy);
    const CRect after = rectOf(1105);
    EXPECT_EQ(after.left - before.left, c.dl);
    EXPECT_EQ(after.top - before.top, c.dt);
    EXPECT_EQ(after.right - before.right, c.dr);
    EXPECT_EQ(after.bottom - before.bottom, c.db);
    // A second resize starts again from the saved rectangle.
    resizer.Resize(client.Width(), client.Height());
    EXPECT_EQ(rectOf(1105), before);
    dlg.DestroyWindow();
}

// 0x1 and 0x2 move only the right or bottom side and so stretch the control; 0x4 and 0x8 move both
// opposite sides and keep its size. The flags from 0x10 to 0x100 work in thirds of the height
// change, and the third is cut to an integer before it is multiplied: for 10 it is 3, so 0x40
// moves the bottom by 9, not 10.
INSTANTIATE_TEST_SUITE_P(
    Flags, DialogResizer,
    testing::Values(AnchorCase{0x1, 20, 10, 0, 0, 20, 0}, AnchorCase{0x2, 20, 10, 0, 0, 0, 10},
                    AnchorCase{0x4, 20, 10, 20, 0, 20, 0}, AnchorCase{0x8, 20, 10, 0, 10, 0, 10},
                    AnchorCase{0x10, 20, 10, 0, 0, 0, 3}, AnchorCase{0x20, 20, 10, 0, 3, 0, 6},
                    AnchorCase{0x40, 20, 10, 0, 6, 0, 9}, AnchorCase{0x80, 20, 10, 0, 3, 0, 3},
                    AnchorCase{0x100, 20, 10, 0, 6, 0, 6}, AnchorCase{0x1 | 0x2, 20, 10, 0, 0, 20, 10},
                    // Shrinking moves anchored sides up and left by the same amounts.
                    AnchorCase{0x4 | 0x8, -20, -10, -20, -10, -20, -10},
                    AnchorCase{0x80, 0, -10, 0, -3, 0, -3}, AnchorCase{0, 20, 10, 0, 0, 0, 0}));

TEST(DialogResizer, WithoutADialogDoesNothing)
{
    CDialogResizer resizer;
    // Init has not been called, so both calls have to cope with having no dialog.
    resizer.AddControl(1, 0x1);
    resizer.Resize(100, 100);
}

}  // namespace
