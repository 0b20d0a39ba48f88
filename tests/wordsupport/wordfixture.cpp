/*
 * Sets up and takes down the Word session around each test, and helps the tests drive it, read its
 * document and compare its state. Setting up goes from registry and host through the citation
 * manager to the add-in; TearDown unloads the add-in while those still stand. The document readers
 * work on a story's character buffer, where hidden text and field marks hold positions too.
 * FailCall puts its hook in host.onCall, which TearDown empties. SettingsOf before and after a
 * command, passed to Differences, shows what stayed changed.
 */
#include "wordfixture.h"

#include "winepath.h"
// LQ5_WORD_LIBRARY_ONLY: the program links none of the add-in's objects; it has no add-in state
// of its own to set or check, and reads citations with its own code.
#ifndef LQ5_WORD_LIBRARY_ONLY
#include "wordapi.h"
#include "wordfields.h"
#endif

#include <cstring>

namespace wordtest {

void WordTest::StartHost()
{
    lq5test::RegistryTest::SetUp();
    host.Start();
    host.Reset();
#ifndef LQ5_WORD_LIBRARY_ONLY
    IsWordAfter7 = TRUE;
#endif
}

void WordTest::StartManager()
{
    try {
        m_manager = std::make_unique<ManagerSession>(m_server);
    } catch (const std::exception& e) {
        // FAIL leaves only this function, with m_manager still null, and SetUp goes on to start
        // the add-in.
        FAIL() << e.what();
    }
}

void WordTest::TearDown()
{
    // A test's hook may refer to locals that are gone by now, so it must not see the calls made
    // during the unload.
    host.onCall = nullptr;
    // The library writes the profile at unload: before the registry is put back.
    addin.Stop();
    for (const std::string& v : host.violations)
        ADD_FAILURE() << "host: " << v;
#ifndef LQ5_WORD_LIBRARY_ONLY
    EXPECT_FALSE(WDWordAPIException::IsAlive());
#endif
    m_manager.reset();
    lq5test::RegistryTest::TearDown();
}

std::vector<std::string> WordTest::RecentDatabasesAfterRestart()
{
    addin.Stop();
    std::vector<std::string> out;
    for (int i = 1;; ++i) {
        // Reading stops at the first absent or empty entry: with file1, file2 and file4 stored,
        // two are returned.
        const std::string entry = lq5test::GetReg("Application Settings\\Recent Databases",
                                                  ("file" + std::to_string(i)).c_str());
        if (entry == "<absent>" || entry.empty())
            break;
        out.push_back(entry);
    }
    addin.Start();
    return out;
}

void WordTest::Run(const char* command)
{
    // Counts dropped calls too, so that it still marks the place if the host discards old entries
    // meanwhile: 10 dropped and 90 kept give 100, and with 30 dropped afterwards the check starts
    // at index 70.
    const size_t first = host.logDropped + host.log.size();
    addin.Run(command);
    const bool unlinked = strcmp(command, "LQ5FindPreviousUnlinkedCitation") == 0 ||
                          strcmp(command, "LQ5FindNextUnlinkedCitation") == 0;
    for (size_t k = first > host.logDropped ? first - host.logDropped : 0; k < host.log.size(); ++k) {
        const simword::LoggedCall& call = host.log[k];
        if (call.id != 0x0070 || call.option != 2 || !call.resultPassed)
            continue;
        long pattern = 0, field381 = 0;
        // A field that the call does not carry counts as 0, so a missing 381 passes except where 2
        // is due.
        for (const simword::LoggedOperand& op : call.args) {
            pattern = op.field == 755 ? op.number : pattern;
            field381 = op.field == 381 ? op.number : field381;
        }
        EXPECT_EQ(field381, unlinked && pattern == 1 ? 2 : 0) << command << ": " << call.Describe();
    }
}

std::string DataFolder(const char* area)
{
    return lq5test::SourcePath(std::string("tests/") + area + "/data/");
}

#ifndef LQ5_WORD_LIBRARY_ONLY
std::vector<std::string> CitationFieldData(const simword::Document& doc, int story)
{
    std::vector<std::string> out;
    const auto& chars = doc.stories[story].chars;
    const std::string prefix = std::string(" ") + g_strAddinFieldText.c_str() + " ";
    for (const simword::FieldSpan& f : doc.Fields(story)) {
        std::string code;
        for (long i = f.begin + 1; i < (f.sep >= 0 ? f.sep : f.end); ++i)
            code += chars[size_t(i)].ch;
        if (code.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string data = code.substr(prefix.size());
        // Only the one space that closes the field code goes; a space before it is part of the
        // data.
        if (!data.empty() && data.back() == ' ')
            data.pop_back();
        out.push_back(data);
    }
    return out;
}

std::vector<CCitation> ReadCitations(const simword::Document& doc, int story)
{
    std::vector<CCitation> out;
    for (const std::string& data : CitationFieldData(doc, story)) {
        CCitation citation;
        try {
            FieldTextToObject(data.c_str(), citation);
        } catch (CException* e) {
            e->Delete();
            continue;
        }
        out.push_back(citation);
    }
    return out;
}
#endif

void SelectShown(simword::Document& doc, int story, const std::string& text, int n)
{
    const auto& chars = doc.stories[story].chars;
    const auto visible = doc.Visibility(story);
    std::string shown;
    std::vector<long> at;
    for (size_t i = 0; i < chars.size(); ++i)
        if (visible[i]) {
            shown += chars[i].ch == '\r' ? '\n' : chars[i].ch;
            at.push_back(long(i));
        }
    size_t found = shown.find(text);
    for (int i = 0; i < n && found != std::string::npos; ++i)
        found = shown.find(text, found + 1);
    ASSERT_NE(found, std::string::npos) << "no \"" << text << "\" in: " << shown;
    // Maps back to story positions, taking in hidden characters between the visible ones: a match
    // whose first and last characters stand at 4 and 9 selects 4 to 10.
    doc.Select(at[found], at[found + text.size() - 1] + 1);
}

std::vector<size_t> FirstRewriteCalls(const std::vector<simword::LoggedCall>& log)
{
    size_t write = 0;
    while (write < log.size() && log[write].id != 0x00A6 && log[write].id != 0x8012)
        ++write;
    // Goes back from the write to the nearest 0x8171, and the list starts one call before that:
    // with it at 12 and the write at 15, from 11.
    size_t first = write;
    while (first > 0 && log[first].id != 0x8171)
        --first;
    std::vector<size_t> calls;
    if (first == 0 || write == log.size())
        return calls;
    for (size_t k = first - 1; k < log.size(); ++k) {
        switch (log[k].id) {
        case 0x807A: case 0x807C: case 0x807D: case 0x8048: case 0x8049: case 0x804E: case 0x8051: case 0x8052:
            continue;
        default:
            calls.push_back(k);
        }
        // The deletion that ends a rewrite comes after its first write: one made before it is
        // followed by the writes, which may fail with the item already gone.
        if (log[k].id == 0xC012 && k > write)
            break;
    }
    return calls;
}

void FailCall(simword::Host& host, size_t k, short error)
{
    // Shared, because a copy of the hook would otherwise count on its own; it counts on past k, so
    // one call fails.
    auto seen = std::make_shared<size_t>(0);
    host.onCall = [&host, seen, k, error](const simword::LoggedCall& call) {
        if ((*seen)++ == k)
            host.Inject(call.id, 1, error);
    };
}

std::string SavedContent(const simword::Document& doc)
{
    simword::Document copy = doc;
    copy.variables.clear();
    return copy.SaveRtf();
}

void PressKey(HWND window, UINT vk, bool shift)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    const BYTE saved = keys[VK_SHIFT];
    // SendMessage does not touch the thread's key state, so Shift is set there for a handler that
    // asks GetKeyState; 0x80 is the bit for a key held down.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageA(window, WM_KEYDOWN, vk, 1);
    SendMessageA(window, WM_KEYUP, vk, 0xC0000001);
    keys[VK_SHIFT] = saved;
    SetKeyboardState(keys);
    Pump();
}

namespace {
BOOL CALLBACK CountVisibleDialog(HWND window, LPARAM count)
{
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (strcmp(cls, "#32770") == 0 && IsWindowVisible(window))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK FindGridChild(HWND child, LPARAM param)
{
    char cls[16] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (strcmp(cls, "CUG30") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
}
}  // namespace

WordSettings SettingsOf(const simword::Host& host)
{
    // The values go by position and must follow the order of WordSettings; several neighbours
    // share a type, so a swap would compile.
    return {host.screenUpdating, host.doc.fieldCodesShown, host.dialogFields, host.findText, host.findFields,
            host.option25, host.doc.current, host.doc.footnotePane, host.doc.endnotePane,
            host.doc.annotationPane, host.waitCursor};
}

std::string Differences(const WordSettings& a, const WordSettings& b, const simword::LoggedCall* failed)
{
    const int id = failed ? failed->id : -1;
    // Separates a call that sets a value, which has arguments, from one that reads it: a failed
    // 0x8111 excuses changed screen updating only with arguments.
    const bool sets = failed && !failed->args.empty();
    std::string out;
    auto check = [&](bool same, bool excused, const char* what) {
        if (!same && !excused)
            out += std::string(out.empty() ? "" : ", ") + what;
    };
    check(a.screenUpdating == b.screenUpdating, id == 0x8111 && sets, "screen updating");
    check(a.fieldCodes == b.fieldCodes, id == 0x806D && sets, "field codes");
    // With no failed call id is -1, which makes this false and keeps the next line from following
    // a null pointer.
    const bool option = id == 0x00E0 || id == 0x00C5 || id == 0x00CB || id == 0x00CC || id == 0x00D1;
    check(a.dialogFields == b.dialogFields, option && failed->option == 2, "options");
    check(a.findText == b.findText && a.findFields == b.findFields, id == 0x0070 && failed->option == 2 && !failed->resultPassed,
          "find settings");
    check(a.option25 == b.option25, false, "the application option");
    const bool moves = id == 0x0015 || id == 0xC010 || id == 0x0280 || id == 0x00A8 ||
                       ((id == 0x81A1 || id == 0x8124 || id == 0x806C) && sets);
    check(a.story == b.story, moves, "the selection's story");
    check(a.footnotePane == b.footnotePane && a.endnotePane == b.endnotePane && a.annotationPane == b.annotationPane,
          moves, "the view");
    check(a.waitCursor == b.waitCursor, id == 0x80EF, "the wait cursor");
    return out;
}

std::vector<std::string> LeftBehind(simword::Host& host)
{
    std::vector<std::string> out;
    int dialogs = 0;
    // Looks at this thread's windows alone; a dialog owned by another thread is not counted.
    EnumThreadWindows(GetCurrentThreadId(), CountVisibleDialog, reinterpret_cast<LPARAM>(&dialogs));
    if (dialogs != 0)
        out.push_back("a dialog is left open");
    if (!IsWindowEnabled(host.mainWindow))
        out.push_back("Word's window is left disabled");
    for (const std::string& v : host.violations)
        out.push_back("host: " + v);
    // Cleared once handed to the caller, or TearDown would report them a second time.
    host.violations.clear();
    return out;
}

HWND FindGrid(HWND dialog)
{
    HWND grid = nullptr;
    EnumChildWindows(dialog, FindGridChild, reinterpret_cast<LPARAM>(&grid));
    return grid;
}

void Pump()
{
    MSG msg;
    // Returns once the queue is empty, without waiting; messages that the handlers post meanwhile
    // are handled too.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace wordtest
