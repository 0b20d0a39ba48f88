// Word: a scan for record IDs cites the numbered records; Revert to Original Text and then Scan
// Document give back the same citations in either revert format. Every command runs in the
// built library, started by its export name; the manager is the simulated one over the samples.
#include "roundtrip.h"
#include "wordfixture.h"

using lq5test::Box;
using lq5test::Dialog;
using lq5test::DialogHandle;
using namespace roundtrip;

namespace {

constexpr UINT kRevertDlg = 21012, kConfirmRevertDlg = 21011, kScanDlg = 21014, kNoMatchDlg = 21013;
constexpr UINT IDS_FINISHED_STORY = 50;

class RoundTrip : public wordtest::WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        // Record numbers name records of one database: the scans look in that one.
        doc().variables["LQ4DatabaseDefault"] = Database("Computing.lqd");
        doc().SetText(simword::kMain, RecordIds("[", "]") + "\n");
    }
    void ScanRecordIds()
    {
        driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(true, "[", "]")));
        driver.Expect(Box(IDS_FINISHED_STORY, {"document"}).Press(IDOK));
        Run("LQ5ScanDocument");
        ASSERT_TRUE(driver.AllSeen());
        driver.ClearShown();
    }
    std::vector<Cited> Cited() { return Cites(wordtest::ReadCitations(doc(), simword::kMain)); }
};

TEST_F(RoundTrip, RecordIdScanCitesEachNumberedRecord)
{
    doc().SetText(simword::kMain, RecordIds("[", "]") + " Not [999].\n");
    driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(true, "[", "]")));
    // No record has the number 999 (record 33 is of 1999).
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1017), "999");
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(IDS_FINISHED_STORY, {"document"}).Press(IDOK));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    ExpectRecordIdsCited(Cited(), Database("Computing.lqd"), Text(), " Not [999].\n");
}

class RevertThenScan : public RoundTrip, public testing::WithParamInterface<int> {};

TEST_P(RevertThenScan, GivesBackTheSameCitations)
{
    ScanRecordIds();
    const std::vector<roundtrip::Cited> before = Cited();
    const std::string cited = Text();
    ASSERT_EQ(Ids(before), kRecordIdsCited);

    driver.Expect(Dialog(kRevertDlg).Then(RevertSetUp(GetParam(), "[", "]")));
    driver.Expect(Dialog(kConfirmRevertDlg).Then([](DialogHandle d) { d.Click(IDREVERT_ALL); }));
    driver.Expect(Box(IDS_FINISHED_STORY, {"document"}).Press(IDOK));
    Run("LQ5RevertToOriginalText");
    ASSERT_TRUE(driver.AllSeen());
    ASSERT_TRUE(Cited().empty());
    ExpectReverted(Text(), before, GetParam(), "[", "]");

    driver.ClearShown();
    driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(false, "[", "]")));
    driver.Expect(Box(IDS_FINISHED_STORY, {"document"}).Press(IDOK));
    Run("LQ5ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Cited(), before);
    EXPECT_EQ(Text(), cited);
}

INSTANTIATE_TEST_SUITE_P(RevertFormats, RevertThenScan, testing::Values(0, 1));

}  // namespace
