// Seeded mutations of every record's archive. A reader may load the bytes or raise one of the
// three archive errors (end of file, bad class, bad schema); anything else fails: another
// exception, a crash, or an allocation out of proportion to the bytes it was given.
#include <gtest/gtest.h>

// The replaced allocation functions below pair malloc with free; the warning sees only new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "archive_util.h"
#include "bibsetup.h"
#include "citation.h"
#include "helpers.h"
#include "matchingrecord.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>

// The largest single allocation since the last reset, to catch allocations driven by a count
// or length that was not checked against the bytes there.
namespace {
size_t g_largestAllocation = 0;
}

void* operator new(size_t n)
{
    if (n > g_largestAllocation)
        g_largestAllocation = n;
    if (void* p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace {

constexpr int kMutationsPerRecord = 100000;

// xorshift32: fast and the same sequence everywhere.
struct Random {
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

void Mutate(Bytes& bytes, Random& random)
{
    static const BYTE interesting[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    const int mutations = 1 + int(random.Below(3));
    for (int m = 0; m < mutations && !bytes.empty(); ++m) {
        const size_t at = random.Below(uint32_t(bytes.size()));
        switch (random.Below(6)) {
        case 0:
            bytes[at] ^= BYTE(1u << random.Below(8));
            break;
        case 1:
            bytes[at] = interesting[random.Below(sizeof interesting)];
            break;
        case 2:
            bytes[at] = BYTE(random.Next());
            break;
        case 3: {
            // A large 16- or 32-bit value where a length or count may lie.
            static const uint32_t huge[] = {0xFFFF, 0xFFFE, 0x7FFF, 0x8000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000};
            const uint32_t v = huge[random.Below(sizeof huge / sizeof huge[0])];
            const size_t width = v > 0xFFFF ? 4 : 2;
            for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
                bytes[at + i] = BYTE(v >> (8 * i));
            break;
        }
        case 4:
            bytes.insert(bytes.begin() + ptrdiff_t(at), 1 + random.Below(8), BYTE(random.Next()));
            break;
        default:
            bytes.erase(bytes.begin() + ptrdiff_t(at),
                        bytes.begin() + ptrdiff_t(std::min(bytes.size(), at + 1 + random.Below(8))));
            break;
        }
    }
}

struct Outcomes {
    int loaded = 0;
    int endOfFile = 0;
    int badClass = 0;
    int badSchema = 0;
};

// Loads `bytes` into a fresh record with `load` and counts the outcome. Answers what went
// wrong, or an empty text. (Runs on worker threads: no test assertions here.)
template <class T>
std::string LoadOnce(const Bytes& bytes, T& record, Outcomes& outcomes)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    g_largestAllocation = 0;
    try {
        record.Serialize(ar);
        ++outcomes.loaded;
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        switch (cause) {
        case CArchiveException::endOfFile: ++outcomes.endOfFile; break;
        case CArchiveException::badClass: ++outcomes.badClass; break;
        case CArchiveException::badSchema: ++outcomes.badSchema; break;
        default: return "archive error " + std::to_string(cause);
        }
    } catch (CException* e) {
        std::string what = std::string("unexpected ") + e->GetClassName();
        e->Delete();
        return what;
    } catch (...) {
        return "a foreign exception";
    }
    // Every allocation must be bounded by the bytes there (an element takes at least 5 bytes
    // of archive and at most 196 bytes of memory).
    const size_t bound = 48 * bytes.size() + 4096;
    if (g_largestAllocation > bound)
        return "allocated " + std::to_string(g_largestAllocation) + " for " + std::to_string(bytes.size()) + " bytes";
    return std::string();
}

template <class T>
Bytes Seed(T record)
{
    return StoreBytes(record);
}

CStyleRun MakeRun(int length, WORD style, const char* face, WORD points, BYTE charset = 0, BYTE kind = 0)
{
    CStyleRun run{};
    return run.Set(style, points, face, length, charset, kind);
}

CStyledText SampleText()
{
    return Styled("Smith, J. & Jones, K. \xBD\x3D\xB9 r\x8Esum\x8E",
                  {MakeRun(9, STYLE_BOLD, "Arial", 10), MakeRun(13, 0, "", 0),
                   MakeRun(10, STYLE_ITALIC, "Geneva", 12, 0, RUNKIND_MAC)});
}

CMatchingRecordList SampleList()
{
    CMatchingRecordList list;
    for (int i = 0; i < 4; ++i) {
        CMatchingRecord record;
        record.m_key = CRecordKey(100 + i, "C:\\Lorvane\\Databases\\Sample.lqd");
        record.m_columns[MATCH_REFID].SetText(std::to_string(100 + i).c_str());
        record.m_columns[MATCH_AUTHOR] = SampleText();
        record.m_columns[MATCH_TITLE] = Styled("A Study of Things", {MakeRun(17, STYLE_ITALIC, "Times New Roman", 0)});
        record.m_columns[MATCH_DATE].SetText("1999");
        list.Add(record);
    }
    return list;
}

CBibliographySetup SampleSetup()
{
    CBibliographySetup setup;
    setup.m_outputStylePath = "C:\\Lorvane\\Styles\\APA.lqs";
    setup.m_referenceList.m_title = SampleText();
    setup.m_fields.m_shortFormFields.Add(12);
    setup.m_fields.m_extraString = "extra";
    return setup;
}

// Loads into one record again and again: a load replaces whatever the last one left, also
// after a failed load.
template <class T>
std::function<std::string(const Bytes&, Outcomes&)> Loader()
{
    auto record = std::make_shared<T>();
    return [record](const Bytes& bytes, Outcomes& outcomes) { return LoadOnce(bytes, *record, outcomes); };
}

struct Subject {
    const char* name;
    std::vector<Bytes> seeds;
    std::function<std::string(const Bytes&, Outcomes&)> load;
    bool magic;    // has a magic number to get wrong
    bool schema;   // has a version to make too new
    WORD citationVersion = 0;  // the citation archive version of the add-in reading it
};

std::vector<Subject> Subjects()
{
    CCitation citation(SampleText(), CRecordKey(42, "C:\\Lorvane\\Databases\\Sample.lqd"), Styled("Smith 1999", {}));
    citation.m_temporaryText.SetText("Smith 1999");
    CCitation::SetArchiveVersion(1);
    const Bytes citation1 = StoreBytes(citation);
    CCitation::SetArchiveVersion(2);
    const Bytes citation2 = StoreBytes(citation);

    CRecordKeyArray keys;
    for (int i = 0; i < 5; ++i)
        keys.Add(CRecordKey(i, i % 2 ? "C:\\a.lqd" : ""));
    CStyleRun run = MakeRun(70000, STYLE_UNDERLINE, "Courier New", 11, 238);
    const CBibliographySetup setup = SampleSetup();

    return {
        {"CStyledText", {Seed(SampleText()), Seed(Styled("plain", {MakeRun(5, 0, "", 0)}))}, Loader<CStyledText>(), false, false},
        {"CStyleRun", {Seed(run)}, Loader<CStyleRun>(), false, false},
        {"CRecordKey", {Seed(CRecordKey(1234, "C:\\Lorvane\\Databases\\Sample.lqd")),
                        Cat({U32(7), {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 0xE9, 0}})}, Loader<CRecordKey>(), false, false},
        {"CRecordKeyArray", {Seed(keys)}, Loader<CRecordKeyArray>(), false, false},
        {"CCitation version 1", {citation1}, Loader<CCitation>(), true, true, 1},
        {"CCitation version 2", {citation2}, Loader<CCitation>(), true, true, 2},
        {"CMatchingRecordList", {Seed(SampleList())}, Loader<CMatchingRecordList>(), false, false},
        {"CReferenceListSettings", {Seed(setup.m_referenceList)}, Loader<CReferenceListSettings>(), false, true},
        {"CFieldSettings", {Seed(setup.m_fields)}, Loader<CFieldSettings>(), false, true},
        {"CPageSettings", {Seed(setup.m_page)}, Loader<CPageSettings>(), false, true},
        {"CCitationFormatSettings", {Seed(setup.m_citationFormat)}, Loader<CCitationFormatSettings>(), false, true},
        {"CBibliographySetup", {Seed(setup)}, Loader<CBibliographySetup>(), false, true},
    };
}

struct Result {
    Outcomes outcomes;
    std::string failure;
};

// One subject: its seeds whole and cut at every byte, then the seeded mutations.
Result Exercise(const Subject& subject, uint32_t seed)
{
    Result result;
    Outcomes& outcomes = result.outcomes;
    for (const Bytes& whole : subject.seeds) {
        const int loadedBefore = outcomes.loaded;
        if (!(result.failure = subject.load(whole, outcomes)).empty())
            return result;
        if (outcomes.loaded != loadedBefore + 1)
            return result.failure = "the seed does not load", result;
        const int before = outcomes.endOfFile;
        for (size_t n = 0; n < whole.size(); ++n) {
            if (!(result.failure = subject.load(Bytes(whole.begin(), whole.begin() + ptrdiff_t(n)), outcomes)).empty())
                return result;
        }
        if (outcomes.endOfFile - before != int(whole.size()))
            return result.failure = "a cut archive did not end in end of file", result;
    }
    Random random{seed};
    Bytes bytes;
    for (int i = 0; i < kMutationsPerRecord; ++i) {
        bytes = subject.seeds[size_t(i) % subject.seeds.size()];
        Mutate(bytes, random);
        if (!(result.failure = subject.load(bytes, outcomes)).empty()) {
            result.failure += " (mutation " + std::to_string(i) + ")";
            return result;
        }
    }
    return result;
}

TEST(Mutation, OnlyArchiveErrorsComeOut)
{
    const WORD savedVersion = CCitation::GetArchiveVersion();
    const std::vector<Subject> subjects = Subjects();
    for (size_t i = 0; i < subjects.size(); ++i) {
        const Subject& subject = subjects[i];
        SCOPED_TRACE(subject.name);
        if (subject.citationVersion)
            CCitation::SetArchiveVersion(subject.citationVersion);
        const Result result = Exercise(subject, 0x5EED1234u ^ uint32_t(i * 0x9E3779B9u));
        const Outcomes& outcomes = result.outcomes;
        EXPECT_EQ(result.failure, "");
        if (getenv("LQ5_MUTATION_COUNTS"))
            printf("%-26s loaded %6d  eof %6d  class %5d  schema %5d\n", subject.name, outcomes.loaded,
                   outcomes.endOfFile, outcomes.badClass, outcomes.badSchema);
        // The mutations reach every check the reader has.
        EXPECT_GT(outcomes.loaded, 1000);
        EXPECT_GT(outcomes.endOfFile, 1000);
        if (subject.magic)
            EXPECT_GT(outcomes.badClass, 100);
        else
            EXPECT_EQ(outcomes.badClass, 0);
        if (subject.schema)
            EXPECT_GT(outcomes.badSchema, 100);
        else
            EXPECT_EQ(outcomes.badSchema, 0);
    }
    CCitation::SetArchiveVersion(savedVersion);
}

// What loads is repaired: every styled text is valid, whatever the bytes held.
TEST(Mutation, LoadedTextsAreValid)
{
    Random random{0xC0FFEE};
    const Bytes seed = Seed(SampleList());
    int loaded = 0;
    for (int i = 0; i < 20000; ++i) {
        Bytes bytes = seed;
        Mutate(bytes, random);
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        CMatchingRecordList list;
        try {
            list.Serialize(ar);
        } catch (CArchiveException* e) {
            e->Delete();
            continue;
        }
        ++loaded;
        for (const CMatchingRecord& record : list)
            for (const CStyledText& column : record.m_columns)
                ASSERT_TRUE(column.IsValid()) << i;
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace

