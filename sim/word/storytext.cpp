// A story's characters: the gap buffer and the fields open at each character.
#include "simword.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <unordered_map>

namespace simword {

namespace {

// The fields open at a point, innermost last: each frame says whether that field is still in
// its code (before its separator). Frames are interned, so one number stands for one nesting
// and two equal nestings have the same number; 0 is "no field open".
struct Frame {
    uint32_t parent = 0;
    bool inCode = false;
    int depth = 0;
    int codes = 0, results = 0;  // frames of the nesting in their code, in their result
};

class Frames {
public:
    static Frames& Get()
    {
        static Frames frames;
        return frames;
    }
    const Frame& operator[](uint32_t id) const { return m_frames[id]; }

    uint32_t Push(uint32_t parent, bool inCode)
    {
        const uint64_t key = uint64_t(parent) << 1 | (inCode ? 1 : 0);
        auto [it, added] = m_index.try_emplace(key, uint32_t(m_frames.size()));
        if (added) {
            const Frame p = m_frames[parent];
            m_frames.push_back({parent, inCode, p.depth + 1, p.codes + (inCode ? 1 : 0),
                                p.results + (inCode ? 0 : 1)});
        }
        return it->second;
    }

    // The nesting after a character, from the nesting before it: a begin mark opens a field in
    // its code, a separator takes the innermost field to its result, an end mark closes it.
    uint32_t Step(uint32_t fields, CharKind kind)
    {
        switch (kind) {
        case kFieldBegin: return Push(fields, true);
        case kFieldSep: return fields ? Push(m_frames[fields].parent, false) : 0;
        case kFieldEnd: return fields ? m_frames[fields].parent : 0;
        default: return fields;
        }
    }

private:
    Frames() : m_frames(1) {}
    std::vector<Frame> m_frames;
    std::unordered_map<uint64_t, uint32_t> m_index;
};


// The formats in use, each kept once: a character holds the index of its own. Formats are few
// (a face, a size and some flags), so the table stays small whatever the text's length.
class Formats {
public:
    static Formats& Get()
    {
        static Formats formats;
        return formats;
    }
    const Format& operator[](uint16_t id) const { return m_formats[id]; }
    uint16_t Id(const Format& f)
    {
        if (m_formats[m_last] == f)
            return m_last;
        const std::string key = Key(f);
        if (const auto it = m_index.find(key); it != m_index.end())
            return m_last = it->second;
        // Refused before it is indexed: a format that fits no index must not stand for another.
        if (m_formats.size() > 0xFFFF)
            throw std::length_error("simulated Word: too many character formats");
        m_formats.push_back(f);
        m_index.emplace(key, uint16_t(m_formats.size() - 1));
        return m_last = uint16_t(m_formats.size() - 1);
    }

private:
    Formats() { m_index.emplace(Key(Format()), 0); }
    static std::string Key(const Format& f)
    {
        std::string key(reinterpret_cast<const char*>(&f.size), sizeof f.size);
        for (bool flag : {f.bold, f.italic, f.underline, f.superscript, f.subscript, f.hidden})
            key += flag ? '1' : '0';
        return key + f.face;
    }
    std::deque<Format> m_formats{Format()};  // references to them stay valid as it grows
    std::unordered_map<std::string, uint16_t> m_index;
    uint16_t m_last = 0;
};

}  // namespace

CharRef CharBuffer::operator[](size_t i) const
{
    static const std::string none;
    const Cell& cell = CellAt(i);
    const CharKind kind = CharKind(cell.kind & kKindBits);
    if (const Extra* extra = ExtraOf(cell))
        return {extra->ch, kind, Formats::Get()[extra->format], extra->data};
    return {cell.ch, kind, Formats::Get()[cell.format], none};
}

char CharBuffer::Ch(size_t i) const
{
    const Cell& cell = CellAt(i);
    const Extra* extra = ExtraOf(cell);
    return extra ? extra->ch : cell.ch;
}

const Format& CharBuffer::FormatOf(size_t i) const
{
    const Cell& cell = CellAt(i);
    const Extra* extra = ExtraOf(cell);
    return Formats::Get()[extra ? extra->format : cell.format];
}

void CharBuffer::SetFormat(size_t i, const Format& fmt)
{
    Cell& cell = CellAt(i);
    const uint16_t id = Formats::Get().Id(fmt);
    if (cell.kind & kHasData)
        m_extras[Slot(cell)].format = id;
    else
        cell.format = id;
}

void CharBuffer::SetData(size_t i, const std::string& data)
{
    Cell& cell = CellAt(i);
    const CharRef c = (*this)[i];
    const Cell made = MakeCell(cell.fields, Char{c.ch, c.kind, c.fmt, data});
    DropExtra(cell);
    cell = made;
}

CharBuffer::Cell CharBuffer::MakeCell(uint32_t fields, const Char& c)
{
    const uint16_t format = Formats::Get().Id(c.fmt);
    if (c.data.empty())
        return {fields, format, c.ch, uint8_t(c.kind)};
    uint32_t slot;
    if (!m_freeExtras.empty()) {
        slot = m_freeExtras.back();
        m_freeExtras.pop_back();
        m_extras[slot] = {format, c.ch, c.data};
    } else {
        if (m_extras.size() >= (1u << 24))
            throw std::length_error("simulated Word: too many fields with data in one story");
        slot = uint32_t(m_extras.size());
        m_extras.push_back({format, c.ch, c.data});
    }
    return {fields, uint16_t(slot), char(slot >> 16), uint8_t(c.kind | kHasData)};
}

void CharBuffer::DropExtra(const Cell& cell)
{
    if (!(cell.kind & kHasData))
        return;
    Extra& extra = m_extras[Slot(cell)];
    std::string().swap(extra.data);
    m_freeExtras.push_back(Slot(cell));
}

void CharBuffer::clear()
{
    std::vector<Cell>().swap(m_cells);
    m_gapStart = m_gapEnd = 0;
    std::vector<Extra>().swap(m_extras);
    std::vector<uint32_t>().swap(m_freeExtras);
}

size_t CharBuffer::BytesHeld() const
{
    size_t bytes = m_cells.capacity() * sizeof(Cell) + m_extras.capacity() * sizeof(Extra) +
                   m_freeExtras.capacity() * sizeof(uint32_t);
    for (const Extra& extra : m_extras)
        bytes += extra.data.capacity() > 15 ? extra.data.capacity() + 1 : 0;
    return bytes;
}

void CharBuffer::MoveGap(size_t pos)
{
    while (m_gapStart > pos) {
        m_cells[--m_gapEnd] = m_cells[--m_gapStart];
        ++m_touched;
    }
    while (m_gapStart < pos && m_gapEnd < m_cells.size()) {
        m_cells[m_gapStart++] = m_cells[m_gapEnd++];
        ++m_touched;
    }
}

void CharBuffer::Reserve(size_t n)
{
    const size_t length = size();
    const size_t gap = GapLength();
    // Growth by half again keeps the copies few; a gap of more than the text and a margin is
    // given back, so that a story that shrank holds no more than it shows.
    size_t capacity = m_cells.size();
    if (gap < n)
        capacity = length + n + (length + n) / 2 + 64;
    else if (gap - n > length + 4096)
        capacity = length + n + (length + n) / 2 + 64;
    if (capacity == m_cells.size())
        return;
    std::vector<Cell> cells(capacity);
    std::copy(m_cells.begin(), m_cells.begin() + std::ptrdiff_t(m_gapStart), cells.begin());
    const size_t after = m_cells.size() - m_gapEnd;
    std::copy(m_cells.end() - std::ptrdiff_t(after), m_cells.end(), cells.end() - std::ptrdiff_t(after));
    m_gapEnd = capacity - after;
    m_cells.swap(cells);
}

void CharBuffer::Replace(size_t from, size_t to, const Char* with, size_t n)
{
    Frames& frames = Frames::Get();
    MoveGap(to);
    uint32_t oldBefore = FieldsBefore(m_gapStart);
    for (size_t i = from; i < to; ++i) {
        DropExtra(m_cells[i]);
        ++m_touched;
    }
    m_gapStart = from;
    Reserve(n);
    uint32_t fields = FieldsBefore(from);
    for (size_t i = 0; i < n; ++i) {
        fields = frames.Step(fields, with[i].kind);
        m_cells[m_gapStart++] = MakeCell(fields, with[i]);
        ++m_touched;
    }
    // The characters after the edit keep their nesting unless the edit changed what is open
    // before them (a separator or mark removed or added alone): then as far as that reaches.
    for (size_t k = m_gapEnd; k < m_cells.size() && fields != oldBefore; ++k) {
        Cell& cell = m_cells[k];
        oldBefore = cell.fields;
        fields = frames.Step(fields, CharKind(cell.kind & kKindBits));
        cell.fields = fields;
        ++m_touched;
    }
}

bool CharBuffer::Visible(size_t i, bool codesShown) const
{
    // Shown when every open field shows the part the character is in: with codes shown each
    // is in its code, with results shown each is in its result. A field's marks show with
    // its code, in the nesting around the field; separators never show.
    const Frames& frames = Frames::Get();
    const Cell& cell = CellAt(i);
    switch (cell.kind & kKindBits) {
    case kFieldBegin: return codesShown && frames[FieldsBefore(i)].results == 0;
    case kFieldSep: return false;
    case kFieldEnd: return codesShown && frames[cell.fields].results == 0;
    default: {
        const Frame& open = frames[cell.fields];
        return codesShown ? open.results == 0 : open.codes == 0;
    }
    }
}

int CharBuffer::OpenFields(size_t pos) const { return Frames::Get()[FieldsBefore(pos)].depth; }

}  // namespace simword
