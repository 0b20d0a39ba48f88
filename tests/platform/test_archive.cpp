// The archive encoding, byte for byte, and its refusal to read past the end.
#include <gtest/gtest.h>

#include "afx.h"

#include <functional>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

// Answers the bytes that the given writes produce. The inner scope ends the archive before the
// buffer is read, as an archive may hold back data until it is closed.
Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
    }
    const BYTE* p = file.GetBuffer();
    return Bytes(p, p + file.GetLength());
}

// Loads from a copy of `bytes`; answers the archive exception's cause, or 0 if none was raised.
int Load(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    // The file works directly on the vector's memory, so the vector is this function's own copy
    // and outlives both file and archive.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (CArchiveException* e) {
        // The cause is read before Delete, which frees the exception.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return 0;
}

// Joins the pieces in order, so an expected stream can be written as prefix and body.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Text(size_t n, char fill = 'x') { return Bytes(n, BYTE(fill)); }

// The widths are 1, 2, 4, 4 and 2, so 13 bytes with no padding or type marks: 3456 is stored as 56
// 34, and -2 as FE FF FF FF. Reading must use the same types in the same order, since the stream
// does not describe itself.
TEST(Archive, NumbersAreLittleEndianInTheirWidth)
{
    const Bytes bytes = Store([](CArchive& ar) {
        ar << BYTE(0x12) << WORD(0x3456) << DWORD(0x789ABCDE) << LONG(-2) << short(-1);
    });
    EXPECT_EQ(bytes, (Bytes{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    BYTE b = 0;
    WORD w = 0;
    DWORD d = 0;
    LONG l = 0;
    short s = 0;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> b >> w >> d >> l >> s; }), 0);
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(d, 0x789ABCDEu);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(s, -1);
}

// Lengths up to 254 take one byte. FF announces a 16-bit length, and FF FF FF a 32-bit one: 70000
// is 11170 hex, stored as 70 11 01 00. FFFE already needs the long form, because FF FE FF is the
// mark of a UTF-16 string.
TEST(Archive, StringLengthPrefixes)
{
    struct Case {
        size_t length;
        Bytes prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const CString text(std::string(c.length, 'x'));
        const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
        EXPECT_EQ(bytes, Cat({c.prefix, Text(c.length)})) << c.length;
        CString back;
        EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> back; }), 0);
        EXPECT_EQ(back.GetLength(), int(c.length));
    }
}

TEST(Archive, ReadsTheUtf16StringForm)
{
    // FF, FE FF, a length in UTF-16 units (each of the three forms), then UTF-16 text.
    const Bytes body = {'L', 0, 0xE9, 0, 'a', 0};  // "Léa"
    // All three lengths say 3 units, which is 6 bytes of body. The result has one byte per
    // character, with E9 for the accented letter.
    for (const Bytes& length : {Bytes{0x03}, Bytes{0xFF, 0x03, 0x00}, Bytes{0xFF, 0xFF, 0xFF, 0x03, 0, 0, 0}}) {
        CString back;
        EXPECT_EQ(Load(Cat({{0xFF, 0xFE, 0xFF}, length, body}), [&](CArchive& ar) { ar >> back; }), 0);
        EXPECT_STREQ(back, "L\xE9" "a");
    }
}

// A count is a 16-bit word, with FFFF as the sign that 32 bits follow. So FFFF itself needs the
// long form, whereas FFFE, unlike in a string length, still fits the word.
TEST(Archive, CountForms)
{
    struct Case {
        DWORD count;
        Bytes bytes;
    } cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes) << c.count;
        DWORD back = 0;
        EXPECT_EQ(Load(bytes, [&](CArchive& ar) { back = ar.ReadCount(); }), 0);
        EXPECT_EQ(back, c.count);
    }
}

// Each stream ends partway through an item, in the prefix as well as in the body. The UTF-16 case
// promises 2 units, or 4 bytes, and holds 3. Every one must raise endOfFile and not return a
// partial value.
TEST(Archive, EveryShortReadIsEndOfFile)
{
    using Reader = std::function<void(CArchive&)>;
    struct Case {
        const char* what;
        Bytes bytes;
        Reader read;
    } cases[] = {
        {"byte", {}, [](CArchive& ar) { BYTE v; ar >> v; }},
        {"word", {0x01}, [](CArchive& ar) { WORD v; ar >> v; }},
        {"dword", {1, 2, 3}, [](CArchive& ar) { DWORD v; ar >> v; }},
        {"string prefix", {0xFF, 0x01}, [](CArchive& ar) { CString v; ar >> v; }},
        {"long string prefix", {0xFF, 0xFF, 0xFF, 0x01}, [](CArchive& ar) { CString v; ar >> v; }},
        {"string body", {0x05, 'a', 'b'}, [](CArchive& ar) { CString v; ar >> v; }},
        {"utf16 body", {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b'}, [](CArchive& ar) { CString v; ar >> v; }},
        {"count", {0xFF, 0xFF, 0x01}, [](CArchive& ar) { ar.ReadCount(); }},
        {"raw", {1, 2}, [](CArchive& ar) { BYTE v[3]; ar.ReadExact(v, 3); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.bytes, c.read), CArchiveException::endOfFile) << c.what;
}

TEST(Archive, HugeLengthsFailBeforeAllocating)
{
    // A 4 GB string or a 4 G-element count is refused from the length alone.
    CString s;
    EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, [&](CArchive& ar) { ar >> s; }),
              CArchiveException::endOfFile);
    // The length is 7FFFFFFF units, which doubles to FFFFFFFE bytes, close to the 32-bit limit,
    // while only 2 bytes follow.
    EXPECT_EQ(Load({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
                   [&](CArchive& ar) { ar >> s; }),
              CArchiveException::endOfFile);
    EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, [&](CArchive& ar) { ar.ReadCount(5); }),
              CArchiveException::endOfFile);
}

TEST(Archive, ErrorMessagesNameAnUnnamedFile)
{
    struct Case {
        int cause;
        const char* text;
    } cases[] = {
        {CArchiveException::endOfFile, "An attempt was made to access an unnamed file past its end."},
        {CArchiveException::badClass, "an unnamed file contained an unexpected object."},
        {CArchiveException::badSchema, "an unnamed file contains an incorrect schema."},
    };
    for (const auto& c : cases) {
        // Built on the stack, so it is not passed to Delete as a thrown one is.
        CArchiveException e(c.cause);
        EXPECT_STREQ(e.GetErrorText(), c.text);
    }
}

// The 100 writes of 1500 bytes make the file grow step by step to 150000. Asking for more than is
// left gives just what there is, and a read at the end gives 0 without an exception.
TEST(MemFile, GrowsAndReadsBack)
{
    CMemFile file;
    const std::string chunk(1500, 'q');
    for (int i = 0; i < 100; ++i)
        file.Write(chunk.data(), UINT(chunk.size()));
    EXPECT_EQ(file.GetLength(), 150000u);
    file.SeekToBegin();
    std::string back(150000, '\0');
    EXPECT_EQ(file.Read(back.data(), 200000), 150000u);
    EXPECT_EQ(back, std::string(150000, 'q'));
    EXPECT_EQ(file.Read(back.data(), 1), 0u);
}

// A length near 4 GB cannot be had: the file says so and stays as it was; its size never
// wraps to a small block that reads then run past.
TEST(MemFile, LengthsNearFourGigabytesFailWithoutWrapping)
{
    // The file grows in blocks of 1024. FFFFFC01 is the smallest length whose rounding up passes
    // 32 bits: the next multiple of 1024 is 100000000 hex, which would be cut to 0.
    for (const DWORD length : {DWORD(0xFFFFFFFFu), DWORD(0xFFFFFF00u), DWORD(0xFFFFFC01u)}) {
        SCOPED_TRACE(length);
        CMemFile file(1024);
        file.Write("abc", 3);
        try {
            file.SetLength(length);
            ADD_FAILURE() << "no exception";
        } catch (CMemoryException* e) {
            e->Delete();
        }
        EXPECT_EQ(file.GetLength(), 3u);
        file.SeekToBegin();
        char back[4] = {};
        // Four bytes are asked for and three come, so the fourth stays zero and ends the string
        // for the comparison below.
        EXPECT_EQ(file.Read(back, 4), 3u);
        EXPECT_STREQ(back, "abc");
    }
}
}  // namespace
