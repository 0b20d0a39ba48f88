// Sort keys of 500 realistic records on all four columns: the time the match list needs.
#include "sort_keys.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The strings hold single-byte Windows-1252 text without lead bytes, the raw form that
// CSortColumnText is built from below.
struct Record {
    std::string refId, author, title, date;
};

// Builds the records from a fixed seed, so repeated runs of one build time the same data. Adding,
// removing or moving a next() call changes the records after it, and timings taken before and
// after such a change no longer compare.
std::vector<Record> MakeRecords(int count)
{
    const char* surnames[] = {"Smith", "M\xFCller", "van der Berg", "de la Cruz", "O'Brien", "Nakamura",
                              "\xD8stergaard", "Fran\xE7ois", "Garc\xED" "a M\xE1rquez", "Dvo\xF8\xE1k", "Jones",
                              "Stra\xDF" "burger", "Le Goff", "Chen", "Abramovich", "Williams"};
    const char* given[] = {"J.", "Anne-Marie", "K. L.", "Jos\xE9", "P.", "Hiroshi", "Bj\xF6rn", "M."};
    const char* words[] = {"the", "theory", "of", "economic", "development", "\xE9tudes", "history", "and",
                           "a", "critical", "survey", "methods", "in", "molecular", "biology", "on", "war",
                           "peace", "society", "language", "structure", "revolutions", "scientific"};
    const char* months[] = {"Jan", "February", "Mar.", "April", "May", "June", "Jul", "Aug", "Sept.", "Oct",
                            "November", "Dec"};
    const char* seasons[] = {"Spring", "Summer", "Fall", "Winter"};
    std::vector<Record> records;
    unsigned seed = 12345;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 2^32. It uses
    // the upper 16 bits because the low bits repeat after short periods. n must not be zero. The
    // first call turns seed 12345 into 3554416254, whose upper half is 54236, so next(10) gives 6
    // and the first record gets a numeric ID.
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int i = 0; i < count; ++i) {
        Record r;
        // About one ID in ten starts with a letter, so both the numeric and the text form of the
        // Ref ID key are timed.
        r.refId = next(10) == 0 ? "A" + std::to_string(next(1000)) : std::to_string(1 + next(20000));
        const int authors = 1 + int(next(4));
        for (int a = 0; a < authors; ++a) {
            if (a)
                r.author += "; ";
            // The leading "=" marks a name whose article is dropped, which takes the author
            // builder through its article check.
            if (next(12) == 0)
                r.author += "=The Royal Society of Chemistry";
            else
                r.author += std::string(surnames[next(16)]) + ", " + given[next(8)];
        }
        const int titleWords = 4 + int(next(12));
        for (int w = 0; w < titleWords; ++w) {
            std::string word = words[next(23)];
            // The BYTE cast matters for "\xE9tudes": a negative char passed to toupper is
            // undefined behaviour.
            if (w == 0)
                word[0] = char(toupper(BYTE(word[0])));
            r.title += (w ? " " : "") + word;
        }
        const int year = 1850 + int(next(160));
        switch (next(8)) {
        // The range ends one to five years after its start, for example 1990-1991 up to 1990-1995.
        case 0: r.date = std::to_string(year) + "-" + std::to_string(year + 1 + int(next(5))); break;
        case 1: r.date = std::string(months[next(12)]) + " " + std::to_string(1 + next(28)) + ", " + std::to_string(year); break;
        case 2: r.date = std::string(seasons[next(4)]) + " " + std::to_string(year); break;
        case 3: r.date = std::to_string(1 + next(28)) + "/" + std::to_string(1 + next(12)) + "/" + std::to_string(year); break;
        case 4: r.date = next(2) ? "In Press" : "c" + std::to_string(year) + "?"; break;
        default: r.date = std::to_string(year) + (next(3) == 0 ? "a" : ""); break;
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace

int main()
{
    const std::vector<Record> records = MakeRecords(500);
    // One slot of matchListKeySize for each record and column, allocated here so that the timed
    // loops don't pay for it.
    std::vector<char> keys(records.size() * 4 * matchListKeySize);
    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> runs;
    // An odd number of runs leaves one middle value after sorting, runs[10], as the median.
    for (int run = 0; run < 21; ++run) {
        QueryPerformanceCounter(&t0);
        char* out = keys.data();
        for (const Record& r : records) {
            // The order must match the indexes of sortKeyBuilders: Ref ID, author, title, date.
            const std::string* columns[] = {&r.refId, &r.author, &r.title, &r.date};
            for (int c = 0; c < 4; ++c, out += matchListKeySize)
                sortKeyBuilders[c](out, CSortColumnText(columns[c]->c_str(), int(columns[c]->size())),
                                   matchListKeySize);
        }
        QueryPerformanceCounter(&t1);
        runs.push_back(double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(frequency.QuadPart));
    }
    // Read before the sort moves it. The first run may include cold caches, so it is printed apart
    // from the median.
    const double first = runs.front();
    std::sort(runs.begin(), runs.end());
    printf("sort keys of %zu records x 4 columns: first run %.3f ms, median %.3f ms, best %.3f ms\n",
           records.size(), first, runs[runs.size() / 2], runs.front());
    // Each column on its own (best of 21 runs).
    const char* names[] = {"Ref ID", "Author", "Title", "Date"};
    for (int c = 0; c < 4; ++c) {
        double best = 1e9;
        for (int run = 0; run < 21; ++run) {
            QueryPerformanceCounter(&t0);
            // Starts again at the first slot for each run. A single column needs only a quarter of
            // the buffer.
            char* out = keys.data();
            for (const Record& r : records) {
                const std::string& text = c == 0 ? r.refId : c == 1 ? r.author : c == 2 ? r.title : r.date;
                sortKeyBuilders[c](out, CSortColumnText(text.c_str(), int(text.size())), matchListKeySize);
                out += matchListKeySize;
            }
            QueryPerformanceCounter(&t1);
            best = std::min(best, double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(frequency.QuadPart));
        }
        printf("  %-6s %.3f ms\n", names[c], best);
    }
    printf("example: %s | %s | %s | %s\n", records[0].refId.c_str(), records[0].author.c_str(),
           records[0].title.c_str(), records[0].date.c_str());
    return 0;
}
