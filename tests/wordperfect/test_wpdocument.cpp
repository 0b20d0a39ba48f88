// The document model through the simulated WordPerfect: citations written as the paired style
// and data code and read back, the selection kept whole around them, bookmarks and pasting.
#include "wp_linked.h"

#include "citation.h"
#include "wpapi.h"
#include "wpdatacode.h"
#include "wpdocument.h"

#include <afxarch.h>
#include <afxfile.h>

#include <cstdio>

namespace {

// Runs theWPDocument against the simulated WordPerfect, from writing and reading citations to
// widening selections, looking up bookmarks and styles, and pasting rich text. A test loads a body
// written in the notation that Render prints, sets anchor and pos, calls one operation and
// compares the body, the selection or the logged calls. Positions count items, where a character,
// an opening or closing style code and a data code take one each. A written citation is thus an
// opening code, its text, a closing code and the data code, and many expected numbers follow from
// that layout. Failures are brought about with host.Inject, which makes a chosen command return an
// error status.
class Document : public LinkedWPTest {
protected:
    // "(Smith, 1990)" with "Smith" in italics, citing record 42.
    static CCitation SmithCitation()
    {
        CStyleRunArray runs;
        CStyleRun run;
        // The run lengths 1, 5 and 7 cover "(", "Smith" and ", 1990)", together the 13 characters
        // of the text.
        runs.Add(run.Set(0, 0, "", 1, 0, 0));
        runs.Add(run.Set(STYLE_ITALIC, 0, "", 5, 0, 0));
        runs.Add(run.Set(0, 0, "", 7, 0, 0));
        return CCitation(CStyledText(CString("(Smith, 1990)"), runs), CRecordKey(42, "C:\\refs\\main.lqd"),
                         CStyledText("{Smith 1990}"));
    }
    // The payload of the data code at `index` of the body.
    const std::vector<uint8_t>& Payload(size_t index) { return doc().items.at(index).Payload(); }
    // The insertion point ends at `to`, so passing the larger index first makes a selection drawn
    // backwards. The anchor is signed because -1 stands for no selection.
    void Select(size_t from, size_t to)
    {
        doc().anchor = long(from);
        doc().pos = to;
    }
};

TEST_F(Document, ACitationIsItsStyledTextThenItsDataCodeAndReadsBack)
{
    doc().Load("see (Smith 1990) here");
    // Items 4 to 15 are "(Smith 1990)", which the citation replaces.
    Select(4, 16);
    const CCitation written = SmithCitation();
    theWPDocument.WriteCitation(written);

    EXPECT_EQ(doc().Render(), "see [[Citation]>(Smith, 1990)<]{EAF6:178}| here");
    ASSERT_EQ(doc().styles, std::vector<std::string>{"[Citation]"});
    EXPECT_EQ(doc().styleDescription, "Lorvane - Intext Citation");
    // Kind 0x8000, then the version 1 citation archive (magic, version 1, path flag 1).
    const std::vector<uint8_t>& payload = Payload(19);
    // The kind is the first two bytes, low byte first, so 00 80 is 0x8000.
    ASSERT_GE(payload.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 10),
              (std::vector<uint8_t>{0x00, 0x80, 0x11, 0x05, 0x91, 0x19, 0x01, 0x00, 0x01, 0x00}));
    // Only "Smith" was typed in italics; the insertion point's format is back afterwards.
    EXPECT_FALSE(doc().italic);

    theWPDocument.MoveToDocumentStart();
    // Keeps the search from being confined to a selection, so it runs on from the start of the
    // document.
    theWPAPI.SetFindInSelection(FALSE);
    CCitation read;
    ASSERT_TRUE(theWPDocument.ReadDataObject(WP_DATA_KIND_CITATION, read));
    EXPECT_FALSE(read.IsDifferent(written));
    EXPECT_EQ(read.m_record.m_databasePath, "C:\\refs\\main.lqd");
    // The data code is selected; SelectCitationText widens that to the whole citation.
    EXPECT_EQ(doc().SelStart(), 19u);
    // Reading leaves only item 19 selected. The text passed in tells how far the citation reaches
    // back, and the selection becomes 4 to 20, from the opening code to just past the data code.
    ASSERT_TRUE(theWPDocument.SelectCitationText(written.m_formattedText.GetText()));
    EXPECT_EQ(doc().SelStart(), 4u);
    EXPECT_EQ(doc().SelEnd(), 20u);
    CCitation none;
    // From the end of the document no code lies ahead, so the same read returns FALSE.
    theWPDocument.MoveToDocumentEnd();
    EXPECT_FALSE(theWPDocument.ReadDataObject(WP_DATA_KIND_CITATION, none));
}

TEST_F(Document, ACitationWithoutVisibleTextIsTheDataCodeAlone)
{
    doc().Load("ab");
    doc().pos = 1;
    CCitation citation = SmithCitation();
    // The same citation takes 178 bytes with its visible text and 51 without it.
    citation.m_formattedText = CStyledText();
    Mark();
    theWPDocument.ReplaceSelectionWithCitation(citation);
    EXPECT_EQ(doc().Render(), "a{EAF6:51}|b");
    // Searching backwards from position 0 tests for a prefix only, so a 215 further along in a
    // call does not count.
    for (const std::string& call : CallsSinceMark())
        EXPECT_NE(call.rfind("215 ", 0), 0u) << "no style applied: " << call;
}

TEST_F(Document, ARewriteThatFailsLeavesWhatItReplacedAsItWas)
{
    struct Case {
        const char* name;
        bool overCitation;  // the selection is a whole citation, not plain text
        uint16_t token;     // the product command that fails
    };
    // The three commands are the steps of writing a citation in order: apply the style, type the
    // text, insert the data code. The later the failure, the more has already been changed and
    // must be put back.
    const Case cases[] = {
        {"a citation, its style refused", true, 215},
        {"a citation, its text refused", true, 2},
        {"a citation, its data code refused", true, 1062},
        {"plain text, its style refused", false, 215},
        {"plain text, its text refused", false, 2},
        {"plain text, its data code refused", false, 1062},
    };
    CCitation replacement = SmithCitation();
    replacement.m_formattedText = CStyledText("(Jones, 2001)");
    replacement.m_record.m_recordId = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().Load("see (Smith 1990) here");
        Select(4, 16);
        // Turns the selected plain text into a finished citation and selects the whole of it, so
        // the rewrite has style codes and a data code to restore as well.
        if (c.overCitation) {
            theWPDocument.WriteCitation(SmithCitation());
            ASSERT_TRUE(theWPDocument.SelectCitationText(SmithCitation().m_formattedText.GetText()));
        }
        const std::string before = doc().Render(doc().items);
        // Set after the preparation, which uses the same commands and would otherwise meet the
        // failure itself.
        host.Inject(c.token, 1, -95);
        try {
            theWPDocument.ReplaceSelectionWithCitation(replacement);
            ADD_FAILURE() << "no exception";
        } catch (WPAPIException* e) {
            // The exception still reaches the caller after the old contents are back; restoring
            // them does not hide the failure.
            e->Delete();
        }
        EXPECT_EQ(doc().Render(doc().items), before);
    }
}

TEST_F(Document, StyledTextIsTypedRunByRunAndTheFormatPutBack)
{
    struct Case {
        const char* name;
        // An empty face or a size of 0 in a run means that of the insertion point, so no command
        // is expected for it.
        std::vector<CStyleRun> runs;
        const char* text;
        bool boldAtPoint;
        std::vector<std::string> calls;  // after the queries of the insertion point's format
    };
    CStyleRun r;
    // Each Set overwrites `r`, and the vectors keep copies taken in turn. WordPerfect counts 1200
    // units to the inch, so ten points are 166.67, cut to 166, and the 200 put back is twelve
    // points. A change is undone either by the next run that differs or after the last one.
    // Attributes are toggles: 33311 switches bold both on and off, with its state asked by 16405
    // first.
    const Case cases[] = {
        {"plain run of the defaults", {r.Set(0, 0, "", 3, 0, 0)}, "abc", false, {"2 Q\"abc\""}},
        {"ten points are 166 units", {r.Set(0, 10, "", 2, 0, 0)}, "ab", false,
         {"192 X166", "2 Q\"ab\"", "192 X200"}},
        {"face and bold",
         {r.Set(STYLE_BOLD, 0, "Arial", 1, 0, 0), r.Set(0, 0, "", 1, 0, 0)},
         "ab",
         false,
         {"191 Q\"Arial\" I* I* I* I* I* I* I*", "16405", "33311", "2 Q\"a\"",
          "191 Q\"Times New Roman\" I* I* I* I* I* I* I*", "16405", "33311", "2 Q\"b\""}},
        {"bold at the point stays on", {r.Set(STYLE_ITALIC, 0, "", 2, 0, 0)}, "ab", true,
         {"16401", "33314", "2 Q\"ab\"", "16401", "33314"}},
        {"a run longer than the text types what is there", {r.Set(0, 0, "", 9, 0, 0)}, "ab", false,
         {"2 Q\"ab\""}},
        {"a face to the end is put back", {r.Set(0, 0, "Arial", 2, 0, 0)}, "ab", false,
         {"191 Q\"Arial\" I* I* I* I* I* I* I*", "2 Q\"ab\"", "191 Q\"Times New Roman\" I* I* I* I* I* I* I*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh host, since the format commands change the state that the next
        // case would start from.
        host.Reset();
        Reconnect();
        doc().bold = c.boldAtPoint;
        CStyleRunArray runs;
        for (const CStyleRun& run : c.runs)
            runs.Add(run);
        // Marked after reconnecting, so that the first seven calls are the queries of the format.
        Mark();
        theWPDocument.InsertStyledText(CStyledText(CString(c.text), runs));
        std::vector<std::string> calls = CallsSinceMark();
        // The iterators below step seven calls in and would run past the end of a shorter list.
        ASSERT_GE(calls.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 7),
                  (std::vector<std::string>{"16474", "16475", "16405", "16401", "16407", "16398", "16399"}));
        EXPECT_EQ(std::vector<std::string>(calls.begin() + 7, calls.end()), c.calls);
        EXPECT_EQ(doc().Text(0, doc().items.size()), std::string(c.text));
        EXPECT_EQ(doc().bold, c.boldAtPoint);
        EXPECT_FALSE(doc().italic);
    }
}

// The typed runs of the document, described.
std::vector<std::string> Typed(const simwp::Document& d, size_t from, size_t to)
{
    // Each description gives the text, the face, the size and the attributes added up as one
    // number.
    std::vector<std::string> out;
    for (const simwp::TypedRun& r : simwp::TypedRuns(d, from, to))
        out.push_back(r.Describe());
    return out;
}

TEST_F(Document, StyledTextIsInTheDocumentInItsFacesSizesAndAttributes)
{
    doc().Load("");
    // Bold belongs to the insertion point and no run asks for it, yet it adds 1 to every expected
    // number: 259 is 1 + 258 for italic with superscript, 517 is 1 + 516 for underline with
    // subscript.
    doc().bold = true;
    CStyleRunArray runs;
    CStyleRun r;
    runs.Add(r.Set(0, 0, "", 1, 0, 0));
    runs.Add(r.Set(STYLE_ITALIC | STYLE_SUPERSCRIPT, 10, "Arial", 2, 0, 0));
    runs.Add(r.Set(STYLE_UNDERLINE | STYLE_SUBSCRIPT, 0, "", 1, 0, 0));
    theWPDocument.InsertStyledText(CStyledText(CString("abcd"), runs));
    theWPAPI.TypeText("e");  // in the insertion point's format again
    EXPECT_EQ(Typed(doc(), 0, doc().items.size()),
              (std::vector<std::string>{"a Times New Roman 200 1", "bc Arial 166 259", "d Times New Roman 200 517",
                                        "e Times New Roman 200 1"}));
}

TEST_F(Document, WhereTheInsertionPointIsInACitation)
{
    struct Case {
        size_t pos;
        BOOL inCitation;
    };
    // x [ a b <] {code} y
    doc().Load("x[[Citation]>ab<]{EAF6:2}y");
    // Position 1 is still before the opening code and 6 is past the data code. Position 5, between
    // the closing code and the data code, counts as inside, because the two belong together.
    for (const Case c : {Case{1, FALSE}, Case{2, TRUE}, Case{4, TRUE}, Case{5, TRUE}, Case{6, FALSE}}) {
        SCOPED_TRACE(c.pos);
        doc().pos = c.pos;
        doc().anchor = -1;
        EXPECT_EQ(theWPDocument.IsInCitation(), c.inCitation);
        EXPECT_FALSE(theWPDocument.IsInRefList());
    }
    // List look-ups ignore case; the style-name test does not.
    doc().Load("[[citation]>ab<]{EAF6:2}");
    doc().styles = {"[citation]"};
    // Just past the opening code, which would be inside if the style were named "[Citation]"; the
    // lower-case letter alone makes the answer FALSE.
    doc().pos = 1;
    EXPECT_TRUE(theWPDocument.StyleExists("[Citation]"));
    EXPECT_FALSE(theWPDocument.StyleExists("[RefList]"));
    EXPECT_FALSE(theWPDocument.IsInCitation());
}

TEST_F(Document, BookmarksAreFoundByNameAndTheTemporaryOneRestoresTheSelection)
{
    doc().Load("abcdef");
    // Covers items 1 to 3, so restoring it selects "bcd". The bookmark is deleted in the same
    // step.
    doc().bookmarks["[Lorvane Temp]"] = {1, 4};
    doc().bookmarks["Other"] = {0, 0};
    EXPECT_TRUE(theWPDocument.BookmarkExists("other"));
    EXPECT_FALSE(theWPDocument.BookmarkExists("Missing"));
    theWPDocument.RestoreTempBookmark();
    EXPECT_EQ(doc().Render(), "a^bcd|ef");
    EXPECT_EQ(doc().bookmarks.count("[Lorvane Temp]"), 0u);
    Mark();
    // With the bookmark gone the selection must stay as it is, so calls other than the look-up
    // 33416 are errors.
    theWPDocument.RestoreTempBookmark();  // gone: only the look-up
    for (const std::string& call : CallsSinceMark())
        EXPECT_EQ(call.rfind("33416 ", 0), 0u) << call;
}

// Reads the next citation: the cause of the archive exception it throws, -1 for none.
int ReadFailure(CCitation& citation)
{
    // -1 cannot be mistaken for a cause, since those of MFC start at 0. It is also returned when
    // no citation was found, and exceptions of other classes pass through to the test.
    try {
        theWPDocument.ReadDataObject(WP_DATA_KIND_CITATION, citation);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

TEST_F(Document, ReadingPassesOverACodeOfAnotherKindAndReportsOneTooShortForOne)
{
    doc().Load("a{EAF6:4}b{EAF6:1}c");
    // The bytes 01 80 are kind 0x8001, so the search goes on past this code. The next one has a
    // single byte, too few for the two-byte kind, and ends in an exception.
    doc().items[1].Payload() = {0x01, 0x80, 0x00, 0x00};  // settings, not a citation
    doc().items[3].Payload() = {0x00};
    CCitation citation;
    EXPECT_EQ(ReadFailure(citation), CArchiveException::endOfFile);
    EXPECT_EQ(doc().SelStart(), 3u);  // the short one, selected
    // The search resumes behind the short code, so a bad code is reported once and does not block
    // later reads.
    EXPECT_FALSE(theWPDocument.ReadDataObject(WP_DATA_KIND_CITATION, citation));
}

TEST_F(Document, ABrokenCitationArchiveIsAnArchiveError)
{
    doc().Load("a{EAF6:8}");
    // Two bytes of kind, four of magic and two of version use up the payload, so reading the path
    // flag that follows runs out of data.
    doc().items[1].Payload() = {0x00, 0x80, 0x11, 0x05, 0x91, 0x19, 0x01, 0x00};  // ends after the version
    CCitation citation;
    EXPECT_EQ(ReadFailure(citation), CArchiveException::endOfFile);
}

TEST_F(Document, SelectionsAreWidenedOverTheCitationsAtTheirEnds)
{
    struct Case {
        const char* name;
        size_t anchor, pos;  // the insertion point is where the selection was made to
        size_t wantFrom, wantTo;
    };
    // 0 x, 1 [, 2 a, 3 b, 4 <], 5 {code}, 6 y, 7 z
    const Case cases[] = {
        {"from after it back into the text", 7, 3, 1, 7},
        {"from before it into the text", 0, 2, 0, 6},
        {"from before it to between its codes", 0, 5, 0, 6},
        {"plain text is left alone", 6, 8, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().Load("x[[Citation]>ab<]{EAF6:2}yz");
        Select(c.anchor, c.pos);
        theWPDocument.MoveOutOfCitation();
        EXPECT_EQ(doc().SelStart(), c.wantFrom);
        EXPECT_EQ(doc().SelEnd(), c.wantTo);
        // Code walk is a setting of the user's WordPerfect and has to be off again on return.
        EXPECT_EQ(doc().codeWalk, 0);
    }
}

TEST_F(Document, CodeWalkIsSwitchedOffWhenAStepFails)
{
    doc().Load("x[[Citation]>ab<]{EAF6:2}yz");
    Select(7, 3);
    // Makes the first step of the move fail with status -95, which must reach the caller unchanged
    // even though code walk is reset on the way.
    host.Inject(46, 1, -95);  // GoToSelectionStart
    try {
        theWPDocument.MoveOutOfCitation();
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* e) {
        EXPECT_EQ(e->m_status, -95);
        e->Delete();
    }
    EXPECT_EQ(doc().codeWalk, 0);
}

TEST_F(Document, AnEditLeavesTheOpeningCodeOfACitationOutOfTheSelection)
{
    doc().Load("x[[Citation]>ab<]{EAF6:2}yz");
    // The start moves from 1 to 2, past the opening code, while the end stays in the text at 3.
    Select(1, 3);  // from before the opening code into the text
    theWPDocument.AdjustSelectionForEdit();
    EXPECT_EQ(doc().SelStart(), 2u);
    EXPECT_EQ(doc().SelEnd(), 3u);
    EXPECT_EQ(doc().codeWalk, 0);

    // 0 x, 1 [, 2 a, 3 b, 4 <], 5 {code}, 6 [, 7 c, 8 d, 9 <], 10 {code}, 11 y
    struct Case {
        const char* name;
        size_t anchor, pos, wantFrom, wantTo;
    };
    // Both ends move by one item here: the selection from 2 to 6, drawn backwards, becomes 1 to 7,
    // and the one from 1 to 5 becomes 2 to 6, which takes in the data code.
    const Case cases[] = {
        {"ending before the next citation's opening code", 6, 2, 1, 7},
        {"ending between a citation's text and its data code", 1, 5, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().Load("x[[Citation]>ab<]{EAF6:2}[[Citation]>cd<]{EAF6:2}yz");
        Select(c.anchor, c.pos);
        theWPDocument.AdjustSelectionForEdit();
        EXPECT_EQ(doc().SelStart(), c.wantFrom);
        EXPECT_EQ(doc().SelEnd(), c.wantTo);
        EXPECT_EQ(doc().codeWalk, 0);
    }
}

TEST_F(Document, AUsersEditingCommandOnASelectionIsAdjustedFirst)
{
    doc().Load("x[[Citation]>ab<]{EAF6:2}yz");
    Select(1, 3);
    // The result 0 lets WordPerfect go on with its own command, which then acts on the adjusted
    // selection.
    EXPECT_EQ(host.Notify(23), 0u) << "WordPerfect still carries out the deletion";
    EXPECT_EQ(doc().SelStart(), 2u);
    EXPECT_EQ(doc().SelEnd(), 3u);

    // Every editing command WordPerfect sends on a selection (Cut, Copy, Paste, Delete, the
    // attribute toggles, ...), and the tokens just past each run of them, which are left alone.
    std::vector<std::pair<uint16_t, bool>> tokens;
    for (uint16_t token : {11, 12, 19, 23, 24, 29, 30, 189, 190, 191, 192, 654, 33026})
        tokens.push_back({token, true});
    for (uint16_t token = 33311; token <= 33323; ++token)
        tokens.push_back({token, true});
    for (uint16_t token = 33330; token <= 33332; ++token)
        tokens.push_back({token, true});
    // These sit next to the accepted tokens, so a range that is one too wide or too narrow shows
    // up.
    for (uint16_t token : {10, 13, 18, 20, 22, 25, 28, 31, 188, 193, 653, 655, 33025, 33027, 33310, 33324, 33329,
                           33333})
        tokens.push_back({token, false});
    for (const auto& [token, adjusted] : tokens) {
        SCOPED_TRACE(token);
        // Selected afresh for each token, because the one before may have moved the start to 2.
        Select(1, 3);
        EXPECT_EQ(host.Notify(token), 0u);
        EXPECT_EQ(doc().SelStart(), adjusted ? 2u : 1u);
        EXPECT_EQ(doc().SelEnd(), 3u);
    }
}

TEST_F(Document, TheDocumentsStartAndEndAreFoundFromInsideAStylesContents)
{
    for (bool start : {true, false}) {
        SCOPED_TRACE(start);
        doc().Load("body");
        doc().styles = {"[RefList]"};
        doc().styleContents["[RefList]"] = {};
        // The style must be open for editing before its contents can be entered. A plain move
        // would then stay within those contents, so the two methods have to leave them first to
        // reach the body.
        theWPAPI.EditStyle("[RefList]", 0);
        theWPAPI.OpenStyleContents(0);
        ASSERT_TRUE(doc().inStyleContents);
        if (start)
            theWPDocument.MoveToDocumentStart();
        else
            theWPDocument.MoveToDocumentEnd();
        EXPECT_FALSE(doc().inStyleContents);
        EXPECT_EQ(doc().Render(), start ? "|body" : "body|");
        // Leaving the contents does not end the edit begun by EditStyle, so it is closed before
        // the next round.
        theWPAPI.EndStyleEdit(FALSE);
    }
}

// A temporary rich-text file holding `rtf`.
std::string RtfFile(const char* rtf)
{
    // The caller deletes the file. GetTempFileNameA with 0 picks an unused name and creates the
    // file at once, and fopen then fills it, in binary so that no line ends are changed.
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "rtf", 0, path);
    FILE* f = fopen(path, "wb");
    fputs(rtf, f);
    fclose(f);
    return path;
}

TEST_F(Document, RichTextHexEscapesArePastedAsTheirCharacters)
{
    const std::string path = RtfFile("{\\rtf1\\ansi\\ansicpg1252 \\'dcber die G\\'f6del\\'27s Satz\\par}");
    doc().Load("");
    theWPDocument.PasteRtfFile(path.c_str());
    // The literals are split after \xDC and \xF6 because C++ would read the following "be" and
    // "de" as more hex digits. The escape 27 is the apostrophe, and \par arrives as a line feed.
    EXPECT_EQ(host.pastedRtf, "\xDC" "ber die G\xF6" "del's Satz\n");
    DeleteFileA(path.c_str());
}

TEST_F(Document, RichTextFromAFileIsPastedThroughTheClipboard)
{
    const std::string spath = RtfFile("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Smith, J. (1990).\\par}");
    const char* path = spath.c_str();
    doc().Load("ab");
    doc().pos = 2;
    theWPDocument.PasteRtfFile(path);
    EXPECT_EQ(host.pastedRtf, "Smith, J. (1990).\n");
    EXPECT_EQ(doc().Text(0, doc().items.size()), "abSmith, J. (1990).\n");
    // The clipboard is opened to make sure it was released, and it must hold no formats after the
    // paste.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
    DeleteFileA(path);
    Mark();
    // A missing file is given up before WordPerfect is called, so the document stays as it is.
    theWPDocument.PasteRtfFile(path);  // gone: nothing happens
    EXPECT_TRUE(CallsSinceMark().empty());
}

TEST_F(Document, EnoughTemporarySpaceNeedsNoMessage)
{
    // No dialog driver stands ready here, so the check has to return TRUE without showing a box.
    EXPECT_TRUE(theWPDocument.CheckTempSpace());
}

}  // namespace
