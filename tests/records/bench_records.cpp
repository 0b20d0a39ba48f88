// Throughput of archiving and reloading a search answer of 500 matching records with styled
// columns, as the citation manager sends them. Prints MB/s for storing and for loading.
#include "matchingrecord.h"

#include <cstdio>
#include <string>

namespace {

// The run is zeroed before Set fills it, so no byte of it is left indeterminate. Set takes the
// length after the face, unlike this helper, which takes it first.
CStyleRun MakeRun(int length, WORD style, const char* face, WORD points)
{
    CStyleRun run{};
    return run.Set(style, points, face, length, 0, 0);
}

// Nothing here checks that the run lengths add up to the text; main does that for the whole list
// before timing.
CStyledText Styled(const std::string& text, std::initializer_list<CStyleRun> runs)
{
    CStyledText st;
    st.m_text = text.c_str();
    for (const CStyleRun& run : runs)
        st.m_runs.Add(run);
    return st;
}

CMatchingRecordList MakeList(int records)
{
    CMatchingRecordList list;
    list.SetSize(records);
    for (int i = 0; i < records; ++i) {
        CMatchingRecord& r = list[i];
        r.m_key = CRecordKey(1000 + i, "C:\\Documents and Settings\\writer\\My Documents\\Lorvane\\Psychology.lqd");
        const std::string id = std::to_string(1000 + i);
        r.m_columns[MATCH_REFID] = Styled(id, {MakeRun(int(id.size()), 0, "Times New Roman", 10)});
        const std::string authors = "Whitfield, A. M.; Okonkwo, B.; van der Berg, C. L.; Nakamura, D. et al.";
        // The last 6 characters, "et al.", form the italic run, and the plain run takes all that
        // precede them.
        r.m_columns[MATCH_AUTHOR] = Styled(authors, {MakeRun(int(authors.size()) - 6, 0, "Times New Roman", 10),
                                                     MakeRun(6, STYLE_ITALIC, "Times New Roman", 10)});
        const std::string journal = "Journal of Experimental Cognition";
        const std::string title = "Attention and working memory in bilingual children: a longitudinal study. " +
                                  journal + ", 12(3), 201-219";
        // The runs must cover the text exactly: 74 characters up to the journal, 33 for the
        // journal, 2 for ", ", 2 for the bold "12", and the remaining 12 for "(3), 201-219", 123
        // in all. Changing the title's wording means changing the 74.
        r.m_columns[MATCH_TITLE] =
            Styled(title, {MakeRun(74, 0, "Times New Roman", 10), MakeRun(int(journal.size()), STYLE_ITALIC, "Times New Roman", 10),
                           MakeRun(2, 0, "Times New Roman", 10), MakeRun(2, STYLE_BOLD, "Times New Roman", 10),
                           MakeRun(int(title.size() - 74 - journal.size() - 4), 0, "Times New Roman", 10)});
        // The years run from 1980 to 2019, so the run length of 4 fits each of them.
        const std::string year = std::to_string(1980 + i % 40);
        r.m_columns[MATCH_DATE] = Styled(year, {MakeRun(4, 0, "Times New Roman", 10)});
    }
    return list;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int main()
{
    CMatchingRecordList list = MakeList(500);
    // The run lengths above are partly counted by hand, so a sample that does not add up ends the
    // program before anything is measured.
    for (int i = 0; i < list.GetSize(); ++i)
        for (const CStyledText& column : list[i].m_columns)
            if (!column.IsValid())
                return fprintf(stderr, "bad sample\n"), 1;

    // Warm up (and the one-time font lookup) before timing.
    CMemFile sample;
    {
        // The file outlives this block because the loading rounds below read these same bytes
        // again.
        CArchive ar(&sample, CArchive::store);
        list.Serialize(ar);
    }
    const DWORD size = sample.GetLength();
    const int rounds = 200;

    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i) {
        // Each round stores into a new file that grows in steps of 64 KB, so the cost of growing
        // it is part of the storing time.
        CMemFile file(64 * 1024);
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
    }
    QueryPerformanceCounter(&end);
    const double storeSeconds = Seconds(start, end);

    QueryPerformanceCounter(&start);
    for (int i = 0; i < rounds; ++i) {
        // The previous pass left the position at the end of the file; without the rewind the load
        // would find no bytes.
        sample.SeekToBegin();
        CArchive ar(&sample, CArchive::load);
        // A new list each round keeps one load from reusing the memory of the last; building and
        // destroying it counts as loading time.
        CMatchingRecordList back;
        back.Serialize(ar);
        if (back.GetSize() != 500)
            return fprintf(stderr, "short load\n"), 1;
    }
    QueryPerformanceCounter(&end);
    const double loadSeconds = Seconds(start, end);

    // The size is that of one list, and a megabyte is 10^6 bytes here. With 400000 bytes, 200
    // rounds make 80 MB; in 0.5 s that is 160 MB/s and 2.5 ms per list.
    const double megabytes = double(size) * rounds / 1e6;
    printf("500 matching records, %lu bytes archived, %d rounds\n", static_cast<unsigned long>(size), rounds);
    printf("store: %8.1f MB/s  (%.3f ms per list)\n", megabytes / storeSeconds, storeSeconds * 1e3 / rounds);
    printf("load:  %8.1f MB/s  (%.3f ms per list)\n", megabytes / loadSeconds, loadSeconds * 1e3 / rounds);
    return 0;
}
