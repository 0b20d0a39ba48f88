// Byte-array marshalling, field splitting and field-name sets, and a count of every BSTR and
// safe array that a conversation with the manager allocates.
#include "citemgrdispatch.h"
#include "fieldnames.h"
#include "support.h"

#include <gtest/gtest.h>

#include "identifying_text.h"

#include <functional>
#include <set>
#include <vector>

namespace {

// Goes through WriteVariantBytes, so a test compares what the production reader takes out of the
// array. The bytes are copied into the vector while the file that owns the buffer is still alive.
std::vector<BYTE> Bytes(const VARIANT& v)
{
    CMemFile file;
    WriteVariantBytes(v, file);
    return std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Turns a thrown COleException into its status code, so that a refusal can be compared with
// EXPECT_EQ. S_OK means that body returned normally. Exceptions of another type are not caught
// here and fail the calling test.
HRESULT OleErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (COleException* e) {
        const HRESULT hr = e->m_sc;
        // MFC exceptions are thrown by pointer and the catcher must delete them, so the code is
        // copied out of the object first.
        e->Delete();
        return hr;
    }
    return S_OK;
}

// The same idea for archive errors: the cause of a CArchiveException, or none when body returns
// normally. A COleException passes straight through, which keeps the two kinds of refusal apart in
// the tests.
int ArchiveErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return CArchiveException::none;
}

// Builds a one-dimensional VT_UI1 array whose first index is lower: seven bytes with lower 1
// occupy the indexes 1 to 7. The caller owns the result; the tests store it in a COleVariant,
// which destroys it when it is cleared.
SAFEARRAY* MakeArray(std::vector<BYTE> bytes, LONG lower)
{
    SAFEARRAYBOUND bound{ULONG(bytes.size()), lower};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // An empty vector may return a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (!bytes.empty())
        memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    return array;
}

TEST(Marshal, ObjectsTravelAsOneDimensionalByteArraysFromZero)
{
    CRecordKey key;
    COleVariant v;
    MakeObjectVariant(key, v);
    // 0x2011 is VT_ARRAY (0x2000) combined with VT_UI1 (0x11).
    ASSERT_EQ(0x2011, v.vt);
    EXPECT_EQ(1u, SafeArrayGetDim(v.parray));
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(4, upper);
    // A default key has the record id -1, stored as four 0xFF bytes, followed by a length byte of
    // 0 for the empty path. That makes five elements, hence the upper bound of 4 above.
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF, 0x00}), Bytes(v));

    // Starts with other values than the stored ones, so the checks below pass only if loading
    // overwrites both members.
    CRecordKey back(7, "x");
    VariantToObject(v, back);
    EXPECT_EQ(-1, back.m_recordId);
    EXPECT_EQ("", back.m_databasePath.str());
}

TEST(Marshal, ReadsWithTheArraysRealBoundsAndRefusesOtherShapes)
{
    // The id 5 as four little-endian bytes, then a path length of 2 and the two characters.
    const std::vector<BYTE> key = {0x05, 0, 0, 0, 0x02, 'a', 'b'};
    {
        COleVariant v;
        v.vt = VT_BYTEARRAY;
        // A lower bound of 1 catches a reader that takes the upper bound for the last offset from
        // zero: here it is 7, which would give eight bytes instead of seven.
        v.parray = MakeArray(key, 1);
        CRecordKey loaded;
        VariantToObject(v, loaded);
        EXPECT_EQ(5, loaded.m_recordId);
        EXPECT_EQ("ab", loaded.m_databasePath.str());
        EXPECT_EQ(key, Bytes(v)) << "exactly the array's elements, from its lower bound";
    }
    {
        // The element type is the right one and only the number of dimensions is wrong, so the
        // refusal must come from a check on the dimensions.
        SAFEARRAYBOUND bounds[2] = {{2, 0}, {4, 0}};
        COleVariant v;
        v.vt = VT_BYTEARRAY;
        v.parray = SafeArrayCreate(VT_UI1, 2, bounds);
        CRecordKey loaded;
        EXPECT_EQ(E_INVALIDARG, OleErrorOf([&] { VariantToObject(v, loaded); }));
    }
    {
        // Three wrong types in turn: an empty variant, a plain integer and an array of two-byte
        // elements. Overwriting vt directly leaks nothing, because neither VT_EMPTY nor VT_I4 owns
        // memory; the array stored last is released with v.
        COleVariant v;
        CRecordKey loaded;
        EXPECT_EQ(E_INVALIDARG, OleErrorOf([&] { VariantToObject(v, loaded); }));
        v.vt = VT_I4;
        EXPECT_EQ(E_INVALIDARG, OleErrorOf([&] { VariantToObject(v, loaded); }));
        v.vt = VT_ARRAY | VT_I2;
        v.parray = SafeArrayCreateVector(VT_I2, 0, 4);
        EXPECT_EQ(E_INVALIDARG, OleErrorOf([&] { VariantToObject(v, loaded); }));
    }
    {
        COleVariant v;
        v.vt = VT_BYTEARRAY;
        v.parray = MakeArray({0x05, 0, 0, 0, 0x09, 'a'}, 0);  // path says 9 bytes, 1 follows
        CRecordKey loaded;
        // The variant itself has an acceptable shape, so the failure comes later, from the archive
        // running out of bytes in the middle of the path. It is therefore a CArchiveException and
        // not E_INVALIDARG.
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveErrorOf([&] { VariantToObject(v, loaded); }));
    }
}

TEST(Marshal, WriteVariantBytesReplacesTheFileAndRewindsIt)
{
    CMemFile file;
    // Twelve old bytes against seven new ones: if the file were only overwritten, the tail of the
    // old text would remain and the length would still be 12.
    file.Write("old contents", 12);
    COleVariant v;
    BytesToVariant("{\\rtf1}", 7, v);
    WriteVariantBytes(v, file);
    EXPECT_EQ(7u, file.GetLength());
    // A CArchive reads from the file's current position, so a caller can load from the file
    // straight away only if it stands at the start.
    EXPECT_EQ(0u, file.GetPosition());
    EXPECT_EQ(0, memcmp(file.GetBuffer(), "{\\rtf1}", 7));
}

TEST(Marshal, CheckHResultRaisesByKind)
{
    // S_FALSE is a success code although it is not S_OK, so a test for equality with S_OK would
    // wrongly throw here.
    EXPECT_NO_THROW(CheckHResult(S_FALSE));
    EXPECT_EQ(E_FAIL, OleErrorOf([] { CheckHResult(E_FAIL); }));
    // Running out of memory is reported as CMemoryException, which is not a COleException.
    // OleErrorOf would let it escape, so the catch is written out here.
    try {
        CheckHResult(E_OUTOFMEMORY);
        ADD_FAILURE() << "no exception";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST(ExtractQuotedField, FieldsOutsideQuotes)
{
    // n counts from zero, and a text with k separators outside quotes has k + 1 fields. So the
    // empty text has one empty field, ";" has an empty field 1, and "one" has no field 1.
    // Quotation marks and spaces stay in the field that is returned.
    struct Case {
        const char* text;
        int n;
        BOOL found;
        const char* field;
    };
    // A hexadecimal escape takes in as many hex digits as follow it. The literal with "Brien" is
    // therefore split after \x92, since the B would otherwise become part of the escape.
    const Case cases[] = {
        {"Smith;\"a;b\";1999", 0, TRUE, "Smith"},
        {"Smith;\"a;b\";1999", 1, TRUE, "\"a;b\""},
        {"Smith;\"a;b\";1999", 2, TRUE, "1999"},
        {"Smith;\"a;b\";1999", 3, FALSE, ""},
        {"a;'b;c", 1, TRUE, "'b;c"},                       // never closed: to the end
        {"a;\x91x;y\x92;z", 1, TRUE, "\x91x;y\x92"},       // curly single quotes
        {"a;\x93x;y\x94;z", 2, TRUE, "z"},                 // curly double quotes
        {"a;\x91x;y\x94;z", 1, TRUE, "\x91x;y\x94;z"},     // 0x94 does not close 0x91
        {"a;\x92x;y", 1, TRUE, "\x92x"},                   // a closing quote opens nothing
        {"", 0, TRUE, ""},
        {";", 1, TRUE, ""},
        {"one", 1, FALSE, ""},
        // An apostrophe inside a name is a letter, never an opening quote.
        {"O'Brien 1990;Knuth 1974", 0, TRUE, "O'Brien 1990"},
        {"O'Brien 1990;Knuth 1974", 1, TRUE, "Knuth 1974"},
        {"Thompson, D'A. W.;Knuth", 1, TRUE, "Knuth"},
        {"D\x91x;y\x92;z", 1, TRUE, "y\x92"},
        // Where a quotation can begin it opens, and an apostrophe inside a word does not close.
        {"a; 'b;c' ;d", 1, TRUE, " 'b;c' "},
        {"a;('b;c');d", 1, TRUE, "('b;c')"},
        {"a;\"'b;c'\";d", 1, TRUE, "\"'b;c'\""},
        {"'O'Brien;x';y", 0, TRUE, "'O'Brien;x'"},
        // German marks: the low mark opens, the English opening mark closes.
        {"\x84Marker\x93; Jolis, 2010", 0, TRUE, "\x84Marker\x93"},
        {"\x84Marker\x93; Jolis, 2010", 1, TRUE, " Jolis, 2010"},
        {"a;\x84x;y\x93;z", 2, TRUE, "z"},
        {"a;\x82x;y\x91;z", 2, TRUE, "z"},
        {"\x82Marker\x91; Jolis", 1, TRUE, " Jolis"},
        {"a;\x84x;y\x94;z", 1, TRUE, "\x84x;y\x94;z"},    // 0x94 does not close 0x84
        {"\x91O\x92" "Brien;x\x92;y", 1, TRUE, "y"},
        // Double quotes open anywhere, as before.
        {"a;O\"x;y\";z", 1, TRUE, "O\"x;y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " #" + std::to_string(c.n));
        // Starting with junk shows that the field is emptied when the function returns FALSE, and
        // not left as it was.
        CString field("junk");
        EXPECT_EQ(c.found, ExtractQuotedField(field, c.text, c.n, ';'));
        EXPECT_EQ(c.field, field.str());
    }
    CString field("junk");
    EXPECT_FALSE(ExtractQuotedField(field, nullptr, 0, ';'));
    EXPECT_EQ("", field.str());
}

// The splitter and the identifying-text parser read a quoted stretch holding a name alike.
TEST(ExtractQuotedField, AgreesWithTheParserOnNamesWithApostrophes)
{
    // Two traps in one text: the apostrophe in O'Brien stands inside a quotation and must not
    // close it, and the one in D'A. stands inside a word and must not open one. Either mistake
    // would change the number of fields or their limits.
    const char text[] = "Smith /pt 'see O'Brien' 1990;Thompson, D'A. W.";
    CString first, second, none;
    ASSERT_TRUE(ExtractQuotedField(first, text, 0, ';'));
    ASSERT_TRUE(ExtractQuotedField(second, text, 1, ';'));
    EXPECT_FALSE(ExtractQuotedField(none, text, 2, ';'));
    EXPECT_EQ(first, "Smith /pt 'see O'Brien' 1990");
    CCitationSpec spec;
    ParseIdentifyingText(first, spec);
    EXPECT_EQ(spec.m_ptText, "see O'Brien");
    // The /pt switch and its quoted text are taken out of the terms, which leaves the name and
    // 1990.
    ASSERT_EQ(spec.m_terms.GetSize(), 2);
    EXPECT_EQ(spec.m_terms[1], "1990");
    CCitationSpec names;
    ParseIdentifyingText(second, names);
    // The second text breaks at its spaces into three terms, and the middle one keeps its
    // apostrophe and full stop.
    ASSERT_EQ(names.m_terms.GetSize(), 3);
    EXPECT_EQ(names.m_terms[1], "D'A.");
}

// Lays out the stored form by hand: id, name length, name, block length, block, with the numbers
// as little-endian words. The lengths are given separately from the strings so that a test can
// make them disagree, as with the four letters "Jour" under a length of 7.
std::vector<BYTE> SetArchive(short id, const std::string& name, WORD nameLength, const std::string& block,
                             WORD blockLength)
{
    std::vector<BYTE> b = {BYTE(id), BYTE(id >> 8), BYTE(nameLength), BYTE(nameLength >> 8)};
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(BYTE(blockLength));
    b.push_back(BYTE(blockLength >> 8));
    b.insert(b.end(), block.begin(), block.end());
    return b;
}

void LoadSet(CFieldNameSet& set, const std::vector<BYTE>& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), UINT(bytes.size()));
    // Writing leaves the position at the end, where the archive would find nothing to read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    set.Serialize(ar);
}

TEST(FieldNameSet, ReadsItsLengthsAndNeverPastTheBlock)
{
    // The count is needed because the literal contains NULs: 6 + 1 + 5 + 1 = 13 bytes. Without it
    // the string would stop after "Author".
    const std::string block("Author\0Title\0", 13);
    CFieldNameSet set;
    LoadSet(set, SetArchive(3, "Journal", 7, block, 13));
    EXPECT_EQ(3, set.m_id);
    EXPECT_EQ(0, memcmp(set.m_name, "Journal", 7));
    EXPECT_STREQ("Author", set.GetName(1));
    EXPECT_STREQ("Title", set.GetName(2));
    // Names are numbered from 1. The numbers 0, 3 and 256 name nothing in this block, and each
    // gives an empty string instead of a null pointer.
    EXPECT_STREQ("", set.GetName(3));
    EXPECT_STREQ("", set.GetName(0));
    EXPECT_STREQ("", set.GetName(256));

    // A last name without its NUL still ends at the block.
    CFieldNameSet unterminated;
    // The ten bytes are 6 + 1 + 3, so "Tit" ends exactly where the block does, with no NUL of its
    // own.
    LoadSet(unterminated, SetArchive(0, "", 0, std::string("Author\0Tit", 10), 10));
    EXPECT_STREQ("Tit", unterminated.GetName(2));

    // The longest name that is accepted: 64 characters are stored whole, while 65 are refused in
    // the table below.
    const std::string name64(64, 'n');
    CFieldNameSet full;
    LoadSet(full, SetArchive(0, name64, 64, block, 13));
    EXPECT_EQ(0, memcmp(full.m_name, name64.data(), 64));

    struct Bad {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // Each entry must end in the same archive error, whether a length is too large for the name,
    // promises more bytes than follow, or is itself cut off. In the entry of five zeros, four make
    // up the id and the name length, and one is half of the block length.
    const Bad bad[] = {
        {"name of 65", SetArchive(0, std::string(65, 'n'), 65, block, 13)},
        {"short name", SetArchive(0, "Jour", 7, "", 0)},
        {"short block", SetArchive(0, "J", 1, block, 40)},
        {"no block length", {0, 0, 0, 0, 0}},
        {"nothing", {}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        CFieldNameSet s;
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveErrorOf([&] { LoadSet(s, b.bytes); }));
    }

    // Storing writes nothing, even for a set that has been loaded. The inner scope destroys the
    // archive, and so flushes it, before the file length is read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        set.Serialize(ar);
    }
    EXPECT_EQ(0u, file.GetLength());
}

// Counts the task-allocator blocks (BSTRs and safe arrays) alive between Start and Stop.
class AllocationCounter : public IMallocSpy {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the object lives on the test's stack and its lifetime does
    // not depend on references.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The size is passed on unchanged and no header is added, so the address the caller gets is
    // the allocator's own. This is why the other methods can hand pointers through as they are and
    // use them as keys in live.
    STDMETHODIMP_(SIZE_T) PreAlloc(SIZE_T size) override { return size; }
    STDMETHODIMP_(void*) PostAlloc(void* actual) override
    {
        // Counts the request even when the allocator returned null; only real blocks enter live.
        ++allocations;
        if (actual)
            live.insert(actual);
        return actual;
    }
    STDMETHODIMP_(void*) PreFree(void* request, BOOL spied) override
    {
        // spied is false for a block allocated before the counter was registered. Such a block was
        // never in the set and its release says nothing about the conversation.
        if (spied)
            live.erase(request);
        return request;
    }
    STDMETHODIMP_(void) PostFree(BOOL) override {}
    STDMETHODIMP_(SIZE_T) PreRealloc(void* request, SIZE_T size, void** newRequest, BOOL spied) override
    {
        // The block may move, so its old address leaves the set here and PostRealloc enters the
        // new one.
        if (spied)
            live.erase(request);
        *newRequest = request;
        return size;
    }
    STDMETHODIMP_(void*) PostRealloc(void* actual, BOOL spied) override
    {
        if (actual)
            live.insert(actual);
        return actual;
    }
    STDMETHODIMP_(void*) PreGetSize(void* request, BOOL) override { return request; }
    STDMETHODIMP_(SIZE_T) PostGetSize(SIZE_T size, BOOL) override { return size; }
    STDMETHODIMP_(void*) PreDidAlloc(void* request, BOOL) override { return request; }
    STDMETHODIMP_(int) PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    STDMETHODIMP_(void) PreHeapMinimize() override {}
    STDMETHODIMP_(void) PostHeapMinimize() override {}

    std::set<void*> live;
    size_t allocations = 0;
};

// One of everything: each member, successful and failing, the field names and the reports.
void Conversation(ManagerSession& session)
{
    // The faults are there to drive the error paths, and what they throw does not matter here.
    // Deleting the exception is still necessary, since it was thrown by pointer.
    auto swallow = [](const std::function<void()>& body) {
        try {
            body();
        } catch (CException* e) {
            e->Delete();
        }
    };
    CSearchDispatch search;
    ASSERT_TRUE(search.Initialize());
    CMatchingRecordList results;
    search.Search("", "hoare", results);
    // Needs a sample database in which "hoare" finds at least one record; the key found serves the
    // rest of the conversation.
    CRecordKey key = results[0].m_key;
    search.FormatCitation(0, key, "hoare");
    search.FormatCitation(1, key, "hoare");
    CRecordKeyArray marked;
    search.GetMarkedRecords(marked);
    CMemFile preview;
    search.GetRecordPreview(key, preview);
    for (const char* fault : {"dispexc", "dispexc-nodesc", "dispexc-deferred", "efail", "empty", "truncated",
                              "padded", "lbound1", "wrongtype"}) {
        session.SetFault("Search.FormatCitation", fault);
        // The fault is set anew before each call. The argument text is long enough to be
        // recognised, and it has to be released on each of these failing paths too.
        swallow([&] { search.FormatCitation(0, key, "a text that becomes a BSTR"); });
    }

    CFormatDispatch format;
    ASSERT_TRUE(format.Initialize());
    CBibliographySetup setup;
    setup.m_outputStylePath = session.Style("Author-Date.lqs").c_str();
    format.LoadOutputStyle(setup.m_outputStylePath, setup.m_referenceList, setup.m_citationFormat);
    format.SetBibliographySetup(setup);
    format.AddCitation(key, "Hoare, 1969 #10", FALSE);
    format.AddCitation(key, "Hoare, 1969 #10", TRUE);
    format.Format();
    // Two citations were added above, so 0 and 1 are both valid indexes once Format has run.
    format.GetFormattedCitation(0);
    format.GetFormattedCitation(1);
    format.GetBibliography();
    session.SetFault("Format.GetBibliography", "dispexc");
    swallow([&] { format.GetBibliography(); });
    session.SetFault("Format.LoadOutputStyle", "truncated");
    swallow([&] { format.LoadOutputStyle(setup.m_outputStylePath, setup.m_referenceList, setup.m_citationFormat); });

    CFieldNameTable table;
    table.Load();
    session.SetFault("FieldList.GetSet", "dispexc-nodesc");
    CFieldNameTable failing;
    // This call is not wrapped in swallow, so an exception leaving Load would fail the test: the
    // table has to cope with a failing GetSet by itself.
    failing.Load();
}

class Leaks : public testing::TestWithParam<Server> {};

TEST_P(Leaks, NoBstrOrSafeArrayOutlivesItsCall)
{
    // BSTRs must reach the allocator to be counted, not a cache of freed strings.
    if (auto noCache = reinterpret_cast<void(WINAPI*)()>(
            GetProcAddress(GetModuleHandleA("oleaut32.dll"), "SetOaNoCache")))
        noCache();
    // Created after the string cache is off, and kept for both conversations, so the second one
    // meets a manager that is already warmed up.
    ManagerSession session(GetParam());
    Conversation(session);  // first use: the manager loads its databases, COM its proxies

    AllocationCounter counter;
    // Registered only now, so blocks from the first conversation, which may rightly stay alive,
    // are not counted. Conversation's own objects are local to it and are gone when it returns.
    ASSERT_EQ(S_OK, CoRegisterMallocSpy(&counter));
    Conversation(session);
    // Read while the spy is still registered, so that the figure belongs to the conversation
    // alone.
    const size_t leaked = counter.live.size();
    CoRevokeMallocSpy();
    EXPECT_EQ(0u, leaked);
    // Zero blocks alive would also be the result if the counter had seen nothing at all; this
    // lower limit rules that out.
    EXPECT_GT(counter.allocations, 50u) << "the BSTRs and arrays of the conversation were counted";
}

// Runs the test once for each kind of server, with a readable name in place of a number.
INSTANTIATE_TEST_SUITE_P(Server, Leaks, testing::Values(Server::InProcess, Server::OutOfProcess),
                         [](const testing::TestParamInfo<Server>& info) {
                             return info.param == Server::InProcess ? "InProcess" : "OutOfProcess";
                         });

}  // namespace
