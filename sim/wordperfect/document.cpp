// The simulated document: characters, paired-style codes and data codes in one stream, an
// insertion point and selection, bookmarks over the stream, and its copied-fragment layout.
#include "simwp.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace simwp {

// The first call measures, the second converts. The length is passed explicitly, so no terminator
// is counted; empty text returns early because the conversion treats a length of 0 as an error.
WPString ToWP(const std::string& ansi)
{
    WPString out;
    if (ansi.empty())
        return out;
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    out.resize(size_t(n));
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

// Null and empty text both give an empty string. The length -1 makes the count include the
// terminating zero, which the last resize cuts off again. Characters with no match in the ANSI
// code page become '?'.
std::string FromWP(const uint16_t* text)
{
    if (!text || !*text)
        return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1, nullptr, 0, "?", nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), -1, out.data(), n, "?", nullptr);
    out.resize(strlen(out.c_str()));
    return out;
}

namespace {

// Values kept once each, by index: what elements refer to (formats, style names) is few
// whatever the document's length, so the table stays small. References stay valid as it grows.
template <class Value>
class Interned {
public:
    // The first value takes index 0, which CharFormat falls back on for elements that are not
    // characters. It is copied into the list before being moved into the map.
    Interned(Value first, size_t limit, const char* what) : m_values{first}, m_limit(limit), m_what(what)
    {
        m_index.emplace(std::move(first), 0);
    }
    const Value& operator[](uint16_t id) const { return m_values.at(id); }
    // Returns the index of an equal value or adds a new one. The last index is tried first, so a
    // run of elements with the same format or style needs no map lookup.
    uint16_t Id(const Value& value)
    {
        if (m_values[m_last] == value)
            return m_last;
        if (const auto it = m_index.find(value); it != m_index.end())
            return m_last = it->second;
        // Refused before it is indexed: a value that fits no index must not stand for another.
        if (m_values.size() >= m_limit)
            throw std::length_error(std::string("simulated WordPerfect: too many ") + m_what);
        m_values.push_back(value);
        m_index.emplace(value, uint16_t(m_values.size() - 1));
        return m_last = uint16_t(m_values.size() - 1);
    }

private:
    // A deque, because push_back on a vector could move values that operator[] has already handed
    // out by reference.
    std::deque<Value> m_values;
    std::map<Value, uint16_t> m_index;
    size_t m_limit;
    const char* m_what;
    uint16_t m_last = 0;
};

// One table serves all documents, so an index means the same in each of them. With 0x10000 values
// the highest index is 65535, the last that fits uint16_t.
Interned<Format>& Formats()
{
    static Interned<Format> formats(Format(), 0x10000, "character formats");
    return formats;
}

// 15 bits: a closing code keeps the index of the style it closed beside a flag.
Interned<std::string>& StyleNames()
{
    static Interned<std::string> names(std::string(), 0x8000, "style names");
    return names;
}

}  // namespace

// SetFormat and SetStyle write the same m_index, and only kind tells which table it belongs to.
// Elements other than characters therefore get format 0 and not whatever their index would hit.
const Format& Element::CharFormat() const { return Formats()[kind == Char ? m_index : 0]; }

void Element::SetFormat(const Format& format) { m_index = Formats().Id(format); }

const std::string& Element::Style() const { return StyleNames()[StyleName()]; }

void Element::SetStyle(const std::string& name) { m_index = StyleNames().Id(name); }

// Reading an element without a payload yields a shared empty vector and allocates nothing.
const std::vector<uint8_t>& Element::Payload() const
{
    static const std::vector<uint8_t> none;
    return m_payload ? *m_payload : none;
}

// The non-const form creates the vector on first use, even if the caller only looks at it.
// Elements that never ask for one hold just a null pointer.
std::vector<uint8_t>& Element::Payload()
{
    if (!m_payload)
        m_payload = std::make_unique<std::vector<uint8_t>>();
    return *m_payload;
}

// Copies the part before the gap and then the part after it, so the result is the plain sequence
// without the unused slots.
Elements::operator std::vector<Element>() const
{
    std::vector<Element> out(m_buf.begin(), m_buf.begin() + long(m_gapStart));
    out.insert(out.end(), m_buf.begin() + long(m_gapEnd), m_buf.end());
    return out;
}

Element& Elements::at(size_t i)
{
    if (i >= size())
        throw std::out_of_range("Elements::at");
    return (*this)[i];
}

namespace {
// A buffer of `capacity` elements holding `elements`, with their payloads.
template <class Range>
size_t BytesHeldBy(size_t capacity, const Range& elements)
{
    size_t bytes = capacity * sizeof(Element);
    for (const Element& e : elements)
        bytes += e.BytesOutOfLine();
    return bytes;
}
}  // namespace

// Unused slots count through the capacity, while payloads are added up for the elements of the
// stream only.
size_t Elements::BytesHeld() const { return BytesHeldBy(m_buf.capacity(), *this); }

// Shifts elements across the gap one by one until it starts at the given index, and returns how
// many moved, which Document adds to its work count. With the gap at 5 to 9, moving to 3 puts
// slots 4 and 3 into 8 and 7, leaves the gap at 3 to 7 and returns 2. Callers limit the index to
// the stream's size first.
size_t Elements::MoveGap(size_t to)
{
    // Without a gap there is nothing between the two sides to move through: moving an element
    // onto its own slot would empty it.
    if (m_gapStart == m_gapEnd) {
        m_gapStart = m_gapEnd = to;
        return 0;
    }
    size_t moved = 0;
    for (; m_gapStart > to; ++moved)
        m_buf[--m_gapEnd] = std::move(m_buf[--m_gapStart]);
    for (; m_gapStart < to; ++moved)
        m_buf[m_gapStart++] = std::move(m_buf[m_gapEnd++]);
    return moved;
}

// Makes the gap hold at least n elements and leaves its start where it is, so callers place the
// gap first.
void Elements::Reserve(size_t n)
{
    const size_t length = size(), gap = m_gapEnd - m_gapStart;
    // Growth by half again keeps the copies few (amortised, a constant per element); a gap of
    // more than the text and a margin is given back, so that a stream that shrank holds no
    // more than it shows.
    if (gap >= n && gap - n <= length + 4096)
        return;
    // For 100 elements, no gap and n = 10 this gives 110 + 55 + 64 = 229 slots, so 129 are free
    // before the 10 are written.
    const size_t capacity = length + n + (length + n) / 2 + 64;
    const size_t after = m_buf.size() - m_gapEnd;
    std::vector<Element> resized(capacity);
    for (size_t i = 0; i < m_gapStart; ++i)
        resized[i] = std::move(m_buf[i]);
    for (size_t i = 0; i < after; ++i)
        resized[capacity - after + i] = std::move(m_buf[m_gapEnd + i]);
    m_buf = std::move(resized);
    m_gapEnd = capacity - after;
}

// Elements are copied into the gap. The source must not lie in this buffer, since Reserve may
// replace the buffer before the copying starts.
size_t Elements::Insert(size_t at, const Element* first, size_t count)
{
    at = std::min(at, size());
    const size_t moved = MoveGap(at);
    Reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_buf[m_gapStart++] = first[i];
    return moved;
}

size_t Elements::Erase(size_t from, size_t to)
{
    to = std::min(to, size());
    if (from >= to)
        return 0;
    const size_t moved = MoveGap(from);
    // Emptying the slots frees their payloads now; widening the gap alone would keep them until
    // the slots were overwritten.
    for (size_t i = 0; i < to - from; ++i)
        m_buf[m_gapEnd + i] = Element();
    m_gapEnd += to - from;
    // Asks for no room but lets Reserve shrink the buffer when the gap has outgrown the text by
    // more than its margin.
    Reserve(0);
    return moved;
}

// Brings the cursor to an index while m_open holds the styles open there, innermost last.
// Neighbouring queries thus cost only the distance between them. Walking forward records in each
// closing code what it closed, and walking back relies on that record.
void Document::MoveStyleCursor(size_t at) const
{
    at = std::min(at, items.size());
    // With the cursor at 1000, going to 300 restarts, as 300 steps are fewer than 700; going to
    // 600 walks back 400.
    if (m_cursorSize != items.size() || m_cursor > items.size() || (at < m_cursor && at < m_cursor - at)) {
        m_cursor = 0;  // from the start is nearer, or the document was changed behind its back
        m_open.clear();
    }
    m_cursorSize = items.size();
    for (; m_cursor < at; ++m_cursor, ++work) {
        const Element& e = items[m_cursor];
        if (e.kind == Element::StyleOn) {
            m_open.push_back(e.StyleName());
        } else if (e.kind == Element::StyleOff) {
            // A closing code with nothing open is marked as having closed nothing, so the way back
            // does not reopen a style that never was.
            e.SetClosed(!m_open.empty(), m_open.empty() ? 0 : m_open.back());
            if (!m_open.empty())
                m_open.pop_back();
        }
    }
    // Undoes the forward steps in reverse: an opening code pops its style, and a closing code
    // pushes back the one it recorded.
    for (; m_cursor > at; --m_cursor, ++work) {
        const Element& e = items[m_cursor - 1];
        if (e.kind == Element::StyleOn && !m_open.empty())
            m_open.pop_back();
        else if (e.kind == Element::StyleOff && e.ClosedOne())
            m_open.push_back(e.ClosedName());
    }
}

// The innermost style open just before the element at this index, or an empty string outside any
// style.
std::string Document::StyleAt(size_t at) const
{
    MoveStyleCursor(at);
    return m_open.empty() ? std::string() : StyleNames()[m_open.back()];
}

size_t Document::BytesHeld() const
{
    size_t bytes = items.BytesHeld() + body.items.BytesHeld();
    for (const auto& [name, contents] : styleContents)
        bytes += BytesHeldBy(contents.capacity(), contents);
    return bytes + BytesHeldBy(editedContents.capacity(), editedContents);
}

// Puts elements into the stream and moves everything that refers to places in it: style cursor,
// bookmarks, searched range and insertion point. The selection is dropped, not replaced; callers
// that want it replaced delete it first.
void Document::Insert(size_t at, const std::vector<Element>& elements)
{
    at = std::min(at, items.size());
    // What lies before the edit is unchanged: the style cursor waits there.
    if (at < m_cursor)
        MoveStyleCursor(at);
    work += items.Insert(at, elements.data(), elements.size()) + elements.size();
    const size_t n = elements.size();
    // Only a cursor that matched the stream before the edit is carried over. Otherwise the sizes
    // go on differing, and MoveStyleCursor starts afresh.
    if (m_cursorSize + n == items.size())
        m_cursorSize = items.size();
    // Text written at a bookmark's start stays before it, at its end after it; an empty
    // bookmark stays before what is written at its place.
    for (auto& [name, range] : bookmarks) {
        // Writing 2 elements at 5 turns a bookmark 5-8 into 7-10, while writing them at 8 leaves
        // it 5-8. An empty bookmark 5-5 stays as it is.
        if (range.first > at || (range.first == at && range.second > at))
            range.first += n;
        if (range.second > at)
            range.second += n;
    }
    // What is written inside the searched selection, or at its end, belongs to it.
    if (findTo >= at)
        findTo += n;
    // With a searched range of 4-10, writing 3 elements at 4 or at 10 gives 4-13 either way.
    if (findFrom > at)
        findFrom += n;
    anchor = -1;
    pos = at + n;
}

void Document::Erase(size_t from, size_t to)
{
    to = std::min(to, items.size());
    if (from >= to)
        return;
    // The cursor has to step back while the old elements are still there, because undoing its
    // steps reads them.
    if (from < m_cursor)
        MoveStyleCursor(from);
    work += items.Erase(from, to) + (to - from);
    const size_t n = to - from;
    if (m_cursorSize == items.size() + n)
        m_cursorSize = items.size();
    // Places after the erased part move down and places inside it fall to its start. Erasing 3 to
    // 7 takes 9 to 5, 5 to 3 and leaves 2. A bookmark wholly inside survives as an empty one at 3.
    auto shift = [&](size_t p) { return p >= to ? p - n : (p > from ? from : p); };
    for (auto& [name, range] : bookmarks) {
        range.first = shift(range.first);
        range.second = shift(range.second);
    }
    findFrom = shift(findFrom);
    findTo = shift(findTo);
    pos = shift(pos);
    anchor = -1;
}

void Document::DeleteSelection()
{
    if (!HasSelection()) {
        anchor = -1;
        return;
    }
    // Both ends are read first because Erase changes pos and clears the anchor.
    const size_t from = SelStart(), to = SelEnd();
    Erase(from, to);
    pos = from;
}

// Replaces the selection, if there is one, with one element per byte of text. The format is looked
// up once and shared by all of them.
void Document::TypeText(const std::string& text)
{
    DeleteSelection();
    std::vector<Element> chars;
    Element e;
    e.SetFormat({face, size, Attributes()});
    for (char c : text) {
        e.ch = c;
        chars.push_back(e);
    }
    Insert(pos, chars);
}

// Unlike TypeText, this keeps the selected elements: the code goes in at the insertion point and
// only the selection itself is dropped.
void Document::InsertDataCode(uint16_t tag, const std::vector<uint8_t>& payload)
{
    Element e;
    e.kind = Element::DataCode;
    e.SetTag(tag);
    e.Payload() = payload;
    Insert(pos, {e});
}

// Codes are skipped, so the result can be shorter than the range; an end beyond the stream is
// allowed.
std::string Document::Text(size_t from, size_t to) const
{
    std::string out;
    for (size_t i = from; i < to && i < items.size(); ++i) {
        if (items[i].kind == Element::Char)
            out += items[i].ch;
    }
    return out;
}

bool Document::HasStyle(const std::string& name) const
{
    auto lower = [](std::string s) {
        // The cast matters for characters above 127: a negative char is not a valid argument to
        // tolower.
        for (char& c : s)
            c = char(tolower(uint8_t(c)));
        return s;
    };
    for (const std::string& s : styles)
        if (lower(s) == lower(name))
            return true;
    return false;
}

// Names are compared without regard to case, so the spelling already in the list stays and no
// second one is added.
void Document::AddStylesOf(const std::vector<Element>& elements)
{
    for (const Element& e : elements)
        if (e.kind == Element::StyleOn && !HasStyle(e.Style()))
            styles.push_back(e.Style());
}

// Swaps the edited style's contents in as the current stream and parks the document in body, so
// the ordinary editing methods work on the contents. CloseContents swaps back. It does nothing
// when contents are already open or no style is being edited.
void Document::OpenContents()
{
    if (inStyleContents || editingStyle.empty())
        return;
    // The cursor belongs to the stream being put away. A new stream of the same size would pass
    // the size check in MoveStyleCursor, so it must be dropped explicitly.
    ForgetStyleCursor();
    body = Stream{std::move(items), pos, anchor, std::move(bookmarks)};
    // This is a copy: the stored contents stay unchanged until EndStyleEdit keeps the edit. A
    // style without contents gets an empty entry here.
    items = styleContents[editingStyle];
    pos = 0;
    anchor = -1;
    bookmarks.clear();
    inStyleContents = true;
}

// Holds the edited contents in editedContents and restores the document with its own insertion
// point, selection and bookmarks. Whether the edit counts is left to EndStyleEdit.
void Document::CloseContents()
{
    if (!inStyleContents)
        return;
    ForgetStyleCursor();
    editedContents = std::move(items);
    contentsEdited = true;
    items = std::move(body.items);
    pos = body.pos;
    anchor = body.anchor;
    bookmarks = std::move(body.bookmarks);
    body = Stream();
    inStyleContents = false;
}

void Document::EndStyleEdit(bool keep)
{
    // Contents still open must be closed first, since that is what fills editedContents.
    CloseContents();
    // The contentsEdited flag tells contents edited down to nothing, which are stored, from
    // contents never opened, which leave the stored ones alone.
    if (keep && contentsEdited && !editingStyle.empty())
        styleContents[editingStyle] = editedContents;
    editedContents.clear();
    contentsEdited = false;
    editingStyle.clear();
}

std::string Document::RenderContents(const std::string& style) const
{
    // A lookup with find, so asking about an unknown style gives an empty string and adds no
    // entry.
    auto it = styleContents.find(style);
    return it == styleContents.end() ? std::string() : Render(it->second);
}

std::string Document::Render(const std::vector<Element>& elements)
{
    Document d;
    d.items = elements;
    d.pos = elements.size() + 1;  // no marker
    std::string out = d.Render();
    return out;
}

// Writes the stream as text: '|' for the insertion point, '^' for the other end of a selection.
// Selecting all of "ab" forward gives "^ab|", and a data code with tag 0x12 and 5 bytes gives
// "{0012:5}". The loop runs one step past the last element so that a marker at the end is shown.
std::string Document::Render() const
{
    std::string out;
    for (size_t i = 0; i <= items.size(); ++i) {
        if (i == pos)
            out += '|';
        else if (anchor >= 0 && size_t(anchor) == i)
            out += '^';
        if (i == items.size())
            break;
        const Element& e = items[i];
        switch (e.kind) {
        case Element::Char: out += e.ch; break;
        case Element::StyleOn: out += "[" + e.Style() + ">"; break;
        case Element::StyleOff: out += "<]"; break;
        case Element::DataCode: {
            char code[32];
            snprintf(code, sizeof code, "{%04X:%u}", e.Tag(), unsigned(e.Payload().size()));
            out += code;
            break;
        }
        }
    }
    return out;
}

// Builds the stream from the notation Render writes for codes and text. The markers '|' and '^'
// have no meaning here and become characters. Styles named in the text are added to the known
// ones, which are not cleared.
void Document::Load(const std::string& notation)
{
    ForgetStyleCursor();
    items.clear();
    bookmarks.clear();
    for (size_t i = 0; i < notation.size(); ++i) {
        Element e;
        if (notation[i] == '[') {
            const size_t close = notation.find('>', i);
            e.kind = Element::StyleOn;
            e.SetStyle(notation.substr(i + 1, close - i - 1));
            if (!HasStyle(e.Style()))
                styles.push_back(e.Style());
            i = close;
        } else if (notation.compare(i, 2, "<]") == 0) {
            e.kind = Element::StyleOff;
            ++i;
        } else if (notation[i] == '{') {
            const size_t close = notation.find('}', i);
            unsigned tag = 0, bytes = 0;
            sscanf(notation.c_str() + i, "{%x:%u}", &tag, &bytes);
            e.kind = Element::DataCode;
            e.SetTag(uint16_t(tag));
            // The notation gives only the size of a payload, so its bytes are filled with zeros.
            e.Payload().assign(bytes, 0);
            i = close;
        } else {
            e.ch = notation[i];
        }
        items.push_back(e);
    }
    pos = 0;
    anchor = -1;
}

// Fragment layout: u32 count of following bytes, the 30-byte document prefix (offset 0x1E of
// the document area at its offset 4), then the document area: runs of characters as
// variable-length elements 0x01 0x00 <u16 size> <chars>, a style's opening code as 0xD1 0x00
// <u16 size> <name>, its closing code as the fixed-length code 0xF3 0x00 0x00, and data codes
// in their own layout.
std::vector<uint8_t> Document::Fragment(size_t from, size_t to) const
{
    // The bytes not listed are zero. Those from index 4 hold 0x1E, the offset that ParseFragment
    // reads back to find the document area.
    static const uint8_t kPrefix[30] = {0xFF, 0x57, 0x50, 0x43, 0x1E, 0x00, 0x00, 0x00, 0x01, 0x0A,
                                        0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00};
    // Room for the count, which is filled in at the end when the size is known.
    std::vector<uint8_t> out(4);
    out.insert(out.end(), kPrefix, kPrefix + 30);
    auto u16 = [&](size_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    for (size_t i = from; i < to && i < items.size();) {
        const Element& e = items[i];
        if (e.kind == Element::Char) {
            size_t j = i;
            std::string run;
            // Runs stop at 200 characters: 450 of them become three elements with sizes 204, 204
            // and 54, each counting its 4-byte header. Character formats are not written.
            while (j < to && j < items.size() && items[j].kind == Element::Char && run.size() < 200)
                run += items[j++].ch;
            out.push_back(0x01);
            out.push_back(0x00);
            u16(run.size() + 4);
            out.insert(out.end(), run.begin(), run.end());
            i = j;
            continue;
        }
        if (e.kind == Element::StyleOn) {
            out.push_back(0xD1);
            out.push_back(0x00);
            u16(e.Style().size() + 4);
            out.insert(out.end(), e.Style().begin(), e.Style().end());
        } else if (e.kind == Element::StyleOff) {
            out.insert(out.end(), {0xF3, 0x00, 0x00});
        } else {
            const std::vector<uint8_t>& payload = e.Payload();
            // The 12 bytes are 9 before the payload (two code bytes, size, three zeros, tag) and 3
            // after it (the size again and a closing 0xE1).
            const size_t size = payload.size() + 12;
            out.insert(out.end(), {0xE1, 0x0B});
            u16(size);
            out.insert(out.end(), {0, 0, 0});
            u16(e.Tag());
            out.insert(out.end(), payload.begin(), payload.end());
            u16(size);
            out.push_back(0xE1);
        }
        ++i;
    }
    const uint32_t following = uint32_t(out.size() - 4);
    memcpy(out.data(), &following, 4);
    return out;
}

// Reads the layout Fragment writes and appends the elements to out without clearing it. On false,
// out may already hold what was read before the bad element, so callers should use it only on
// success.
bool Document::ParseFragment(const uint8_t* data, size_t size, std::vector<Element>& out)
{
    auto u16 = [&](size_t at) { return size_t(data[at] | (data[at + 1] << 8)); };
    // Twelve bytes cover both numbers read below, the second of which ends at byte 11.
    if (size < 12)
        return false;
    uint32_t following, area;
    memcpy(&following, data, 4);
    memcpy(&area, data + 8, 4);
    // Bytes beyond the stated count are ignored, and a count larger than the data is cut to what
    // is there.
    size = std::min<size_t>(size, size_t(following) + 4);
    // The offset is counted from after the count field: 0x1E leads to byte 34, just past the
    // 30-byte prefix.
    size_t pos = 4 + area;
    while (pos < size) {
        const uint8_t first = data[pos];
        Element e;
        if (first == 0xE1) {
            if (pos + 12 > size || data[pos + 1] != 0x0B)
                return false;
            const size_t codeSize = u16(pos + 2);
            // The size must agree at both ends. A payload of 5 bytes makes a code of 17, with the
            // size repeated at 14 and 0xE1 at 16.
            if (codeSize < 12 || pos + codeSize > size || u16(pos + codeSize - 3) != codeSize ||
                data[pos + codeSize - 1] != 0xE1)
                return false;
            e.kind = Element::DataCode;
            e.SetTag(uint16_t(u16(pos + 7)));
            e.Payload().assign(data + pos + 9, data + pos + codeSize - 3);
            out.push_back(e);
            pos += codeSize;
        } else if (first == 0xF3) {
            e.kind = Element::StyleOff;
            out.push_back(e);
            pos += 3;
        } else if (first == 0x01 || first == 0xD1) {
            if (pos + 4 > size)
                return false;
            const size_t n = u16(pos + 2);
            // The size includes the 4-byte header, so a smaller one is refused; a size of 0 would
            // keep the loop at the same place forever.
            if (n < 4 || pos + n > size)
                return false;
            if (first == 0xD1) {
                e.kind = Element::StyleOn;
                e.SetStyle(std::string(reinterpret_cast<const char*>(data + pos + 4), n - 4));
                out.push_back(e);
            } else {
                for (size_t i = 4; i < n; ++i) {
                    e.ch = char(data[pos + i]);
                    out.push_back(e);
                }
            }
            pos += n;
        } else {
            // The length of an unknown element cannot be told, so there is no way to skip it and
            // go on.
            return false;
        }
    }
    return true;
}

}  // namespace simwp
