// The simulated WordPerfect: a top-level window of class "WordPerfectSimFrame" that answers
// product commands (0x40B) and takes their replies back (0x41A) over a small document, its
// shared-code libraries loaded for one version, the handler entry points of an add-in, a log of
// every call, injected failures and a strict check of each call against the catalogue.
#pragma once

#include <windows.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shared/sharedstate.h"

namespace simwp {

using WPString = std::u16string;
WPString ToWP(const std::string& ansi);
std::string FromWP(const uint16_t* text);

// ---- The document

// Character attributes as WordPerfect keeps them on typed text.
constexpr unsigned kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kSuperscript = 0x100, kSubscript = 0x200;

// The format typed text carries: the face, size and attributes it was typed in (an empty face:
// loaded or pasted, with no format of its own).
struct Format {
    std::string face;
    long size = 0;
    unsigned attributes = 0;
    auto operator<=>(const Format&) const = default;
};

// One element of a stream in 8 bytes: its kind, its character, one index whose meaning is the
// kind's (a character's format in the table of formats in use, a style code's name in the
// table of style names, a data code's tag) and a data code's payload out of line. Formats and
// style names are few and each is kept once, so a document holds its text at this size.
struct Element {
    enum Kind : uint8_t { Char, StyleOn, StyleOff, DataCode };
    Kind kind = Char;
    char ch = 0;

    Element() = default;
    Element(const Element& other) : kind(other.kind), ch(other.ch), m_index(other.m_index), m_payload(Copy(other)) {}
    Element(Element&&) noexcept = default;
    Element& operator=(const Element& other) { return *this = Element(other); }
    Element& operator=(Element&&) noexcept = default;

    // Char: its format.
    const Format& CharFormat() const;
    const std::string& Face() const { return CharFormat().face; }
    long Size() const { return CharFormat().size; }
    unsigned Attributes() const { return CharFormat().attributes; }
    void SetFormat(const Format& format);
    // StyleOn: its style's name.
    const std::string& Style() const;
    void SetStyle(const std::string& name);
    // DataCode: its tag and payload.
    uint16_t Tag() const { return kind == DataCode ? m_index : 0; }
    void SetTag(uint16_t tag) { m_index = tag; }
    const std::vector<uint8_t>& Payload() const;
    std::vector<uint8_t>& Payload();
    // The bytes held out of line.
    size_t BytesOutOfLine() const { return m_payload ? sizeof *m_payload + m_payload->capacity() : 0; }

private:
    friend struct Document;
    // StyleOff, once the style cursor has passed it: the style it closed, if any (kept in the
    // index, whose top bit says whether it closed one).
    static constexpr uint16_t kClosedOne = 0x8000;
    bool ClosedOne() const { return m_index & kClosedOne; }
    uint16_t ClosedName() const { return uint16_t(m_index & ~kClosedOne); }
    void SetClosed(bool one, uint16_t name) const { m_index = one ? uint16_t(kClosedOne | name) : 0; }
    // StyleOn: its name's index.
    uint16_t StyleName() const { return kind == StyleOn ? m_index : 0; }
    static std::unique_ptr<std::vector<uint8_t>> Copy(const Element& e)
    {
        return e.m_payload ? std::make_unique<std::vector<uint8_t>>(*e.m_payload) : nullptr;
    }
    mutable uint16_t m_index = 0;  // mutable for a closing code's closed style
    std::unique_ptr<std::vector<uint8_t>> m_payload;
};

static_assert(sizeof(Element) == 4 + sizeof(void*));

// The elements of a stream in a gap buffer, with the gap where the last edit was: an edit costs
// what it inserts or removes and the distance from the previous edit, as in a word processor,
// not the length of what follows it. It grows by half again when the gap is used up and gives
// back a gap that has grown far larger than the text. Indexed and iterated like a vector.
class Elements {
public:
    Elements() = default;
    Elements(std::vector<Element> elements) : m_buf(std::move(elements)), m_gapStart(m_buf.size()), m_gapEnd(m_buf.size()) {}
    Elements(std::initializer_list<Element> elements) : Elements(std::vector<Element>(elements)) {}
    operator std::vector<Element>() const;

    size_t size() const { return m_buf.size() - (m_gapEnd - m_gapStart); }
    bool empty() const { return size() == 0; }
    Element& operator[](size_t i) { return m_buf[i < m_gapStart ? i : i + (m_gapEnd - m_gapStart)]; }
    const Element& operator[](size_t i) const { return m_buf[i < m_gapStart ? i : i + (m_gapEnd - m_gapStart)]; }
    Element& at(size_t i);
    const Element& at(size_t i) const { return const_cast<Elements*>(this)->at(i); }
    Element& back() { return (*this)[size() - 1]; }
    void clear() { std::vector<Element>().swap(m_buf), m_gapStart = m_gapEnd = 0; }
    // The bytes held: the buffer (its gap included) and the payloads out of line.
    size_t BytesHeld() const;

    template <class Owner, class Value>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iterator() = default;
        Iterator(Owner* owner, size_t index) : m_owner(owner), m_index(index) {}
        reference operator*() const { return (*m_owner)[m_index]; }
        pointer operator->() const { return &(*m_owner)[m_index]; }
        reference operator[](difference_type n) const { return (*m_owner)[size_t(difference_type(m_index) + n)]; }
        Iterator& operator++() { return ++m_index, *this; }
        Iterator operator++(int) { Iterator old = *this; ++m_index; return old; }
        Iterator& operator--() { return --m_index, *this; }
        Iterator operator--(int) { Iterator old = *this; --m_index; return old; }
        Iterator& operator+=(difference_type n) { return m_index = size_t(difference_type(m_index) + n), *this; }
        Iterator& operator-=(difference_type n) { return *this += -n; }
        Iterator operator+(difference_type n) const { Iterator out = *this; return out += n; }
        Iterator operator-(difference_type n) const { Iterator out = *this; return out -= n; }
        difference_type operator-(const Iterator& o) const { return difference_type(m_index) - difference_type(o.m_index); }
        bool operator==(const Iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const Iterator& o) const { return m_index != o.m_index; }
        bool operator<(const Iterator& o) const { return m_index < o.m_index; }
        size_t Index() const { return m_index; }

    private:
        Owner* m_owner = nullptr;
        size_t m_index = 0;
    };
    using iterator = Iterator<Elements, Element>;
    using const_iterator = Iterator<const Elements, const Element>;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Inserts before index `at`; answers the number of elements moved to bring the gap there.
    size_t Insert(size_t at, const Element* first, size_t count);
    size_t Erase(size_t from, size_t to);
    // The element is copied first: it may be one of these, which the insertion moves.
    void push_back(const Element& e)
    {
        const Element copy = e;
        Insert(size(), &copy, 1);
    }
    iterator insert(iterator at, const Element& e)
    {
        const Element copy = e;
        Insert(at.Index(), &copy, 1);
        return at;
    }
    template <class It>
    iterator insert(iterator at, It first, It last)
    {
        const std::vector<Element> elements(first, last);
        Insert(at.Index(), elements.data(), elements.size());
        return at;
    }
    iterator erase(iterator first, iterator last) { Erase(first.Index(), last.Index()); return first; }

private:
    size_t MoveGap(size_t to);
    // Room for n more elements at the gap; a gap far larger than the text is given back.
    void Reserve(size_t n);
    std::vector<Element> m_buf;
    size_t m_gapStart = 0, m_gapEnd = 0;
};

// Code types as GetCodeLeft / GetCodeRight answer them.
constexpr long kCodeText = 1;
constexpr long kCodeStyleOnSeenLeft = 477;
constexpr long kCodeStyleOnSeenRight = 733;
constexpr long kCodeStyleOff = 989;
constexpr long kCodeData = 3041;

// What the editing commands work on: the body, or the contents of a style being edited.
struct Stream {
    Elements items;
    size_t pos = 0;
    long anchor = -1;
    std::map<std::string, std::pair<size_t, size_t>> bookmarks;
};

struct Document {
    Elements items;
    size_t pos = 0;       // insertion point, before items[pos]
    long anchor = -1;     // other end of the selection, -1 for none
    std::map<std::string, std::pair<size_t, size_t>> bookmarks;
    std::vector<std::string> styles;
    std::string editingStyle;
    bool inStyleContents = false;
    std::string styleDescription;
    // The contents of each style (by its name as created), and while they are open in the
    // editor the body set aside and the contents being edited (kept by EndStyleEdit(TRUE)).
    std::map<std::string, std::vector<Element>> styleContents;
    Stream body;
    std::vector<Element> editedContents;
    bool contentsEdited = false;
    HWND styleEditor = nullptr;  // the editor window of the open contents, if any

    std::string face = "Times New Roman";
    long size = 200;  // 1/1200 inch
    bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
    unsigned Attributes() const
    {
        return (bold ? kBold : 0) | (italic ? kItalic : 0) | (underline ? kUnderline : 0) |
               (superscript ? kSuperscript : 0) | (subscript ? kSubscript : 0);
    }

    std::string name;  // empty: untitled
    long number = 1;
    bool screenUpdate = true;
    long codeWalk = 0;
    std::map<int, long> settings;  // by setter token
    long token49193 = 0, token49194 = 1, token49203 = 0;
    std::vector<std::string> toolbars{"WordPerfect 10"};
    std::string currentToolbar = "WordPerfect 10";
    bool toolbarShown = true;

    // Find settings.
    WPString findText;
    std::string findStyle;  // set by ApplyStyle between BeginFindCodes and EndFindCodes
    bool findingCodes = false;
    enum FindMode { Select, Past, Extend } findMode = Select;
    bool findInSelection = false;
    size_t findFrom = 0, findTo = 0;  // follow the edits made inside them
    bool findFresh = false;  // no find yet in the selection just set: it starts at its edge

    bool HasSelection() const { return anchor >= 0 && size_t(anchor) != pos; }
    size_t SelStart() const { return anchor >= 0 ? std::min(pos, size_t(anchor)) : pos; }
    size_t SelEnd() const { return anchor >= 0 ? std::max(pos, size_t(anchor)) : pos; }

    void Insert(size_t at, const std::vector<Element>& elements);  // moves pos past them
    void Erase(size_t from, size_t to);
    void DeleteSelection();
    // Replaces the selection; the characters take the face, size and attributes set at the
    // insertion point.
    void TypeText(const std::string& text);
    // At the insertion point: a selection is not replaced (a handler deletes it first).
    void InsertDataCode(uint16_t tag, const std::vector<uint8_t>& payload);
    std::string Text(size_t from, size_t to) const;  // the characters only
    bool HasStyle(const std::string& name) const;    // without regard to case, as the list
    // The innermost style open at `at` (empty for none). It walks from where it was last asked
    // or edited, so that asking near there costs the distance, not the whole document.
    std::string StyleAt(size_t at) const;
    // Elements passed by the document's own walks (the style cursor, the finds, the shifts of
    // an edit), for the cost tests.
    mutable size_t work = 0;
    // The bytes its streams hold: the body, open contents and every style's contents.
    size_t BytesHeld() const;
    void AddStylesOf(const std::vector<Element>& elements);

    // Characters as they are; [Style>, <Style], {tag:n bytes} for the codes; | the insertion
    // point, ^ the selection's other end.
    std::string Render() const;
    // Builds a document from that notation (no | or ^ markers) with the insertion point at 0;
    // the styles whose codes it holds are the document's styles.
    void Load(const std::string& notation);

    // Opening the contents of the style being edited swaps them in for the body; closing
    // keeps them for EndStyleEdit and brings the body back.
    void OpenContents();
    void CloseContents();
    void EndStyleEdit(bool keep);
    // A style's contents in the notation of Render() (no markers).
    std::string RenderContents(const std::string& style) const;
    static std::string Render(const std::vector<Element>& elements);

    // A copied fragment in the clipboard layout of a WordPerfect document, and back.
    std::vector<uint8_t> Fragment(size_t from, size_t to) const;
    static bool ParseFragment(const uint8_t* data, size_t size, std::vector<Element>& out);

private:
    // Moves the style cursor to `at`; a document changed behind its back starts it again.
    void MoveStyleCursor(size_t at) const;
    void ForgetStyleCursor() { m_cursor = 0, m_cursorSize = size_t(-1), m_open.clear(); }
    mutable size_t m_cursor = 0;
    mutable size_t m_cursorSize = 0;  // items.size() when the cursor last knew the document
    mutable std::vector<uint16_t> m_open;  // the names of the styles open at m_cursor, innermost last
};

// ---- The calls

struct Param {
    char type = 0;
    uint16_t flags = 0;
    uint16_t spare = 0;
    uint32_t value = 0, high = 0;
    std::string text;  // 'Q'/'R' and 'N'..'V': the text pointed to, decoded
    bool textValid = false;
};

struct LoggedCall {
    uint16_t token = 0;
    std::vector<Param> params;
    long result = 0;
    std::string Describe() const;  // "549 Q\"...\"" style: token and parameters
};

// The handler entry points of one add-in, by name from its module or linked in.
struct Handler {
    HMODULE module = nullptr;  // for the sender atom's name
    DWORD(WINAPI* Version)() = nullptr;
    DWORD(WINAPI* Compatibility)(DWORD, DWORD) = nullptr;
    DWORD(WINAPI* TimeStamp)() = nullptr;
    DWORD(WINAPI* Entry)(DWORD) = nullptr;
    DWORD(WINAPI* Exit)() = nullptr;
    DWORD(WINAPI* HandleTokenValReturn)(BYTE**, HWND, DWORD) = nullptr;
    DWORD(WINAPI* ValidateToken)(BYTE*, DWORD) = nullptr;
    static Handler FromModule(HMODULE module);  // fails (all null) when an export is missing
    bool Complete() const;
};

// A parameter that the host sends to the add-in in a notification.
struct NotifyParam {
    char type;
    uint32_t value;
    uint16_t flags = 0;
};

class Host {
public:
    static Host& Get();

    // Creates the window (once) and becomes WordPerfect `version`, whose libraries are loaded
    // from shared/<set> ("standard" or "missing") by full path, as WordPerfect has them loaded.
    // A version with `loadShared` false has none loaded.
    void Start(int version, const char* set = "standard", bool loadShared = true);
    // A fresh document and settings; clears the log, faults and violations.
    void Reset();

    HWND window = nullptr;
    ATOM atom = 0;  // "WordPerfect"
    int version = 10;
    SharedState* shared = nullptr;
    Document doc;

    // The handler: loading it and WordPerfect's calls into it, in WordPerfect's order.
    Handler handler;
    // TPHEntry, TPHCompatibility (with this host's atom unless one is given), TPHVersion,
    // TPHTimeStamp. Answers TPHCompatibility's result.
    DWORD Connect(const Handler& h, ATOM callerAtom = 0);
    // A notification or command of WordPerfect: a block with `token` and no sender atom, or
    // the atom of the handler whose product command WordPerfect is passing on.
    DWORD Notify(uint16_t token, const std::vector<NotifyParam>& params = {}, ATOM sender = 0);
    DWORD Validate(uint16_t token);
    DWORD Disconnect();  // TPHExit
    // The temporary id WordPerfect gave the command of that name, 0 when it has none.
    uint16_t CommandId(const char* name) const;
    // The add-in's global atom, as WordPerfect sees it in each block.
    ATOM senderAtom = 0;

    // Every product command, in order: the latest `logLimit` at most. A full log lets its
    // older half go (counted in `logDropped`), so that a long command's calls do not all stay.
    // The handler calls made by Connect/Notify/Validate.
    std::vector<LoggedCall> log;
    size_t logLimit = 20000;
    size_t logDropped = 0;
    std::vector<std::string> handlerLog;
    std::vector<std::string> violations;
    // The commands refused with an error reply of WordPerfect's own (not injected), described
    // with their answer; the test fixtures fail on those a test did not expect and clear.
    std::vector<std::string> refusals;
    // The n-th call of `token` (0: of any token) counted from now answers `result` without
    // being carried out; with `run` it is carried out and replied to, answering `result`.
    void Inject(uint16_t token, int n, long result, bool run = false);
    // No reply blocks at all (queries then read nothing).
    bool giveReplies = true;
    // GetListItem answers with ANSI text (reply field 0x1C = 0x8A).
    bool listItemsAnsi = false;
    // OpenStyleContents creates an editor window (OK keeps the contents and ends the style
    // edit, Cancel discards them and ends it); without one the add-in closes them by command.
    bool styleEditorWindow = true;
    // Characters pasted from the clipboard's rich text, the text of an RTF file.
    std::string pastedRtf;
    // Bytes put at the start of the document area of every copied fragment (other codes
    // before the one copied).
    std::vector<uint8_t> copyLead;
    // Runs before each checked call.
    std::function<void(const LoggedCall&)> onCall;
    // Runs after each call was carried out, before its reply goes back.
    std::function<void(const LoggedCall&)> afterCall;
    size_t OutstandingReplies() const { return m_replies.size(); }

    // The window's two messages. Nothing thrown inside WordPerfect reaches the add-in: it
    // answers the error reply -95 (and takes no reply back), with a violation recorded.
    LRESULT OnToken(const void* send);
    void OnReleaseReply(BYTE* reply);
    // The n-th call of `token` (0: of any token) counted from now throws inside WordPerfect
    // before it is carried out.
    void InjectException(uint16_t token, int n);
    // WordPerfect's own work for the add-in outside a product command: taking a reply block
    // back (0x41A) and the style editor's OK or Cancel ending the style edit. The n-th time from
    // now that it runs, it throws inside WordPerfect once it is done.
    enum class Inside { ReplyRelease, StyleEditor };
    void InjectException(Inside where, int n);
    void RaiseInjected(Inside where);  // throws when an exception injected there is due

private:
    struct Fault {
        uint16_t token;
        int remaining;
        long result;
        bool run;
        bool raise = false;
    };
    LRESULT HandleToken(const void* send);
    // Moves what the shared code recorded into `violations` (after each call into the handler).
    void TakeSharedViolations();
    long Run(const LoggedCall& call, long& number, std::string& text, bool& ansi);
    void Log(const LoggedCall& call);
    std::vector<Fault> m_faults;
    int m_raiseAt[2] = {};  // by Inside: the runs until the injected exception, 0 for none
    std::set<BYTE*> m_replies;
    std::vector<HMODULE> m_loaded;
    int m_loadedVersion = -1;
    std::string m_loadedSet;
};

// The typed text of [from, to) in runs of one format, as the document holds it.
struct TypedRun {
    std::string text, face;
    long size = 0;
    unsigned attributes = 0;
    std::string Describe() const;  // "text face size attributes"
};
std::vector<TypedRun> TypedRuns(const Document& doc, size_t from, size_t to);

// The catalogue check: empty when the call is one the add-in may send to this version, else
// what is wrong.
std::string CheckCall(const LoggedCall& call, int version);

}  // namespace simwp
