// Document variables with their registry fallbacks, the set-up text, and the reference-list
// bookmark.
#include "word_registry_fixture.h"

#include "bibsetup.h"
#include "regfixture.h"
#include "worddocvars.h"

#include <memory>

namespace {

// Closes each message box that opens on this thread, keeping its text.
class MessageBoxCloser {
public:
    // Only one closer can be in use at a time: the hook is a plain callback with no user data, so
    // it finds its object through s_self.
    MessageBoxCloser()
    {
        s_self = this;
        // The hook covers the current thread only, so the code under test has to raise its box on
        // the thread that made the closer.
        m_hook = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxCloser()
    {
        UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    std::vector<std::string> texts;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        if (code == HCBT_ACTIVATE)
            GetClassNameA(box, cls, sizeof cls);
        // Other windows of the thread are activated too, so only the dialog class "#32770" counts.
        // A box can be activated more than once, and m_last keeps its text from being stored
        // twice.
        if (code == HCBT_ACTIVATE && s_self && box != s_self->m_last && strcmp(cls, "#32770") == 0) {
            s_self->m_last = box;
            char text[1024] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            s_self->texts.push_back(text);
            // The click is posted, not sent: the box is still being activated here, and its own
            // message loop picks up IDOK once it runs.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        // Passing the call on lets the activation go ahead, as a nonzero result from a CBT hook
        // would stop it.
        return CallNextHookEx(s_self ? s_self->m_hook : nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
    HWND m_last = nullptr;
    static MessageBoxCloser* s_self;
};
MessageBoxCloser* MessageBoxCloser::s_self = nullptr;

class DocVars : public WordRegistryTest {};

TEST_F(DocVars, DefaultDatabaseComesFromTheDocumentThenTheRegistry)
{
    CString cache;
    EXPECT_STREQ(GetDefaultDatabase(cache), "");
    WriteQuillsetString("Default Database", "C:\\db\\reg.lqd");
    cache.Empty();
    EXPECT_STREQ(GetDefaultDatabase(cache), "C:\\db\\reg.lqd");
    // The cache still holds the registry's path from the call above, so this new variable stays
    // unseen until the cache is emptied.
    doc().variables["LQ4DatabaseDefault"] = "C:\\db\\doc.lqd";
    EXPECT_STREQ(GetDefaultDatabase(cache), "C:\\db\\reg.lqd") << "the cache answers first";
    cache.Empty();
    EXPECT_STREQ(GetDefaultDatabase(cache), "C:\\db\\doc.lqd");

    // Setting a value writes both places, the document variable and the registry.
    SetDefaultDatabase(cache, "C:\\db\\other.lqd");
    EXPECT_EQ(doc().variables["LQ4DatabaseDefault"], "C:\\db\\other.lqd");
    EXPECT_STREQ(ReadQuillsetString("Default Database", ""), "C:\\db\\other.lqd");
    Mark();
    SetDefaultDatabase(cache, "C:\\db\\other.lqd");
    EXPECT_TRUE(CallsSinceMark().empty()) << "the same value changes nothing";
    // This differs from the stored path in case alone and is still written, so the test for
    // "unchanged" is an exact comparison.
    SetDefaultDatabase(cache, "C:\\DB\\OTHER.LQD");
    EXPECT_EQ(doc().variables["LQ4DatabaseDefault"], "C:\\DB\\OTHER.LQD") << "case counts";
}

TEST_F(DocVars, DelimitersFallBackToTheRegistryThenToBrackets)
{
    CString left, right;
    // The nines are not defaults, so the zeros expected below prove that the call filled both
    // values in.
    int scanType = 9, generate = 9;
    ReadScanSettings(left, right, scanType, generate);
    EXPECT_STREQ(left, "[");
    EXPECT_STREQ(right, "]");
    EXPECT_EQ(scanType, 0);
    EXPECT_EQ(generate, 0);

    WriteScanSettings("{", "}", 1, 1);
    EXPECT_EQ(doc().variables["LQDelimStart"], "{");
    EXPECT_EQ(doc().variables["LQDelimEnd"], "}");

    // A second document without the variables takes the registry's values.
    host.Reset();
    ReadScanSettings(left, right, scanType, generate);
    EXPECT_STREQ(left, "{");
    EXPECT_STREQ(right, "}");
    EXPECT_EQ(scanType, 1);
    EXPECT_EQ(generate, 1);

    // The delimiters are looked up one by one: the left comes from this variable, while the right
    // is still the "}" that went to the registry.
    doc().variables["LQDelimStart"] = "<<";
    int revert = 7;
    ReadRevertSettings(revert, left, right);
    EXPECT_EQ(revert, 0);
    EXPECT_STREQ(left, "<<");
    EXPECT_STREQ(right, "}");
    WriteRevertSettings(1, "(", ")");
    EXPECT_EQ(ReadQuillsetInt("Revert Format", 0), 1);
    EXPECT_EQ(doc().variables["LQDelimEnd"], ")");
    EXPECT_STREQ(ReadQuillsetString("Left Delimiter", ""), "(");
}

// The smallest type that the setup functions can store: a count followed by raw bytes, which makes
// the expected hex easy to work out by hand.
struct Blob {
    std::string bytes;
    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD(bytes.size()));
            ar.Write(bytes.data(), UINT(bytes.size()));
        } else {
            // The count has to be read first, since it sizes the buffer that ReadExact then fills.
            const DWORD n = ar.ReadCount(1);
            bytes.resize(n);
            ar.ReadExact(bytes.data(), n);
        }
    }
};

TEST_F(DocVars, SetupTravelsAsHexInTheDocumentAndTheRegistry)
{
    // The explicit length is needed because the first byte is zero, and a plain C string would end
    // there.
    Blob setup{std::string("\x00\xAB\x7F", 3)};
    WriteBibliographySetup(setup);
    // Each byte becomes two upper-case digits. The count 3 is a 16-bit value, low byte first,
    // giving 0300, and the data follows as 00AB7F.
    EXPECT_EQ(doc().variables["LQ4SetupInfo"], "030000AB7F");
    EXPECT_STREQ(ReadQuillsetString("Bibliography Setup", ""), "030000AB7F");

    Blob read;
    ReadBibliographySetup(read);
    EXPECT_EQ(read.bytes, setup.bytes);

    host.Reset();  // a new document: the registry's copy
    Blob fromRegistry;
    ReadBibliographySetup(fromRegistry);
    EXPECT_EQ(fromRegistry.bytes, setup.bytes);

    // In MFC's count format FFFF announces a longer count, but only one byte is left, so the data
    // runs out. The read has to return normally and leave no Word exception alive.
    doc().variables["LQ4SetupInfo"] = "FFFF00";  // damaged: ignored
    Blob damaged{"kept"};
    ReadBibliographySetup(damaged);
    EXPECT_TRUE(WDWordAPIException::IsAlive() == FALSE);
}

TEST_F(DocVars, BibliographySetupComesBackFromTheDocument)
{
    CBibliographySetup setup;
    setup.m_fontFace = "Arial";
    setup.m_fontSize = 14;
    setup.m_citationFormat.m_prefix = CStyledText("[");
    WriteBibliographySetup(setup);
    host.Reset();  // the document keeps it; the registry has it too
    doc().variables["LQ4SetupInfo"] = ReadQuillsetString("Bibliography Setup", "").str();
    // Blanking the registry's copy, after it has been moved into the document variable, leaves the
    // document as the only source for the read.
    WriteQuillsetString("Bibliography Setup", "");
    CBibliographySetup read;
    ReadBibliographySetup(read);
    EXPECT_STREQ(read.m_fontFace, "Arial");
    EXPECT_EQ(read.m_fontSize, 14);
    EXPECT_STREQ(read.m_citationFormat.m_prefix.GetText(), "[");
}

TEST_F(DocVars, LargeSetupIsReadBackWholeAndTooLargeIsRefused)
{
    // The digits are (2 count bytes + 20000) * 2 = 40004.
    Blob big{std::string(20000, 'q')};  // 40004 hex digits: above the usual buffer
    WriteBibliographySetup(big);
    Blob read;
    ReadBibliographySetup(read);
    EXPECT_EQ(read.bytes.size(), big.bytes.size());

    Blob huge{std::string(40000, 'z')};
    // The closer has to exist before the write, because the refusal opens a modal box that would
    // otherwise wait for a user.
    MessageBoxCloser closer;
    bool refused = false;
    try {
        WriteBibliographySetup(huge);
    } catch (CUserException* e) {
        refused = true;
        // MFC exceptions caught by pointer are released with Delete, not with the delete operator.
        e->Delete();
    }
    EXPECT_TRUE(refused);
    ASSERT_EQ(closer.texts.size(), 1u) << closer.texts[0] << " / " << closer.texts.back();
    EXPECT_NE(closer.texts[0].find("too long"), std::string::npos) << closer.texts[0];
    EXPECT_EQ(doc().variables["LQ4SetupInfo"].size(), 40004u) << "the readable copy stays";
}

TEST_F(DocVars, BookmarkNamesFollowTheFileName)
{
    // The name is "LQRefList_" plus the file name without its folder and last extension.
    // Everything but ASCII letters, digits and underscores turns into an underscore, so " #2 ("
    // becomes "__2__". The prefix takes 10 of the 40 characters Word allows, which leaves 30 for
    // the file name.
    struct Row {
        const char* path;
        const char* name;
    } rows[] = {
        {"C:\\Docs\\Chapter #2 (final).doc", "LQRefList_Chapter__2__final_"},
        {"", "LQRefList_"},
        {"C:\\Docs\\Abc.Def.rtf", "LQRefList_Abc_Def"},
        {"D:\\x\\\xE9t\xE9.doc", "LQRefList__t_"},
        {"C:\\A_very_long_document_name_that_goes_on_and_on.doc", "LQRefList_A_very_long_document_name_that"},
        // Forty characters are kept whole; one more is cut.
        {"C:\\A_title_of_exactly_thirty_char.doc", "LQRefList_A_title_of_exactly_thirty_char"},
        {"C:\\A_title_of_exactly_thirty_chars.doc", "LQRefList_A_title_of_exactly_thirty_char"},
    };
    for (const Row& row : rows) {
        doc().fileName = row.path;
        const CString name = MakeRefListBookmarkName();
        EXPECT_STREQ(name, row.name) << row.path;
        EXPECT_LE(name.GetLength(), 40);
        // The name is also stored in the document, under the variable that GetRefListBookmarkName
        // looks up.
        EXPECT_EQ(doc().variables["LQRefListBookmark"], row.name);
        EXPECT_EQ(ErrorOf([&] { theWordAPI.AddBookmark(name); }), 0) << "Word takes the name " << row.name;
    }
}

TEST_F(DocVars, RefListBookmarkIsTheNamedOneWhileItExists)
{
    EXPECT_STREQ(GetRefListBookmarkName(), "LQRefList");
    doc().variables["LQRefListBookmark"] = "LQRefList_Paper";
    EXPECT_STREQ(GetRefListBookmarkName(), "LQRefList") << "named but gone";
    // An empty range at the start of the text is enough, since the lookup asks only whether the
    // bookmark exists.
    doc().bookmarks["LQRefList_Paper"] = {simword::kMain, 0, 0};
    EXPECT_STREQ(GetRefListBookmarkName(), "LQRefList_Paper");
}

TEST_F(DocVars, SelectionInRefListByBookmarkComparison)
{
    // The double brackets mark the bookmark and take no room in the text. "Body text." and its
    // line break fill 0 to 11, and the two entries of 12 characters each run from 11 to 35.
    doc().SetText(simword::kMain, "Body text.\n[[LQRefList: Smith 1990.\nJones 1991.\n]]");
    // A bare insertion point on either edge counts as outside, while a selection that shares text
    // with the list counts as inside, even if it begins before it.
    struct Row {
        long start, end;
        BOOL inside;
    } rows[] = {
        {0, 4, FALSE},    // before the list
        {11, 11, FALSE},  // at its start
        {12, 15, TRUE},   // inside
        {5, 15, TRUE},    // overlapping its start
        {35, 35, FALSE},  // at its end
        {11, 35, TRUE},   // the whole list
    };
    for (const Row& row : rows) {
        doc().Select(row.start, row.end);
        EXPECT_EQ(IsSelectionInRefList(), row.inside) << row.start << "-" << row.end;
    }
    doc().bookmarks.clear();
    // The same selection was inside the list above, so the missing bookmark alone changes the
    // answer.
    doc().Select(12, 15);
    EXPECT_FALSE(IsSelectionInRefList()) << "a document without a list";
}

TEST(EscapeFindText, EscapesWordsPatternCharacters)
{
    EXPECT_STREQ(EscapeFindText("{"), "\\{");
    EXPECT_STREQ(EscapeFindText("%"), "\\%");
    EXPECT_STREQ(EscapeFindText("a b"), "a b");
    // Each of these 15 characters gets a backslash in front, the backslash itself included, so the
    // result has 30.
    EXPECT_STREQ(EscapeFindText("?*[]!{}@<>()\\$%"),
                 "\\?\\*\\[\\]\\!\\{\\}\\@\\<\\>\\(\\)\\\\\\$\\%");
    // Characters with no special meaning in a pattern pass through unchanged, including those
    // above the ASCII range.
    EXPECT_STREQ(EscapeFindText("\xE9#"), "\xE9#");
}

}  // namespace
