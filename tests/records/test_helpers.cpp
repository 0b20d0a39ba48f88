// Fonts, combo fillers on real combo boxes, hex text, paths, free space, and the two ways a
// command stops or reports.
#include <gtest/gtest.h>

#include "archive_util.h"
#include "helpers.h"

#include <set>
#include <vector>

namespace {

// A hidden parent window with one drop-down combo box.
class ComboFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_parent, nullptr);
        // The height of 200 includes the drop-down list, not just the edit field. The combo box
        // goes away with its parent in TearDown.
        m_combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VSCROLL | CBS_DROPDOWN, 0, 0,
                                  150, 200, m_parent, HMENU(1066), GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_combo, nullptr);
    }
    void TearDown() override { DestroyWindow(m_parent); }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        const int n = int(SendMessageA(m_combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT does not know the buffer's size, so items have to stay below 64
            // characters.
            char text[64] = "";
            SendMessageA(m_combo, CB_GETLBTEXT, i, LPARAM(text));
            items.emplace_back(text);
        }
        return items;
    }

    HWND m_parent = nullptr;
    HWND m_combo = nullptr;
};

TEST_F(ComboFixture, FontSizes)
{
    // An item left over from before shows whether the filler clears the box first.
    SendMessageA(m_combo, CB_ADDSTRING, 0, LPARAM("old"));
    FillFontSizeCombo(m_combo);
    EXPECT_EQ(Items(), (std::vector<std::string>{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26",
                                                 "28", "36", "48", "72"}));
}

TEST_F(ComboFixture, FontNamesFromTheDefaultPrinter)
{
    SendMessageA(m_combo, CB_ADDSTRING, 0, LPARAM("old"));
    // The device context only tells whether there is a default printer; the result decides which
    // of two behaviours is checked, so the test runs on machines with and without one.
    HDC printer = CreatePrinterDC();
    if (!printer) {
        // No default printer: the list stays as it was, and no face has a known charset.
        EXPECT_FALSE(FillFontNameCombo(m_combo));
        EXPECT_EQ(Items(), std::vector<std::string>{"old"});
        // An arbitrary marker: a failed lookup must leave the caller's variable untouched.
        BYTE charset = 0xAA;
        for (const char* face : {"Arial", "Tahoma", "Symbol", "Times New Roman"})
            EXPECT_FALSE(LookupFontCharset(face, charset)) << face;
        EXPECT_EQ(charset, 0xAA);
        return;
    }
    DeleteDC(printer);
    EXPECT_TRUE(FillFontNameCombo(m_combo));
    const std::vector<std::string> items = Items();
    ASSERT_FALSE(items.empty());
    std::set<std::string> folded;
    for (std::string item : items) {
        EXPECT_NE(item, "old");
        // Upper-casing each name before inserting it makes the set refuse two entries that differ
        // only in capitals.
        CharUpperA(item.data());
        EXPECT_TRUE(folded.insert(item).second) << item;
    }
    // Every listed face has a charset; the same face with other capitals has none.
    BYTE charset = 0;
    EXPECT_TRUE(LookupFontCharset(items[0].c_str(), charset));
    std::string other = items[0];
    CharLowerA(other.data());
    // A name without capitals lowers to itself and would be found, so there is nothing to check in
    // that case.
    if (other != items[0]) {
        EXPECT_FALSE(LookupFontCharset(other.c_str(), charset));
    }
}

TEST(Fonts, EmptyFaceHasNoCharset)
{
    BYTE charset = 7;
    EXPECT_FALSE(LookupFontCharset("", charset));
    EXPECT_FALSE(LookupFontCharset(nullptr, charset));
    EXPECT_EQ(charset, 7);
}

TEST(Fonts, MakeLogFont)
{
    ASSERT_GT(theScreenPixelsPerInch, 0);
    const LOGFONTA lf = MakeLogFont("MS Sans Serif", 8, FALSE, FALSE, FALSE);
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch, 8 points are 8 * 96 / 72 = 10.67, which MulDiv rounds to 11.
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, theScreenPixelsPerInch, 72));
    if (theScreenPixelsPerInch == 96) {
        EXPECT_EQ(lf.lfHeight, -11);
    }
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(lf.lfWidth, 0);

    const LOGFONTA bold = MakeLogFont("A face name that is far longer than thirty-one", 10, TRUE, TRUE, TRUE);
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_TRUE(bold.lfItalic);
    EXPECT_TRUE(bold.lfUnderline);
    // The face field holds 32 characters including the NUL, so a longer name is cut to 31.
    EXPECT_EQ(strlen(bold.lfFaceName), 31u);
}

TEST(Hex, Numbers)
{
    // Eight digits and the NUL; the formatter pads with zeros to the full width.
    char buffer[9];
    FormatHex32(buffer, 43981);
    EXPECT_STREQ(buffer, "0000ABCD");
    FormatHex32(buffer, 0xFEDCBA98);
    EXPECT_STREQ(buffer, "FEDCBA98");
    EXPECT_EQ(ParseHex32("0000ABCD"), 43981u);
    // Parsing takes eight digits and ignores what follows, so a number can be read from the front
    // of a longer text.
    EXPECT_EQ(ParseHex32("FEDCBA98tail"), 0xFEDCBA98u);
}

TEST(Hex, Files)
{
    CMemFile empty;
    char out[16] = "junk";
    EncodeHex(out, empty);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(EncodeHex(empty), "");

    CMemFile file;
    const BYTE bytes[] = {0x00, 0xAB, 0x7F};
    file.Write(bytes, 3);
    EncodeHex(out, file);
    EXPECT_STREQ(out, "00AB7F");
    // Writing left the position at 3, yet the encoding covered the whole file and rewound it. That
    // is why the second call below gives the same text.
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_EQ(EncodeHex(file), "00AB7F");

    // Two digits make a byte, and a last digit without a partner is dropped: "00AB7" gives only 00
    // AB. The decoded file is left at its start, ready to be read.
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"00AB7F", {0x00, 0xAB, 0x7F}},
        {"00AB7", {0x00, 0xAB}},
        {"", {}},
        {"FF10", {0xFF, 0x10}},
    };
    for (const Case& c : cases) {
        CMemFile decoded;
        DecodeHex(decoded, c.text);
        EXPECT_EQ(decoded.GetPosition(), 0u);
        EXPECT_EQ(Bytes(decoded.GetBuffer(), decoded.GetBuffer() + decoded.GetLength()), c.bytes) << c.text;
    }
}

TEST(Hex, LongArchivesRoundTrip)
{
    CMemFile file;
    Bytes bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = BYTE(i * 7 + 3);
    file.Write(bytes.data(), UINT(bytes.size()));
    const CString text = EncodeHex(file);
    ASSERT_EQ(text.GetLength(), 10000);
    CMemFile back;
    DecodeHex(back, text);
    EXPECT_EQ(Bytes(back.GetBuffer(), back.GetBuffer() + back.GetLength()), bytes);
}

TEST(Paths, Parts)
{
    // Only the last dot starts the extension, which keeps its dot. The folder keeps its closing
    // backslash, and a network path has no drive, so the server and share count as part of the
    // folder.
    struct Case {
        const char* path;
        const char *drive, *folder, *name, *extension;
    } cases[] = {
        {"C:\\Docs\\Refs\\my.lib.lqd", "C:", "\\Docs\\Refs\\", "my.lib", ".lqd"},
        {"refs.lqd", "", "", "refs", ".lqd"},
        {"D:\\", "D:", "\\", "", ""},
        {"\\\\server\\share\\x", "", "\\\\server\\share\\", "x", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const CPathParts parts(c.path);
        EXPECT_EQ(parts.m_drive, c.drive) << c.path;
        EXPECT_EQ(parts.m_folder, c.folder) << c.path;
        EXPECT_EQ(parts.m_name, c.name) << c.path;
        EXPECT_EQ(parts.m_extension, c.extension) << c.path;
    }
    // A name too long for its part is not copied past it.
    const std::string longName = "C:\\dir\\" + std::string(400, 'n') + ".lqd";
    const CPathParts parts(longName.c_str());
    EXPECT_LE(parts.m_name.GetLength(), 255);
}

TEST(Disk, FreeBytesAreCapped)
{
    // The cap is 2^31 - 1, the largest signed 32-bit value, so larger amounts of free space read
    // as that number. The function takes a file's full path and does not need the file to exist.
    EXPECT_LE(GetDiskFreeBytes("C:\\file.lqd"), 2147483647u);
    EXPECT_GT(GetDiskFreeBytes("C:\\file.lqd"), 0u);
    // A drive that is not there must not look full.
    EXPECT_EQ(GetDiskFreeBytes("Q:\\nowhere\\file.lqd"), 2147483647u);
}

// Records every message box the framework shows, answering OK.
class RecordingApp : public CWinApp {
public:
    // Nothing hands this object to the code under test: constructing a CWinApp makes it the
    // current application, and the framework sends its message boxes there. No window opens, so
    // the tests do not wait for a click.
    int DoMessageBox(LPCSTR text, UINT type, UINT) override
    {
        shown.emplace_back(text);
        types.push_back(type);
        return IDOK;
    }
    std::vector<std::string> shown;
    std::vector<UINT> types;
};

TEST(Commands, MessageBoxAndAbort)
{
    RecordingApp app;
    bool user = false;
    try {
        // The two texts fill the places in the framework's message. After the box is shown, the
        // user exception unwinds to the caller, which has to delete it.
        MessageBoxAndAbort(AFX_IDP_PARSE_INT_RANGE, "1", "45");
    } catch (CUserException* e) {
        user = true;
        e->Delete();
    }
    EXPECT_TRUE(user);
    ASSERT_EQ(app.shown.size(), 1u);
    EXPECT_EQ(app.shown[0], "Please enter an integer between 1 and 45.");
    // The low four bits hold the set of buttons; the mask leaves the icon bits out of the
    // comparison.
    EXPECT_EQ(app.types[0] & 0xF, UINT(MB_OK));
}

TEST(Commands, ReportExceptionIfNeeded)
{
    RecordingApp app;
    // These exceptions live on the stack and are passed on without being thrown, so nothing here
    // may call Delete on them.
    CUserException user;
    COleDispatchException silent("", 0, 0);
    COleDispatchException told("The database is not open.", 0, 0);
    CArchiveException archive(CArchiveException::endOfFile);
    for (const CException* e : {static_cast<const CException*>(&user), static_cast<const CException*>(&silent),
                                static_cast<const CException*>(&told), static_cast<const CException*>(&archive)})
        ReportExceptionIfNeeded(e);
    // Four go in and two boxes come out, in order: the user exception and the dispatch exception
    // without text stay silent. The archive error has no file name, so the message says "an
    // unnamed file".
    EXPECT_EQ(app.shown, (std::vector<std::string>{"The database is not open.",
                                                   "An attempt was made to access an unnamed file past its end."}));
}

TEST(Text, UpperCaseAndLetters)
{
    // The accented letters are single bytes of a Western code page, so the expected capitals
    // depend on the system's ANSI code page.
    CString text("caf\xE9 d\xFCr 12");
    UpperCaseText(text);
    EXPECT_EQ(text, "CAF\xC9 D\xDCR 12");
    char raw[] = "abc";
    // The overload for a plain buffer changes it in place, so it needs a writable array and not a
    // literal.
    UpperCaseText(raw);
    EXPECT_STREQ(raw, "ABC");
    EXPECT_TRUE(IsLetter('a'));
    EXPECT_TRUE(IsLetter('\xE9'));
    EXPECT_FALSE(IsLetter('1'));
    EXPECT_FALSE(IsLetter(' '));
}

}  // namespace
