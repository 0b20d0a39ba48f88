// The long-document benchmark: drafts of temporary citations, the whole-document commands run
// on them in each simulated host with the built add-in and the out-of-process citation
// manager, each result checked, the times and manager round trips reported.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace bench {

// ---- the works cited: sample records that one identifying text finds alone

struct Work {
    std::string database;  // file name, "Computing.lqd"
    long id = 0;
    std::string text;      // the identifying text, found in no other record
    std::string unformatted;  // as the manager formats it in "Author Date RefID": {Turing, 1950 #2}
    std::string temporary;    // the temporary text a citation of it keeps: Turing, 1950 #2
    std::string title;
};

// The works of the sample databases in `folder`, in file and record order. Empty (and `error`)
// when the databases cannot be read.
std::vector<Work> CitableWorks(const std::string& folder, std::string& error);

// ---- drafts

struct Draft {
    std::vector<const Work*> main, notes;  // the works cited, in document order
    std::string mainText, notesText;       // paragraphs ('\n'), identifying texts delimited
};

// n citations spread over paragraphs of ordinary text, every eighth in the footnotes when
// `footnotes` is set; the same n always gives the same draft.
Draft MakeDraft(const std::vector<Work>& works, int n, const char* left, const char* right, bool footnotes);

// ---- the citation manager, as the benchmark sees it from outside

class Manager {
public:
    // Connects to the local server and keeps it running; false when it is not installed.
    bool Connect();
    void Disconnect();
    // Clears the manager's call log; then the member calls made since.
    void ResetCalls();
    long CallsSinceReset();
    // The median time of one round trip (FormatCitation of a sample record), in seconds.
    double RoundTrip(int rounds);

private:
    IDispatch* m_search = nullptr;
};

// ---- the dialogs, answered as the benchmark's writer answers them

// Every dialog and message box of this thread is answered: the set-up dialogs and sheets OK,
// Confirm Revert with Revert All, Recover Citation with Recover All, the end messages OK, the
// progress windows left alone. Anything else is cancelled and noted as unexpected.
void StartHand();
void StopHand();
// The delimiters the writer gives Scan Document and Revert to Original Text.
void SetDelimiters(const char* left, const char* right);
// What went wrong since the last call (unexpected boxes), and the end messages seen.
std::vector<std::string> TakeUnexpected();
int TakeEndMessages();

// ---- measuring

// --show: each document is printed after each command.
extern bool g_show;

double Now();  // seconds

// The process's memory (its working set), sampled every few milliseconds from a thread of its
// own: what it holds now, and the most it held since the peak was last reset.
void StartMemorySampler();
void StopMemorySampler();
size_t MemoryNow();
void ResetMemoryPeak();
size_t MemoryPeak();

struct Result {
    std::string host, command;
    int n = 0;
    double seconds = 0;
    long trips = 0;
    // The manager's share of the time: the trips at the median round trip measured just
    // before and just after the command.
    double managerSeconds = 0;
    double tripBefore = 0, tripAfter = 0;  // the median round trips measured around it
    // The process's memory before the document of this size was made, and its peak during
    // the command.
    size_t memoryBefore = 0, memoryPeak = 0;
    // The host's side: the calls the add-in made to it, and the work its document did for them
    // (characters or elements read, written or moved).
    uint64_t hostCalls = 0, hostWork = 0;
    // What the host's document holds after the command, where the host can say (0: it cannot).
    size_t documentBytes = 0;
    std::vector<std::string> problems;  // empty: the result is right
};

// Each host's runs; results appended, one per command and size.
void RunWord(const std::vector<Work>& works, const std::vector<int>& sizes, Manager& manager,
             std::vector<Result>& results);
void RunWordPerfect(const std::vector<Work>& works, const std::vector<int>& sizes, Manager& manager,
                    std::vector<Result>& results);

// Times one command, counts its manager calls and takes the process's peak memory; a problem
// for each unexpected box, for an end message more or less than `endMessages`, and for each of
// the host's `violations` (which are then cleared).
template <class F>
void Measure(Result& r, Manager& manager, int endMessages, std::vector<std::string>& violations, F&& run)
{
    TakeUnexpected();
    TakeEndMessages();
    r.tripBefore = manager.RoundTrip(9);
    manager.ResetCalls();
    ResetMemoryPeak();
    const double start = Now();
    run();
    r.seconds = Now() - start;
    r.memoryPeak = MemoryPeak();
    r.trips = manager.CallsSinceReset();
    r.tripAfter = manager.RoundTrip(9);
    r.managerSeconds = double(r.trips) * (r.tripBefore + r.tripAfter) / 2;
    for (const std::string& p : TakeUnexpected())
        r.problems.push_back(p);
    if (TakeEndMessages() != endMessages)
        r.problems.push_back(endMessages ? "no end message" : "an end message");
    for (const std::string& v : violations)
        r.problems.push_back(r.host + ": " + v);
    violations.clear();
}

// A citation as the document shows it, and whether its record is kept with it.
struct Citation {
    std::string shown;
    bool data = false;
};
// The shown texts, each without its record marked "(no record) ".
std::vector<std::string> ShownTexts(const std::vector<Citation>& citations);
// After Generate Bibliography: the n citations all formatted (none left in its unformatted
// form) and every cited work's title in the reference list.
void ExpectBibliography(Result& r, const std::vector<Citation>& citations, const std::vector<std::string>& unformatted,
                        const std::string& referenceList, const std::vector<std::string>& titles);

// Keeps a run's result and shows it at once (the table comes at the end).
void Done(std::vector<Result>& results, const Result& r);
// A step that could not be run at all, as a wrong result.
void Failed(std::vector<Result>& results, const char* host, const char* step, int n, const std::string& problem);

// Checks a sequence of shown texts against the expected ones; a problem for each difference.
void ExpectSequence(Result& r, const char* what, const std::vector<std::string>& found,
                    const std::vector<std::string>& expected);
// Checks that each text occurs in `text` after the previous one.
void ExpectInOrder(Result& r, const char* what, const std::string& text, const std::vector<std::string>& expected);

}  // namespace bench
