// Median round trip of Search and FormatCitation, in-process and out-of-process.
#include "citemgrdispatch.h"
#include "support.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reads the performance counter and scales its ticks to microseconds. The frequency is fixed while
// the system runs, so it is queried once, on the first call. Only the difference between two
// results means anything.
double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e6 / double(frequency.QuadPart);
}

// Times each run of body separately and sorts the samples, so a few slow outliers do not move the
// result. With 200 rounds it returns index 100, the upper of the two middle values. It needs at
// least one round.
template <class F>
double MedianMicroseconds(int rounds, F&& body)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = Now();
        body();
        times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Measure(Server server, const char* label, int rounds)
{
    // Declared before search and so destroyed after it: the driver lets go of its object before
    // the session closes its own connection to the manager.
    ManagerSession session(server);
    CSearchDispatch search;
    if (!search.Initialize()) {
        fprintf(stderr, "%s: the manager refused Initialize\n", label);
        return;
    }
    CMatchingRecordList results;
    search.Search("", "turing", results);  // warm: the databases are loaded
    CRecordKey key = results[0].m_key;
    const double searchUs = MedianMicroseconds(rounds, [&] { search.Search("", "turing", results); });
    const double formatUs = MedianMicroseconds(rounds, [&] { search.FormatCitation(0, key, "turing"); });
    printf("%-15s Search %8.1f us   FormatCitation %8.1f us   (median of %d)\n", label, searchUs, formatUs,
           rounds);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 200;
    if (FAILED(OleInitialize(nullptr)))
        return 1;
    try {
        Measure(Server::InProcess, "in-process", rounds);
        Measure(Server::OutOfProcess, "out-of-process", rounds);
    } catch (CException* e) {
        fprintf(stderr, "failed: %s\n", e->GetErrorText().c_str());
        e->Delete();
    } catch (const std::exception& e) {
        fprintf(stderr, "failed: %s\n", e.what());
    }
    OleUninitialize();
    return 0;
}
