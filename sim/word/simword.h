// A simulated Word: the command interface wdCommandDispatch over a document model, checked
// strictly against the commands and functions the add-in is allowed to use.
#pragma once

#include <windows.h>

#include <cstdint>
#include <compare>
#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace simword {

// An operand as Word reads and writes it: 16 bytes.
struct Operand {
    union {
        short s;
        long l;
        double d;
        char* psz;
        BYTE bytes[8];
    } value;
    uint16_t bufferSize;
    uint16_t flags;
    uint16_t fieldId;
    uint16_t reserved;
};
static_assert(sizeof(Operand) == 16);

enum : short {
    errNone = 0,
    errBufferTooSmall = 5025,
    errEndRefused = 512,
    errBadCall = 509,     // the host's answer to a call outside the catalogue
    errBadArgument = 1000,
    errInternal = 1001,   // Word's answer when its own code failed inside a call
};

// One operand as the log shows it.
struct LoggedOperand {
    int type = 0;   // 1 short, 2 long, 3 double, 4 string
    int mode = 0;   // 0 plain, 1 set, 2 read
    int field = 0;
    int bufferSize = 0;
    long number = 0;
    double real = 0;
    std::string text;
    bool operator==(const LoggedOperand&) const = default;
};

struct LoggedCall {
    int id = 0;            // 0..0xFFFF
    int option = 0;
    bool resultPassed = false;
    int resultType = 0;
    int resultBufferSize = 0;
    std::vector<LoggedOperand> args;
    short error = 0;
    std::string Describe() const;
};

struct Format {
    std::string face = "Times New Roman";
    double size = 12;
    bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
    bool hidden = false;
    bool operator==(const Format&) const = default;
};

enum CharKind : uint8_t { kText = 0, kFieldBegin = 1, kFieldSep = 2, kFieldEnd = 3 };

// Field marks read as these characters in selected text.
constexpr char kBeginChar = 0x13, kSepChar = 0x14, kEndChar = 0x15;

struct Char {
    char ch = 0;
    CharKind kind = kText;
    Format fmt;
    std::string data;  // field data, on a field's begin mark
};

// A character as a story holds it: its format and data are the story's own, valid until the
// story is next edited. It converts to a Char to keep.
struct CharRef {
    char ch;
    CharKind kind;
    const Format& fmt;
    const std::string& data;
    operator Char() const { return {ch, kind, fmt, data}; }
};

// A story's characters as one gap buffer: the characters before the gap, the gap, those after
// it, so that an edit costs what it changes plus the distance from the previous edit. A
// character is a compact cell: its format an index into a table of the formats in use, its
// field data (begin marks only) a slot out of line. Each cell also carries the fields open
// after it (interned, so that equal nestings compare equal), which makes its visibility a local
// question; an edit recomputes that only as far as the nesting it changed reaches. Every
// character read, written or moved is counted.
class CharBuffer {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Char;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CharRef;
        const_iterator() = default;
        const_iterator(const CharBuffer* buffer, size_t at) : m_buffer(buffer), m_at(at) {}
        reference operator*() const { return (*m_buffer)[m_at]; }
        reference operator[](difference_type n) const { return (*m_buffer)[size_t(difference_type(m_at) + n)]; }
        const_iterator& operator++() { ++m_at; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_at; return old; }
        const_iterator& operator--() { --m_at; return *this; }
        const_iterator operator--(int) { auto old = *this; --m_at; return old; }
        const_iterator& operator+=(difference_type n) { m_at = size_t(difference_type(m_at) + n); return *this; }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return difference_type(a.m_at) - difference_type(b.m_at);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }

    private:
        const CharBuffer* m_buffer = nullptr;
        size_t m_at = 0;
    };

    size_t size() const { return m_cells.size() - GapLength(); }
    bool empty() const { return size() == 0; }
    CharRef operator[](size_t i) const;
    CharRef back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // One part of character i, each read counted once.
    char Ch(size_t i) const;
    CharKind Kind(size_t i) const { return CharKind(CellAt(i).kind & kKindBits); }
    const Format& FormatOf(size_t i) const;
    // A character changed in place: its format or its data, never its kind.
    void SetFormat(size_t i, const Format& fmt);
    void SetData(size_t i, const std::string& data);

    void push_back(const Char& c) { Replace(size(), size(), &c, 1); }
    void clear();
    // Replaces [from, to) with n characters.
    void Replace(size_t from, size_t to, const Char* with, size_t n);

    // Whether character i shows, with field codes shown or not.
    bool Visible(size_t i, bool codesShown) const;
    // The number of fields open at a position (begun before it, not ended before it).
    int OpenFields(size_t pos) const;

    // Characters read, written or moved so far: the buffer's work.
    uint64_t Touched() const { return m_touched; }
    // The bytes the buffer holds: its cells (the gap included) and its field data.
    size_t BytesHeld() const;

private:
    // A character in 8 bytes. One with field data (a begin mark's, and rare) keeps its letter,
    // format and data in a slot out of line, whose number takes the places of its format and
    // letter.
    struct Cell {
        uint32_t fields;  // the fields open after this character
        uint16_t format;  // its index in the table of formats (with data: the slot's low bits)
        char ch;          // (with data: the slot's high bits)
        uint8_t kind;     // its CharKind, and kHasData
    };
    static_assert(sizeof(Cell) == 8);
    static constexpr uint8_t kKindBits = 0x03, kHasData = 0x80;
    struct Extra {
        uint16_t format = 0;
        char ch = 0;
        std::string data;
    };
    std::vector<Cell> m_cells;  // [0, m_gapStart) and [m_gapEnd, size) hold characters
    size_t m_gapStart = 0, m_gapEnd = 0;
    std::vector<Extra> m_extras;  // the slots of the characters with data
    std::vector<uint32_t> m_freeExtras;
    mutable uint64_t m_touched = 0;

    size_t GapLength() const { return m_gapEnd - m_gapStart; }
    const Cell& CellAt(size_t i) const
    {
        ++m_touched;
        return m_cells[i < m_gapStart ? i : i + GapLength()];
    }
    Cell& CellAt(size_t i) { return const_cast<Cell&>(static_cast<const CharBuffer*>(this)->CellAt(i)); }
    uint32_t FieldsBefore(size_t pos) const { return pos == 0 ? 0 : CellAt(pos - 1).fields; }
    void MoveGap(size_t pos);
    // Room for n more characters at the gap; a gap far larger than the text is given back.
    void Reserve(size_t n);
    static uint32_t Slot(const Cell& cell) { return cell.format | uint32_t(uint8_t(cell.ch)) << 16; }
    const Extra* ExtraOf(const Cell& cell) const { return cell.kind & kHasData ? &m_extras[Slot(cell)] : nullptr; }
    Cell MakeCell(uint32_t fields, const Char& c);
    // Gives back a cell's slot, if it has one.
    void DropExtra(const Cell& cell);
};

enum StoryId { kMain = 0, kFootnotes = 1, kEndnotes = 2, kHeader = 3, kFooter = 4, kStoryCount };

struct Story {
    CharBuffer chars;
    long anchor = 0, active = 0;
    long SelStart() const { return anchor < active ? anchor : active; }
    long SelEnd() const { return anchor < active ? active : anchor; }
    long Length() const { return long(chars.size()); }
};

struct Bookmark {
    int story = kMain;
    long start = 0, end = 0;
};

// One field of a story, by the positions of its marks (sep == -1 without a result).
struct FieldSpan {
    long begin = 0, sep = -1, end = 0;
};

class Document {
public:
    Document();

    Story stories[kStoryCount];
    int current = kMain;
    std::map<std::string, std::string> variables;
    std::map<std::string, Bookmark> bookmarks;
    std::string fileName;
    bool fieldCodesShown = false;
    bool footnotePane = false, endnotePane = false, annotationPane = false;
    Format insertFormat;

    Story& Cur() { return stories[current]; }
    const Story& Cur() const { return stories[current]; }

    // Editing at the selection of the current story; everything keeps the marks balanced and
    // the bookmarks and selection in place.
    void InsertText(const std::string& text);
    void InsertChars(const std::vector<Char>& chars);
    void InsertField(const std::string& code, const std::string& data = "");
    void DeleteSelection();
    void Replace(int story, long from, long to, const std::vector<Char>& with);
    void Select(long start, long end);
    void MoveBy(int count, bool right, bool extend);
    void ApplyFormat(const std::function<void(Format&)>& change);
    Format FormatAtInsertion() const;

    // Whole-story views for fixtures and printing: which characters show, and every field.
    std::vector<bool> Visibility(int story) const;
    std::vector<FieldSpan> Fields(int story) const;
    // The characters of [from, to) that show.
    std::string VisibleText(int story, long from, long to) const;

    // Finds from the selection of the current story (README: Find) and selects the match.
    bool Find(const std::string& text, bool pattern, bool backwards);
    // The data of the first field that begins in the selection (or at the insertion point).
    std::string FieldDataInSelection() const;
    // Updates the fields that contain the selection or begin in it: QUOTE fields show the
    // quoted text of their code.
    void UpdateFields();

    // Characters the document has read, written or moved: its work, for cost checks.
    uint64_t CharactersTouched() const;

    // Plain text of a story, fields shown as their results ({code} when codes are shown).
    std::string Render(int story) const;
    // Reads a plain-text description: text, {code|result} for a field, [[name: ...]] for a
    // bookmark, "\n" for a paragraph. For test fixtures.
    void SetText(int story, const std::string& text);

    // RTF: text and character formatting, paragraphs, fields with codes, results and data,
    // bookmarks, document variables, footnotes, endnotes, header and footer.
    std::string SaveRtf() const;
    // FALSE (and `error` set) for text that is not RTF; the document is then empty.
    bool LoadRtf(const std::string& rtf, std::string* error = nullptr);
    bool SaveRtfFile(const std::string& path) const;
    bool LoadRtfFile(const std::string& path, std::string* error = nullptr);

    int CompareBookmarks(const std::string& first, const std::string& second) const;
    bool GetBookmark(const std::string& name, Bookmark& out) const;

private:
    // The end mark of the field that begins at `begin` (the story's last character for a
    // field never closed), and a field's own separator (-1 without one).
    long FieldEnd(int story, long begin) const;
    long FieldSeparator(int story, long begin, long end) const;
    // Of the fields open at a position, at most `count`, innermost first: their begin marks
    // before it, or their end marks after it.
    std::vector<long> OpenFieldMarks(int story, long pos, int count, bool begins) const;
    bool FindFieldCode(const std::string& word, bool backwards, long& from, long& to) const;
    bool FindVisibleText(const std::string& text, bool pattern, bool backwards, long& from, long& to) const;
    void UpdateQuoteField(int story, long begin);
};

// The Word process: windows, document, settings, call log, faults.
class Host {
public:
    static Host& Get();

    // Creates the main window and the document window and gives the latter the focus.
    void Start();
    // A fresh document and settings; the log, faults and violations are cleared.
    void Reset();

    // wdCommandDispatch: never throws. A failure inside Word's own code (an exception of this
    // program's runtime, which cannot cross into the add-in's) answers errInternal and is
    // recorded in `violations`.
    short Dispatch(short id, short option, short count, Operand* args, Operand* result) noexcept;
    // The answer of every entry of Word's that the add-in calls when Word's own code threw
    // inside it: the failure recorded (never throws itself).
    void EntryFailed(const char* entry, const std::exception_ptr& failure) noexcept;

    // Answers `error` at the nth call (1-based) of `id` from now on; with kAnyCall, at the nth
    // checked call whatever its id.
    static constexpr int kAnyCall = -1;
    void Inject(int id, int nth, short error);
    // Every call, in order: the latest `logLimit` at most. A full log lets its older half go
    // (counted in `logDropped`), so that a long command's calls do not all stay.
    std::vector<LoggedCall> log;
    size_t logLimit = 20000;
    size_t logDropped = 0;
    std::vector<std::string> violations;
    // The logged calls with this id.
    std::vector<LoggedCall> CallsOf(int id) const;

    Document doc;

    // Word's settings
    std::string versionText = "8.0";
    std::string languageName = "English (US)";
    bool documentWindowActive = true;
    bool macroWindowActive = false;
    short screenUpdating = -1;
    bool waitCursor = false;
    std::string statusBar;
    std::map<std::pair<int, int>, short> dialogFields;
    std::string findText;
    std::map<int, short> findFields;
    bool findFound = false;
    bool option25 = true;          // the option behind the Application object
    bool applicationObject = true; // FALSE: wdGetApplicationObject answers null
    int refreshes = 0;             // 0x0299
    int saves = 0;                 // 0x0053
    int noteReference = 0;         // the kind of note reference at the selection
    struct Registration {
        int documentId;
        std::string name, description;
    };
    std::vector<Registration> registrations;

    HWND mainWindow = nullptr;
    HWND documentWindow = nullptr;

    // Called for each call before it runs (tests use it to act in the middle of a command).
    std::function<void(const LoggedCall&)> onCall;
    // Called at the start of the other entries the add-in calls, by name ("wdGetApplicationObject",
    // "QueryInterface", "GetIDsOfNames", "Invoke"): tests make Word's own code fail there.
    std::function<void(const char* entry)> onEntry;

    // Calls an entry of the add-in as Word does (__stdcall, each argument 32 bits wide) and
    // answers its result (EAX). A callee that does not remove exactly its arguments is a
    // violation; the stack is put right either way.
    long CallAddin(FARPROC entry, const char* name, std::initializer_list<long> args);

    // The Application object handed out by wdGetApplicationObject; live objects are counted.
    IUnknown* ApplicationObject();
    int liveAutomationObjects = 0;

private:
    Host();
    struct Injection {
        int id;
        int nth;
        short error;
        int seen = 0;
        bool done = false;
    };
    std::vector<Injection> m_injections;
    IUnknown* m_app = nullptr;
    // For each option field, the values Word answered to reads not yet put back (newest last),
    // each marked once the add-in has changed the field after that read.
    struct OptionRead {
        short value;
        bool changed = false;
    };
    std::map<std::pair<int, int>, std::vector<OptionRead>> m_optionReads;

    short DispatchChecked(short id, short option, short count, Operand* args, Operand* result);
    short OptionFields(int id, short option, short count, Operand* args);
    // Logs a call; answers its number among all calls logged since the log was last cleared.
    size_t Log(const LoggedCall& call);
    short Run(short id, short option, short count, Operand* args, Operand* result);
    short SetStringResult(Operand* result, const std::string& text);
    short Find(short count, Operand* args, bool execute);
};

// The add-in library as Word holds it: loaded, started with wdAutoOpen, its commands run by
// export name; every call goes through Host::CallAddin.
class AddinLibrary {
public:
    AddinLibrary() = default;
    // The unload runs wdAutoRemove and logs the call: nothing of that may leave a destructor.
    ~AddinLibrary()
    {
        try {
            Unload();
        } catch (...) {
        }
    }
    AddinLibrary(const AddinLibrary&) = delete;
    AddinLibrary& operator=(const AddinLibrary&) = delete;

    bool Load(const std::string& path);
    // wdAutoRemove, then the library is freed.
    void Unload();
    // wdAutoOpen's answer (1: ready); 0 without the export.
    short Open(short documentId);
    // FALSE when the library has no such export.
    bool Run(const char* command);
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module = nullptr;
};

// The catalogue: whether a call's shape (and the values it fixes) is one the add-in may send
// to a Word of that version. Empty when it is.
std::string CheckCall(const LoggedCall& call, int wordVersion);
// Whether Word takes the name for a new bookmark: a letter, then letters, digits and "_", 40 at most.
bool IsBookmarkName(const std::string& name);

// The add-in a hosting program loads when told none: `builtPath` (a build's Unix path is
// reached through drive Z:) where that file is, else `name` beside the program.
std::string DefaultAddinPath(const char* builtPath, const char* name);

}  // namespace simword
