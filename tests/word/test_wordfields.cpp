// Citation fields written into and read back from the simulated Word's document, the escapings
// and the field words.
#include "word_fixture.h"

#include "citation.h"
#include "dialogdriver.h"
#include "wordfields.h"
#include "wordframes.h"

#include <cstring>

namespace {

// Lengths count characters, and the runs given to Styled are meant to add up to the length of its
// text.
CStyleRun MakeRun(WORD style, int length, const char* face = "", WORD points = 0)
{
    CStyleRun run{};
    run.Set(style, points, face, length, 0, RUNKIND_WINDOWS);
    return run;
}

CStyledText Styled(const char* text, std::initializer_list<CStyleRun> runs)
{
    CStyleRunArray array;
    for (const CStyleRun& r : runs)
        array.Add(r);
    return CStyledText(text, array);
}

// Gives the brackets plain runs and the text between them an italic Arial run. For "(Smith,
// 1990)", 13 characters, the runs are 1, 11 and 1. The text needs at least three characters, or
// the middle run would be empty or negative.
CCitation SampleCitation(const char* visible = "(Smith, 1990)", long id = 42)
{
    const int n = int(strlen(visible));
    return CCitation(Styled(visible, {MakeRun(0, 1), MakeRun(STYLE_ITALIC, n - 2, "Arial", 10), MakeRun(0, 1)}),
                     CRecordKey(id, "C:\\Data\\refs.lqd"), CStyledText("Smith 1990"));
}

class Fields : public WordTest {
protected:
    void SetUp() override
    {
        WordTest::SetUp();
        SetFieldWords(&kEnglish);
    }
    // Writes the citation as an insert command does: field codes shown.
    void Write(const CCitation& c)
    {
        // The frame lives until the function returns, also when writing throws, so a test sees the
        // user's display again after Write.
        CInsertionFrame frame;
        WriteCitationFields(c);
    }
    // Selects the n-th QUOTE field of the main text (0-based).
    void SelectQuote(int n)
    {
        int seen = 0;
        for (const simword::FieldSpan& f : doc().Fields(simword::kMain)) {
            const auto& chars = doc().stories[simword::kMain].chars;
            // Collects the seven characters after the opening mark, the length of " QUOTE " with
            // both blanks. ADDIN fields nested in a citation are listed as fields too and drop out
            // here.
            std::string code;
            for (long i = f.begin + 1; i < f.end && code.size() < 7; ++i)
                code += chars[i].ch;
            // The order matters: seen goes up just for a field whose code matched, so n counts
            // QUOTE fields and not the ADDIN fields between them.
            if (code == " QUOTE " && seen++ == n) {
                // One past the end mark, so the selection covers the whole field, marks included.
                doc().Select(f.begin, f.end + 1);
                return;
            }
        }
        // FAIL leaves this helper but not the calling test, which goes on with the selection it
        // had.
        FAIL() << "no QUOTE field " << n;
    }
    // Reads the selected citation as the walks do: with field codes shown.
    BOOL Read(CCitation& citation)
    {
        // Switches the codes on for the length of the read and puts the display back on return or
        // on an exception.
        CFieldCodeSwitch codes(TRUE);
        return ReadCitationField(citation);
    }
    // Text for failure messages: the logged calls, then the main story with its codes. The display
    // flag is switched for the rendering and set back, so dumping does not disturb the test.
    std::string Dump()
    {
        std::string out;
        for (const simword::LoggedCall& call : host.log)
            out += call.Describe() + "\n";
        const bool codes = doc().fieldCodesShown;
        doc().fieldCodesShown = true;
        out += doc().Render(simword::kMain);
        doc().fieldCodesShown = codes;
        return out;
    }
    static const FIELDWORDS kEnglish;
};
const FIELDWORDS Fields::kEnglish = {"", "QUOTE \"\"", "^d QUOTE", "ADDIN LORVANE", "^d ADDIN", "^d"};

TEST(ArchiveEscaping, AllByteValuesEscapeAndComeBack)
{
    CMemFile file;
    // Goes through all 256 byte values, so the expected length below can be worked out exactly.
    for (int b = 0; b < 256; ++b) {
        const BYTE byte = BYTE(b);
        file.Write(&byte, 1);
    }
    CString text;
    EscapeArchiveBytes(text, file);
    ASSERT_EQ(BYTE(text[0]), 0xFF);
    // One marker byte, 32 control bytes at three characters, three for the backslash, and the
    // other 223 bytes as they are: 1 + 96 + 3 + 223 = 323.
    EXPECT_EQ(text.GetLength(), 1 + 32 * 3 + 3 + (256 - 33));
    for (int i = 1; i < text.GetLength(); ++i) {
        const BYTE b = BYTE(text[i]);
        // Control characters must not survive in the field text; they are what the escaping is
        // there to remove.
        EXPECT_GE(b, 0x20) << i;
        if (b == '\\') {
            ASSERT_LT(i + 2, text.GetLength());
            EXPECT_TRUE(isxdigit(BYTE(text[i + 1])) && isxdigit(BYTE(text[i + 2])));
            EXPECT_FALSE(islower(BYTE(text[i + 1])) || islower(BYTE(text[i + 2])));
            // Steps over the two digits just checked; the loop's own increment then moves to the
            // next character.
            i += 2;
        }
    }
    EXPECT_EQ(text.Mid(1, 3), "\\00");
    // The backslash has to be escaped itself, or the reader would take it for the start of an
    // escape.
    EXPECT_GE(text.Find("\\5C"), 0);

    CMemFile back;
    UnescapeArchiveBytes(back, text);
    ASSERT_EQ(back.GetLength(), 256u);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(back.GetBuffer()[b], b);
    // The file comes back rewound, so an archive can load from it without a seek.
    EXPECT_EQ(back.GetPosition(), 0u);
}

TEST(ArchiveEscaping, MalformedEscapesAreDamageNotReadsPastTheEnd)
{
    // In turn: nothing after the backslash, one digit, a letter beyond F, a blank as second digit,
    // and a minus sign, which a lenient number parser would accept. The literals are split after
    // \xFF because a and b would otherwise be read as more hex digits.
    const char* const bad[] = {"\xFF" "ab\\", "\xFF" "ab\\4", "\xFF\\G0", "\xFF\\0 ", "\xFF\\-1"};
    for (const char* text : bad) {
        CMemFile file;
        bool damaged = false;
        try {
            UnescapeArchiveBytes(file, text);
        } catch (CArchiveException* e) {
            // MFC exceptions are caught by pointer and have to be released with Delete().
            damaged = true;
            e->Delete();
        }
        EXPECT_TRUE(damaged) << text;
    }
    CMemFile plain;
    // Without the leading 0xFF the text is read as bare pairs of hex digits, so six characters
    // give three bytes.
    UnescapeArchiveBytes(plain, "00AB7F");
    EXPECT_EQ(plain.GetLength(), 3u);
    EXPECT_EQ(plain.GetBuffer()[1], 0xAB);
}

TEST(RecordIdText, EightUpperCaseHexDigitsOnly)
{
    // -1 stands for a refused text. The rows cover lower case, seven digits, nine digits, nothing
    // at all, and eight characters with a blank among them. 7FFFFFFF is the largest value a 32-bit
    // long can hold.
    struct Row {
        const char* text;
        long id;
    } rows[] = {{"0000002A", 42}, {"7FFFFFFF", 0x7FFFFFFF}, {"0000002a", -1}, {"000002A", -1},
                {"00000002A", -1}, {"", -1}, {"0000 02A", -1}};
    for (const Row& row : rows)
        EXPECT_EQ(ParseRecordIdText(row.text), row.id) << row.text;
}

TEST(QuoteText, EscapesQuotesAndBackslashesInTheirRun)
{
    // Eight characters in runs of 2 and 6. The bytes 0x93 and 0x94 are the curly double quotes of
    // Windows-1252 and need a backslash like the straight one.
    const CStyledText in = Styled("a\\b\"c\x93" "d\x94", {MakeRun(0, 2), MakeRun(STYLE_BOLD, 6)});
    const CStyledText out = EscapeQuoteText(in);
    EXPECT_STREQ(out.GetText(), "a\\\\b\\\"c\\\x93" "d\\\x94");
    ASSERT_EQ(out.GetRuns().GetSize(), 2);
    // A backslash added before a character counts towards that character's run: the first grows
    // from 2 to 3, the second from 6 to 9 for its three quotes. Otherwise the bold would start in
    // the wrong place.
    EXPECT_EQ(out.GetRuns()[0].length, 3);
    EXPECT_EQ(out.GetRuns()[1].length, 9);
    EXPECT_EQ(out.GetRuns()[1].style, STYLE_BOLD);
}

TEST(FieldWordTables, PickByVersionAndLanguage)
{
    // The Brazilian name begins with the whole European one yet needs other words, so a match on
    // the shorter name must not win. In these rows version 8 marks a field in searches with ^c,
    // versions 6 and 7 with ^d.
    struct Row {
        int version;
        const char* language;
        const char* quoteField;
        const char* quoteFind;
        const char* addinField;
        const char* fieldFind;
    } rows[] = {
        {8, "Portugu\xEAs (Brasil)", "QUOTE \"\"", "^c QUOTE", "ADDIN LORVANE", "^c"},
        {8, "Portugu\xEAs", "CITA\xC7\xC3O \"\"", "^c CITA\xC7\xC3O", "SUPLEMENTO LORVANE", "^c"},
        {7, "Deutsch", "ANGEBEN \"\"", "^d ANGEBEN", "ADDIN LORVANE", "^d"},
        {7, "Magyar", "SZ\xD6VEG \"\"", "^d SZ\xD6VEG", "B\xD5V\xCDTM\xC9NY LORVANE", "^d"},
        {6, "T\xFCrk\xE7" "e", "G\xD6STER \"\"", "^d G\xD6STER", "EKL\xDD LORVANE", "^d"},
    };
    for (const Row& row : rows) {
        const FIELDWORDS* words = FindFieldWords(row.version, row.language);
        ASSERT_NE(words, nullptr) << row.language;
        EXPECT_STREQ(words->quoteFieldText, row.quoteField);
        EXPECT_STREQ(words->quoteFindText, row.quoteFind);
        EXPECT_STREQ(words->addinFieldText, row.addinField);
        EXPECT_STREQ(words->fieldFindText, row.fieldFind);
    }
    // Null is the answer for a version or a language without an entry, and a caller has to be
    // ready for it.
    EXPECT_EQ(FindFieldWords(9, "Deutsch"), nullptr);
    EXPECT_EQ(FindFieldWords(8, "English (US)"), nullptr);
}

TEST_F(Fields, InitFieldWordsAsksWordForVersionAndLanguage)
{
    // Neither answer is in its plain form: the version carries a letter and the language a suffix
    // in brackets. Both must still lead to the German words of version 7.
    host.versionText = "7.0a";
    host.languageName = "Deutsch (Standard)";
    InitFieldWords();
    EXPECT_FALSE(IsWordAfter7);
    EXPECT_STREQ(g_strQuoteFieldText, "ANGEBEN \"\"");
    host.versionText = "9.0";
    // Clears away the German words of the first half. The language is still German, but version 9
    // has no table entry, so English must be in force afterwards.
    SetFieldWords(&kEnglish);
    InitFieldWords();
    EXPECT_TRUE(IsWordAfter7);
    EXPECT_STREQ(g_strQuoteFieldText, "QUOTE \"\"");
}

TEST_F(Fields, CitationIsWrittenAndReadBack)
{
    doc().SetText(simword::kMain, "See  here.\n");
    // Position 4 lies between the two blanks, so the citation ends up with one blank on either
    // side.
    doc().Select(4, 4);
    // The quotes inside the visible text make the round trip depend on the escaping of QUOTE text.
    const CCitation written = SampleCitation("(\"Smith\", 1990)");
    Write(written);
    EXPECT_FALSE(doc().fieldCodesShown) << "the frame restored the display";
    EXPECT_EQ(doc().Render(simword::kMain), "See (\"Smith\", 1990) here.\n");
    doc().fieldCodesShown = true;
    const std::string codes = doc().Render(simword::kMain);
    // The first 32 characters end just behind the closing quote and its blank, before the nested
    // field with the data.
    EXPECT_EQ(codes.substr(0, 32), "See { QUOTE \"(\\\"Smith\\\", 1990)\" ");
    doc().fieldCodesShown = false;

    SelectQuote(0);
    // Kept to check that reading, which has to look inside the field, gives back the selection it
    // was started with.
    const long start = doc().Cur().SelStart(), end = doc().Cur().SelEnd();
    CCitation read;
    EXPECT_TRUE(Read(read)) << Dump();
    EXPECT_FALSE(read.IsDifferent(written));
    EXPECT_EQ(doc().Cur().SelStart(), start);
    EXPECT_EQ(doc().Cur().SelEnd(), end);

    // The visible result keeps the runs' formatting.
    const auto& chars = doc().stories[simword::kMain].chars;
    const auto visible = doc().Visibility(simword::kMain);
    std::string italic;
    // The hidden code holds the same text, so just visible characters are collected. The middle
    // run covers 13 of the 15 characters, leaving out the brackets.
    for (size_t i = 0; i < chars.size(); ++i)
        if (visible[i] && chars[i].fmt.italic)
            italic += chars[i].ch;
    EXPECT_EQ(italic, "\"Smith\", 1990");
}

TEST_F(Fields, InsertionPointFormattingCombinesWithTheRuns)
{
    // Bold at the insertion point is no part of the citation's own runs. The result must be bold
    // throughout and still have its italic part, so a run adds to the surrounding format and does
    // not replace it.
    doc().insertFormat.bold = true;
    Write(SampleCitation());
    const auto& chars = doc().stories[simword::kMain].chars;
    const auto visible = doc().Visibility(simword::kMain);
    for (size_t i = 0; i < chars.size(); ++i)
        if (visible[i]) {
            EXPECT_TRUE(chars[i].fmt.bold) << i;
        }
    bool italicBold = false;
    for (size_t i = 0; i < chars.size(); ++i)
        italicBold = italicBold || (visible[i] && chars[i].fmt.italic && chars[i].fmt.bold);
    EXPECT_TRUE(italicBold);
}

TEST_F(Fields, ConsecutiveCitationsAndLargeOnesReadBack)
{
    // Long enough to show whether the reader copes with data well beyond a short field, while its
    // neighbours touch it on both sides.
    const std::string longText(3000, 'x');
    const CCitation big(CStyledText(longText.c_str()), CRecordKey(7, "C:\\big.lqd"), CStyledText("big"));
    Write(SampleCitation("(A)", 1));
    Write(big);
    Write(SampleCitation("(B)", 3));
    for (int n = 0; n < 3; ++n) {
        SelectQuote(n);
        CCitation read;
        ASSERT_TRUE(Read(read)) << n;
        // The ids 1, 7 and 3 are not in rising order, so a citation read from the wrong field is
        // noticed.
        EXPECT_EQ(read.m_record.m_recordId, n == 0 ? 1 : n == 1 ? 7 : 3);
        if (n == 1)
            EXPECT_EQ(read.m_formattedText.GetText().str(), longText);
    }
}

TEST_F(Fields, FailureHalfWayLeavesNoHalfWrittenPair)
{
    doc().SetText(simword::kMain, "Before after.\n");
    doc().Select(7, 7);
    // Makes the first call of this command fail while the pair of fields is being written. What
    // was inserted up to then has to be taken out again, since a QUOTE field without its data
    // could not be read as a citation.
    host.Inject(0x804D, 1, 4321);
    const short error = ErrorOf([&] { Write(SampleCitation()); });
    EXPECT_EQ(error, 4321);
    EXPECT_EQ(doc().Render(simword::kMain), "Before after.\n");
    EXPECT_TRUE(doc().Fields(simword::kMain).empty());
}

TEST_F(Fields, OlderFormReadsIdDatabaseAndTemporaryText)
{
    // The older form keeps the database name in a document variable, not in the field. The reader
    // is expected to turn the .mdb name into .lqd.
    doc().variables["LQDatabase"] = "C:\\Old\\refs.mdb";
    doc().fieldCodesShown = true;
    doc().InsertField("QUOTE \"(Smith, 1990)\"");
    doc().MoveBy(2, false, false);  // into the code, before its closing blank
    // The two nested fields are told apart by their order: first the record id as eight hex
    // digits, 0000002A being 42, then the temporary text.
    doc().InsertField("ADDIN", "0000002A");
    doc().InsertField("ADDIN", "Smith 1990 temp");
    doc().fieldCodesShown = false;
    SelectQuote(0);
    CCitation read;
    // Filled in beforehand to show that the older form, which stores no formatted text, leaves
    // this member as it was.
    read.m_formattedText = CStyledText("kept");
    ASSERT_TRUE(Read(read)) << Dump();
    EXPECT_EQ(read.m_record.m_recordId, 42);
    EXPECT_STREQ(read.m_record.GetDatabase(), "C:\\Old\\refs.lqd");
    EXPECT_STREQ(read.m_temporaryText.GetText(), "Smith 1990 temp");
    EXPECT_EQ(read.m_temporaryText.GetRuns().GetSize(), 1);
    EXPECT_STREQ(read.m_formattedText.GetText(), "kept");
}

TEST_F(Fields, ForeignAndDamagedFieldsArePassedOver)
{
    Write(SampleCitation("(A)", 1));
    // A QUOTE field with another add-in's field inside, and one whose data is damaged.
    doc().fieldCodesShown = true;
    // Needed after each nested insertion, which leaves the insertion point inside the outer field;
    // the next field would otherwise be nested as well.
    auto atEnd = [&] { doc().Select(doc().Cur().Length(), doc().Cur().Length()); };
    doc().InsertField("QUOTE \"(X)\"");
    doc().MoveBy(2, false, false);
    // The escapes here are well formed, so the refusal must come from the word OTHERCO and not
    // from the data.
    doc().InsertField("ADDIN OTHERCO \xFF\\41\\42\\43\\44\\45\\46\\47");
    atEnd();
    doc().InsertField("QUOTE \"(Y)\"");
    doc().MoveBy(2, false, false);
    // The escape stops after one digit, which the unescaping reports as damage.
    doc().InsertField("ADDIN LORVANE \xFF\\0");
    atEnd();
    doc().fieldCodesShown = false;
    Write(SampleCitation("(B)", 3));
    // Taken before the reads and compared at the end: neither a refusal nor an exception may alter
    // the document.
    const std::string before = doc().Render(simword::kMain);

    CCitation read;
    SelectQuote(1);
    EXPECT_FALSE(Read(read)) << "a foreign add-in word";
    SelectQuote(2);
    // Damage in the program's own field is raised, whereas another add-in's field just reads as
    // FALSE. A caller walking the document has to handle both.
    bool damaged = false;
    try {
        Read(read);
    } catch (CArchiveException* e) {
        damaged = true;
        e->Delete();
    }
    EXPECT_TRUE(damaged);
    SelectQuote(3);
    ASSERT_TRUE(Read(read));
    EXPECT_EQ(read.m_record.m_recordId, 3);
    SelectQuote(0);
    ASSERT_TRUE(Read(read));
    EXPECT_EQ(read.m_record.m_recordId, 1);
    EXPECT_EQ(doc().Render(simword::kMain), before);
}

TEST_F(Fields, OverLongFieldReadsAsFalseAndTheOthersStayReadable)
{
    Write(SampleCitation("(A)", 1));
    doc().fieldCodesShown = true;
    doc().InsertField("QUOTE \"(L)\"");
    doc().MoveBy(2, false, false);
    // 70000 characters are more than the largest buffer takes, so the field can not be fetched at
    // all.
    doc().InsertField("ADDIN LORVANE \xFF" + std::string(70000, 'x'));
    doc().Select(doc().Cur().Length(), doc().Cur().Length());
    doc().fieldCodesShown = false;
    Write(SampleCitation("(B)", 3));
    CCitation read;
    SelectQuote(1);
    EXPECT_FALSE(Read(read));
    // Any Word error met on the way must have been dealt with and freed, as the caller gets
    // nothing but FALSE.
    EXPECT_FALSE(WDWordAPIException::IsAlive());
    // The fields before and after the long one are read with the same object, so the failed
    // attempt must leave nothing behind that upsets them.
    for (int n : {0, 2}) {
        SelectQuote(n);
        ASSERT_TRUE(Read(read)) << n;
        EXPECT_EQ(read.m_record.m_recordId, n == 0 ? 1 : 3);
    }
}

TEST_F(Fields, CitationTooLargeToReadBackIsRefusedBeforeWriting)
{
    const std::string huge(30000, '\x01');  // escapes to 90000 characters
    const CCitation citation(CStyledText(huge.c_str()), CRecordKey(1, "C:\\a.lqd"), CStyledText(""));
    lq5test::DialogDriver driver;
    // The user is told before the exception is thrown, as is usual with CUserException, so a
    // handler need not show a second message.
    driver.Expect(lq5test::AnyBox().Press(IDOK));
    bool refused = false;
    try {
        Write(citation);
    } catch (CUserException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_NE(driver.Shown().at(0).text.find("too long"), std::string::npos);
    // The size is checked before the first insertion; not even an empty QUOTE field may remain.
    EXPECT_TRUE(doc().Fields(simword::kMain).empty());
}

// The largest field the reader takes back (its text and the NUL fill the largest buffer) is
// one the writer writes; one character more is refused, with the message naming that length.
TEST_F(Fields, WhatCanBeReadBackCanBeWrittenBack)
{
    lq5test::DialogDriver driver;  // an unexpected message fails the test
    const int n = g_strAddinFieldText.GetLength();
    // Works out how long the data field would be for a given visible length by really serializing
    // such a citation, so the test follows any change in the stored form.
    auto fieldLength = [&](int visible) {
        CCitation c(CStyledText(std::string(size_t(visible), 'x').c_str()), CRecordKey(1, "C:\\a.lqd"), CStyledText(""));
        CString data;
        ObjectToFieldText(data, c);
        return n + data.GetLength() + 5;
    };
    const int largest = 0xFFFE;
    int visible = 65000;
    // An x is not escaped and adds one character, so a single correction lands on the target. The
    // assertion after it catches a stored form whose own size changes with the length.
    visible += largest - fieldLength(visible);
    ASSERT_EQ(fieldLength(visible), largest);
    const CCitation citation(CStyledText(std::string(size_t(visible), 'x').c_str()), CRecordKey(1, "C:\\a.lqd"),
                             CStyledText(""));
    Write(citation);
    SelectQuote(0);
    CCitation read;
    ASSERT_TRUE(Read(read));
    EXPECT_FALSE(read.IsDifferent(citation));
    {
        CFieldCodeSwitch codes(TRUE);
        // Writing the citation over itself must not be refused at the limit. It relies on Read
        // having left the field selected.
        EXPECT_TRUE(ReplaceSelectedCitation(read));
    }
    // One QUOTE field and the ADDIN field inside it: the old pair was replaced, not added to.
    ASSERT_EQ(doc().Fields(simword::kMain).size(), 2u);

    // Announced just now, so a message during the writes at the limit would have failed the test.
    driver.Expect(lq5test::AnyBox().Press(IDOK));
    const CCitation longer(CStyledText(std::string(size_t(visible + 1), 'x').c_str()), CRecordKey(1, "C:\\a.lqd"),
                           CStyledText(""));
    bool refused = false;
    try {
        Write(longer);
    } catch (CUserException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    ASSERT_EQ(driver.Shown().size(), 1u);
    EXPECT_NE(driver.Shown()[0].text.find("(65535 characters; at most 65534 "), std::string::npos) << driver.Shown()[0].text;
}

// Read as "no citation", a failed call would leave a citation out of a command without a word.
TEST_F(Fields, AWordFailureWhileReadingIsRaisedWithTheSelectionSetBack)
{
    Write(SampleCitation());
    SelectQuote(0);
    const long start = doc().Cur().SelStart(), end = doc().Cur().SelEnd();
    // Makes a call fail in the middle of the read; the error must come out with its own number,
    // 999.
    host.Inject(0x8015, 1, 999);
    CCitation read;
    EXPECT_EQ(ErrorOf([&] { Read(read); }), 999);
    EXPECT_EQ(doc().Cur().SelStart(), start);
    EXPECT_EQ(doc().Cur().SelEnd(), end);
}

TEST_F(Fields, SavedAndReloadedDocumentKeepsEveryCitation)
{
    doc().SetText(simword::kMain, "Text  and  end.\n");
    // Backslash and braces are RTF's own control characters, so they have to be escaped on saving
    // and restored on loading.
    doc().SetText(simword::kFootnotes, "A note \\ {braced}.\n");
    doc().SetText(simword::kHeader, "Header\n");
    doc().variables["LQDelimStart"] = "{";
    doc().variables["LQ4SetupInfo"] = "00AB";
    doc().Select(5, 5);
    Write(SampleCitation("(A)", 1));
    doc().MoveBy(5, true, false);
    std::string bytes;
    // Starts at 1 because a zero byte would end the C string that the citation's text is built
    // from.
    for (int b = 1; b < 256; ++b)
        bytes += char(b);
    const CCitation every(CStyledText(bytes.c_str()), CRecordKey(2, "C:\\\xE9t\xE9.lqd"), CStyledText(""));
    Write(every);
    // Covers "Text", positions 0 to 4, in front of both citations.
    doc().Select(0, 4);
    theWordAPI.AddBookmark("LQRefList");
    // A bookmark that runs to the very end of its story.
    doc().bookmarks["ToTheEnd"] = {simword::kMain, 6, doc().stories[simword::kMain].Length()};

    const std::string rtf = doc().SaveRtf();
    // A copy, since loading overwrites the document that was saved.
    simword::Document saved = doc();
    std::string error;
    ASSERT_TRUE(doc().LoadRtf(rtf, &error)) << error;
    for (int story = 0; story < simword::kStoryCount; ++story) {
        const auto& a = saved.stories[story].chars;
        const auto& b = doc().stories[story].chars;
        ASSERT_EQ(a.size(), b.size()) << "story " << story;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].ch, b[i].ch) << story << ":" << i;
            EXPECT_EQ(a[i].kind, b[i].kind);
            if (a[i].kind == simword::kText)  // RTF keeps no formatting of field marks
                EXPECT_TRUE(a[i].fmt == b[i].fmt) << story << ":" << i;
        }
    }
    EXPECT_EQ(doc().variables, saved.variables);
    ASSERT_EQ(doc().bookmarks.count("LQRefList"), 1u);
    EXPECT_EQ(doc().bookmarks["LQRefList"].end, 4);
    ASSERT_EQ(doc().bookmarks.count("ToTheEnd"), 1u);
    EXPECT_EQ(doc().bookmarks["ToTheEnd"].start, 6);
    EXPECT_EQ(doc().bookmarks["ToTheEnd"].end, saved.bookmarks["ToTheEnd"].end);
    SelectQuote(0);
    CCitation read;
    ASSERT_TRUE(Read(read)) << Dump();
    EXPECT_EQ(read.m_record.m_recordId, 1);
    SelectQuote(1);
    ASSERT_TRUE(Read(read));
    // Reads the citation with all the byte values from the reloaded text, so field escaping and
    // RTF escaping are tested one on top of the other.
    EXPECT_FALSE(read.IsDifferent(every));
}

TEST_F(Fields, GarbageIsNotADocument)
{
    std::string error;
    EXPECT_FALSE(doc().LoadRtf("plain text", &error));
    EXPECT_FALSE(doc().LoadRtf("{\\rtf1 {unclosed", &error));
    // Surplus closing braces after a complete document are accepted, while a group left open is
    // not.
    EXPECT_TRUE(doc().LoadRtf("{\\rtf1 a}}}", &error));
}

}  // namespace
