// The three-level language sort keys, the language registry and the archived form.
#include <gtest/gtest.h>

#include "language_sort.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lang = CLanguageSort;

// Places the key between two strips of four filler bytes. The size counts the terminator, and the
// returned string ends at the first zero byte, so this helper relies on MakeSortKey terminating
// its output.
std::string Key(int language, const char* text, int flags = Lang::noCase, int size = 128)
{
    const CLanguageSort sort(language);
    std::vector<char> buffer(size_t(size) + 8, '\x5A');
    sort.MakeSortKey(buffer.data() + 4, size, text, flags);
    return std::string(buffer.data() + 4);
}

// Level-1 bytes only: up to the first level separator.
std::string Letters(const std::string& key) { return key.substr(0, key.find('\x01')); }

// Each byte becomes two digits and a blank, so a message can go on directly after the last one.
// The loop variable is unsigned because a plain char such as 0xE9 could be sign-extended and print
// as FFFFFFE9.
std::string Hex(const std::string& s)
{
    std::string out;
    char digits[4];
    for (unsigned char c : s) {
        snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

// Texts in their lead-byte form (0x81 before each code page 1252 character of 0x80 and up).
struct OrderCase {
    int language;
    std::vector<const char*> ascending;  // each sorts strictly before the next
};

class SortOrder : public testing::TestWithParam<OrderCase> {};

// Comparing neighbours is enough, as a strict order carries over from pair to pair. Writing the
// bound as i + 1 < size keeps an empty list from wrapping the unsigned size below zero.
TEST_P(SortOrder, KeysSortInTheLanguagesOrder)
{
    const OrderCase& c = GetParam();
    for (size_t i = 0; i + 1 < c.ascending.size(); ++i) {
        const std::string a = Key(c.language, c.ascending[i]), b = Key(c.language, c.ascending[i + 1]);
        // strcmp compares bytes as unsigned values, so key bytes from 0x80 up come after ASCII
        // letters.
        EXPECT_LT(strcmp(a.c_str(), b.c_str()), 0)
            << "language " << c.language << ": " << Hex(c.ascending[i]) << "should sort before "
            << Hex(c.ascending[i + 1]) << "\n keys " << Hex(a) << "\n  and " << Hex(b);
    }
}

// Literals are split after a hex escape, as in "\xDF" "e", because the escape would otherwise
// swallow the e as another digit. The two cote lists show the French rule: General puts the text
// accented on its last letter before the one accented on its second, and French reverses them
// because it meets the last letter's accent first.
INSTANTIATE_TEST_SUITE_P(Languages, SortOrder, testing::Values(
    // General: letters first, accents second; shorter text first; blanks before letters.
    OrderCase{Lang::languageGeneral, {"a", "ab", "abc", "abd", "b", "Cote"}},
    OrderCase{Lang::languageGeneral, {"resume", "r\x81\xE9sum\x81\xE9", "rz"}},
    OrderCase{Lang::languageGeneral, {"cote", "cot\x81\xE9", "c\x81\xF4te", "c\x81\xF4t\x81\xE9"}},
    OrderCase{Lang::languageGeneral, {"de la", "delta", "Deltas"}},
    OrderCase{Lang::languageGeneral, {"Nu", "N\x81\xFCrnberg", "Nz", "\x81\xD8resund", "Oz"}},
    OrderCase{Lang::languageGeneral, {"Strasb", "Stra\x81\xDF" "e", "Strast"}},
    OrderCase{Lang::languageGeneral, {"1990", "A", "Z", "[", "\x81\xA9"}},
    // French: accents compared from the end of the word.
    OrderCase{Lang::languageFrench, {"cote", "c\x81\xF4te", "cot\x81\xE9", "c\x81\xF4t\x81\xE9", "cotes"}},
    OrderCase{Lang::languageFrench, {"e", "\x81\xE9", "\x81\xE8", "\x81\xEA", "f"}},
    // Spanish (Traditional): ch after c, ll after l, n with tilde after n.
    OrderCase{Lang::languageSpanishTraditional, {"cuna", "chico", "dama"}},
    OrderCase{Lang::languageSpanishTraditional, {"luz", "llama", "mama"}},
    OrderCase{Lang::languageSpanishTraditional, {"CZ", "CH", "d"}},
    OrderCase{Lang::languageSpanishTraditional, {"nube", "\x81\xF1" "a", "oso"}},
    // Czech: ch after h; the letters with caron after their base letter.
    OrderCase{Lang::languageCzech, {"hrad", "chata", "ibis"}},
    OrderCase{Lang::languageCzech, {"cz", "\x9B\xE8" "a", "da"}},
    OrderCase{Lang::languageCzech, {"rz", "\x9B\xF8" "a", "sa", "sz", "\x9B\x9A" "a", "ta"}},
    OrderCase{Lang::languageCzech, {"zz", "\x9B\x9E" "a"}},
    OrderCase{Lang::languageCzech, {"sz", "\x81\x8A" "a", "ta"}},
    // Polish: its own letters after their base letters.
    OrderCase{Lang::languagePolish, {"az", "\x9B\xA5", "b"}},
    OrderCase{Lang::languagePolish, {"lz", "\x9B\xB3\x9B\xF3" "d\x9B\x9F", "m"}},
    OrderCase{Lang::languagePolish, {"sz", "\x9B\x9C", "t"}},
    OrderCase{Lang::languagePolish, {"zz", "\x9B\x9F", "\x9B\xBF"}},
    // Danish and Norwegian: Y, Z, then AE, A diaeresis, O stroke, O diaeresis, A ring.
    OrderCase{Lang::languageDanishNorwegian,
              {"x", "y", "z", "\x81\xC6", "\x81\xC4", "\x81\xD8", "\x81\xD6", "\x81\xC5"}},
    // Finnish and Swedish: A ring, A diaeresis, O diaeresis after Z; AE as A, E.
    OrderCase{Lang::languageFinnishSwedish, {"x", "y", "z", "\x81\xC5", "\x81\xC4", "\x81\xD6", "\x81\xD8"}},
    OrderCase{Lang::languageFinnishSwedish, {"ad", "\x81\xC6", "af"}},
    // Russian: Cyrillic by its capitals; the letter Yo first.
    OrderCase{Lang::languageRussian, {"z", "\x99\xA8", "\x99\xC0", "\x99\xC1\x99\xE0", "\x99\xDF"}}));

// A key holds the letters, then 0x01 and the accent weights, then 0x01 and the case weights.
// Trailing weights that carry no difference are dropped along with separators left at the end,
// which is why an unaccented word with case ignored is only its capitals.
TEST(LanguageSort, AccentsAndCaseLevels)
{
    // Same letters, different accents: level 1 equal, level 2 differs.
    const std::string plain = Key(Lang::languageGeneral, "resume");
    const std::string accented = Key(Lang::languageGeneral, "r\x81\xE9sum\x81\xE9");
    EXPECT_EQ(Letters(plain), Letters(accented));
    EXPECT_NE(plain, accented);
    EXPECT_EQ(plain, "RESUME");  // both other levels dropped, separators stripped
    // One accent weight per letter: 2 for a plain letter and 3 for e acute, here the second and
    // sixth letters. The last weight is not plain, so nothing is trimmed.
    EXPECT_EQ(accented, std::string("RESUME\x01\x02\x03\x02\x02\x02\x03"));

    // Case: ignored with flags 2, third level with flags 0.
    EXPECT_EQ(Key(Lang::languageGeneral, "Apple"), Key(Lang::languageGeneral, "apple"));
    EXPECT_EQ(Key(Lang::languageGeneral, "abc"), "ABC");  // plain small letters: level 1 only
    // The accent level is empty but its separator stays, so two 0x01 bytes stand together before
    // the case weights. A small letter weighs 3 and a capital 2, which puts "Abc" before "abc".
    EXPECT_EQ(Key(Lang::languageGeneral, "abc", 0), std::string("ABC\x01\x01\x03\x03\x03"));
    EXPECT_EQ(Key(Lang::languageGeneral, "Abc", 0), std::string("ABC\x01\x01\x02\x03\x03"));
    EXPECT_LT(Key(Lang::languageGeneral, "Abc", 0), Key(Lang::languageGeneral, "abc", 0));
    // Flags 1 leaves out the accents, flags 3 both.
    EXPECT_EQ(Key(Lang::languageGeneral, "R\x81\xC9sum\x81\xE9", 1), std::string("RESUME\x01\x02\x02\x03\x03\x03\x03"));
    // The flags combine as bits: 1 drops the accents and 2 the case, so 3 leaves the letters
    // alone.
    EXPECT_EQ(Key(Lang::languageGeneral, "R\x81\xC9sum\x81\xE9", 3), "RESUME");
}

// Flags 0 keeps all three levels, so equal keys here mean that the expanded letter matches its
// spelled-out form in accents and case too. The capital AE letter therefore equals "AE" and not
// "Ae".
TEST(LanguageSort, ExpansionsAndEqualLetters)
{
    struct Case {
        int language;
        const char* a;
        const char* b;
        int flags;
    } equal[] = {
        {Lang::languageGeneral, "Stra\x81\xDF" "e", "Strasse", 0},
        {Lang::languageGeneral, "\x81\xC6sop", "AEsop", 0},
        {Lang::languageGeneral, "\x81\xE6sop", "aesop", 0},
        {Lang::languageGeneral, "\x81\x8C" "uvre", "OEuvre", 0},
        {Lang::languageGeneral, "\x82\xDE" "ne", "fine", 0},        // Mac Roman fi ligature
        {Lang::languageGeneral, "caf\x82\x8E", "caf\x81\xE9", 0},   // Mac Roman e acute
        {Lang::languageFinnishSwedish, "Vega", "Wega", 0},
        {Lang::languageFinnishSwedish, "\x81\xC6sop", "AEsop", 0},
        {Lang::languageRussian, "Stra\x81\xDF" "e", "Strasse", 0},
    };
    for (const Case& c : equal)
        EXPECT_EQ(Key(c.language, c.a, c.flags), Key(c.language, c.b, c.flags)) << c.a << " / " << c.b;

    // Letters of its own are no expansions in Danish; Mac symbols sort with Symbol text.
    EXPECT_NE(Letters(Key(Lang::languageDanishNorwegian, "\x81\xC6sop")), Letters(Key(Lang::languageDanishNorwegian, "AEsop")));
    // Mac Roman 0xBD and Symbol W are both the capital omega. Only the letter level is compared.
    EXPECT_EQ(Letters(Key(Lang::languageGeneral, "\x82\xBD")), Letters(Key(Lang::languageGeneral, "\x83W")));
    EXPECT_EQ(Key(Lang::languageGeneral, "\x82\xF0"), "\x82\xF0");
    // Character sets without a table are written as they are.
    EXPECT_EQ(Letters(Key(Lang::languageGeneral, "\x90\xA4\x91\xB0")), "\x90\xA4\x91\xB0");
    // Cyrillic: small letters take their capital's weight.
    EXPECT_EQ(Letters(Key(Lang::languageRussian, "\x99\xE0\x99\xFF")), "\xC0\xDF");
    // Small Yo (0xB8) takes the weight of capital Yo, 0xA8. That lies below 0xC0, the first of the
    // other capitals, and so gives the "Yo first" order tested above.
    EXPECT_EQ(Letters(Key(Lang::languageRussian, "\x99\xB8")), "\xA8");
}

// An ID without a table makes SetLanguage return false and switch the object to languageNone; the
// earlier language is not kept. Keys are then the text itself, cut to the buffer.
TEST(LanguageSort, LanguagesWithoutTables)
{
    CLanguageSort sort(Lang::languageGeneral);
    for (int id : {0, 6, 10, 100, 253, -1}) {
        EXPECT_FALSE(sort.SetLanguage(id)) << id;
        EXPECT_EQ(sort.GetLanguage(), Lang::languageNone);
        char key[8];
        // The first seven bytes and the terminator fill the eight-byte buffer exactly, so the
        // blank and the x are cut off. Case and the lead byte stay as they were.
        EXPECT_STREQ(sort.MakeSortKey(key, sizeof key, "Zebra\x81\xE9 x", 0), "Zebra\x81\xE9");
    }
    EXPECT_EQ(sort.GetTableVersion(), 0);
    // languageNone may be chosen on purpose, so unlike the IDs above it reports success.
    EXPECT_TRUE(sort.SetLanguage(Lang::languageNone));
    EXPECT_EQ(Key(Lang::languageGeneral, ""), "");
}

// The expected keys come from LCMapStringA at run time, because they depend on the user's locale
// and system and can't be written as fixed bytes.
TEST(LanguageSort, SystemKeyIsTheSystemsOwn)
{
    const char* texts[] = {"apple", "Apple", "r\x81\xE9sum\x81\xE9", "Zz top"};
    for (const char* text : texts) {
        std::string plain;
        // Drops each lead byte and keeps the character after it, since the system function expects
        // plain code page text: "r\x81\xE9sum" becomes "r\xE9sum".
        for (const char* p = text; *p; ++p)
            plain += BYTE(*p) >= 0x80 ? *++p : *p;
        for (int flags : {0, 2}) {
            char expected[128];
            const DWORD mapFlags = LCMAP_SORTKEY | (flags ? NORM_IGNORECASE : 0);
            ASSERT_GT(LCMapStringA(LOCALE_USER_DEFAULT, mapFlags, plain.data(), int(plain.size()), expected, 128), 0);
            EXPECT_EQ(Key(Lang::languageSystem, text, flags), std::string(expected)) << text;
        }
    }
    EXPECT_EQ(Key(Lang::languageSystem, "apple"), Key(Lang::languageSystem, "APPLE"));
    EXPECT_NE(Key(Lang::languageSystem, "apple", 0), Key(Lang::languageSystem, "APPLE", 0));
    EXPECT_EQ(Key(Lang::languageSystem, ""), "");
    // Too long for the buffer: the beginning of the whole key.
    char whole[256];
    // The whole key must be longer than 12 bytes, or the next check would not cut anything.
    // LCMapStringA fails on a buffer that is too small, so the expected text is taken from a roomy
    // one.
    ASSERT_GT(LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, "abcdefghij", 10, whole, 256), 12);
    // A size of 12 leaves room for 11 key bytes and the terminator.
    EXPECT_EQ(Key(Lang::languageSystem, "abcdefghij", 0, 12), std::string(whole, 11));
}

// Positions in the registry are not language IDs: Russian (9) stands before Spanish (8), and there
// is no 6. Code that walks the list must translate with GetSortLanguageId.
TEST(LanguageSort, RegistryInItsOrder)
{
    const std::pair<int, const char*> expected[] = {
        {1, "General"}, {2, "Czech"}, {3, "Danish and Norwegian"}, {4, "Finnish and Swedish"},
        {5, "French"}, {7, "Polish"}, {9, "Russian (Cyrillic)"}, {8, "Spanish (Traditional)"},
        {254, "System Specific"}};
    // Asserted, not just expected, because the loop below indexes the expected array by the
    // registry's count.
    ASSERT_EQ(GetSortLanguageCount(), int(std::size(expected)));
    for (int i = 0; i < GetSortLanguageCount(); ++i) {
        EXPECT_EQ(GetSortLanguageId(i), expected[i].first);
        EXPECT_STREQ(GetSortLanguageName(i), expected[i].second);
    }
    // A newly built object reports its own table's version as the stored version too. The two can
    // differ only after loading. 255 is languageNone, with version 0.
    const std::pair<int, int> versions[] = {{1, 1}, {2, 4}, {3, 3}, {4, 2}, {5, 1}, {7, 3}, {8, 1}, {9, 1},
                                            {254, 2}, {255, 0}};
    for (const auto& [id, version] : versions) {
        const CLanguageSort sort(id);
        EXPECT_EQ(sort.GetLanguage(), id);
        EXPECT_EQ(sort.GetTableVersion(), version) << id;
        EXPECT_EQ(sort.GetStoredTableVersion(), version) << id;
    }
    // CreateObject is MFC's dynamic creation and hands over a heap object, which the unique_ptr
    // deletes through CObject's virtual destructor. An object made this way starts with no
    // language.
    std::unique_ptr<CObject> created(CLanguageSort::CreateObject());
    EXPECT_STREQ(created->GetRuntimeClassName(), "CLanguageSort");
    EXPECT_EQ(static_cast<CLanguageSort*>(created.get())->GetLanguage(), Lang::languageNone);
}

using Bytes = std::vector<BYTE>;

// Returns a copy of the bytes, since the memory file frees its buffer on return.
Bytes Store(CLanguageSort& sort)
{
    CMemFile file;
    {
        // The archive buffers its output and flushes it when destroyed. The inner block ends its
        // life before the file's buffer and length are read.
        CArchive ar(&file, CArchive::store);
        sort.Serialize(ar);
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Loads bytes into sort; the archive exception's cause, or 0.
int Load(Bytes bytes, CLanguageSort& sort)
{
    // The file reads straight from the vector without copying it, so bytes must outlive both the
    // file and the archive.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        sort.Serialize(ar);
    } catch (CArchiveException* e) {
        // The cause is read first because Delete() frees the exception. MFC throws these by
        // pointer and leaves the catcher to release them. The 0 returned on success is also the
        // value of CArchiveException::none.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return 0;
}

// The archived form is two 16-bit words, low byte first: language, then table version. Czech with
// version 4 is 02 00 04 00.
TEST(LanguageSort, ArchivesLanguageAndTableVersion)
{
    CLanguageSort czech(Lang::languageCzech);
    EXPECT_EQ(Store(czech), (Bytes{0x02, 0x00, 0x04, 0x00}));
    CLanguageSort system(Lang::languageSystem);
    EXPECT_EQ(Store(system), (Bytes{0xFE, 0x00, 0x02, 0x00}));

    struct Case {
        Bytes bytes;
        int language;
        int storedVersion;
        int tableVersion;
    } cases[] = {
        {{0x01, 0x00, 0x01, 0x00}, 1, 1, 1},
        {{0x08, 0x00, 0x09, 0x00}, 8, 9, 1},     // stored by other tables: the stored version stays
        {{0x06, 0x00, 0x01, 0x00}, 255, 1, 0},   // no language 6
        {{0xFF, 0x00, 0x00, 0x00}, 255, 0, 0},
    };
    // Each object starts as General, so a language left over from before the load would show up.
    for (const Case& c : cases) {
        CLanguageSort loaded(Lang::languageGeneral);
        EXPECT_EQ(Load(c.bytes, loaded), 0);
        EXPECT_EQ(loaded.GetLanguage(), c.language);
        EXPECT_EQ(loaded.GetStoredTableVersion(), c.storedVersion);
        EXPECT_EQ(loaded.GetTableVersion(), c.tableVersion);
        // Storing again writes the version that was loaded, not that of the present table: 08 00
        // 09 00 comes back unchanged although the Spanish table has version 1. The unknown
        // language 6 is written as 255 and keeps its stored version 1.
        EXPECT_EQ(Store(loaded), (Bytes{BYTE(c.language), 0x00, BYTE(c.storedVersion), 0x00}));
    }
    CLanguageSort shortRead(Lang::languageGeneral);
    // Three bytes end inside the version word, and the single byte below ends inside the language
    // word. Both must surface as an end-of-file exception.
    EXPECT_EQ(Load({0x01, 0x00, 0x01}, shortRead), CArchiveException::endOfFile);
    EXPECT_EQ(Load({0x01}, shortRead), CArchiveException::endOfFile);
}

// Runs awkward texts through sizes 1 to 40 and all four flag values, so that cuts fall inside
// letters, expansions and the later levels. It checks only bounds, termination and the last byte,
// not the order of the keys.
TEST(LanguageSort, KeysStayInsideTheirBuffer)
{
    std::string longText;
    for (int i = 0; i < 3000; ++i)
        longText += i % 3 ? "\x81\xC9" : "b";
    // Among these are a lead byte with no character after it, where stepping two bytes would pass
    // the terminator, and text made of 0x01, the byte that separates levels.
    const std::string texts[] = {"", "a", "ab", "Stra\x81\xDF" "e", "\x81\xC6\x81\xC6\x81\xC6\x81\xC6", "Abc\x81\xE9\x9B\xE8\x90\x41",
                                 longText, std::string(40, '\x01'), "\x81", "x\x81", "!!!...,,,;;;"};
    for (int language : {1, 2, 5, 8, 9, 254, 255}) {
        const CLanguageSort sort(language);
        for (const std::string& text : texts) {
            for (int size = 1; size <= 40; ++size) {
                for (int flags = 0; flags <= 3; ++flags) {
                    // Eight guard bytes, the key area of size bytes, then eight more guard bytes.
                    std::vector<char> buffer(size_t(size) + 16, '\x7E');
                    sort.MakeSortKey(buffer.data() + 8, size, text.c_str(), flags);
                    for (int g = 0; g < 8; ++g) {
                        ASSERT_EQ(buffer[size_t(g)], '\x7E') << language << " " << size;
                        ASSERT_EQ(buffer[size_t(8 + size + g)], '\x7E') << language << " " << size;
                    }
                    // strnlen stops at the buffer's end, so a missing terminator shows as length
                    // == size and not as a read beyond it.
                    const size_t length = strnlen(buffer.data() + 8, size_t(size));
                    ASSERT_LT(length, size_t(size)) << "unterminated: language " << language << " size " << size;
                    // A key made from a table must not end in a separator, even when cut short.
                    // The system's keys have their own byte layout, and languageNone copies the
                    // text, which here may itself end in 0x01.
                    if (length > 0 && language != 254 && language != 255) {
                        EXPECT_NE(buffer[8 + length - 1], '\x01') << language << " " << size;
                    }
                }
            }
        }
    }
}

}  // namespace
