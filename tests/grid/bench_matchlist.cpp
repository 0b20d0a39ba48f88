// Fills the match-list grid with 500 records and sorts them on each column, both ways, in a
// real window (painting included); prints the best and the median time of each step.
#include "matchlist.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Twelve entries, to match the % 12 in MakeRecords. The literals are split after a hexadecimal
// escape because a following letter such as the e in "elik" would be read as another hex digit.
const char* const kSurnames[] = {"Moreau", "Baker", "Okafor", "Lindqvist", "Zhang", "Dubois",
                                 "Ivanova", "Fischer", "Nakamura", "Hughes", "\xD8" "stergaard", "\xC7" "elik"};
const char* const kWords[] = {"Rivers", "Glaciers", "Markets", "Proteins", "Engines", "Songs",
                              "Bridges", "Lichens", "Tides", "Codes", "\xC9" "conomie", "\xDC" "ber"};

// Everything is computed from i, with no random numbers, so two runs sort the same data and their
// times can be compared.
CMatchingRecordList MakeRecords(int count)
{
    CMatchingRecordList list;
    for (int i = 1; i <= count; ++i) {
        CMatchingRecord r;
        r.m_key = CRecordKey(i, "C:\\Databases\\Bench.lqd");
        // 7919 shares no factor with 100000, so the 500 ids are all different, and they come out
        // of order: record 1 gets 7919 and record 13 gets 2947.
        r.m_columns[0].SetText(std::to_string((i * 7919) % 100000).c_str());
        // 5 and 7 share no factor with 12, so both positions run through the whole surname table.
        // Record 1 becomes "Dubois, B.; Fischer, D.".
        const std::string authors = std::string(kSurnames[(i * 5) % 12]) + ", " + char('A' + i % 26) +
                                    ".; " + kSurnames[(i * 7) % 12] + ", " + char('A' + (i * 3) % 26) + ".";
        r.m_columns[1].SetText(authors.c_str());
        // Two records in three begin with an article. The record number at the end makes each
        // title different.
        const std::string title = std::string(i % 3 == 0 ? "The " : i % 3 == 1 ? "A " : "") +
                                  kWords[(i * 11) % 12] + " and " + kWords[(i * 13) % 12] +
                                  " of the region numbered " + std::to_string(i);
        r.m_columns[2].SetText(title.c_str());
        static const char* const months[] = {"", "May ", "12 March ", "Spring "};
        // Mixes plain years, month and season dates and two special texts. Record 1 gives "May
        // 1887" and record 4 just "1998"; record 50 is "In Press".
        const std::string date = i % 50 == 0 ? "In Press"
                                 : i % 41 == 0 ? "500 BC"
                                               : months[i % 4] + std::to_string(1850 + (i * 37) % 170);
        r.m_columns[3].SetText(date.c_str());
        list.Add(r);
    }
    return list;
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart);
}

struct Stat {
    std::vector<double> samples;
    void Add(double ms) { samples.push_back(ms); }
    double Best() const { return *std::min_element(samples.begin(), samples.end()); }
    // Sorts the samples in place, so their order of arrival is lost. Needs at least one sample, as
    // Best does; with 25 the element taken is number 12 counted from zero, the true middle.
    double Median()
    {
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2];
    }
};

}  // namespace

int main()
{
    HWND owner = CreateWindowExA(0, "STATIC", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, nullptr, nullptr);
    CMatchListGrid grid;
    // The owner is tested first, so the grid is never created under a null window.
    if (!owner || !grid.CreateGrid(WS_VISIBLE | WS_BORDER, {0, 0, 760, 400}, owner, 0xE910)) {
        fprintf(stderr, "bench_matchlist: no window\n");
        return 1;
    }
    // Declared before the source that is given its address, so the list is destroyed after the
    // source.
    CMatchingRecordList records = MakeRecords(500);
    CMatchListDataSource source;
    source.SetRecordList(&records);
    grid.MakeDataSourceCurrent(grid.AttachDataSourceObject(&source));
    grid.ShapeGridFromDataSource();
    const int rounds = 25;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    Stat fill, paint;
    Stat sorts[4][2];
    for (int round = 0; round < rounds; ++round) {
        QueryPerformanceCounter(&t0);
        source.Refresh();
        QueryPerformanceCounter(&t1);
        fill.Add(Ms(t0, t1, f));
        QueryPerformanceCounter(&t0);
        grid.RepaintEverything();
        QueryPerformanceCounter(&t1);
        paint.Add(Ms(t0, t1, f));
        // A few chosen rows, as a user leaves them, so that the sort carries a selection.
        for (long row = 10; row < 500; row += 37)
            grid.AddToMultipleSelection(1, row);
        for (int col = 0; col < 4; ++col)
            for (int dir = 0; dir < 2; ++dir) {
                QueryPerformanceCounter(&t0);
                // Columns and directions run in the same order in each round, so a given sort has
                // the same step before it each time and its samples are comparable.
                grid.SetSort(col, dir == 0);
                QueryPerformanceCounter(&t1);
                sorts[col][dir].Add(Ms(t0, t1, f));
            }
    }
    const char* names[4] = {"Ref ID", "Author", "Title", "Date"};
    printf("500 records, %d rounds (best / median ms)\n", rounds);
    printf("  fill (index, rows, first row chosen): %7.2f / %7.2f\n", fill.Best(), fill.Median());
    printf("  paint (one full repaint)            : %7.2f / %7.2f\n", paint.Best(), paint.Median());
    double worst = 0;
    for (int col = 0; col < 4; ++col)
        for (int dir = 0; dir < 2; ++dir) {
            const double median = sorts[col][dir].Median();
            worst = std::max(worst, median);
            printf("  sort %-6s %-10s: %7.2f / %7.2f\n", names[col], dir == 0 ? "ascending" : "descending",
                   sorts[col][dir].Best(), median);
        }
    // The aim is only printed: a slower result does not change the exit code.
    printf("slowest median sort: %.2f ms (aim: under 20 ms)\n", worst);
    DestroyWindow(owner);
    return 0;
}
