// The identifying-text dialogs searching the simulated citation manager, driven as a user
// drives them; the registry settings they read and write live under a key of the tests' own.
#include <gtest/gtest.h>

#include <string>

#include "addinapp.h"
#include "appwindowtest.h"
#include "citemgr.h"
#include "dialogdriver.h"
#include "identifydlg.h"
#include "settings.h"
#include "winepath.h"

#include <commdlg.h>

using namespace lq5test;

namespace {

#ifdef LQ5_HOST_WORD
// The two builds number the same dialogs differently; the tests go through these names so that one
// set of cases serves both.
constexpr UINT kInsertCitation = 21003;
constexpr UINT kNoMatch = 21013;
#else
constexpr UINT kInsertCitation = 21001;
constexpr UINT kNoMatch = 21004;
#endif
constexpr UINT kPreviewDialog = 32604;
// The Look In box shows this text when the search is limited to no single database; the dialog
// hands that choice back as an empty m_strDatabase.
const char kAllOpen[] = "[All Open Databases]";

std::string Samples(const char* relative) { return SourcePath(std::string("samples/") + relative); }

// The host: the application object's profile and main window, and the citation manager
// registered in this process.
class IdentifyingText : public AppWindowTest {
protected:
    // The parameterized suites derived from this class run this again for themselves, so each
    // registration made here is paired with the revoke in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        // Comes before any profile access: from here on MFC sends profile calls to the registry,
        // under this key, instead of an .ini file.
        theApp.SetRegistryKey("Lq5 Dialog Tests");
        theApp.SetProfileName("Lorvane 5");
        citemgr::Configure(Samples("databases/").c_str(), Samples("styles/").c_str());
        ASSERT_HRESULT_SUCCEEDED(citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER));
    }
    static void TearDownTestSuite() { citemgr::RevokeClassObjects(); }

    void SetUp() override
    {
        citemgr::ResetState();
        // A null entry name deletes the whole section, so that a search stored by an earlier test
        // cannot satisfy StoredSearch.
        theApp.WriteProfileString(LQ5_SECTION_RECENT_SEARCHES, nullptr, nullptr);
        // The list in memory outlives a test just as the registry does. Its entries are emptied in
        // place and its size is left alone.
        for (int i = 0; i < theRecentSearches.GetSize(); ++i)
            theRecentSearches[i].Empty();
        AppWindowTest::SetUp();
    }
    // Reads the registry rather than theRecentSearches, so a test sees what was really written.
    // Entries are named "01", "02" and so on, newest first; a missing one gives an empty string.
    static CString StoredSearch(const char* entry)
    {
        return theApp.GetProfileString(LQ5_SECTION_RECENT_SEARCHES, entry, "");
    }

    const std::string m_computing = Samples("databases/Computing.lqd");
    const std::string m_sciences = Samples("databases/Sciences.lqd");
};

// Follows one successful search from what the dialog shows on opening to what it leaves in its
// members and in the profile. The script is queued before DoModal because that call does not
// return until the script has closed the dialog.
TEST_F(IdentifyingText, InsertCitationSearchesTheManagerAndRemembersTheSearch)
{
    CInsertCitationDlg dlg("", "Turing", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Owner(m_main.m_hWnd).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Insert Citation");
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "Turing");
        EXPECT_EQ(d.GetText(IDC_LOOK_IN), kAllOpen);
        EXPECT_EQ(d.ComboItem(IDC_CITATION_FORMAT, d.ComboSelection(IDC_CITATION_FORMAT)),
                  "Author Date RefID");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.SetText(IDC_IDENTIFYING_TEXT, "Turing 1950");
        d.SelectComboText(IDC_CITATION_FORMAT, "RefID");
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.m_results.GetSize(), 1);
    EXPECT_FALSE(dlg.m_results.m_tooManyMatches);
    EXPECT_EQ(dlg.m_strIdentifyingText, "Turing 1950");
    EXPECT_TRUE(dlg.m_strDatabase.IsEmpty());  // all open databases
    // Picking "RefID" gives format 1, and the same number is read back below as the stored
    // default.
    EXPECT_EQ(dlg.m_nCitationFormat, 1);
    // The search is written at once; the format is stored.
    EXPECT_EQ(StoredSearch("01"), "Turing 1950");
    // The text the dialog was opened with is remembered too, although it was replaced before the
    // search; as the older of the two it comes second.
    EXPECT_EQ(StoredSearch("02"), "Turing");
    EXPECT_EQ(theApp.GetProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 0), 1u);
    // The assertions inside a script count only if the script ran, so the test also asks whether
    // every expected window appeared.
    EXPECT_TRUE(driver.AllSeen());
}

// "All open databases" is no database: with the manager's list full, confirming it loses none
// of the manager's entries, in memory or after the merge at unload.
TEST_F(IdentifyingText, AllOpenDatabasesKeepsEveryDatabaseTheManagerListed)
{
    std::vector<std::string> listed;
    theApp.WriteProfileString(LQ5_SECTION_RECENT_DATABASES, nullptr, nullptr);
    // Writes file1 to file30, so file1 holds C:\Data\Base1.lqd. With the list full, one wrongly
    // added entry would have to push another out.
    for (int i = 1; i <= 30; ++i) {
        listed.push_back("C:\\Data\\Base" + std::to_string(i) + ".lqd");
        theApp.WriteProfileString(LQ5_SECTION_RECENT_DATABASES, ("file" + std::to_string(i)).c_str(),
                                  listed.back().c_str());
    }
    // The dialog works from the list in memory, so the entries just written must be loaded before
    // it opens.
    ReadRecentDatabases();
    CInsertCitationDlg dlg("", "Turing", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_LOOK_IN), kAllOpen);
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_strDatabase.IsEmpty());
    // Writes the list in memory back to the registry; an entry lost or moved while the dialog was
    // open shows up in the loop below.
    WriteRecentDatabases();
    // Entry numbers start at 1 and the vector at 0, so file30 must still equal listed[29].
    // Streaming i names the entry that differs.
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(theApp.GetProfileString(LQ5_SECTION_RECENT_DATABASES, ("file" + std::to_string(i)).c_str(), ""),
                  listed[size_t(i - 1)].c_str()) << i;
    // Clears the thirty paths from the registry and then, by reading the empty section, from
    // memory, so that later tests do not find them.
    theApp.WriteProfileString(LQ5_SECTION_RECENT_DATABASES, nullptr, nullptr);
    ReadRecentDatabases();
}

TEST_F(IdentifyingText, ADatabaseNotAmongTheRecentOnesIsAddedSelectedAndSearched)
{
    // Only Sciences is known beforehand; the dialog is then opened on Computing, which it has to
    // add by itself.
    theRecentDatabases.Add(m_sciences.c_str());
    CInsertCitationDlg dlg(m_computing.c_str(), "Turing", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        // The three entries are the all-databases one, Sciences and the newly added Computing. The
        // count relies on the recent list having been empty before the Add above.
        EXPECT_EQ(d.ComboCount(IDC_LOOK_IN), 3);
        // The box shows the file's name without folder or extension, while m_strDatabase below
        // holds the full path.
        EXPECT_EQ(d.GetText(IDC_LOOK_IN), "Computing");
        d.Ok();
    }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_GT(dlg.m_results.GetSize(), 0);
    // Checks every record, since a search that strayed into another database could still return
    // some from the right one. Case is ignored because Windows paths do not depend on it.
    for (int i = 0; i < dlg.m_results.GetSize(); ++i)
        EXPECT_EQ(dlg.m_results[i].m_key.m_databasePath.CompareNoCase(m_computing.c_str()), 0);
    EXPECT_EQ(dlg.m_strDatabase, m_computing.c_str());
    // The database just used moves to the front and pushes Sciences from index 0 to 1.
    EXPECT_EQ(theRecentDatabases[0], m_computing.c_str());
    EXPECT_EQ(theRecentDatabases[1], m_sciences.c_str());
}

// Separates what a press of OK records at once from what needs a successful search: the format is
// stored although the dialog ends in Cancel, while the search text is not.
TEST_F(IdentifyingText, NothingFoundKeepsTheDialogYetRecordsTheDatabaseAndFormat)
{
    theRecentDatabases.Add(m_sciences.c_str());
    CInsertCitationDlg dlg(m_sciences.c_str(), "", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        // The Look In box never shows an empty entry; "[All Open Databases]" stands for it.
        EXPECT_EQ(d.ComboCount(IDC_LOOK_IN), 2);
        d.SelectComboText(IDC_LOOK_IN, kAllOpen);
        d.SelectComboText(IDC_CITATION_FORMAT, "RefID");
        d.SetText(IDC_IDENTIFYING_TEXT, "Zzyzx");
        // The 22001 box comes up during this call and is answered by the second expectation; only
        // then does the script go on to check that the dialog is still there.
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        d.Cancel();
    }));
    driver.Expect(Box(22001).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
    // Confirming all open databases adds no path of its own, so Sciences keeps the front place.
    EXPECT_EQ(theRecentDatabases[0], m_sciences.c_str());
    EXPECT_EQ(theApp.GetProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 0), 1u);
    // A search that found nothing leaves the stored list alone.
    EXPECT_TRUE(StoredSearch("01").IsEmpty());
}

// The first search, for "generated", matches more records than the dialog accepts and brings up
// box 22000. The dialog stays open, and the narrower "#42" then finds exactly one record in the
// same database.
TEST_F(IdentifyingText, TooManyMatchesAsksForAFinerSearch)
{
    const std::string large = Samples("databases/large/Generated.lqd");
    CInsertCitationDlg dlg(large.c_str(), "generated", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        d.SetText(IDC_IDENTIFYING_TEXT, "#42");
        d.Ok();
    }));
    // Each add-in words 22000 in its own string table.
    driver.Expect(Box(LoadText(22000)).Press(IDOK));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_results.GetSize(), 1);
}

// The dialog opens even on a path that does not exist; the file is looked for when OK is pressed.
// The refusal names the path and leaves the user on the box to correct.
TEST_F(IdentifyingText, AMissingDatabaseIsRefusedOnTheLookInBox)
{
    const char gone[] = "C:\\nowhere\\Gone.lqd";
    CInsertCitationDlg dlg(gone, "Turing", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        // Focus shows which field was refused: here the database, not the identifying text.
        EXPECT_EQ(d.FocusId(), IDC_LOOK_IN);
        d.Cancel();
    }));
    driver.Expect(Box(std::string(gone) + "\nCannot find this file.\nPlease verify that the correct path and "
                                          "file name are given.")
                      .Icon(MB_ICONEXCLAMATION)
                      .Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(theRecentDatabases[0], gone);  // OnOK records it whatever the search gave
}

// Uses 256 characters, the shortest length that is refused. The size is read back first to prove
// that the box did not cut the text, which would let the check on OK pass.
TEST_F(IdentifyingText, ATextOfMoreThan255CharactersIsRefused)
{
    CInsertCitationDlg dlg("", "", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.SetText(IDC_IDENTIFYING_TEXT, std::string(256, 'x'));  // typing is not limited
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT).size(), 256u);
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), IDC_IDENTIFYING_TEXT);
        d.Cancel();
    }));
    driver.Expect(Box("Please enter no more than 255 characters.").Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
}

// One way for the manager to fail. kind goes to citemgr::SetFault, while message is tested only
// for null: "described" and "system" tell the cases apart and are not compared with the text of
// the box.
struct FaultCase {
    const char* kind;
    const char* message;  // null: no message at all
};

class IdentifyingTextFaults : public IdentifyingText, public testing::WithParamInterface<FaultCase> {};

// After a failure the user must be able to press OK again without retyping. The script does just
// that, and the second press succeeds because the planted fault is used up by the first.
TEST_P(IdentifyingTextFaults, AFailedSearchKeepsTheDialogOpenWithTheInput)
{
    const FaultCase& c = GetParam();
    // The "false" kind is planted in the Initialize call and the others in the Search call, so
    // both stages of a search are covered.
    citemgr::SetFault(std::string(c.kind) == "false" ? "Search.Initialize" : "Search.Search", c.kind);
    CInsertCitationDlg dlg("", "Turing", kInsertCitation);
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "Turing");
        d.Ok();  // the fault was for one call: now it works
    }));
    // Expected only where a message is due; in the silent cases this expectation would stay unmet
    // and AllSeen would fail.
    if (c.message)
        driver.Expect(AnyBox().Press(IDOK));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The exact count also catches a box that should not have appeared, or a second one for the
    // same failure.
    EXPECT_EQ(driver.MessageBoxes().size(), c.message ? 1u : 0u);
    EXPECT_TRUE(driver.AllSeen());
}

// Two of the four failures are silent: the false result and the dispatch exception without a
// description. The other two bring up one box each.
INSTANTIATE_TEST_SUITE_P(Kinds, IdentifyingTextFaults,
                         testing::Values(FaultCase{"false", nullptr}, FaultCase{"dispexc-nodesc", nullptr},
                                         FaultCase{"dispexc", "described"}, FaultCase{"efail", "system"}));

TEST_F(IdentifyingText, AnEmptyListLeavesInsertDisabledAndIgnoreTheDefault)
{
    // Both arguments are empty and SetUp has emptied the recent searches, so the dialog has no
    // text to propose.
    CNoMatchDlg dlg("", "");
    DialogDriver driver;
    driver.Expect(Dialog(kNoMatch).Then([](DialogHandle d) {
        // DM_GETDEFID returns the button's id in the low word and a flag in the high word, so the
        // whole result would not equal the id. It is a lambda because the default button is asked
        // for again after each change of the text.
        auto defId = [&] { return LOWORD(SendMessageA(d.hwnd(), DM_GETDEFID, 0, 0)); };
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_EQ(defId(), IDIGNORE);
        // One character is enough to enable Insert and make it the default; emptying the box must
        // undo both, or Enter would act on a disabled button.
        d.SetText(IDC_IDENTIFYING_TEXT, "W");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        EXPECT_EQ(defId(), IDOK);
        d.SetText(IDC_IDENTIFYING_TEXT, "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        EXPECT_EQ(defId(), IDIGNORE);
        d.Click(IDIGNORE);
    }));
    EXPECT_EQ(dlg.DoModal(), IDIGNORE);
}

// With no text given, the dialog proposes the latest search. Searches are added oldest first, so
// "Crick" is shown and "Darwin" is the entry at index 1.
TEST_F(IdentifyingText, AnEmptyTextShowsTheNewestRecentSearch)
{
    theRecentSearches.Add("Darwin");
    theRecentSearches.Add("Crick");
    CNoMatchDlg dlg("", "");
    DialogDriver driver;
    driver.Expect(Dialog(kNoMatch).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(IDC_IDENTIFYING_TEXT), "Crick");
        EXPECT_EQ(d.ComboCount(IDC_IDENTIFYING_TEXT), 2);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        // Emptied, then a recent search picked from the list.
        d.SetText(IDC_IDENTIFYING_TEXT, "");
        // Picking from the list notifies the dialog differently from typing (CBN_SELCHANGE instead
        // of CBN_EDITCHANGE), so enabling the button has to work for both.
        d.SelectCombo(IDC_IDENTIFYING_TEXT, 1);
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Cancel();
    }));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// "Watsn" finds nothing, so the first OK brings up box 22001 and leaves the dialog open. The
// corrected "Watson" then finds records, and only that press ends the dialog with IDOK.
TEST_F(IdentifyingText, NoMatchReturnsInsertOnlyAfterASearchThatFoundRecords)
{
    CNoMatchDlg dlg(m_sciences.c_str(), "Watsn");
    DialogDriver driver;
    driver.Expect(Dialog(kNoMatch).Then([](DialogHandle d) {
        EXPECT_EQ(d.Caption(), "Scan Document: No Matching Records");
        d.Ok();
        ASSERT_TRUE(d.IsOpen());
        d.SetText(IDC_IDENTIFYING_TEXT, "Watson");
        d.Ok();
    }));
    driver.Expect(Box(22001).Press(IDOK));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_GE(dlg.m_results.GetSize(), 1);
    EXPECT_EQ(dlg.m_strIdentifyingText, "Watson");
    EXPECT_EQ(dlg.m_strDatabase, m_sciences.c_str());
    // The corrected text, not the one the dialog was opened with, heads the stored searches.
    EXPECT_EQ(StoredSearch("01"), "Watson");
}

// A button to press and the value DoModal must then return. In the cases listed below the two are
// the same number, which lets the caller tell ignoring one text from ignoring all of them.
struct EndCase {
    int button;
    INT_PTR result;
};

class NoMatchButtons : public IdentifyingText, public testing::WithParamInterface<EndCase> {};

TEST_P(NoMatchButtons, EndTheDialogWithTheirResult)
{
    CNoMatchDlg dlg("", "Whatever");
    DialogDriver driver;
    driver.Expect(Dialog(kNoMatch).Press(GetParam().button));
    EXPECT_EQ(dlg.DoModal(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Buttons, NoMatchButtons,
                         testing::Values(EndCase{IDIGNORE, IDIGNORE}, EndCase{IDIGNORE_ALL, IDIGNORE_ALL},
                                         EndCase{IDCANCEL, IDCANCEL}));

TEST_F(IdentifyingText, BrowseAddsTheChosenDatabaseAndSelectsIt)
{
    CInsertCitationDlg dlg("", "Darwin", kInsertCitation);
    const std::string chosen = m_sciences;
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        // The file dialog is modal, so this click returns only after the second expectation has
        // chosen a file. The two scripts therefore nest, and the next line already sees the new
        // selection.
        d.Click(IDC_BROWSE_DATABASE);
        EXPECT_EQ(d.GetText(IDC_LOOK_IN), "Sciences");
        d.Ok();
    }));
    driver.Expect(FileDialog("Open Database").Then([&](DialogHandle d) { d.ChooseFile(chosen); }));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strDatabase.CompareNoCase(chosen.c_str()), 0);
    EXPECT_TRUE(driver.AllSeen());
}

// With no database selected there is no folder to start from, so the browse dialog takes the
// Database folder beside the stored application path. The test builds such a folder under the
// temporary directory; the program file itself is not created.
TEST_F(IdentifyingText, BrowseFromAllOpenDatabasesStartsInTheDatabaseFolder)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its result with a backslash, so the folder name is appended directly.
    const std::string program = std::string(temp) + "lq5browse\\";
    const std::string databases = program + "Database";
    // The parent has to exist before its subfolder. Removal at the end goes the other way, because
    // RemoveDirectoryA takes only empty folders.
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA(databases.c_str(), nullptr);
    theApp.WriteProfileString(LQ5_SECTION_APPLICATION_OPTIONS, "Application Pathname",
                              (program + "Lq5CiteMgr.exe").c_str());
    CInsertCitationDlg dlg("", "Darwin", kInsertCitation);
    std::string folder;
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.Click(IDC_BROWSE_DATABASE);
        EXPECT_EQ(d.GetText(IDC_LOOK_IN), kAllOpen);  // cancelled: nothing changes
        d.Cancel();
    }));
    driver.Expect(FileDialog("Open Database").Then([&](DialogHandle d) {
        char path[MAX_PATH] = {};
        // Asks the open file dialog which folder it is showing, with the buffer size as wParam.
        // The answer is copied to folder and compared after DoModal has returned.
        SendMessageA(d.hwnd(), CDM_GETFOLDERPATH, MAX_PATH, LPARAM(path));
        folder = path;
        d.Cancel();
    }));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(lstrcmpiA(folder.c_str(), databases.c_str()), 0) << folder;
    // Removes the stored path, so that a later browse does not start in a folder that is about to
    // disappear.
    theApp.WriteProfileString(LQ5_SECTION_APPLICATION_OPTIONS, nullptr, nullptr);
    RemoveDirectoryA(databases.c_str());
    RemoveDirectoryA(program.c_str());
}

// A simple host step: takes every record, the dialog's text for each.
int g_selectCalls = 0;

}  // namespace

// Stands outside the unnamed namespace so that RunInsertCitationDialog can link to it. The
// dialog's results arrive in records and leave through keys and texts.
BOOL SelectMatchingRecords(CString& database, CString& identifyingText, CMatchingRecordList& records,
                           CRecordKeyArray& keys, CStringArray& texts)
{
    ++g_selectCalls;
    // Both arrays grow together, so texts[i] always belongs to keys[i]. With no records, both are
    // left as they were.
    for (int i = 0; i < records.GetSize(); ++i) {
        keys.Add(records[i].m_key);
        texts.Add(identifyingText);
    }
    // False only when there is neither a database nor a record.
    return !database.IsEmpty() || records.GetSize() > 0;
}

namespace {

// database and text go in and come back: the empty database returns as the full path of the entry
// picked in the script, and the host step is called once with the records found.
TEST_F(IdentifyingText, RunInsertCitationDialogHandsTheRecordsToTheHost)
{
    CString database, text = "Turing 1936";
    CRecordKeyArray keys;
    CStringArray texts;
    g_selectCalls = 0;
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.SelectComboText(IDC_LOOK_IN, "Computing");
        d.Ok();
    }));
    // Must come before the dialog opens, or the script would find no "Computing" entry to select.
    theRecentDatabases.Add(m_computing.c_str());
    EXPECT_TRUE(RunInsertCitationDialog(database, text, keys, texts));
    EXPECT_EQ(g_selectCalls, 1);
    EXPECT_EQ(database, m_computing.c_str());
    ASSERT_EQ(keys.GetSize(), 1);
    EXPECT_EQ(keys[0].m_recordId, 1);
    EXPECT_EQ(texts[0], "Turing 1936");
}

// The script edits the text before cancelling, so an accidental copy back to the caller's variable
// would be noticed.
TEST_F(IdentifyingText, RunInsertCitationDialogCancelledChangesNothing)
{
    CString database = m_computing.c_str(), text = "Turing";
    CRecordKeyArray keys;
    CStringArray texts;
    g_selectCalls = 0;
    DialogDriver driver;
    driver.Expect(Dialog(kInsertCitation).Then([](DialogHandle d) {
        d.SetText(IDC_IDENTIFYING_TEXT, "Someone else");
        d.Cancel();
    }));
    EXPECT_FALSE(RunInsertCitationDialog(database, text, keys, texts));
    EXPECT_EQ(database, m_computing.c_str());
    EXPECT_EQ(text, "Turing");
    EXPECT_EQ(g_selectCalls, 0);
    EXPECT_EQ(keys.GetSize(), 0);
}

// The record preview: rich text from a file's current position into a rich edit control.
class CPreviewDlg : public CDialog {
public:
    CPreviewDlg(CFile& file) : CDialog(kPreviewDialog), m_file(file) {}
    // A reference, so the file must outlive the dialog. Its position when the dialog opens decides
    // where reading starts.
    CFile& m_file;

protected:
    // CDialog runs this to fill the controls and again on OK; dx carries the direction of the
    // exchange.
    void DoDataExchange(CDataExchange* dx) override { StreamFileIntoRichEdit(dx, 1041, m_file); }
};

TEST(StreamFileIntoRichEdit, LoadsTheRichTextFromTheFilesPosition)
{
    // Loading the library registers the rich edit window class; without it the template's control,
    // and so the dialog, could not be created.
    HMODULE richEdit = LoadLibraryA("RICHED32.DLL");
    ASSERT_NE(richEdit, nullptr);
    const char bytes[] = "skip{\\rtf1\\ansi Preview of {\\b record} 7.}";
    CMemFile file;
    // One byte less than the array, so that the terminating null is not part of the file.
    file.Write(bytes, sizeof bytes - 1);
    // Skips the four bytes of "skip" and stops at the opening brace. Loading from the start of the
    // file would put other text before the rich text header.
    file.Seek(4, CFile::begin);
    CPreviewDlg dlg(file);
    DialogDriver driver;
    driver.Expect(Dialog(kPreviewDialog).Then([](DialogHandle d) {
        EXPECT_EQ(d.GetText(1041), "Preview of record 7.");
        d.Ok();
    }));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The control must have read the stream to its end, not just enough to show the text.
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

}  // namespace
