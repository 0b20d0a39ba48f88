// The simulated WordPerfect's window, its handling of product commands and replies, and its
// side of the handler interface.
#include "simwp.h"

#include "../calllog.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace simwp {
namespace {

// Counted from WM_USER (0x400), the two messages are 0x40B, which carries a command, and 0x41A,
// which hands a reply block back. The violation texts further down name them by these hex numbers.
constexpr UINT kTokenMessage = WM_USER + 11;
constexpr UINT kReleaseMessage = WM_USER + 26;
// The reply's text begins at 0x8A. Wide text is cut to 2047 units plus a terminator, 4096 bytes,
// so it fits the 2 * 2048 bytes allowed here. A change to either limit in HandleToken has to be
// matched in this size.
constexpr size_t kReplySize = 0x8A + 2 * 2048 + 2;
constexpr long kNotDone = 1;  // the status of a find that found nothing, a style already there...
constexpr long kRefused = -95;  // the error reply of a command WordPerfect will not carry out

// What the lParam of a command message points to. `reply` is the address of a field the sender
// owns; HandleToken writes the address of the reply block through it.
struct TokenSend {
    BYTE* block;
    BYTE** reply;
};

// Copies instead of dereferencing a cast pointer, because the block's fields are not all aligned:
// one 32-bit field is read at offset 0x0A.
template <class T>
T At(const BYTE* p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Both private messages carry a pointer in lParam, and the value returned for a command is the
// status the sender gets back. OnToken and OnReleaseReply catch whatever is thrown inside them, so
// no exception crosses the window procedure from there.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host& host = Host::Get();
    if (message == kTokenMessage)
        return host.OnToken(reinterpret_cast<const void*>(lParam));
    if (message == kReleaseMessage) {
        host.OnReleaseReply(reinterpret_cast<BYTE*>(lParam));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Records what was caught inside WordPerfect; with no memory even for that, nothing.
void KeepCaught(std::vector<std::string>& violations, const char* where, const char* what = "") noexcept
{
    try {
        violations.push_back(std::string(where) + what);
    } catch (...) {
    }
}

std::string Lower(std::string s)
{
    // The cast to uint8_t matters: tolower is undefined for negative values, which a character
    // above 0x7F would be where char is signed.
    for (char& c : s)
        c = char(tolower(uint8_t(c)));
    return s;
}

// Settings queries and the setter whose value each one answers.
const std::pair<int, int> kSettingQueries[] = {
    {16843, 889}, {16704, 623}, {16846, 891}, {16847, 892}, {16848, 893},
    {16851, 896}, {16852, 897}, {16927, 999}, {16924, 996}, {16904, 982},
    {16925, 997}, {16926, 998}, {16850, 895}, {16849, 894}, {49229, 655},
};

// The style-contents editor: OK keeps what was edited and ends the style edit, Cancel
// discards it; either closes the window.
LRESULT CALLBACK StyleEditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Host& host = Host::Get();
    Document& d = host.doc;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        try {
            // The edit is ended before the injected failure can be raised, and the catch keeps the
            // exception inside this procedure. The window is therefore destroyed below whether or
            // not something was thrown.
            d.EndStyleEdit(LOWORD(wParam) == IDOK);
            host.RaiseInjected(Host::Inside::StyleEditor);
        } catch (...) {
            KeepCaught(host.violations, "style editor: an exception inside WordPerfect");
        }
        DestroyWindow(hwnd);
        return 0;
    }
    // Clears the handle only while the document still names this window. CloseStyleEditor empties
    // the field first, so the message it causes changes nothing here.
    if (message == WM_DESTROY && d.styleEditor == hwnd)
        d.styleEditor = nullptr;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Only takes the window away; it neither keeps nor discards the edit. A caller that means to end
// the edit must call EndStyleEdit or CloseContents itself.
void CloseStyleEditor(Document& d)
{
    if (HWND editor = d.styleEditor) {
        d.styleEditor = nullptr;
        DestroyWindow(editor);
    }
}

// The characters of a rich-text file: control words, destinations and braces dropped.
std::string RtfText(const char* rtf, size_t size)
{
    // One pass over the bytes, tracking brace depth. `skipFrom` is the depth of the group being
    // dropped, or -1 when text is kept. For example "{\rtf1 a\par b}" gives "a", a line feed and
    // "b": the word rtf with its number and one space vanishes, and par becomes the line feed.
    std::string out;
    int depth = 0, skipFrom = -1;
    // Stops at the first zero byte as well as at the size, since the size of a global memory block
    // can exceed that of the text stored in it.
    for (size_t i = 0; i < size && rtf[i]; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            // Only the outermost dropped group sets the mark, so groups nested inside it cannot
            // end the skipping early. The mark is lifted when the closing brace of that same depth
            // arrives.
            if (skipFrom < 0 && i + 2 < size && rtf[i + 1] == '\\' &&
                (rtf[i + 2] == '*' || strncmp(rtf + i + 1, "\\fonttbl", 8) == 0 ||
                 strncmp(rtf + i + 1, "\\colortbl", 9) == 0 || strncmp(rtf + i + 1, "\\stylesheet", 11) == 0 ||
                 strncmp(rtf + i + 1, "\\info", 5) == 0))
                skipFrom = depth;
        } else if (c == '}') {
            if (depth == skipFrom)
                skipFrom = -1;
            --depth;
        } else if (c == '\\') {
            if (i + 1 < size && strchr("\\{}", rtf[i + 1])) {
                if (skipFrom < 0)
                    out += rtf[i + 1];
                // Together with the loop's own increment this passes both the backslash and the
                // escaped character, so an escaped brace does not alter the depth.
                ++i;
                continue;
            }
            if (i + 3 < size && rtf[i + 1] == '\'' && isxdigit(uint8_t(rtf[i + 2])) && isxdigit(uint8_t(rtf[i + 3]))) {
                // A character of the file's code page by its hex code.
                if (skipFrom < 0)
                    out += char(strtol(std::string(rtf + i + 2, 2).c_str(), nullptr, 16));
                // Three here and one from the loop pass the four characters of a form such as
                // \'e9, which yields the single byte 0xE9.
                i += 3;
                continue;
            }
            size_t j = i + 1;
            while (j < size && isalpha(uint8_t(rtf[j])))
                ++j;
            const std::string word(rtf + i + 1, j - i - 1);
            // The number after a control word and one space behind it belong to the word, not to
            // the text. In "\fs24 x" the letters, 24 and the space are consumed, and x is the next
            // character handled.
            while (j < size && (isdigit(uint8_t(rtf[j])) || rtf[j] == '-'))
                ++j;
            if (j < size && rtf[j] == ' ')
                ++j;
            if (skipFrom < 0 && (word == "par" || word == "line"))
                out += '\n';
            else if (skipFrom < 0 && word == "tab")
                out += '\t';
            // The loop increments i, so it is left on the last character consumed and the next
            // pass starts at j.
            i = j - 1;
        } else if (skipFrom < 0 && c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

using Bookmarks = std::map<std::string, std::pair<size_t, size_t>>;
// The map's own ordering is case-sensitive, so its find would miss "mark" when "Mark" is stored.
// This scans the entries comparing lowered names and returns end() when none matches.
Bookmarks::iterator FindBookmark(Document& d, const std::string& name)
{
    const std::string wanted = Lower(name);
    for (auto it = d.bookmarks.begin(); it != d.bookmarks.end(); ++it)
        if (Lower(it->first) == wanted)
            return it;
    return d.bookmarks.end();
}

std::string HandlerName(HMODULE module)
{
    char path[MAX_PATH] = {}, title[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    // GetFileTitleA returns 0 on success. Otherwise the whole path serves as the name, so Connect
    // still has something to look up.
    if (GetFileTitleA(path, title, MAX_PATH) != 0)
        return path;
    return title;
}
}  // namespace

Host& Host::Get()
{
    // Constructed on first use and shared by both window procedures, which have no other way to
    // reach the host's state.
    static Host host;
    return host;
}

Handler Handler::FromModule(HMODULE module)
{
    Handler h;
    h.module = module;
    // The field passed in determines the function type of the cast. An export the module does not
    // have leaves its field null, and nothing is reported here; Complete is the test for that.
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    bind(h.Version, "TPHVersion");
    bind(h.Compatibility, "TPHCompatibility");
    bind(h.TimeStamp, "TPHTimeStamp");
    bind(h.Entry, "TPHEntry");
    bind(h.Exit, "TPHExit");
    bind(h.HandleTokenValReturn, "TPHHandleTokenValReturn");
    bind(h.ValidateToken, "TPHValidateToken");
    return h;
}

// Connect, Notify, Validate and Disconnect call through these pointers without testing them, so
// this has to hold before a handler is given to the host.
bool Handler::Complete() const
{
    return Version && Compatibility && TimeStamp && Entry && Exit && HandleTokenValReturn &&
           ValidateToken;
}

void Host::Start(int wpVersion, const char* set, bool loadShared)
{
    // The frame window and the atom are made once and kept for later Starts. The block below runs
    // again only when the version or the library set differs from the last one.
    if (!window) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "WordPerfectSimFrame";
        RegisterClassA(&wc);
        window = CreateWindowA("WordPerfectSimFrame", "WordPerfect (simulated)", WS_OVERLAPPEDWINDOW,
                               0, 0, 640, 480, nullptr, nullptr, wc.hInstance, nullptr);
        atom = GlobalAddAtomA("WordPerfect");
    }
    version = wpVersion;
    // Without shared libraries the set name is taken as empty, so switching loading off counts as
    // a change of set and frees what was loaded before.
    const std::string wanted = loadShared ? set : "";
    if (m_loadedVersion != wpVersion || m_loadedSet != wanted) {
        // Each library keeps one reference of the host's; the add-in's are its own.
        for (HMODULE m : m_loaded)
            FreeLibrary(m);
        m_loaded.clear();
        shared = nullptr;
        if (loadShared) {
            std::vector<std::string> names;
            // The major version is the low byte: 0x0209 gives 9 and picks the second pair, 10 or
            // more picks the first, and anything below 8 picks the single library at the end.
            const int major = wpVersion & 0xFF;
            if (major >= 10)
                names = {"pfit100.dll", "wstr10.dll"};
            else if (major == 9)
                names = {"pfit90.dll", "wstr9.dll"};
            else if (major == 8)
                names = {"pfit80.dll"};
            else
                names = {"shwin70.dll"};
            for (const std::string& name : names) {
                const std::string path = std::string(LQ5SIM_WP_SHARED_ROOT) + "\\" + set + "\\" + name;
                HMODULE m = LoadLibraryA(path.c_str());
                if (!m) {
                    // A library that cannot be loaded is recorded and the loop goes on with the
                    // next name, so `shared` can still be null after Start. Code that uses it
                    // tests for that.
                    violations.push_back("host: cannot load " + path);
                    continue;
                }
                m_loaded.push_back(m);
                // Only a library that exports SimSharedState supplies the state; if several do,
                // the last one loaded is used.
                if (auto state = reinterpret_cast<PFN_SIMSHAREDSTATE>(
                        reinterpret_cast<void*>(GetProcAddress(m, "SimSharedState"))))
                    shared = state();
            }
        }
        m_loadedVersion = wpVersion;
        m_loadedSet = wanted;
    }
    // The state lives inside the library and can outlast a Start, either because the set did not
    // change or because the add-in holds its own reference. It is cleared on every Start so counts
    // and injected failures do not carry over.
    if (shared) {
        // The bitmaps are deleted before thetaCount is set to 0, as the count is the only record
        // here of how many slots to visit.
        for (int i = 0; i < shared->thetaCount; ++i)  // WordPerfect's copies of the bitmaps
            if (shared->thetas[i].bitmap)
                DeleteObject(shared->thetas[i].bitmap);
        shared->logCount = shared->thetaCount = shared->entryCount = shared->menuCount = 0;
        shared->createCalls = shared->failCreateAt = 0;
        shared->failName[0] = '\0';
        shared->throwIn[0] = '\0';
        shared->throwAtCall = shared->throwCalls = shared->violationCount = 0;
    }
}

void Host::Reset()
{
    // This must come before the document is replaced: the window handle is a field of the document
    // and would be lost with it.
    CloseStyleEditor(doc);
    doc = Document();
    log.clear();
    logDropped = 0;
    handlerLog.clear();
    violations.clear();
    refusals.clear();
    m_faults.clear();
    // Disarms both exception points. Replies still outstanding, the window and the loaded
    // libraries are left as they are, so a reply taken before a Reset can still be released after
    // it.
    m_raiseAt[0] = m_raiseAt[1] = 0;
    giveReplies = true;
    listItemsAnsi = false;
    copyLead.clear();
    styleEditorWindow = true;
    pastedRtf.clear();
    onCall = nullptr;
    afterCall = nullptr;
}

void Host::Inject(uint16_t token, int n, long result, bool run)
{
    // n counts matching calls from 1, and token 0 matches any command. Inject(23, 2, -95, false)
    // lets the first 23 through and answers the second with -95 without deleting anything; with
    // `run` true the deletion would still happen.
    m_faults.push_back({token, n, result, run});
}

DWORD Host::Connect(const Handler& h, ATOM callerAtom)
{
    handler = h;
    handlerLog.push_back("TPHEntry");
    handler.Entry(0);
    // Looked up only after Entry has returned, so the handler's atom has to exist under its file
    // title by then. If it is not found this is 0, and HandleToken reports a sender violation for
    // the calls that follow.
    senderAtom = GlobalFindAtomA(HandlerName(h.module).c_str());
    handlerLog.push_back("TPHCompatibility");
    // A callerAtom of 0 means the host's own atom. Passing another one shows the handler a caller
    // that is not this host.
    const DWORD ok = handler.Compatibility(callerAtom ? callerAtom : atom, DWORD(version));
    handlerLog.push_back("TPHVersion");
    handler.Version();
    handlerLog.push_back("TPHTimeStamp");
    handler.TimeStamp();
    TakeSharedViolations();
    return ok;
}

void Host::TakeSharedViolations()
{
    if (!shared)
        return;
    // Moves the texts into the host's list and then zeroes the count, so that calling this after
    // each handler call reports an entry once.
    for (int i = 0; i < shared->violationCount; ++i)
        violations.push_back(shared->violations[i]);
    shared->violationCount = 0;
}

DWORD Host::Notify(uint16_t token, const std::vector<NotifyParam>& params, ATOM sender)
{
    // Two 16-byte slots form the header and one follows for each parameter, zero-filled. Three
    // parameters make 80 bytes, with the last record at 0x40. HandleToken reads incoming commands
    // by the same offsets for token, count and records.
    std::vector<BYTE> block((params.size() + 2) * 16);
    memcpy(block.data() + 0x08, &sender, 2);
    memcpy(block.data() + 0x0E, &atom, 2);
    memcpy(block.data() + 0x12, &token, 2);
    const uint32_t count = uint32_t(params.size());
    memcpy(block.data() + 0x14, &count, 4);
    for (size_t i = 0; i < params.size(); ++i) {
        BYTE* p = block.data() + 0x20 + 16 * i;
        // Going through uint8_t keeps a type letter above 0x7F from being sign-extended into the
        // upper bytes of the 32-bit field.
        const uint32_t type = uint8_t(params[i].type);
        memcpy(p, &type, 4);
        memcpy(p + 4, &params[i].flags, 2);
        memcpy(p + 8, &params[i].value, 4);
    }
    handlerLog.push_back("TPHHandleTokenValReturn " + std::to_string(token));
    // The handler gets the address of this pointer, not the block itself. The block belongs to
    // this function and is gone when it returns, so nothing in it may be kept by address.
    BYTE* pointer = block.data();
    const DWORD result = handler.HandleTokenValReturn(&pointer, window, 0);
    TakeSharedViolations();
    return result;
}

DWORD Host::Validate(uint16_t token)
{
    // A bare header: the parameter count and the sender atom stay 0, and only the host's atom and
    // the token are filled in.
    std::vector<BYTE> block(32);
    memcpy(block.data() + 0x0E, &atom, 2);
    memcpy(block.data() + 0x12, &token, 2);
    handlerLog.push_back("TPHValidateToken " + std::to_string(token));
    const DWORD result = handler.ValidateToken(block.data(), 0);
    TakeSharedViolations();
    return result;
}

DWORD Host::Disconnect()
{
    handlerLog.push_back("TPHExit");
    TakeSharedViolations();
    return handler.Exit();
}

uint16_t Host::CommandId(const char* name) const
{
    if (!shared)
        return 0;
    const WPString wanted = ToWP(name);
    // Searches from the newest entry back, so a name registered more than once resolves to its
    // latest id. The result is 0 when the name is unknown or no shared state is loaded.
    for (int i = shared->entryCount - 1; i >= 0; --i) {
        const SharedEntry& e = shared->entries[i];
        if (WPString(reinterpret_cast<const char16_t*>(e.name)) == wanted)
            return e.id;
    }
    return 0;
}

void Host::OnReleaseReply(BYTE* reply)
{
    try {
        auto it = m_replies.find(reply);
        // Only pointers this host handed out are freed. A second release of the same block finds
        // no entry and becomes a violation instead of a double delete.
        if (it == m_replies.end()) {
            violations.push_back("0x41A with a reply block that is not outstanding");
            return;
        }
        m_replies.erase(it);
        delete[] reply;
        // Raised after the block is erased and freed, so an injected failure here leaves no reply
        // outstanding.
        RaiseInjected(Inside::ReplyRelease);
    } catch (...) {
        KeepCaught(violations, "0x41A: an exception inside WordPerfect");
    }
}

void Host::InjectException(uint16_t token, int n)
{
    Fault fault{token, n, kRefused, false};
    // The fault takes the raise path in HandleToken, and OnToken turns the exception into
    // kRefused. The sender sees an ordinary error reply, and the violation list shows that an
    // exception lay behind it.
    fault.raise = true;
    m_faults.push_back(fault);
}

void Host::InjectException(Inside where, int n) { m_raiseAt[int(where)] = n; }

void Host::RaiseInjected(Inside where)
{
    // A countdown: armed with 2, the first pass leaves 1 and the second reaches 0 and throws. At 0
    // it is off until armed again.
    int& due = m_raiseAt[int(where)];
    if (due > 0 && --due == 0)
        throw std::bad_alloc();
}

LRESULT Host::OnToken(const void* send)
{
    // WordPerfect's C interface never throws into a handler: whatever fails inside it, the
    // add-in sees an error reply.
    try {
        return HandleToken(send);
    } catch (const std::exception& e) {
        KeepCaught(violations, "an exception inside WordPerfect: ", e.what());
    } catch (...) {
        KeepCaught(violations, "an exception inside WordPerfect");
    }
    return kRefused;
}

std::string LoggedCall::Describe() const
{
    // Builds the token followed by a type letter and value for each parameter. Token 370 with a Q
    // parameter holding Mark reads: 370 Q"Mark". A null string prints as 0, which keeps it apart
    // from an empty one, printed as two quotes.
    std::string out = std::to_string(token);
    for (const Param& p : params) {
        out += ' ';
        out += p.type;
        // With this flag on a Q or R parameter HandleToken does not follow the pointer, so there
        // is no text to show and a star stands in its place.
        if (p.flags & 0x8000) {
            out += '*';
        } else if (p.type == 'Q' || p.type == 'R' || p.type == 'N') {
            out += p.value ? "\"" + p.text + "\"" : std::string("0");
        } else if (p.type == 'J') {
            char hex[24];
            // The high half comes first, eight digits each: high 1 and value 2 print as
            // 0000000100000002.
            snprintf(hex, sizeof hex, "%08X%08X", unsigned(p.high), unsigned(p.value));
            out += hex;
        } else if (p.type == '^') {
            out += "[" + std::to_string(p.text.size()) + "]";
        } else {
            // The detour through int32_t shows the stored 32 bits as signed, so 0xFFFFFFFF prints
            // as -1.
            out += std::to_string(long(int32_t(p.value)));
        }
    }
    return out;
}

// Takes a command through fixed stages: unpack, onCall, CheckCall, injected faults, Run, reply,
// log, afterCall. Header mistakes are recorded but do not stop the command; a missing block, an
// oversized count or a failed CheckCall does, and then no reply block is made.
LRESULT Host::HandleToken(const void* sendAddress)
{
    const auto* send = static_cast<const TokenSend*>(sendAddress);
    if (!send || !send->block || !send->reply) {
        violations.push_back("0x40B without a block or reply field");
        return -95;
    }
    const BYTE* block = send->block;
    LoggedCall call;
    call.token = At<uint16_t>(block + 0x12);
    const uint32_t count = At<uint32_t>(block + 0x14);
    auto violation = [&](const std::string& what) {
        violations.push_back("token " + std::to_string(call.token) + ": " + what);
    };
    if (At<uint32_t>(block) || At<uint32_t>(block + 4) || At<uint32_t>(block + 0x0A) ||
        At<uint16_t>(block + 0x10) || At<uint32_t>(block + 0x18) || At<uint32_t>(block + 0x1C))
        violation("a header field that must be 0 is not");
    // The test for 0 is needed on its own: after a failed lookup senderAtom is 0 too, and a sender
    // of 0 would otherwise compare equal.
    if (At<uint16_t>(block + 0x08) == 0 || At<uint16_t>(block + 0x08) != senderAtom)
        violation("sender atom is not the add-in's");
    if (At<uint16_t>(block + 0x0E) != atom)
        violation("WordPerfect's atom missing");
    if (*send->reply)
        violation("reply field not null before the send");
    // Checked before the loop because the count decides how far past the block's start the records
    // are read.
    if (count > 32) {
        violation("parameter count " + std::to_string(count));
        return -95;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const BYTE* rec = block + 0x20 + 16 * i;
        Param p;
        p.type = char(At<uint32_t>(rec));
        p.flags = At<uint16_t>(rec + 4);
        p.spare = At<uint16_t>(rec + 6);
        p.value = At<uint32_t>(rec + 8);
        p.high = At<uint32_t>(rec + 12);
        // The record holds 32 bits of address, so the pointers it carries have to come from a
        // 32-bit address space.
        const void* pointer = reinterpret_cast<const void*>(uintptr_t(p.value));
        if ((p.type == 'Q' || p.type == 'R') && pointer && !(p.flags & 0x8000)) {
            p.text = FromWP(static_cast<const uint16_t*>(pointer));
            // Set only when the pointer was followed, which tells an empty string from a null one;
            // `text` is empty in both cases.
            p.textValid = true;
        } else if (strchr("NOPV", p.type) && pointer) {
            p.text = static_cast<const char*>(pointer);
            p.textValid = true;
        } else if (p.type == '^' && pointer) {
            // The data begins with its own 32-bit length and is copied by that length, so zero
            // bytes inside it survive.
            const uint32_t length = At<uint32_t>(static_cast<const BYTE*>(pointer));
            p.text.assign(static_cast<const char*>(pointer) + 4, length);
            p.textValid = true;
        }
        call.params.push_back(p);
    }
    // Runs before CheckCall and the faults, so it also sees calls that are then rejected or
    // answered by a fault.
    if (onCall)
        onCall(call);
    const std::string wrong = CheckCall(call, version);
    if (!wrong.empty()) {
        // A call that breaks the rules is logged with -99 and returns before the fault loop, so it
        // does not use up a count of any injected fault.
        violations.push_back(wrong);
        call.result = -99;
        Log(call);
        return call.result;
    }

    // Every fault counts the call; the first that reaches its call answers it.
    bool faulted = false;
    Fault fault{};
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        // The decrement comes before the test of `faulted`, so later faults count this call too.
        // If two come due together the first in the list answers; the other drops to 0, then below
        // it, and does not fire later.
        if ((it->token == 0 || it->token == call.token) && --it->remaining == 0 && !faulted) {
            faulted = true;
            fault = *it;
            it = m_faults.erase(it);
            continue;
        }
        ++it;
    }
    if (faulted) {
        call.result = fault.result;
        if (fault.raise) {
            // Logged before the throw, because control leaves this function here and the call
            // would otherwise be absent from the log.
            Log(call);
            throw std::bad_alloc();
        }
        // Without `run` the document is untouched and the sender's reply field stays null, so a
        // handler meets an error with no block to release.
        if (!fault.run) {
            Log(call);
            return fault.result;
        }
    }

    long number = 0;
    std::string text;
    bool ansiText = false;
    const long status = Run(call, number, text, ansiText);
    // A nonzero fault result stands even though the command ran. A fault with result 0 lets the
    // command's own status through.
    if (call.result == 0)
        call.result = status;
    // Only negative statuses count as refusals; kNotDone is positive and is an ordinary answer.
    // Errors on a call with an injected fault are left out because the fault was asked for.
    if (status < 0 && !faulted)
        refusals.push_back(call.Describe() + " -> " + std::to_string(status));
    if (giveReplies) {
        BYTE* reply = new BYTE[kReplySize]();
        memcpy(reply + 0x88, &number, 4);
        if (ansiText) {
            const uint32_t kind = 0x8A;
            if (call.token == 33416)
                memcpy(reply + 0x1C, &kind, 4);
            lstrcpynA(reinterpret_cast<char*>(reply + 0x8A), text.c_str(), 2 * 2048);
        } else {
            // 2047 units and the terminator make 4096 bytes, the most this copy can write at 0x8A.
            WPString wp = ToWP(text).substr(0, 2047);
            memcpy(reply + 0x8A, wp.c_str(), (wp.size() + 1) * 2);
        }
        // m_replies owns the block from here on. The sender must give the same pointer back with
        // the release message, where OnReleaseReply looks it up in this set and deletes it.
        m_replies.insert(reply);
        *send->reply = reply;
    }
    Log(call);
    if (afterCall)
        afterCall(call);
    return call.result;
}

void Host::Log(const LoggedCall& call) { simlog::Append(log, logLimit, logDropped, call); }

// The return value is the status: 0 for done, kNotDone when there was nothing to do, kRefused for
// an error. Answers go out through `number` or `text`. param() does not check its index, so a call
// must carry the parameters its case reads.
long Host::Run(const LoggedCall& call, long& number, std::string& text, bool& ansi)
{
    Document& d = doc;
    auto param = [&](size_t i) -> const Param& { return call.params[i]; };
    // A position past the end answers 0. Only the style-on code has two values, depending on which
    // side of the insertion point it is seen from.
    auto codeAt = [&](size_t i, bool seenFromRight) -> long {
        if (i >= d.items.size())
            return 0;
        switch (d.items[i].kind) {
        case Element::Char: return kCodeText;
        case Element::StyleOn: return seenFromRight ? kCodeStyleOnSeenRight : kCodeStyleOnSeenLeft;
        case Element::StyleOff: return kCodeStyleOff;
        case Element::DataCode: return kCodeData;
        }
        return 0;
    };
    // The table is consulted before the switch, so a new pair here takes its tokens away from any
    // case below.
    for (const auto& [query, setter] : kSettingQueries) {
        if (call.token == query) {
            // A setting that was not set reads as 0. For 655 this turns round: unset or 0 answers
            // 1, and any other value answers 0.
            number = d.settings.count(setter) ? d.settings[setter] : 0;
            // Setting 655 is asked the other way round: the query answers whether it is off.
            if (setter == 655)
                number = number == 0 ? 1 : 0;
            return 0;
        }
        if (call.token == setter) {
            d.settings[setter] = long(int32_t(param(0).value));
            return 0;
        }
    }
    switch (call.token) {
    case 2: d.TypeText(param(0).text); return 0;
    case 5: d.anchor = -1; return 0;
    case 12: {
        if (!d.HasSelection())
            return 0;
        std::vector<uint8_t> fragment = d.Fragment(d.SelStart(), d.SelEnd());
        // The extra bytes go in at offset 34, before the length is worked out. The first four
        // bytes hold the number of bytes after them: a 100-byte fragment with 6 added stores 102.
        fragment.insert(fragment.begin() + 34, copyLead.begin(), copyLead.end());
        const uint32_t following = uint32_t(fragment.size() - 4);
        memcpy(fragment.data(), &following, 4);
        // The clipboard takes movable global memory. Once SetClipboardData has accepted it the
        // system owns it, so only the branch that could not open the clipboard frees it.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, fragment.size());
        memcpy(GlobalLock(memory), fragment.data(), fragment.size());
        GlobalUnlock(memory);
        if (OpenClipboard(window)) {
            EmptyClipboard();
            SetClipboardData(RegisterClipboardFormatA("LorvaneSim WordPerfect Document"), memory);
            CloseClipboard();
        } else {
            GlobalFree(memory);
            violations.push_back("copy: clipboard busy");
        }
        return 0;
    }
    case 19: {
        if (!OpenClipboard(window)) {
            violations.push_back("paste: clipboard busy");
            return 0;
        }
        std::vector<Element> elements;
        // The formats are tried in order of how much they preserve: the fragment with its codes,
        // then rich text reduced to characters, then plain text. With none present the list stays
        // empty, but a selection is still deleted below.
        if (HANDLE data = GetClipboardData(RegisterClipboardFormatA("LorvaneSim WordPerfect Document"))) {
            const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(data));
            if (!Document::ParseFragment(bytes, GlobalSize(data), elements))
                violations.push_back("paste: the fragment does not parse");
            GlobalUnlock(data);
        } else if (HANDLE rtf = GetClipboardData(RegisterClipboardFormatA("Rich Text Format"))) {
            const char* chars = static_cast<const char*>(GlobalLock(rtf));
            pastedRtf = RtfText(chars ? chars : "", chars ? GlobalSize(rtf) : 0);
            GlobalUnlock(rtf);
            for (char c : pastedRtf) {
                Element e;
                e.ch = c;
                elements.push_back(e);
            }
        } else if (HANDLE plain = GetClipboardData(CF_TEXT)) {
            const char* chars = static_cast<const char*>(GlobalLock(plain));
            for (const char* c = chars; c && *c; ++c) {
                Element e;
                e.ch = *c;
                elements.push_back(e);
            }
            GlobalUnlock(plain);
        }
        CloseClipboard();
        // Pasted over a bookmark's whole text (a selected bookmark), the text stays inside its
        // pair of codes.
        std::vector<std::string> covering;
        // Collected before the deletion, because the comparison needs the selection and the
        // bookmark ranges as they stood.
        for (const auto& [name, range] : d.bookmarks)
            if (range.first == d.SelStart() && range.second == d.SelEnd())
                covering.push_back(name);
        d.DeleteSelection();
        const size_t start = d.pos;
        d.AddStylesOf(elements);  // a pasted style code brings its style
        d.Insert(d.pos, elements);
        // Relies on Insert leaving the insertion point behind the pasted elements. A bookmark over
        // 5 to 9 replaced by three characters then covers 5 to 8.
        for (const std::string& name : covering)
            d.bookmarks[name] = {start, d.pos};
        return 0;
    }
    case 23: d.DeleteSelection(); return 0;
    // With a selection, the insertion point moves to one of its ends and the steps extend it.
    case 46:
    case 47:
        if (d.HasSelection()) {
            const size_t from = d.SelStart(), to = d.SelEnd();
            // The anchor goes to the opposite end, so the selection keeps its extent. For 3 to 8,
            // token 46 puts the point at 3 and the anchor at 8, and 47 the reverse.
            d.pos = call.token == 46 ? from : to;
            d.anchor = long(call.token == 46 ? to : from);
        }
        return 0;
    // A step passes one element while the code walk is on; otherwise it passes over the codes
    // in its way and then one character, never stopping at a code.
    case 33190:
        if (!d.codeWalk)
            while (d.pos > 0 && d.items[d.pos - 1].kind != Element::Char)
                --d.pos;
        // Tested before subtracting: the position is unsigned and would wrap at the start of the
        // document. With a character, a style code and the point at 2, one step gives 0 with the
        // code walk off and 1 with it on.
        d.pos = d.pos > 0 ? d.pos - 1 : 0;
        return 0;
    case 33196:
    case 33197:
        if (!d.codeWalk)
            while (d.pos < d.items.size() && d.items[d.pos].kind != Element::Char)
                ++d.pos;
        d.pos = std::min(d.pos + 1, d.items.size());
        return 0;
    case 823: d.codeWalk = long(param(0).value); return 0;
    case 33236: d.pos = d.items.size(); d.anchor = -1; return 0;
    case 33262: d.pos = 0; d.anchor = -1; return 0;
    case 16386: number = d.pos > 0 ? codeAt(d.pos - 1, false) : 0; return 0;
    case 16387: number = codeAt(d.pos, true); return 0;
    case 16665: text = d.Text(d.SelStart(), d.SelEnd()); return 0;
    case 49206: number = long(d.SelEnd() - d.SelStart()); return 0;

    case 549: {
        const auto* wp = reinterpret_cast<const char16_t*>(uintptr_t(param(0).value));
        d.findText = wp ? WPString(wp) : WPString();
        // The style must be cleared, since the search tests for a style first and would ignore the
        // new text.
        d.findStyle.clear();
        return 0;
    }
    case 551: d.findingCodes = true; return 0;
    case 554: d.findingCodes = false; return 0;
    case 561: return 0;
    case 566:
        d.findInSelection = param(0).value != 0;
        // The bounds are fixed now, because a successful find moves the selection they come from.
        // `findFresh` makes the first search start at the edge of the range instead of beyond the
        // current selection.
        d.findFrom = d.SelStart();
        d.findTo = d.SelEnd();
        d.findFresh = d.findInSelection;
        return 0;
    case 570: d.findMode = Document::Extend; return 0;
    case 572: d.findMode = Document::Past; return 0;
    case 573: d.findMode = Document::Select; return 0;
    case 33185:
    case 33186: {
        const bool forward = call.token == 33185;
        const std::string wanted = FromWP(reinterpret_cast<const uint16_t*>(d.findText.c_str()));
        // Tries one position by the first criterion that applies: a style name, one of two
        // single-unit codes, then text. On success `end` is the position after the match.
        auto matchesAt = [&](size_t i, size_t& end) {
            ++d.work;
            if (!d.findStyle.empty()) {
                end = i + 1;
                return i < d.items.size() && d.items[i].kind == Element::StyleOn &&
                       Lower(d.items[i].Style()) == Lower(d.findStyle);
            }
            if (d.findText.size() == 1 && d.findText[0] == 0xFC65) {
                end = i + 1;
                return i < d.items.size() && d.items[i].kind == Element::DataCode;
            }
            if (d.findText.size() == 1 && d.findText[0] == 0xFC87) {
                end = i + 1;
                return i < d.items.size() && d.items[i].kind == Element::StyleOff;
            }
            if (wanted.empty())
                return false;
            size_t j = i;
            for (char c : wanted) {
                // The characters must be adjacent elements, so a code in the middle of a word
                // prevents a match. Letter case is ignored.
                if (j >= d.items.size() || d.items[j].kind != Element::Char ||
                    tolower(uint8_t(d.items[j].ch)) != tolower(uint8_t(c)))
                    return false;
                ++j;
            }
            end = j;
            return true;
        };
        const size_t lo = d.findInSelection ? d.findFrom : 0;
        const size_t hi = d.findInSelection ? d.findTo : d.items.size();
        size_t start = 0, end = 0;
        bool found = false;
        const bool fresh = d.findInSelection && d.findFresh;
        d.findFresh = false;
        if (forward) {
            // Starting behind the selection keeps a repeated find from returning the same match.
            // In "abcabc" with 0 to 3 selected, a search for abc starts at 3 and finds 3 to 6. A
            // match that would end beyond the range is rejected.
            for (size_t i = fresh ? lo : std::max(d.SelEnd(), lo); i < hi && !found; ++i)
                found = matchesAt(i, end) && end <= hi && (start = i, true);
        } else {
            // The condition compares and then decrements, so the first position tried is one below
            // the starting point and the unsigned index does not pass below `lo`.
            for (size_t i = fresh ? hi : std::min(d.SelStart(), hi); i-- > lo && !found;)
                found = matchesAt(i, end) && end <= hi && (start = i, true);
        }
        if (!found)
            return kNotDone;
        if (d.findMode == Document::Select) {
            // The point ends up on the far side in the direction of the search. A match over 4 to
            // 7 gives anchor 4 and point 7 going forward, anchor 7 and point 4 going back.
            d.anchor = long(forward ? start : end);
            d.pos = forward ? end : start;
        } else if (d.findMode == Document::Past) {
            d.anchor = -1;
            d.pos = forward ? end : start;
        } else {
            // Extending keeps an anchor already set; without one, the selection starts from where
            // the insertion point stood before the find.
            d.anchor = d.anchor >= 0 ? d.anchor : long(d.pos);
            d.pos = forward ? end : start;
        }
        return 0;
    }

    case 215: {
        const std::string name = param(0).text;
        // While codes are being entered for a find, the same token names the style to look for and
        // leaves the text alone. The name is not checked against the existing styles here.
        if (d.findingCodes) {
            d.findStyle = name;
            return 0;
        }
        if (!d.HasStyle(name))
            return kRefused;
        Element on;
        on.kind = Element::StyleOn;
        on.SetStyle(name);
        Element off;
        off.kind = Element::StyleOff;
        if (d.HasSelection()) {
            const size_t from = d.SelStart(), to = d.SelEnd();
            // Text that the style's codes surround already keeps them.
            if (from > 0 && to < d.items.size() && d.items[from - 1].kind == Element::StyleOn &&
                d.items[from - 1].Style() == name && d.items[to].kind == Element::StyleOff)
                return 0;
            std::vector<std::string> covering;
            for (const auto& [mark, range] : d.bookmarks)
                if (range.first == from && range.second == to)
                    covering.push_back(mark);
            // The closing code goes in first so that `from` is still correct for the second
            // insert. With 2 to 5 selected, the codes land at 2 and 6 and the text occupies 3 to
            // 6, which is what the anchor and point are set to.
            d.Insert(to, {off});
            d.Insert(from, {on});
            // A bookmark over the selected text stays around that text, inside the codes.
            for (const std::string& mark : covering)
                d.bookmarks[mark] = {from + 1, to + 1};
            d.anchor = long(from + 1);
            d.pos = to + 1;
        } else {
            const size_t at = d.pos;
            d.Insert(at, {on, off});
            // With no selection the point is placed between the two codes, so text typed next
            // falls inside the style.
            d.pos = at + 1;
        }
        return 0;
    }
    case 217: {
        const std::string name = param(0).text;
        for (const std::string& s : d.styles) {
            if (Lower(s) == Lower(name))
                return kNotDone;
        }
        // A new style becomes the one being edited, which 221, 223, 225 and 227 require. A name
        // already present, in any letter case, changes nothing.
        d.styles.push_back(name);
        d.editingStyle = name;
        return 0;
    }
    // A style's description, option and contents belong to the style being edited.
    case 221:
        if (d.editingStyle.empty())
            return kRefused;
        d.styleDescription = param(0).text;
        return 0;
    case 223:
        if (d.editingStyle.empty())
            return kRefused;
        return 0;
    case 225:
        if (d.editingStyle.empty())
            return kRefused;
        if (d.inStyleContents)
            return kNotDone;
        d.OpenContents();
        if (styleEditorWindow) {
            // A static initializer registers the window class on first use only, however often the
            // editor is opened.
            static const ATOM editorClass = [] {
                WNDCLASSA wc = {};
                wc.lpfnWndProc = StyleEditorProc;
                wc.hInstance = GetModuleHandleA(nullptr);
                wc.lpszClassName = "WordPerfectSimStyleEditor";
                return RegisterClassA(&wc);
            }();
            (void)editorClass;
            d.styleEditor = CreateWindowA("WordPerfectSimStyleEditor", "Styles Editor", WS_POPUP, 0, 0,
                                          200, 100, window, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        return 0;
    case 226: {
        for (const std::string& s : d.styles) {
            if (Lower(s) == Lower(param(0).text)) {
                // Takes the stored spelling rather than the caller's, so later work on the edited
                // style uses the name as it is in the list.
                d.editingStyle = s;
                return 0;
            }
        }
        return kNotDone;
    }
    case 227:
        if (d.editingStyle.empty())
            return kRefused;
        CloseStyleEditor(d);
        d.EndStyleEdit(param(0).value != 0);
        return 0;
    case 259:
        if (!d.inStyleContents)
            return kRefused;
        // Closes the contents without calling EndStyleEdit, unlike 227, which takes the decision
        // to keep or discard.
        CloseStyleEditor(d);
        d.CloseContents();
        return 0;
    case 49195: number = d.inStyleContents ? 1 : 0; return 0;
    case 49241: text = d.StyleAt(d.pos); return 0;
    case 33416: {
        const long kind = long(param(1).value);
        std::vector<std::string> names;
        if (kind == 8)
            names = d.styles;
        else if (kind == 4)
            for (const auto& [name, range] : d.bookmarks)
                names.push_back(name);
        // Parameter 2 chooses between the count and one name. Names are numbered from 1: with
        // three styles, 3 gives the last, while 0 or 4 gives empty text with status 0. A list kind
        // other than 8 or 4 counts as empty.
        if (param(2).value == 0) {
            number = long(names.size());
        } else {
            const size_t index = param(4).value;
            if (index >= 1 && index <= names.size())
                text = names[index - 1];
            ansi = listItemsAnsi;
        }
        return 0;
    }

    // Bookmarks are looked up by name without regard to case, as the list is.
    case 202:
        // A name that is taken stays where it is.
        if (FindBookmark(d, param(0).text) != d.bookmarks.end())
            return kRefused;
        d.bookmarks[param(0).text] = {d.SelStart(), d.SelEnd()};
        return 0;
    case 370:
    case 371: {
        auto it = FindBookmark(d, param(0).text);
        if (it == d.bookmarks.end())
            return kRefused;
        // 370 goes to the bookmark's start and drops the selection. 371 selects its text, with the
        // anchor at the start and the point at the end.
        d.pos = call.token == 370 ? it->second.first : it->second.second;
        d.anchor = call.token == 370 ? -1 : long(it->second.first);
        return 0;
    }
    case 372: {
        auto it = FindBookmark(d, param(0).text);
        const auto taken = FindBookmark(d, param(1).text);
        // A match that is the bookmark itself is allowed, so a rename that only changes letter
        // case, such as mark to Mark, goes through.
        if (it == d.bookmarks.end() || (taken != d.bookmarks.end() && taken != it))
            return kRefused;
        // Copied out first, because erasing the entry invalidates the iterator.
        const auto range = it->second;
        d.bookmarks.erase(it);
        d.bookmarks[param(1).text] = range;
        return 0;
    }
    case 373: {
        auto it = FindBookmark(d, param(0).text);
        if (it == d.bookmarks.end())
            return kRefused;
        d.bookmarks.erase(it);
        return 0;
    }

    case 16474: text = d.face; return 0;
    case 16475: number = d.size; return 0;
    case 191: d.face = param(0).text; return 0;
    case 192: d.size = long(param(0).value); return 0;
    case 16405: number = d.bold; return 0;
    case 16401: number = d.italic; return 0;
    case 16407: number = d.underline; return 0;
    case 16398: number = d.superscript; return 0;
    case 16399: number = d.subscript; return 0;
    // These commands toggle. A caller that wants a definite state has to ask with the matching
    // query first and send the command only when it differs.
    case 33311: d.bold = !d.bold; return 0;
    case 33314: d.italic = !d.italic; return 0;
    case 33312: d.underline = !d.underline; return 0;
    case 33320: d.superscript = !d.superscript; return 0;
    case 33321: d.subscript = !d.subscript; return 0;

    case 49189: text = d.name; ansi = true; return 0;
    case 49220: number = d.number; return 0;
    case 33150: d.screenUpdate = param(0).value != 0; return 0;
    case 167: case 168: case 169: case 33324: return 0;
    case 49193: number = d.token49193; return 0;
    case 49194: number = d.token49194; return 0;
    case 49203: number = d.token49203; return 0;

    case 33396: d.toolbars.push_back(param(2).text); return 0;
    case 33512:
        d.toolbarShown = param(0).value != 0;
        // The name is optional; without it the current toolbar stays as it was and only its
        // visibility changes.
        if (call.params.size() > 1)
            d.currentToolbar = param(1).text;
        return 0;
    case 33539:
        for (const std::string& t : d.toolbars) {
            if (Lower(t) == Lower(param(0).text)) {
                d.currentToolbar = t;
                return 0;
            }
        }
        return kNotDone;
    case 49199: number = d.toolbarShown; return 0;
    case 49244: text = d.currentToolbar; return 0;

    case 1062: {
        const std::string& block = param(1).text;
        // The data comes from the length-prefixed parameter unpacked in HandleToken, so zero bytes
        // in it are kept.
        d.InsertDataCode(uint16_t(param(0).value), std::vector<uint8_t>(block.begin(), block.end()));
        return 0;
    }
    default:
        // A token with no case here succeeds with number 0 and empty text, so a missing case shows
        // up as an empty answer, not as an error.
        return 0;
    }
}

std::string TypedRun::Describe() const
{
    return text + " " + face + " " + std::to_string(size) + " " + std::to_string(attributes);
}

std::vector<TypedRun> TypedRuns(const Document& doc, size_t from, size_t to)
{
    std::vector<TypedRun> runs;
    for (size_t i = from; i < to && i < doc.items.size(); ++i) {
        const Element& e = doc.items[i];
        // Codes are skipped without ending the run, so characters of equal face, size and
        // attributes on both sides of one are joined. A `to` beyond the document is cut off by the
        // loop.
        if (e.kind != Element::Char)
            continue;
        if (runs.empty() || runs.back().face != e.Face() || runs.back().size != e.Size() ||
            runs.back().attributes != e.Attributes())
            runs.push_back({std::string(), e.Face(), e.Size(), e.Attributes()});
        runs.back().text += e.ch;
    }
    return runs;
}

}  // namespace simwp
