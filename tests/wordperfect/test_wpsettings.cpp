// The document settings: their archive byte for byte, their place in the "[RefList]" style's
// contents, the registry defaults of a new document; and the busy dialog driven as a user would.
#include "wp_linked.h"

#include "addinapp.h"
#include "busydlg.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpsettings.h"

#include <afxarch.h>

namespace {

std::vector<BYTE> Bytes(CMemFile& file)
{
    const BYTE* data = file.GetBuffer();
    return std::vector<BYTE>(data, data + file.GetLength());
}

// The tests below address this by offset: magic 0, version 4, database flag 6, strings from 8, the
// reserved block's length 19, the path 23, the set-up length 32 and its bytes 36 to 38, 39 bytes
// in all. Each string has a one-byte length before it; numbers have their low byte first. A change
// of layout has to move the offsets in the cases too.
const std::vector<BYTE> kGolden = {
    0x07, 0x07, 0x93, 0x19,  // magic
    0x01, 0x00,              // version 1
    0x01, 0x00,              // the database path and set-up follow
    0x03, 'O', 'l', 'd',     // database name of older documents
    0x01, '{', 0x01, '}',    // delimiters
    0x02, 'R', 'L',          // reference-list bookmark
    0x00, 0x00, 0x00, 0x00,  // reserved block, empty
    0x08, 'C', ':', '\\', 'a', '.', 'l', 'q', 'd',
    0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03,  // set-up block
};

void Fill(CWPDocumentSettings& s)
{
    s.m_strOldDatabaseName = "Old";
    s.m_strLeftDelimiter = "{";
    s.m_strRightDelimiter = "}";
    s.m_strRefListBookmark = "RL";
    s.m_strDatabasePath = "C:\\a.lqd";
    const BYTE setup[] = {1, 2, 3};
    // Writing leaves the position at 3, yet the golden bytes hold the whole block, so storing may
    // not start from the current position.
    s.m_setup.Write(setup, 3);
}

TEST(DocumentSettingsArchive, IsWrittenByteForByteAndReadsBack)
{
    CWPDocumentSettings written;
    Fill(written);
    CMemFile file;
    {
        // The archive buffers its output and flushes it when destroyed; the inner block ends it
        // before the file's bytes are compared.
        CArchive ar(&file, CArchive::store);
        written.Serialize(ar);
    }
    EXPECT_EQ(Bytes(file), kGolden);

    file.SeekToBegin();
    CWPDocumentSettings read;
    CArchive ar(&file, CArchive::load);
    read.Serialize(ar);
    EXPECT_EQ(read.m_strOldDatabaseName, "Old");
    EXPECT_EQ(read.m_strLeftDelimiter, "{");
    EXPECT_EQ(read.m_strRightDelimiter, "}");
    EXPECT_EQ(read.m_strRefListBookmark, "RL");
    EXPECT_EQ(read.m_strDatabasePath, "C:\\a.lqd");
    EXPECT_EQ(Bytes(read.m_setup), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(read.m_setup.GetPosition(), 0u) << "the set-up is rewound";
    EXPECT_EQ(read.m_nScanType, 0);
}

TEST(DocumentSettingsArchive, BadArchivesFailWithTheirCause)
{
    struct Case {
        const char* name;
        size_t at;                 // bytes of the golden archive replaced from here
        std::vector<BYTE> bytes;   // ... by these
        bool cut;                  // and the rest dropped
        int cause;
    };
    const Case cases[] = {
        {"another magic", 0, {0x08}, false, CArchiveException::badClass},
        {"a later version", 4, {0x02}, false, CArchiveException::badSchema},
        {"a set-up block longer than what is there", 34, {0x05}, false, CArchiveException::endOfFile},
        {"a reserved block longer than what is there", 19, {0xFF, 0xFF, 0xFF, 0x7F}, false,
         CArchiveException::endOfFile},
        {"cut in a string", 10, {}, true, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bytes = kGolden;
        // The bytes are overwritten in place, so the length stays 39 unless the case cuts. For the
        // set-up case, 0x05 at offset 34 is the third byte of the length, which turns 3 into
        // 0x00050003, or 327683, with 3 bytes left to read.
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
        // A cut at 10 keeps the length byte 3 at offset 8 and the 'O' at 9, so the string lacks
        // two of its three characters.
        if (c.cut)
            bytes.resize(c.at);
        // The file reads the vector's memory without owning it, so the vector has to outlive it.
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CWPDocumentSettings settings;
        try {
            settings.Serialize(ar);
            ADD_FAILURE() << "no exception";
        } catch (CArchiveException* e) {
            EXPECT_EQ(e->m_cause, c.cause);
            e->Delete();
        }
    }
}

TEST(DocumentSettingsArchive, WithoutTheDatabaseFlagPathAndSetUpKeepTheirValues)
{
    // The copy ends right after the reserved block's length, where the path would begin. With the
    // flag at offset 6 cleared, a reader that still went for the path would run into the end of
    // the file and throw.
    std::vector<BYTE> bytes(kGolden.begin(), kGolden.begin() + 23);
    bytes[6] = 0;
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CWPDocumentSettings settings;
    settings.m_strDatabasePath = "C:\\kept.lqd";
    settings.Serialize(ar);
    EXPECT_EQ(settings.m_strDatabasePath, "C:\\kept.lqd");
    EXPECT_EQ(settings.m_setup.GetLength(), 0u);
    EXPECT_EQ(settings.m_strRefListBookmark, "RL");
}

class Settings : public LinkedWPTest {
protected:
    void SetUp() override
    {
        LinkedWPTest::SetUp();
        theApp.SetRegistryKey("Ombrelle");
        theApp.SetProfileName("Lorvane 5");
        lq5test::DeleteRegSection("Quillset");
    }
    // Initialised with the fixture, before SetUp runs, so it sees the section as it was before
    // SetUp deletes it.
    lq5test::RegistrySnapshot m_saved{std::string(lq5test::kProfileKey) + "\\Quillset"};
};

TEST_F(Settings, ANewDocumentTakesTheRegistrysDefaults)
{
    doc().Load("abc");
    // Render marks the anchor with ^ and the insertion point with |, so 1 and 2 select the "b".
    doc().anchor = 1;
    doc().pos = 2;
    CWPDocumentSettings settings;
    settings.Load();
    EXPECT_EQ(settings.m_strLeftDelimiter, "{");
    EXPECT_EQ(settings.m_strRightDelimiter, "}");
    EXPECT_EQ(settings.m_strDatabasePath, "");
    EXPECT_EQ(settings.m_nScanType, 0);
    EXPECT_EQ(settings.m_setup.GetLength(), 0u);
    EXPECT_EQ(doc().Render(), "a^b|c") << "the user's selection is as it was";
    EXPECT_TRUE(doc().bookmarks.empty());

    lq5test::SetRegString("Quillset", "Left Delimiter", "<<");
    lq5test::SetRegString("Quillset", "Default Database", "C:\\d.lqd");
    // The set-up is kept as hex text, two digits a byte: the four characters here load as the two
    // bytes 0x0A and 0x0B.
    lq5test::SetRegString("Quillset", "Bibliography Setup", "0A0B");
    lq5test::SetRegDword("Quillset", "Scan Type", 1);
    lq5test::SetRegDword("Quillset", "Generate After Scan", 1);
    CWPDocumentSettings fromRegistry;
    fromRegistry.Load();
    EXPECT_EQ(fromRegistry.m_strLeftDelimiter, "<<");
    EXPECT_EQ(fromRegistry.m_strDatabasePath, "C:\\d.lqd");
    EXPECT_EQ(Bytes(fromRegistry.m_setup), (std::vector<BYTE>{0x0A, 0x0B}));
    EXPECT_EQ(fromRegistry.m_nScanType, 1);
    EXPECT_TRUE(fromRegistry.m_bGenerateAfterScan);
}

TEST_F(Settings, SavedSettingsLieInTheRefListStyleAndReadBack)
{
    doc().Load("abc");
    doc().anchor = 1;
    doc().pos = 2;
    CWPDocumentSettings settings;
    Fill(settings);
    settings.m_nRevertFormat = 1;
    settings.Save();
    settings.m_strLeftDelimiter = "[[";
    settings.Save();  // replaces the first settings code

    EXPECT_EQ(doc().styles, std::vector<std::string>{"[RefList]"});
    EXPECT_EQ(doc().styleDescription, "Lorvane - Reference List");
    EXPECT_EQ(doc().RenderContents("[RefList]"), "{EAF6:42}");
    const std::vector<uint8_t>& payload = doc().styleContents["[RefList]"].at(0).Payload();
    // The payload is a two-byte prefix, 01 80, then the archive: 2 + 39 + 1 = 42, the length
    // Render shows after EAF6. The extra byte comes from "[[", one character longer than the
    // golden "{".
    ASSERT_EQ(payload.size(), 2 + kGolden.size() + 1);
    EXPECT_EQ(payload[0], 0x01);
    EXPECT_EQ(payload[1], 0x80);
    EXPECT_EQ(doc().Render(), "a^b|c") << "the user's selection is as it was";
    EXPECT_TRUE(doc().bookmarks.empty());
    EXPECT_EQ(lq5test::GetReg("Quillset", "Default Database"), "C:\\a.lqd");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Revert Format"), "1");

    // The registry is made to disagree with what was saved, so the values read back show their
    // source: the scan type stays 0 against the registry's 1, while the revert format follows the
    // registry's 0 and not the saved 1.
    lq5test::SetRegDword("Quillset", "Scan Type", 1);
    lq5test::SetRegDword("Quillset", "Revert Format", 0);
    CWPDocumentSettings read;
    read.Load();
    EXPECT_EQ(read.m_strLeftDelimiter, "[[");
    EXPECT_EQ(read.m_strOldDatabaseName, "Old");
    EXPECT_EQ(read.m_strDatabasePath, "C:\\a.lqd");
    EXPECT_EQ(Bytes(read.m_setup), (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(read.m_nScanType, 0) << "stored settings scan identifying texts";
    EXPECT_EQ(read.m_nRevertFormat, 0) << "always from the registry";
    EXPECT_EQ(doc().Render(), "a^b|c");
}

TEST_F(Settings, AFailedWriteClosesTheStyleEditAndGivesTheSelectionBack)
{
    for (bool editorWindow : {true, false}) {
        SCOPED_TRACE(editorWindow);
        host.styleEditorWindow = editorWindow;
        doc().Load("abc");
        doc().styles = {"[RefList]"};
        doc().styleContents["[RefList]"] = {};
        doc().anchor = 1;
        doc().pos = 2;
        // The fault strikes when the style is already open for editing, so the way out has to
        // close that edit, with or without an editor window according to the pass, and return to
        // the body.
        host.Inject(1062, 1, -95);  // writing the data code
        CWPDocumentSettings settings;
        try {
            theWPDocument.WriteDocumentSettings(settings);
            ADD_FAILURE() << "no exception";
        } catch (WPAPIException* e) {
            e->Delete();
        }
        EXPECT_FALSE(doc().inStyleContents);
        EXPECT_TRUE(doc().editingStyle.empty());
        EXPECT_EQ(doc().styleEditor, nullptr);
        EXPECT_EQ(doc().RenderContents("[RefList]"), "") << "nothing kept";
        EXPECT_EQ(doc().Render(), "a^b|c");
        EXPECT_TRUE(doc().bookmarks.empty());
    }
}

TEST_F(Settings, TheScanOptionsGoToTheRegistryOnly)
{
    CWPDocumentSettings settings;
    settings.m_strLeftDelimiter = "<";
    settings.m_strRightDelimiter = ">";
    settings.m_nScanType = 1;
    settings.m_bGenerateAfterScan = TRUE;
    Mark();
    settings.SaveScanSettings();
    // No command reached WordPerfect, so these options leave the settings stored in the document
    // as they were.
    EXPECT_TRUE(CallsSinceMark().empty());
    EXPECT_EQ(lq5test::GetReg("Quillset", "Left Delimiter"), "<");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Right Delimiter"), ">");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Scan Type"), "1");
    EXPECT_EQ(lq5test::GetReg("Quillset", "Generate After Scan"), "1");
}

using BusyDialog = LinkedWPTest;

TEST_F(BusyDialog, ShowsTheStatusDisablesWordPerfectAndStopsTheWalk)
{
    lq5test::DialogDriver driver;
    lq5test::DialogHandle shown;
    // KeepOpen leaves the dialog up when the script step returns, and the copied handle lets the
    // test read and click it later.
    driver.Expect(lq5test::Dialog(IDD_WP_BUSY).Then([&](lq5test::DialogHandle d) {
        d.KeepOpen();
        shown = d;
    }));
    {
        CBusyDlg busy;
        ASSERT_TRUE(busy.Create());
        EXPECT_FALSE(IsWindowEnabled(host.window));
        EXPECT_EQ(GetWindow(busy.GetSafeHwnd(), GW_OWNER), host.window);
        EXPECT_TRUE(busy.SetStatus(""));  // runs the driver's script
        ASSERT_TRUE(shown.IsOpen());
        EXPECT_EQ(shown.Caption(), "Lorvane: Quillset");
        EXPECT_EQ(shown.GetText(IDC_WP_BUSY_STATUS), "Generating Citations and Reference List...");
        EXPECT_TRUE(busy.SetStatus("Citation 3"));
        EXPECT_EQ(shown.GetText(IDC_WP_BUSY_STATUS), "Citation 3");
        // An empty status only lets messages through and asks whether to go on; the text on show
        // stays.
        EXPECT_TRUE(busy.SetStatus(""));
        EXPECT_EQ(shown.GetText(IDC_WP_BUSY_STATUS), "Citation 3");

        shown.Click(IDCANCEL);  // Stop
        // After Stop the next SetStatus answers FALSE, which is how a running walk learns that it
        // has to end.
        EXPECT_FALSE(busy.SetStatus("Citation 4"));
        EXPECT_TRUE(busy.IsCancelled());
    }  // destroyed with its owner: WordPerfect takes input again
    EXPECT_FALSE(shown.IsOpen());
    EXPECT_TRUE(IsWindowEnabled(host.window));
    EXPECT_TRUE(driver.AllSeen());
}

TEST_F(BusyDialog, DestroyWindowEnablesWordPerfectAgain)
{
    lq5test::DialogDriver driver;
    driver.OnDialog(IDD_WP_BUSY, [](lq5test::DialogHandle d) { d.KeepOpen(); });
    CBusyDlg busy;
    ASSERT_TRUE(busy.Create());
    EXPECT_TRUE(busy.SetStatus("x"));
    // Here the window goes while the object lives on: ending it explicitly has to enable
    // WordPerfect just as the destructor does, and leaves a null handle.
    EXPECT_TRUE(busy.DestroyWindow());
    EXPECT_TRUE(IsWindowEnabled(host.window));
    EXPECT_EQ(busy.GetSafeHwnd(), nullptr);
}

TEST_F(BusyDialog, AnEndingMessageLoopStopsTheWalk)
{
    lq5test::DialogDriver driver;
    driver.OnDialog(IDD_WP_BUSY, [](lq5test::DialogHandle d) { d.KeepOpen(); });
    CBusyDlg busy;
    ASSERT_TRUE(busy.Create());
    PostQuitMessage(0);
    EXPECT_FALSE(busy.SetStatus("x"));
    MSG msg;
    // PM_REMOVE also takes the quit out of the queue, where it would end the next message loop run
    // on this thread.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "left for the outer loop";
}

}  // namespace
