// wdCommandDispatch's side of the simulated Word: decoding, the strict check, the log,
// injected faults, and each command and function over the document.
#include "simword.h"

#include "../calllog.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace simword {

namespace {
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// Splits one operand into the form the log and CheckCall use. The caller shares one problem string
// over a call's operands, so a later fault replaces an earlier one and the violation names the
// last. An operand that is in order leaves the string as it was.
LoggedOperand Decode(const Operand& op, std::string& problem)
{
    LoggedOperand out;
    // Type sits in the low four bits and mode in bits 5 and 6: flags 0x0044 give type 4 and (0x44
    // >> 5) & 3 = 2.
    out.type = op.flags & 0x000F;
    out.mode = (op.flags >> 5) & 3;
    out.field = op.fieldId;
    out.bufferSize = op.bufferSize;
    // The mask 0x006F covers just those two parts, so bit 4 or anything above bit 6 counts as
    // stray.
    if ((op.flags & ~0x006F) != 0 || op.reserved != 0)
        problem = "operand with stray bits";
    switch (out.type) {
    case 1: out.number = op.value.s; break;
    case 2: out.number = op.value.l; break;
    case 3: out.real = op.value.d; break;
    // A mode 2 string is not read, because it is a buffer the call is to fill and may hold no
    // terminated text yet. Its size is logged and its text stays empty.
    case 4:
        if (!op.value.psz)
            problem = "string operand without a pointer";
        else if (out.mode != 2)
            out.text = op.value.psz;
        break;
    default: problem = "operand of type " + std::to_string(out.type); break;
    }
    return out;
}

// The terminator needs a place too: "8.0" has three characters and fits a size of 4, not 3.
bool Fits(const std::string& text, int size) { return int(text.size()) + 1 <= size; }
}  // namespace

// The host is made on the first call and shared from then on. If making it throws, the static
// stays unmade and the next call tries again.
Host& Host::Get()
{
    static Host host;
    return host;
}

Host::Host() { Reset(); }

// Makes the frame and its document window. It can be called again: living windows are kept, and a
// destroyed frame leads to a new pair. The document window is a child and goes with its frame, so
// testing the frame is enough.
void Host::Start()
{
    if (mainWindow && IsWindow(mainWindow))
        return;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class brush given as a system colour has to be the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "LorvaneSimWordFrame";
    // On a later Start the classes already exist and registering them fails; the result is not
    // used, since CreateWindowExA then finds the earlier registration.
    RegisterClassA(&wc);
    wc.lpszClassName = "LorvaneSimWordDocument";
    RegisterClassA(&wc);
    mainWindow = CreateWindowExA(0, "LorvaneSimWordFrame", "Document1 - Simulated Word",
                                 WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                 nullptr, instance, nullptr);
    documentWindow = CreateWindowExA(WS_EX_CLIENTEDGE, "LorvaneSimWordDocument", "Document1",
                                     WS_CHILD | WS_VISIBLE, 0, 0, 780, 560, mainWindow, nullptr,
                                     instance, nullptr);
    SetActiveWindow(mainWindow);
    SetFocus(documentWindow);
}

// Brings back the starting state, for the constructor and between uses. The windows and logLimit
// are left as they are; a new member that a call can change needs a line here, or it carries over
// into the next use.
void Host::Reset()
{
    doc = Document();
    log.clear();
    // Goes back to zero together with the log, because DispatchChecked finds a call's entry by its
    // number less this count.
    logDropped = 0;
    violations.clear();
    m_injections.clear();
    versionText = "8.0";
    languageName = "English (US)";
    documentWindowActive = true;
    macroWindowActive = false;
    // True is -1 in this interface, as the boolean helper in Run answers it.
    screenUpdating = -1;
    waitCursor = false;
    statusBar.clear();
    // Each starting value is the opposite of the one kWorking lists in OptionFields, so an add-in
    // that needs its working value has to make a real change and a real put back. Field 657 of
    // 0x00E0, for instance, starts at 1 and works at 0.
    dialogFields = {{{0x00E0, 657}, 1}, {{0x00E0, 304}, 0}, {{0x00C5, 208}, 1},
                    {{0x00C5, 673}, 1}, {{0x00CB, 54}, 1},  {{0x00CC, 39}, 0},
                    {{0x00D1, 342}, 1}};
    findText.clear();
    findFields.clear();
    for (int field : {217, 206, 207, 755, 753, 203, 381, 1058, 1087})
        findFields[field] = 0;
    m_optionReads.clear();
    findFound = false;
    option25 = true;
    applicationObject = true;
    refreshes = saves = 0;
    noteReference = 0;
    registrations.clear();
    onCall = nullptr;
    onEntry = nullptr;
    // Reset also runs from the constructor, before Start has made a window, hence the test.
    if (documentWindow && IsWindow(documentWindow))
        SetFocus(documentWindow);
}

// Arms one fault, which fires once. With nth 2, the first matching call that gets as far as the
// fault check passes and the second answers the error; later ones pass again.
void Host::Inject(int id, int nth, short error) { m_injections.push_back({id, nth, error}); }

// Copies the entries still in the log, so calls already dropped from it are absent. Ids are held
// unsigned there: ask for 0x816F, not for its negative short.
std::vector<LoggedCall> Host::CallsOf(int id) const
{
    std::vector<LoggedCall> out;
    for (const LoggedCall& call : log)
        if (call.id == id)
            out.push_back(call);
    return out;
}

// Turns a caught exception into a violation, so that a failure inside the simulation shows up
// apart from an ordinary error answer. It must not throw itself, as it runs in handlers at the
// boundary to the add-in.
void Host::EntryFailed(const char* entry, const std::exception_ptr& failure) noexcept
{
    try {
        std::string what = "an exception";
        try {
            // Throwing it again is the way to reach the text behind an exception_ptr; anything not
            // derived from std::exception keeps the general wording.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        violations.push_back(std::string("Word's own code failed inside ") + entry + ": " + what);
    } catch (...) {
        // Nothing more can be recorded; the entry still answers its error.
    }
}

short Host::Dispatch(short id, short option, short count, Operand* args, Operand* result) noexcept
{
    // Nothing of this program's runtime may unwind into the add-in's frames.
    try {
        return DispatchChecked(id, option, count, args, result);
    } catch (...) {
        // The exception is current only while its handler runs, so it has to be recorded here,
        // before the return.
        EntryFailed("wdCommandDispatch", std::current_exception());
        return errInternal;
    }
}

// Takes a call through its stages in a fixed order: decode, strict check, onCall, injected faults,
// log, Run. A call stopped at any stage before Run is logged with its error and leaves the
// document to the state it had.
short Host::DispatchChecked(short id, short option, short count, Operand* args, Operand* result)
{
    LoggedCall call;
    // Ids from 0x8000 up arrive as negative shorts: 0x816F comes in as -32401. Without the cast
    // they would match neither the log searches nor the injections.
    call.id = uint16_t(id);
    call.option = option;
    call.resultPassed = result != nullptr;
    std::string problem;
    if (result) {
        call.resultType = result->flags & 0x000F;
        call.resultBufferSize = result->bufferSize;
        // A string result must bring both a pointer and a size, which SetStringResult later relies
        // on without testing them again.
        if (call.resultType == 4 && (!result->value.psz || result->bufferSize == 0))
            problem = "string result without a buffer";
        else if (call.resultType != 4 && result->bufferSize != 0)
            problem = "result with a buffer size but no string";
        // A result carries its type and nothing else, so the allowed mask is narrower than the one
        // in Decode.
        if ((result->flags & ~0x000F) != 0 || result->fieldId != 0 || result->reserved != 0)
            problem = "result operand with a mode, field or stray bits";
    }
    // The range is tested before the loop, so a wild count or a null array is refused without
    // reading any operand.
    if (count < 0 || count > 34 || (count > 0 && !args))
        problem = "bad operand count " + std::to_string(count);
    else
        for (int i = 0; i < count; ++i)
            call.args.push_back(Decode(args[i], problem));
    // CheckCall sees just the calls whose operands decoded cleanly. It gets the major version, as
    // atoi stops at the point: "8.0" gives 8.
    if (problem.empty())
        problem = CheckCall(call, atoi(versionText.c_str()));
    // A malformed call leaves two traces, the log entry with its error and a violation that
    // describes it, because the add-in may swallow the error.
    if (!problem.empty()) {
        call.error = errBadCall;
        Log(call);
        violations.push_back(problem + " in " + call.Describe());
        return errBadCall;
    }
    // The hook runs before the call is logged. If it throws, the entry is therefore written here,
    // and Dispatch turns the exception into errInternal.
    if (onCall) {
        try {
            onCall(call);
        } catch (...) {
            call.error = errInternal;
            Log(call);
            throw;
        }
    }
    // Injections are tried in the order they were added. Each matching one counts the call until
    // one fires; those behind it do not see that call. With two armed for the same id at nth 1,
    // the first fires on the first call and the second on the next.
    for (Injection& inj : m_injections) {
        if (inj.done || (inj.id != kAnyCall && inj.id != call.id))
            continue;
        if (++inj.seen == inj.nth) {
            inj.done = true;
            call.error = inj.error;
            Log(call);
            return inj.error;
        }
    }
    // Logged before it runs, so that the entry is there even when Run throws; its error is filled
    // in afterwards. The number counts dropped entries too: number 12 with 10 dropped is index 2,
    // and an entry dropped meanwhile is left alone.
    const size_t number = Log(call);
    // The entry may be left by a throw: the call's answer is the failure it then stands for.
    auto setError = [&](short answer) {
        if (number >= logDropped && number - logDropped < log.size())
            log[number - logDropped].error = answer;
    };
    // Stands as the answer if Run throws before giving one.
    short error = errInternal;
    try {
        error = Run(id, option, count, args, result);
    } catch (...) {
        setError(error);
        throw;
    }
    setError(error);
    return error;
}

size_t Host::Log(const LoggedCall& call) { return simlog::Append(log, logLimit, logDropped, call); }

// Copies the text with its terminator or nothing at all: a text that does not fit answers
// errBufferTooSmall and leaves the buffer untouched, never a shortened text.
short Host::SetStringResult(Operand* result, const std::string& text)
{
    if (!Fits(text, result->bufferSize))
        return errBufferTooSmall;
    memcpy(result->value.psz, text.c_str(), text.size() + 1);
    return 0;
}

// Stores the settings given and, when asked, searches with them. Settings stay between calls, so a
// search with no operands repeats the last one. Field 404 is the text; every other field is stored
// as a short.
short Host::Find(short count, Operand* args, bool execute)
{
    for (int i = 0; i < count; ++i) {
        if (args[i].fieldId == 404)
            findText = args[i].value.psz;
        else
            findFields[args[i].fieldId] = args[i].value.s;
    }
    // Taking settings alone leaves findFound as the last search set it.
    if (!execute)
        return 0;
    // The two switches count as on at exactly 1; any other value, -1 included, is off.
    findFound = doc.Find(findText, findFields[755] == 1, findFields[217] == 1);
    return 0;
}

// Carries out a call that has passed the checks; operands are used here without being tested
// again, so an id added below relies on CheckCall knowing its shape. Zero means success, and s is
// the story that was current when the call came in.
short Host::Run(short rawId, short option, short count, Operand* args, Operand* result)
{
    const int id = uint16_t(rawId);
    Story& s = doc.Cur();
    // The wider member is cleared first, so that no bytes of an earlier value stay beside the
    // short.
    auto shortResult = [&](long value) { result->value.l = 0; result->value.s = short(value); return short(0); };
    auto argS = [&](int i) { return args[i].value.s; };
    auto argZ = [&](int i) { return std::string(args[i].value.psz); };
    auto boolean = [](bool on) { return on ? -1 : 0; };
    switch (id) {
    // ---- selection and movement
    case 0x816F: result->value.l = s.SelStart(); return 0;
    case 0x8170: result->value.l = s.SelEnd(); return 0;
    // In a story of length 10, positions 3 to 9 are selected, 3 to 10 is refused with
    // errEndRefused, and 10 to 10 passes, since an empty selection may stand at the end.
    case 0x8171: {
        const long start = args[0].value.l, end = args[1].value.l;
        if (start < 0 || end < start)
            return errBadArgument;
        // Word keeps a selection set by position off the story's last character.
        if (end > s.Length() || start > s.Length() || (end == s.Length() && start < end))
            return errEndRefused;
        doc.Select(start, end);
        // A selection set by position is no longer at the note reference an earlier 0x0198 or
        // 0x019A went to.
        noteReference = 0;
        return 0;
    }
    case 0xC000: case 0xC001:
        doc.MoveBy(argS(0), id == 0xC001, argS(1) != 0);
        return 0;
    // A nonzero operand moves just the active end, so the selection stretches to the story's end;
    // zero collapses it there.
    case 0xC011:
        if (argS(0))
            s.active = s.Length();
        else
            doc.Select(s.Length(), s.Length());
        return 0;
    case 0xC010:
        if (doc.current == kHeader || doc.current == kFooter)
            doc.current = kMain;
        return 0;
    case 0xC012: doc.DeleteSelection(); return 0;
    case 0x8015: return SetStringResult(result, doc.VisibleText(doc.current, s.SelStart(), s.SelEnd()));
    // Kinds 27, 28, 35 and 36 answer true or false, and 32 the note kind. A kind not listed is
    // refused and recorded, so a new question from the add-in does not pass unnoticed.
    case 0x80B6:
        switch (argS(0)) {
        case 27: return shortResult(boolean(macroWindowActive));
        case 28: return shortResult(boolean(doc.current == kHeader || doc.current == kFooter));
        case 32: return shortResult(noteReference);
        case 35: return shortResult(boolean(doc.current == kFootnotes));
        case 36: return shortResult(boolean(doc.current == kEndnotes));
        case 26: return shortResult(0);
        default:
            violations.push_back("selection information " + std::to_string(argS(0)));
            return errBadArgument;
        }
    // ---- text, formatting and fields
    case 0x8012: doc.InsertText(argZ(0)); return 0;
    case 0x807A: return SetStringResult(result, doc.insertFormat.face);
    case 0x807C: {
        const std::string face = argZ(0);
        doc.ApplyFormat([&](Format& f) { f.face = face; });
        return 0;
    }
    // Without operands it reads the size at the insertion point, with one it sets it. A size of
    // zero or less is refused before any formatting changes.
    case 0x807D:
        if (count == 0) {
            result->value.d = doc.insertFormat.size;
        } else {
            const double size = args[0].value.d;
            if (size <= 0)
                return errBadArgument;
            doc.ApplyFormat([&](Format& f) { f.size = size; });
        }
        return 0;
    // Six switches share one path: no operand reads, one operand sets. The member helper returns a
    // reference, so the same choice serves both; its default stands for 0x804D, the one id of the
    // list it does not name.
    case 0x8048: case 0x8049: case 0x804E: case 0x8051: case 0x8052: case 0x804D: {
        auto member = [&](Format& f) -> bool& {
            switch (id) {
            case 0x8048: return f.bold;
            case 0x8049: return f.italic;
            case 0x804E: return f.underline;
            case 0x8051: return f.superscript;
            case 0x8052: return f.subscript;
            default: return f.hidden;
            }
        };
        if (count == 0)
            return shortResult(boolean(member(doc.insertFormat)));
        const bool on = argS(0) != 0;
        doc.ApplyFormat([&](Format& f) {
            member(f) = on;
            // Super- and subscript exclude each other; turning subscript off sets the baseline.
            if (id == 0x8051 && on)
                f.subscript = false;
            // Cleared whether subscript goes on or off: superscript text given 0x8052 with 0 ends
            // on the baseline, while 0x8051 with 0 leaves a subscript alone.
            if (id == 0x8052)
                f.superscript = false;
        });
        return 0;
    }
    case 0x00A6: doc.InsertField(argZ(0)); return 0;
    case 0x0020: doc.UpdateFields(); return 0;
    case 0x8155: return SetStringResult(result, doc.FieldDataInSelection());
    // Any nonzero value turns the codes on. A value other than 0 or 1 is recorded but still
    // carried out.
    case 0x806D:
        if (count == 0)
            return shortResult(boolean(doc.fieldCodesShown));
        if (argS(0) != 0 && argS(0) != 1)
            violations.push_back("field-code display set to " + std::to_string(argS(0)));
        doc.fieldCodesShown = argS(0) != 0;
        return 0;
    // Inserts a file at the selection: rich text with its formatting, anything else as plain text.
    // Error 1078 answers both a file that cannot be opened and rich text that cannot be read.
    case 0x00A4: {
        FILE* file = fopen(argZ(0).c_str(), "rb");
        if (!file)
            return 1078;
        std::string text;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        fclose(file);
        // Word converts a rich-text file: its main text goes in with its formatting.
        if (text.compare(0, 5, "{\\rtf") == 0) {
            // Read into a document of its own, so a broken file leaves the real one unchanged.
            // Just its main story is taken over; its header, footer, notes, bookmarks and
            // variables are left behind.
            Document inserted;
            if (!inserted.LoadRtf(text))
                return 1078;
            const CharBuffer& main = inserted.stories[kMain].chars;
            std::vector<Char> chars(main.begin(), main.end());
            // The file's last paragraph mark closes the file, not a paragraph of the document.
            if (!chars.empty() && chars.back().kind == kText && chars.back().ch == '\r')
                chars.pop_back();
            doc.InsertChars(chars);
        } else {
            doc.InsertText(text);
        }
        return 0;
    }
    // ---- search
    case 0x0070:
        // Option 0 reads the settings back into the caller's operands. The text is copied whole or
        // refused; operands handled before a refusal keep what was written to them.
        if (option == 0) {
            for (int i = 0; i < count; ++i) {
                if (args[i].fieldId == 404) {
                    if (!Fits(findText, args[i].bufferSize))
                        return errBufferTooSmall;
                    memcpy(args[i].value.psz, findText.c_str(), findText.size() + 1);
                } else {
                    args[i].value.s = findFields[args[i].fieldId];
                }
            }
            return 0;
        }
        // With a result operand the Find runs; without, it only takes the settings.
        return Find(count, args, result != nullptr);
    case 0x80D7: return shortResult(boolean(findFound));
    // ---- bookmarks and document variables
    case 0x00A8: {
        const std::string name = argZ(0);
        if (args[1].fieldId == 152) {
            if (!IsBookmarkName(name))
                return errBadArgument;
            doc.bookmarks[name] = {doc.current, s.SelStart(), s.SelEnd()};
            return 0;
        }
        Bookmark bm;
        if (!doc.GetBookmark(name, bm))
            return errBadArgument;
        // The story comes first, because the bookmark's positions are offsets within that story.
        doc.current = bm.story;
        doc.Select(bm.start, bm.end);
        return 0;
    }
    case 0x801B: return shortResult(boolean(doc.bookmarks.count(argZ(0)) > 0));
    case 0x8017: return shortResult(doc.CompareBookmarks(argZ(0), argZ(1)));
    // An unknown variable answers an empty text and no error, so the caller cannot tell it from
    // one stored empty.
    case 0x814D: {
        auto it = doc.variables.find(argZ(0));
        return SetStringResult(result, it == doc.variables.end() ? std::string() : it->second);
    }
    case 0x814C: doc.variables[argZ(0)] = argZ(1); return 0;
    // ---- notes and panes
    case 0x81A1: case 0x8124: case 0x806C: {
        bool& pane = id == 0x81A1 ? doc.footnotePane : id == 0x8124 ? doc.endnotePane : doc.annotationPane;
        if (count == 0)
            return shortResult(boolean(pane));
        const bool show = argS(0) != 0;
        if (show) {
            doc.footnotePane = doc.endnotePane = doc.annotationPane = false;
        } else if ((id == 0x81A1 && doc.current == kFootnotes) || (id == 0x8124 && doc.current == kEndnotes)) {
            doc.current = kMain;
        }
        // Set after the others are cleared, since pane refers to one of those same three flags.
        pane = show;
        return 0;
    }
    case 0x0198: case 0x019A: {
        // To the next note reference of that kind: the notes of a kind hang at one reference at
        // the end of the main text (as RTF writes them), so the insertion point goes to the end
        // of the story; selection information 32 then tells which kind it is at. Without such
        // notes there is nowhere to go: refused, and the selection stays.
        const int story = id == 0x0198 ? kFootnotes : kEndnotes;
        // Cleared before the test, so that a refused move also leaves selection information 32 at
        // 0.
        noteReference = 0;
        if (doc.stories[story].Length() == 0)
            return errBadArgument;
        doc.Select(s.Length(), s.Length());
        noteReference = id == 0x0198 ? 1 : 2;
        return 0;
    }
    case 0x8073: return shortResult(boolean(doc.current == kHeader || doc.current == kFooter));
    // Being in the notes outranks the pane flags, and an open annotation pane counts as none.
    case 0x803C: {
        // 3: in an open notes pane; 1: in the main text with a notes pane open; 0: no pane.
        if (doc.current == kFootnotes || doc.current == kEndnotes)
            return shortResult(3);
        return shortResult(doc.footnotePane || doc.endnotePane ? 1 : 0);
    }
    // Switches between text and notes: from the notes to the main text, otherwise into whichever
    // notes pane is open. With none open nothing moves, and the answer is still 0.
    case 0x0015:
        if (doc.current == kFootnotes || doc.current == kEndnotes)
            doc.current = kMain;
        else if (doc.footnotePane)
            doc.current = kFootnotes;
        else if (doc.endnotePane)
            doc.current = kEndnotes;
        return 0;
    // ---- application, document and window
    case 0x8176:
        // The third operand is optional and is recorded as an empty text when absent.
        registrations.push_back({argS(0), argZ(1), count > 2 ? argZ(2) : std::string()});
        return 0;
    case 0x80B5:
        if (argS(0) == 2)
            return SetStringResult(result, versionText);
        if (argS(0) == 16)
            return SetStringResult(result, languageName);
        violations.push_back("application information " + std::to_string(argS(0)));
        return errBadArgument;
    case 0x803E: return shortResult(documentWindowActive ? -1 : 0);
    // A window number other than 0 is recorded, yet the document's name is answered all the same.
    case 0x8025:
        if (argS(0) != 0)
            violations.push_back("file name of window " + std::to_string(argS(0)));
        return SetStringResult(result, doc.fileName);
    case 0x0053: ++saves; return 0;
    case 0x81E1: result->value.l = long(reinterpret_cast<LONG_PTR>(mainWindow)); return 0;
    case 0x80EF: waitCursor = argS(0) != 0; return 0;
    case 0x81AA: statusBar = argZ(0); return 0;
    // Whatever nonzero value is given, -1 is stored, so a later read answers 0 or -1.
    case 0x8111:
        if (count == 0)
            return shortResult(screenUpdating);
        screenUpdating = argS(0) ? -1 : 0;
        return 0;
    case 0x0280:
        if (doc.current == kHeader || doc.current == kFooter)
            doc.current = kMain;
        return 0;
    case 0x0299: ++refreshes; return 0;
    case 0x00E0: case 0x00C5: case 0x00CB: case 0x00CC: case 0x00D1:
        return OptionFields(id, option, count, args);
    // Reached by an id that passed CheckCall but has no case above; a newly catalogued command
    // needs one here.
    default:
        violations.push_back("no behaviour for a catalogued id");
        return errBadCall;
    }
}

// The options are the user's, and Word takes any value for them. What a command may do with
// them is recorded as a violation, not refused: after a read the add-in may change the field
// once, to the value it works with, and put back only what that read answered.
short Host::OptionFields(int id, short option, short count, Operand* args)
{
    // The value the add-in works with for each field. A field missing here makes at() throw once
    // it is set after a read, which the entry answers as errInternal.
    static const std::map<std::pair<int, int>, short> kWorking = {
        {{0x00E0, 657}, 0}, {{0x00E0, 304}, 1}, {{0x00C5, 208}, 0}, {{0x00C5, 673}, 0},
        {{0x00CB, 54}, 0},  {{0x00CC, 39}, 1},  {{0x00D1, 342}, 0}};
    for (int i = 0; i < count; ++i) {
        const std::pair<int, int> key{id, args[i].fieldId};
        // The reads of a field form a stack, so nested save and restore pairs work: each put back
        // answers the newest read still open.
        std::vector<OptionRead>& reads = m_optionReads[key];
        if (option == 0) {
            args[i].value.s = dialogFields[key];
            reads.push_back({dialogFields[key]});
            continue;
        }
        // Field 657 of 0x00E0 starts at 1. A read pushes 1, setting 0 marks that read changed, and
        // setting 1 matches it and pops it; one more set is then a violation. Where the read
        // already gave 0, the first 0 is the change and the second the put back.
        const short value = args[i].value.s;
        char field[32];
        snprintf(field, sizeof field, "option %04X/%d", id, key.second);
        // The change after a read; else the put back of what the read answered (also when the
        // change failed: the add-in cannot know whether Word made it).
        if (reads.empty()) {
            violations.push_back(std::string(field) + " set to " + std::to_string(value) + " without a read");
        } else if (!reads.back().changed && value == kWorking.at(key)) {
            reads.back().changed = true;
        } else if (value == reads.back().value) {
            reads.pop_back();
        } else {
            violations.push_back(std::string(field) + " set to " + std::to_string(value) + ", neither to " +
                                 std::to_string(kWorking.at(key)) + " nor back to the " +
                                 std::to_string(reads.back().value) + " read");
        }
        // Stored even after a violation, so later reads show what the add-in really left behind.
        dialogFields[key] = value;
    }
    return 0;
}

}  // namespace simword
