// lq5bench [--sizes 100,1000] [--runs 3] [--host word|wordperfect|both] [--show]
// Runs the whole-document commands on drafts of each size in the simulated hosts with the
// built add-ins and the citation manager's local server, checks every result, and prints the
// times, their ratio, the cost per citation, the manager round trips per citation and the
// manager's share of the time, the process's peak memory per citation, with the aims. Exits
// with 1 when a result is wrong (or the set-up fails), 0 otherwise: the aims are reported, not
// enforced.
#include "bench.h"

#include "citemgrclsid.h"
#include "citemgrdispatch.h"

#include <objbase.h>
#include <psapi.h>
#include <oleauto.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace bench {

bool g_show = false;

double Now()
{
    // The frequency is fixed while the system runs, so it is asked for once, at the first call.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / frequency;
}

namespace {

// Written by both the sampler thread and the main thread, hence atomic.
std::atomic<size_t> g_memoryPeak{0};
std::atomic<bool> g_sampling{false};
HANDLE g_sampler = nullptr;

size_t WorkingSet()
{
    // A failed query gives 0, which can never raise the peak.
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

void RaisePeak(size_t now)
{
    // A failed exchange reloads `peak` with the value the other thread stored, and the loop tests
    // again. If this thread has 50 MB and the other has just stored 60 MB, the loop ends and 60 MB
    // stays; a plain store could lower the peak.
    size_t peak = g_memoryPeak;
    while (now > peak && !g_memoryPeak.compare_exchange_weak(peak, now)) {
    }
}

DWORD WINAPI SampleMemory(void*)
{
    // The flag is read once per round, so the thread ends within about one sleep of its being
    // cleared.
    while (g_sampling) {
        RaisePeak(WorkingSet());
        Sleep(5);
    }
    return 0;
}

// Calls a member without arguments. The caller initialises `result` beforehand and must clear
// whatever the member returns in it.
HRESULT Call(IDispatch* object, DISPID member, VARIANT* result)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, nullptr, nullptr);
}

constexpr DISPID kSimReset = 1002, kSimCallLog = 1004;

}  // namespace

void StartMemorySampler()
{
    // The flag is set before the thread starts, since a thread that found it false would end
    // without taking a sample.
    g_sampling = true;
    g_sampler = CreateThread(nullptr, 0, SampleMemory, nullptr, 0, nullptr);
}

void StopMemorySampler()
{
    g_sampling = false;
    if (g_sampler) {
        // Waits for the thread to end before its handle is closed, so no sample is taken after
        // this returns. If the thread could not be created, the handle is null and there is
        // nothing to wait for.
        WaitForSingleObject(g_sampler, INFINITE);
        CloseHandle(g_sampler);
        g_sampler = nullptr;
    }
}

size_t MemoryNow() { return WorkingSet(); }

// Starts from the present working set and not from 0, so the peak is never below what the process
// held at the reset.
void ResetMemoryPeak() { g_memoryPeak = WorkingSet(); }

size_t MemoryPeak()
{
    // Takes one more sample on the calling thread, so a command that ends between two samples of
    // the other thread still has its final memory counted.
    RaisePeak(WorkingSet());
    return g_memoryPeak;
}

bool Manager::Connect()
{
    // Asks for a local server only, so the calls cross a process boundary and the round trips
    // measured are real ones. COM must already be initialised on this thread, which main does with
    // OleInitialize.
    return SUCCEEDED(CoCreateInstance(CLSID_CiteMgrSearch, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                      reinterpret_cast<void**>(&m_search)));
}

void Manager::Disconnect()
{
    // Must run before OleUninitialize. Clearing the pointer makes a second call do nothing.
    if (m_search)
        m_search->Release();
    m_search = nullptr;
}

void Manager::ResetCalls()
{
    VARIANT none;
    VariantInit(&none);
    Call(m_search, kSimReset, &none);
}

long Manager::CallsSinceReset()
{
    // -1 means that the log could not be read, which keeps that case apart from a command that
    // made no calls.
    VARIANT log;
    VariantInit(&log);
    if (FAILED(Call(m_search, kSimCallLog, &log)) || log.vt != VT_BSTR)
        return -1;
    long calls = 0;
    const UINT length = SysStringLen(log.bstrVal);
    for (UINT i = 0; i < length; ++i)
        calls += log.bstrVal[i] == L';';
    // Semicolons stand between the entries, so a log that is not empty holds one call more than it
    // has semicolons: two of them make three calls, and an empty log makes none.
    calls += length > 0;
    VariantClear(&log);
    return calls;
}

double Manager::RoundTrip(int rounds)
{
    // Uses a connection of its own. Measure calls this before it resets the call log and again
    // after it has read it, so these calls are not counted as the command's.
    CSearchDispatch search;
    if (!search.Initialize())
        return 0;
    CMatchingRecordList found;
    search.Search("", "Turing 1950", found);
    // 0 stands for a round trip that could not be measured; Report fails the aim that depends on
    // it.
    if (found.GetSize() == 0)
        return 0;
    CRecordKey key = found[0].m_key;
    std::vector<double> times;
    // Only FormatCitation is inside the timed part; connecting and searching are done once
    // beforehand.
    for (int i = 0; i < rounds; ++i) {
        const double start = Now();
        search.FormatCitation(0, key, "Turing 1950");
        times.push_back(Now() - start);
    }
    std::sort(times.begin(), times.end());
    // The middle of the sorted times, index 4 of 9 or 15 of 31, so a few slow calls do not shift
    // it as they would a mean. `rounds` must be at least 1, or there is no element to return.
    return times[times.size() / 2];
}

void Done(std::vector<Result>& results, const Result& r)
{
    printf("  %-11s %-24s %5d citations %9.3f s  (round trip %.3f ms before, %.3f ms after)%s\n", r.host.c_str(),
           r.command.c_str(), r.n, r.seconds, 1000 * r.tripBefore, 1000 * r.tripAfter,
           r.problems.empty() ? "" : "  WRONG");
    results.push_back(r);
}

void Failed(std::vector<Result>& results, const char* host, const char* step, int n, const std::string& problem)
{
    // The fields not named here keep their zeros, so the failed step shows no time, trips or
    // memory, only its problem.
    Result r{host, step, n};
    r.problems.push_back(problem);
    Done(results, r);
}

std::vector<std::string> ShownTexts(const std::vector<Citation>& citations)
{
    std::vector<std::string> out;
    // The mark makes a citation that lost its record differ from the expected text, so
    // ExpectSequence reports it even when what it shows is right.
    for (const Citation& c : citations)
        out.push_back(c.data ? c.shown : "(no record) " + c.shown);
    return out;
}

void ExpectBibliography(Result& r, const std::vector<Citation>& citations, const std::vector<std::string>& unformatted,
                        const std::string& referenceList, const std::vector<std::string>& titles)
{
    // A wrong count does not end the check: the citations that both lists have are still compared.
    if (citations.size() != unformatted.size())
        r.problems.push_back(std::to_string(citations.size()) + " citations where " +
                             std::to_string(unformatted.size()) + " were due");
    // A citation counts as formatted when it has its record, shows something, and shows something
    // other than its unformatted form. The check stops at the first that fails, so one fault
    // running through a long draft gives one problem and not a thousand.
    for (size_t i = 0; i < citations.size() && i < unformatted.size(); ++i)
        if (!citations[i].data || citations[i].shown.empty() || citations[i].shown == unformatted[i]) {
            r.problems.push_back("citation " + std::to_string(i + 1) + " not formatted: \"" + citations[i].shown + "\"");
            break;
        }
    // A title has to occur literally and unbroken in the list; its place there is not checked.
    for (const std::string& title : titles)
        if (referenceList.find(title) == std::string::npos) {
            r.problems.push_back("the reference list lacks \"" + title + "\"");
            break;
        }
}

void ExpectSequence(Result& r, const char* what, const std::vector<std::string>& found,
                    const std::vector<std::string>& expected)
{
    // With nothing expected, as after a revert, any text found is reported through this count, and
    // the loop below has nothing to compare.
    if (found.size() != expected.size())
        r.problems.push_back(std::string(what) + ": " + std::to_string(found.size()) + " where " +
                             std::to_string(expected.size()) + " were due");
    // Only the first difference is reported, since one missing text shifts all that follow it.
    for (size_t i = 0; i < found.size() && i < expected.size(); ++i)
        if (found[i] != expected[i]) {
            r.problems.push_back(std::string(what) + " " + std::to_string(i + 1) + ": \"" + found[i] +
                                 "\" where \"" + expected[i] + "\" was due");
            break;
        }
}

void ExpectInOrder(Result& r, const char* what, const std::string& text, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const size_t found = text.find(expected[i], at);
        if (found == std::string::npos) {
            r.problems.push_back(std::string(what) + " " + std::to_string(i + 1) + ": no \"" + expected[i] + "\"");
            return;
        }
        // The search goes on behind the text just found, so a work cited twice must occur twice.
        // Expecting A, B, A fails on a text that holds only A and B.
        at = found + expected[i].size();
    }
}

}  // namespace bench

namespace {

using bench::Result;

std::string SamplesFolder()
{
    // The closing slash is needed because CitableWorks appends the file name directly. With
    // LQ5_SOURCE_DIR as /src, the result is Z:\src\samples\databases\.
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/samples/databases/";
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The add-ins' settings: the benchmark's writer is a fresh user, and leaves none behind.
void ForgetSettings() { SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\Ombrelle\\Lorvane 5\\Quillset"); }

int Usage()
{
    // The exit code 2 sets a wrong command line apart from the 1 of a wrong result or a failed
    // set-up.
    fprintf(stderr, "usage: lq5bench [--sizes N,N...] [--runs R] [--host word|wordperfect|both] [--show]\n");
    return 2;
}

// The runs of one command at one size, as one: the median time (the runs' manager calls are
// the same). Null when there is none.
std::optional<Result> Find(const std::vector<Result>& results, const std::string& host, const std::string& command, int n)
{
    // Pointers into `results`, so that sorting moves no whole results; the chosen one is copied on
    // return.
    std::vector<const Result*> runs;
    for (const Result& r : results)
        if (r.host == host && r.command == command && r.n == n)
            runs.push_back(&r);
    if (runs.empty())
        return std::nullopt;
    std::sort(runs.begin(), runs.end(), [](const Result* a, const Result* b) { return a->seconds < b->seconds; });
    // With an even number of runs this is the slower of the two in the middle: of 2 runs it takes
    // the second, of 3 also the second.
    return *runs[runs.size() / 2];
}

void Aim(bool pass, const std::string& text) { printf("  %s  %s\n", pass ? "PASS" : "FAIL", text.c_str()); }

// The manager's share is an estimate, trips times a median, so for a short command the difference
// can come out at zero or below. Report therefore tests it before dividing by it.
double Own(const Result& r) { return r.seconds - r.managerSeconds; }

void Report(const std::vector<Result>& results, const std::vector<int>& sizes, double roundTrip, int runs)
{
    // Relies on main having sorted the sizes and refused an empty list.
    const int small = sizes.front(), large = sizes.back();
    const bool ratios = sizes.size() > 1;
    printf("\n%-12s %-24s", "host", "command");
    for (int n : sizes)
        printf(" %10s", ("t(" + std::to_string(n) + ")").c_str());
    if (ratios)
        printf(" %7s %9s", "ratio", "own ratio");
    printf(" %11s %10s %11s %10s %10s", "ms/citation", "trips/cit", "manager ms", "calls/cit", "work/cit");
    if (ratios)
        printf(" %10s", "work ratio");
    printf("\n");
    // One row for each pair of host and command, in the order in which they first appear, so the
    // table follows the order of the runs.
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Result& r : results)
        if (std::find(rows.begin(), rows.end(), std::make_pair(r.host, r.command)) == rows.end())
            rows.push_back({r.host, r.command});
    for (const auto& [host, command] : rows) {
        printf("%-12s %-24s", host.c_str(), command.c_str());
        for (int n : sizes) {
            // A command with no result at this size, such as a failed load recorded with size 0,
            // leaves a blank cell of the same width to keep the columns aligned.
            const std::optional<Result> r = Find(results, host, command, n);
            if (r)
                printf(" %8.3f s", r->seconds);
            else
                printf(" %10s", "");
        }
        const std::optional<Result> a = Find(results, host, command, small);
        const std::optional<Result> b = Find(results, host, command, large);
        if (ratios) {
            if (a && b && a->seconds > 0)
                printf(" %7.2f", b->seconds / a->seconds);
            else
                printf(" %7s", "");
            if (a && b && Own(*a) > 0)
                printf(" %9.2f", Own(*b) / Own(*a));
            else
                printf(" %9s", "");
        }
        // The columns per citation are taken at the largest size, which is above 0, so the
        // divisions by `n` hold.
        if (b) {
            printf(" %11.3f %10.2f %11.3f %10.1f %10.1f", 1000 * b->seconds / b->n, double(b->trips) / b->n,
                   1000 * b->managerSeconds / b->n, double(b->hostCalls) / b->n, double(b->hostWork) / b->n);
            if (ratios && a && a->hostWork > 0)
                printf(" %10.2f", double(b->hostWork) / double(a->hostWork));
        }
        printf("\n");
    }
    printf("(times: the median of %d runs; per citation at %d citations: ms, manager trips (calls of a manager\n"
           " member), the manager's ms (the trips at the round trip measured around the command), the add-in's\n"
           " calls to its host and the work the host's document did for them (characters or elements read,\n"
           " written or moved); own ratio: the ratio of the times less the manager's; work ratio: of the work)\n",
           runs, large);

    printf("\n%-12s %10s %10s %10s %12s %14s\n", "memory", "citations", "before MB", "peak MB", "KB/citation",
           "document KB/c");
    // Results of size 0 come from steps that could not run. They are left out because the figures
    // below are divided by `n`.
    std::vector<std::pair<std::string, int>> sized;
    for (const Result& r : results)
        if (r.n > 0 && std::find(sized.begin(), sized.end(), std::make_pair(r.host, r.n)) == sized.end())
            sized.push_back({r.host, r.n});
    for (const auto& [host, n] : sized) {
        // The most any run of that size added to what the process held before its document.
        size_t before = 0, peak = 0, document = 0;
        for (const Result& r : results) {
            if (r.host != host || r.n != n)
                continue;
            document = std::max(document, r.documentBytes);
            // The first test keeps the unsigned subtraction from wrapping; it also passes over a
            // result whose command never ran and whose peak stayed 0. Since `before` and `peak`
            // are taken from the same run, peak - before cannot wrap either. The >= lets a run
            // that added nothing still fill in both figures.
            if (r.memoryPeak >= r.memoryBefore && r.memoryPeak - r.memoryBefore >= peak - before)
                before = r.memoryBefore, peak = r.memoryPeak;
        }
        printf("%-12s %10d %10.1f %10.1f %12.2f", host.c_str(), n, before / 1048576.0, peak / 1048576.0,
               (peak - before) / 1024.0 / n);
        if (document > 0)
            printf(" %14.2f", document / 1024.0 / n);
        printf("\n");
    }
    printf("(the process's working set: its peak during the commands of a size, and what it held before that\n"
           " size's document was made; KB/citation is the difference per citation; document KB/c what the\n"
           " host's document itself holds after a command, at most, where the host says it)\n");
    if (!ratios)
        return;

    printf("\naims:\n");
    for (const auto& [host, command] : rows) {
        const std::optional<Result> a = Find(results, host, command, small);
        const std::optional<Result> b = Find(results, host, command, large);
        // The limit of 12 is meant for a tenfold draft, such as 100 and 1000, where strictly
        // linear growth would give 10. Other pairs of sizes get no such line.
        if (!a || !b || a->seconds <= 0 || large != 10 * small)
            continue;
        char text[160];
        snprintf(text, sizeof text, "%s %s: t(%d)/t(%d) = %.2f <= 12", host.c_str(), command.c_str(), large, small,
                 b->seconds / a->seconds);
        Aim(b->seconds / a->seconds <= 12, text);
    }
    // Looks for exactly 1000 citations, whatever the largest size is; without that size, these two
    // aims are left out.
    if (const std::optional<Result> g = Find(results, "Word", "Generate Bibliography", 1000)) {
        char text[200];
        snprintf(text, sizeof text, "Word Generate Bibliography on 1000 citations: %.2f s < 5 s", g->seconds);
        Aim(g->seconds < 5, text);
        const double perCitation = g->seconds / g->n;
        snprintf(text, sizeof text,
                 "Word Generate Bibliography per citation: %.3f ms <= 3 x its two manager round trips (3 x 2 x %.3f ms = %.3f ms)",
                 1000 * perCitation, 1000 * roundTrip, 6000 * roundTrip);
        // Three times two round trips makes the factor 6: at 0.1 ms a round trip, a citation may
        // take 0.6 ms. A round trip of 0 was not measured and fails the aim.
        Aim(roundTrip > 0 && perCitation <= 6 * roundTrip, text);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Without buffering, each result shows as soon as it is printed, even into a file or pipe, and
    // is kept if a later command brings the process down.
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::vector<int> sizes = {100, 1000};
    bool word = true, wordperfect = true;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sizes" && i + 1 < argc) {
            sizes.clear();
            // strtol stops at the comma and the loop goes on behind it, so "100,1000" gives two
            // sizes. In "100x" the second round starts at the x, converts nothing and ends in the
            // usage text.
            for (char* s = argv[++i]; *s;) {
                char* end = nullptr;
                const long n = strtol(s, &end, 10);
                if (end == s || n <= 0)
                    return Usage();
                sizes.push_back(int(n));
                s = *end == ',' ? end + 1 : end;
            }
        } else if (arg == "--runs" && i + 1 < argc) {
            // atoi gives 0 for text that is no number, so that is refused together with 0 and
            // negative counts.
            runs = atoi(argv[++i]);
            if (runs <= 0)
                return Usage();
        } else if (arg == "--show") {
            bench::g_show = true;
        } else if (arg == "--host" && i + 1 < argc) {
            const std::string host = argv[++i];
            word = host == "word" || host == "both";
            wordperfect = host == "wordperfect" || host == "both";
            if (!word && !wordperfect)
                return Usage();
        } else {
            return Usage();
        }
    }
    // Reached with an empty list when --sizes is given an empty argument, since the loop above
    // then does not run at all.
    if (sizes.empty())
        return Usage();
    // Report takes the first size as the smallest and the last as the largest.
    std::sort(sizes.begin(), sizes.end());

    std::string error;
    // The drafts point into this vector, so it has to stay unchanged until the last run is over.
    const std::vector<bench::Work> works = bench::CitableWorks(SamplesFolder(), error);
    if (works.empty()) {
        fprintf(stderr, "lq5bench: %s\n", error.c_str());
        return 1;
    }
    if (FAILED(OleInitialize(nullptr))) {
        fprintf(stderr, "lq5bench: OleInitialize failed\n");
        return 1;
    }
    bench::Manager manager;
    if (!manager.Connect()) {
        fprintf(stderr, "lq5bench: the citation manager's local server is not installed (sim/citemgr/install)\n");
        return 1;
    }
    const double roundTrip = manager.RoundTrip(31);
    printf("Whole-document commands on drafts of temporary citations (%zu sample works), out-of-process manager\n",
           works.size());
    printf("manager round trip: %.3f ms (median of 31 FormatCitation calls)\n", 1000 * roundTrip);
    printf("aim: every command t(10 n)/t(n) <= 12; Word Generate Bibliography on 1000 < 5 s, "
           "at most 3 x its two round trips per citation\n");

    std::vector<Result> results;
    // Settings left by an earlier run could change what the dialogs start with, so they are
    // removed before the first command as well as after the last.
    ForgetSettings();
    bench::StartHand();
    bench::StartMemorySampler();
    // Each round goes through all the sizes before the next begins, so the runs behind one median
    // lie apart in time and a short disturbance is less likely to hit them all.
    for (int run = 0; run < runs; ++run) {
        if (word)
            bench::RunWord(works, sizes, manager, results);
        if (wordperfect)
            bench::RunWordPerfect(works, sizes, manager, results);
    }
    bench::StopMemorySampler();
    bench::StopHand();
    // The manager's interface is released here, well before OleUninitialize closes COM on this
    // thread.
    manager.Disconnect();
    ForgetSettings();

    Report(results, sizes, roundTrip, runs);
    int wrong = 0;
    for (const Result& r : results)
        for (const std::string& p : r.problems) {
            // The count doubles as the test for the first problem, so the heading is printed once,
            // and only if there is a problem.
            if (!wrong++)
                printf("\nwrong results:\n");
            printf("  %s %s (%d): %s\n", r.host.c_str(), r.command.c_str(), r.n, p.c_str());
        }
    if (!wrong)
        printf("\nresults: all %zu runs right\n", results.size());
    OleUninitialize();
    return wrong ? 1 : 0;
}
