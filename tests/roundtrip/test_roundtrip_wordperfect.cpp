// WordPerfect: a scan for record IDs cites the numbered records; Revert to Original Text and then
// Scan Document give back the same citations in either revert format. Every command runs in the
// built library, started by the id it registered; the manager is the simulated one in this
// process over the samples.
#include "roundtrip.h"
#include "wp_library.h"

#include "citemgr.h"
#include "identifydlg.h"
#include "regfixture.h"
#include "support.h"
#include "wpres.h"

using namespace lq5test;
using namespace roundtrip;

namespace {

constexpr UINT kScanDlg = 21003, kNoMatchDlg = 21004, kConfirmRevertDlg = 21011, kRevertDlg = 21017;
constexpr UINT kFinishedDocument = 61;

class RoundTrip : public LibraryWPTest {
protected:
    static void SetUpTestSuite()
    {
        citemgr::Configure((SamplesFolder() + "databases\\").c_str(), (SamplesFolder() + "styles\\").c_str());
        ASSERT_HRESULT_SUCCEEDED(citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER));
    }
    static void TearDownTestSuite() { citemgr::RevokeClassObjects(); }

    void SetUp() override
    {
        DeleteRegSection("Quillset");
        LibraryWPTest::SetUp();
        citemgr::ResetState();
        UseDefaultCitationFormat(driver, 0);
        // Record numbers name records of one database: the scans look in that one.
        SetRegString("Quillset", "Default Database", m_computing.c_str());
        driver.OnDialog(IDD_WP_BUSY, [](DialogHandle d) { d.KeepOpen(); });
        Type(RecordIds("<", ">"));
        doc().pos = 0;
    }
    void ScanRecordIds()
    {
        driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(true, "<", ">")));
        driver.Expect(Box(kFinishedDocument).Press(IDOK));
        Run("Lorvane5.ScanDocument");
        ASSERT_TRUE(driver.AllSeen());
        driver.ClearShown();
    }
    std::vector<Cited> Cited() const { return Cites(Citations()); }

    const std::string m_computing = SamplesFolder() + "databases\\Computing.lqd";
    RegistrySnapshot m_saved{std::string(kProfileKey) + "\\Quillset"};
    DialogDriver driver;
};

TEST_F(RoundTrip, RecordIdScanCitesEachNumberedRecord)
{
    doc().pos = doc().items.size();
    Type(" Not <999>.");
    doc().pos = 0;
    driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(true, "<", ">")));
    // No record has the number 999 (record 33 is of 1999).
    driver.Expect(Dialog(kNoMatchDlg).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "999");
        d.Click(IDIGNORE);
    }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    ExpectRecordIdsCited(Cited(), m_computing, Plain(), " Not <999>.");
}

class RevertThenScan : public RoundTrip, public testing::WithParamInterface<int> {};

TEST_P(RevertThenScan, GivesBackTheSameCitations)
{
    ScanRecordIds();
    const std::vector<roundtrip::Cited> before = Cited();
    const std::string cited = Plain();
    ASSERT_EQ(Ids(before), kRecordIdsCited);

    doc().pos = 0;
    doc().anchor = -1;
    driver.Expect(Dialog(kRevertDlg).Then(RevertSetUp(GetParam(), "<", ">")));
    driver.Expect(Dialog(kConfirmRevertDlg).Then([](DialogHandle d) { d.Click(IDREVERT_ALL); }));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ReverttoOriginalText");
    ASSERT_TRUE(driver.AllSeen());
    ASSERT_TRUE(Cited().empty());
    ExpectReverted(Plain(), before, GetParam(), "<", ">");

    driver.ClearShown();
    doc().pos = 0;
    doc().anchor = -1;
    driver.Expect(Dialog(kScanDlg).Then(ScanSetUp(false, "<", ">")));
    driver.Expect(Box(kFinishedDocument).Press(IDOK));
    Run("Lorvane5.ScanDocument");
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Cited(), before);
    EXPECT_EQ(Plain(), cited);
}

INSTANTIATE_TEST_SUITE_P(RevertFormats, RevertThenScan, testing::Values(0, 1));

}  // namespace
