// A story's characters: the gap buffer and the fields open at each character.
#include "simword.h"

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

}  // namespace

void CharBuffer::MoveGap(size_t pos)
{
    while (m_front.size() > pos) {
        m_back.push_back(std::move(m_front.back()));
        m_front.pop_back();
        ++m_touched;
    }
    while (m_front.size() < pos && !m_back.empty()) {
        m_front.push_back(std::move(m_back.back()));
        m_back.pop_back();
        ++m_touched;
    }
}

void CharBuffer::Replace(size_t from, size_t to, const Char* with, size_t n)
{
    Frames& frames = Frames::Get();
    MoveGap(to);
    uint32_t oldBefore = FieldsBefore(m_front.size());
    m_touched += m_front.size() - from;
    m_front.erase(m_front.begin() + std::ptrdiff_t(from), m_front.end());
    uint32_t fields = FieldsBefore(from);
    for (size_t i = 0; i < n; ++i) {
        fields = frames.Step(fields, with[i].kind);
        m_front.push_back({with[i], fields});
        ++m_touched;
    }
    // The characters after the edit keep their nesting unless the edit changed what is open
    // before them (a separator or mark removed or added alone): then as far as that reaches.
    for (size_t k = m_back.size(); k-- > 0 && fields != oldBefore;) {
        Cell& cell = m_back[k];
        oldBefore = cell.fields;
        fields = frames.Step(fields, cell.c.kind);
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
    switch (cell.c.kind) {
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
