/*
 * Holds text together with a list of format runs and keeps the two in step while text is cut,
 * joined, replaced and archived. CStyleRun describes one stretch of equal format, CStyleRunArray
 * keeps such runs in a malloc buffer and moves them as raw bytes, and CStyledText applies each
 * edit to its string and its runs alike. The run lengths are meant to add up to the text length;
 * loading tests this and falls back to one plain run. It ends with Normalize, which settles
 * charsets and translates Mac characters.
 */
#include "styledtext.h"

#include "helpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

// ---- CStyleRun ----------------------------------------------------------------------------

CStyleRun& CStyleRun::Set(WORD newStyle, WORD newPointSize, const char* newFace, int newLength, BYTE newCharset,
                          BYTE newKind)
{
    length = newLength;
    style = newStyle;
    pointSize = newPointSize;
    // The whole field is cleared because StoreRun writes all of it; otherwise remains of a longer,
    // earlier face would reach the archive.
    memset(face, 0, sizeof face);
    if (newFace)
        lstrcpynA(face, newFace, int(sizeof face));
    kind = newKind;
    charset = newCharset;
    return *this;
}

bool CStyleRun::SameFormat(const CStyleRun& other) const
{
    // The length is left out on purpose: Append joins neighbouring runs on this test, and
    // CStyledText::IsDifferent compares lengths itself.
    return style == other.style && pointSize == other.pointSize && charset == other.charset &&
           kind == other.kind && strcmp(face, other.face) == 0;
}

bool CStyleRun::IsPlain() const
{
    return style == 0 && pointSize == 0 && face[0] == '\0' && kind == 0 && charset == 0;
}

CStyleRun CStyleRun::Plain(int length)
{
    CStyleRun run{};
    run.length = length;
    return run;
}

void WriteCompactLength(CArchive& ar, int length)
{
    // Lengths below 0x7FFF take one word. Longer ones take two, with the top bit of the first as
    // the mark: 70000 is 0x11170 and becomes 0x8001, 0x1170. That bit is why a length must not be
    // negative.
    const DWORD n = DWORD(length);
    if (n < 0x7FFF) {
        ar << WORD(n);
    } else {
        ar << WORD(0x8000 | (n >> 16)) << WORD(n & 0xFFFF);
    }
}

int ReadCompactLength(CArchive& ar)
{
    WORD first = 0;
    ar >> first;
    if (!(first & 0x8000))
        return first;
    WORD second = 0;
    ar >> second;
    return int((DWORD(first & 0x7FFF) << 16) | second);
}

WORD PackStyleWord(const CStyleRun& run)
{
    // The kind goes to bits 10-11, the low half of the charset to bits 4-7 and its high half to
    // bits 12-15, around the style bits. Style 1, kind 1 and charset 0xEE give 0x0001 + 0x0400 +
    // 0x00E0 + 0xE000 = 0xE4E1.
    return WORD(run.style | (run.kind << 10) | ((run.charset & 0x0F) << 4) | ((run.charset & 0xF0) << 8));
}

void UnpackStyleWord(WORD word, CStyleRun& run)
{
    run.style = WORD(word & STYLE_ALL);
    run.kind = BYTE((word >> 10) & 3);
    run.charset = BYTE(((word >> 4) & 0x0F) | ((word >> 8) & 0xF0));
}

namespace {
// Compact length (2) + style word (2) + point size (2) + face (32): the least a run takes.
constexpr UINT kMinRunBytes = 38;

void StoreRun(CArchive& ar, const CStyleRun& run)
{
    WriteCompactLength(ar, run.length);
    ar << PackStyleWord(run) << run.pointSize;
    ar.Write(run.face, sizeof run.face);
}

void LoadRun(CArchive& ar, CStyleRun& run)
{
    run.length = ReadCompactLength(ar);
    WORD word = 0;
    ar >> word >> run.pointSize;
    UnpackStyleWord(word, run);
    ar.ReadExact(run.face, sizeof run.face);
    // The face must stay a C string whatever the archive held.
    run.face[sizeof run.face - 1] = '\0';
}
}  // namespace

void CStyleRun::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        StoreRun(ar, *this);
    } else {
        LoadRun(ar, *this);
        // Charset 1 is DEFAULT_CHARSET and 0 is ANSI_CHARSET. Runs loaded through an array bypass
        // this step and get the same change, for Windows runs, in CStyledText::Normalize.
        if (charset == 1)
            charset = 0;
    }
}

// ---- CStyleRunArray -----------------------------------------------------------------------

CStyleRunArray::CStyleRunArray(const CStyleRunArray& other)
{
    Copy(other);
}

CStyleRunArray::CStyleRunArray(CStyleRunArray&& other) noexcept
    : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nMaxSize(other.m_nMaxSize), m_nGrowBy(other.m_nGrowBy)
{
    // The source gives up the buffer, as otherwise both destructors would free it. It stays usable
    // as an empty array.
    other.m_pData = nullptr;
    other.m_nSize = other.m_nMaxSize = 0;
}

CStyleRunArray& CStyleRunArray::operator=(const CStyleRunArray& other)
{
    Copy(other);
    return *this;
}

CStyleRunArray& CStyleRunArray::operator=(CStyleRunArray&& other) noexcept
{
    // Without this test, moving an array onto itself would free the runs it is to keep.
    if (this != &other) {
        free(m_pData);
        m_pData = other.m_pData;
        m_nSize = other.m_nSize;
        m_nMaxSize = other.m_nMaxSize;
        m_nGrowBy = other.m_nGrowBy;
        other.m_pData = nullptr;
        other.m_nSize = other.m_nMaxSize = 0;
    }
    return *this;
}

CStyleRunArray::~CStyleRunArray()
{
    free(m_pData);
}

// Moves the runs into a buffer of exactly `capacity` runs.
void CStyleRunArray::Reserve(int capacity)
{
    if (capacity < 0 || size_t(capacity) > size_t(-1) / sizeof(CStyleRun))
        AfxThrowMemoryException();
    // A failed realloc leaves the old block alone. The members change only after the check, so the
    // array still holds its runs when the exception leaves.
    auto grown = static_cast<CStyleRun*>(realloc(m_pData, size_t(capacity) * sizeof(CStyleRun)));
    if (!grown && capacity)
        AfxThrowMemoryException();
    m_pData = grown;
    m_nMaxSize = capacity;
}

// Sets the number of runs, allocating only when the buffer is too small. A growBy of -1 keeps the
// present step. The first allocation is exact; later ones add at least the step, so with room for
// 10 and a step of 16, asking for 11 reserves 26. Shrinking keeps the buffer, but a size of 0 or
// less frees it.
void CStyleRunArray::SetSize(int newSize, int growBy)
{
    if (growBy != -1)
        m_nGrowBy = growBy;
    if (newSize <= 0) {
        free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (newSize > m_nMaxSize) {
        int capacity = newSize;
        if (m_pData && m_nGrowBy > 0 && m_nMaxSize <= INT_MAX - m_nGrowBy)
            capacity = std::max(newSize, m_nMaxSize + m_nGrowBy);
        Reserve(capacity);
    }
    // Added slots are zeroed, which makes them plain runs of length 0. The bytes may be old ones,
    // since shrinking does not clear them.
    if (newSize > m_nSize)
        memset(m_pData + m_nSize, 0, size_t(newSize - m_nSize) * sizeof(CStyleRun));
    m_nSize = newSize;
}

int CStyleRunArray::Add(const CStyleRun& run)
{
    const CStyleRun copy = run;  // run may lie in this array's buffer
    if (m_nSize == INT_MAX)
        AfxThrowMemoryException();
    SetSize(m_nSize + 1);
    m_pData[m_nSize - 1] = copy;
    return m_nSize - 1;
}

void CStyleRunArray::SetAtGrow(int index, const CStyleRun& run)
{
    // The run may lie in this array's buffer, which SetSize can move.
    const CStyleRun copy = run;
    // Slots between the old end and the index become empty plain runs: setting index 5 in an array
    // of 3 leaves 3 and 4 with length 0.
    if (index >= m_nSize)
        SetSize(index + 1);
    m_pData[index] = copy;
}

// Makes room for count runs at index; the caller must then fill them, as a gap inside the array
// still holds old bytes. With 3 runs, a gap of 2 at index 1 moves runs 1 and 2 to 3 and 4. An
// index past the end also adds zeroed runs before the gap.
void CStyleRunArray::OpenGap(int index, int count)
{
    if (index > INT_MAX - count || m_nSize > INT_MAX - count)
        AfxThrowMemoryException();
    if (index >= m_nSize) {
        SetSize(index + count);
    } else {
        const int oldSize = m_nSize;
        SetSize(m_nSize + count);
        memmove(m_pData + index + count, m_pData + index, size_t(oldSize - index) * sizeof(CStyleRun));
    }
}

void CStyleRunArray::InsertAt(int index, const CStyleRun& run, int count)
{
    if (count <= 0 || index < 0)
        return;
    const CStyleRun copy = run;
    OpenGap(index, count);
    for (int i = 0; i < count; ++i)
        m_pData[index + i] = copy;
}

void CStyleRunArray::InsertArrayAt(int index, const CStyleRunArray& other)
{
    if (other.IsEmpty() || index < 0)
        return;
    // Inserting an array into itself needs a copy, because OpenGap shifts the source and may move
    // its buffer.
    if (&other == this) {
        const CStyleRunArray copy(other);
        InsertArrayAt(index, copy);
        return;
    }
    const int count = other.m_nSize;
    OpenGap(index, count);
    memcpy(m_pData + index, other.m_pData, size_t(count) * sizeof(CStyleRun));
}

void CStyleRunArray::RemoveAt(int index, int count)
{
    if (index < 0 || count <= 0 || index >= m_nSize)
        return;
    // A count that reaches past the end is cut to the runs that are there. The buffer keeps its
    // capacity, even when no run is left.
    count = std::min(count, m_nSize - index);
    memmove(m_pData + index, m_pData + index + count, size_t(m_nSize - index - count) * sizeof(CStyleRun));
    m_nSize -= count;
}

void CStyleRunArray::Copy(const CStyleRunArray& other)
{
    if (&other == this)
        return;
    SetSize(other.m_nSize);
    if (other.m_nSize)
        memcpy(m_pData, other.m_pData, size_t(other.m_nSize) * sizeof(CStyleRun));
}

void CStyleRunArray::Append(const CStyleRunArray& other)
{
    if (other.IsEmpty())
        return;
    if (&other == this) {
        const CStyleRunArray copy(other);
        Append(copy);
        return;
    }
    // Runs of equal format that meet at the joint become one, so joining does not pile up
    // fragments: lengths 5 (bold), 3 (plain) and 4 (plain), 2 (italic) give 5, 7, 2.
    int first = 0;
    if (m_nSize > 0 && m_pData[m_nSize - 1].SameFormat(other.m_pData[0])) {
        m_pData[m_nSize - 1].length += other.m_pData[0].length;
        first = 1;
    }
    const int count = other.m_nSize - first;
    if (count == 0)
        return;
    if (m_nSize > INT_MAX - count)
        AfxThrowMemoryException();
    const int oldSize = m_nSize;
    SetSize(m_nSize + count);
    memcpy(m_pData + oldSize, other.m_pData + first, size_t(count) * sizeof(CStyleRun));
}

// Returns the runs that cover length characters from start, with the first and last cut to fit.
// For runs of 5, 3 and 4, Extract(6, 4) skips the first, takes 2 from the second and 2 from the
// third. A negative start counts as 0, and a range past the end yields what is there.
CStyleRunArray CStyleRunArray::Extract(int start, int length) const
{
    CStyleRunArray result;
    if (length <= 0)
        return result;
    start = std::max(start, 0);
    int i = 0;
    while (i < m_nSize && start >= m_pData[i].length) {
        start -= m_pData[i].length;
        ++i;
    }
    // Count first, so that the result is allocated once.
    int n = 0;
    for (int j = i, wanted = length, offset = start; j < m_nSize && wanted > 0; ++j, offset = 0, ++n)
        wanted -= std::min(m_pData[j].length - offset, wanted);
    result.SetSize(n);
    // The start offset applies to the first run taken and is then 0; length counts down to what
    // the last run may still supply.
    for (int k = 0; k < n; ++k, ++i) {
        CStyleRun run = m_pData[i];
        run.length = std::min(run.length - start, length);
        length -= run.length;
        start = 0;
        result.m_pData[k] = run;
    }
    return result;
}

int64_t CStyleRunArray::TotalLength() const
{
    // The sum is kept in 64 bits because lengths read from an archive can each be near the int
    // limit, and a wrapped total could match the text by chance.
    int64_t total = 0;
    for (int i = 0; i < m_nSize; ++i)
        total += m_pData[i].length;
    return total;
}

void CStyleRunArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A single plain run, the usual case for unformatted text, is stored as a zero byte and
        // its length. Everything else, an empty list included, takes the counted form.
        if (m_nSize == 1 && m_pData[0].IsPlain()) {
            ar << BYTE(0);
            WriteCompactLength(ar, m_pData[0].length);
            return;
        }
        // The count is a plain u16: a longer list cannot be written faithfully.
        if (m_nSize > 0xFFFF)
            ar.ThrowArchiveException(CArchiveException::generic);
        ar << BYTE(1) << WORD(m_nSize);
        for (int i = 0; i < m_nSize; ++i)
            StoreRun(ar, m_pData[i]);
        return;
    }

    RemoveAll();
    BYTE form = 0;
    ar >> form;
    // The short form yields exactly one run, even when its length is 0.
    if (form == 0) {
        const int length = ReadCompactLength(ar);
        Add(CStyleRun::Plain(length));
        return;
    }
    WORD count = 0;
    ar >> count;
    // The count is held against the least space its runs can take, 38 bytes each, before the array
    // is sized to it.
    ar.EnsureAvailable(uint64_t(count) * kMinRunBytes);
    SetSize(count);
    for (int i = 0; i < count; ++i)
        LoadRun(ar, m_pData[i]);
}

// ---- Mac Roman ----------------------------------------------------------------------------

const BYTE MacRomanToAnsiTable[256][2] = {
    {0, 0x00}, {0, 0x01}, {0, 0x02}, {0, 0x03}, {0, 0x04}, {0, 0x05}, {0, 0x06}, {0, 0x07},  // 0x00
    {0, 0x08}, {0, 0x09}, {0, 0x0A}, {0, 0x0B}, {0, 0x0C}, {0, 0x0D}, {0, 0x0E}, {0, 0x0F},  // 0x08
    {0, 0x10}, {0, 0x11}, {0, 0x12}, {0, 0x13}, {0, 0x14}, {0, 0x15}, {0, 0x16}, {0, 0x17},  // 0x10
    {0, 0x18}, {0, 0x19}, {0, 0x1A}, {0, 0x1B}, {0, 0x1C}, {0, 0x1D}, {0, 0x1E}, {0, 0x1F},  // 0x18
    {0, 0x20}, {0, 0x21}, {0, 0x22}, {0, 0x23}, {0, 0x24}, {0, 0x25}, {0, 0x26}, {0, 0x27},  // 0x20
    {0, 0x28}, {0, 0x29}, {0, 0x2A}, {0, 0x2B}, {0, 0x2C}, {0, 0x2D}, {0, 0x2E}, {0, 0x2F},  // 0x28
    {0, 0x30}, {0, 0x31}, {0, 0x32}, {0, 0x33}, {0, 0x34}, {0, 0x35}, {0, 0x36}, {0, 0x37},  // 0x30
    {0, 0x38}, {0, 0x39}, {0, 0x3A}, {0, 0x3B}, {0, 0x3C}, {0, 0x3D}, {0, 0x3E}, {0, 0x3F},  // 0x38
    {0, 0x40}, {0, 0x41}, {0, 0x42}, {0, 0x43}, {0, 0x44}, {0, 0x45}, {0, 0x46}, {0, 0x47},  // 0x40
    {0, 0x48}, {0, 0x49}, {0, 0x4A}, {0, 0x4B}, {0, 0x4C}, {0, 0x4D}, {0, 0x4E}, {0, 0x4F},  // 0x48
    {0, 0x50}, {0, 0x51}, {0, 0x52}, {0, 0x53}, {0, 0x54}, {0, 0x55}, {0, 0x56}, {0, 0x57},  // 0x50
    {0, 0x58}, {0, 0x59}, {0, 0x5A}, {0, 0x5B}, {0, 0x5C}, {0, 0x5D}, {0, 0x5E}, {0, 0x5F},  // 0x58
    {0, 0x60}, {0, 0x61}, {0, 0x62}, {0, 0x63}, {0, 0x64}, {0, 0x65}, {0, 0x66}, {0, 0x67},  // 0x60
    {0, 0x68}, {0, 0x69}, {0, 0x6A}, {0, 0x6B}, {0, 0x6C}, {0, 0x6D}, {0, 0x6E}, {0, 0x6F},  // 0x68
    {0, 0x70}, {0, 0x71}, {0, 0x72}, {0, 0x73}, {0, 0x74}, {0, 0x75}, {0, 0x76}, {0, 0x77},  // 0x70
    {0, 0x78}, {0, 0x79}, {0, 0x7A}, {0, 0x7B}, {0, 0x7C}, {0, 0x7D}, {0, 0x7E}, {0, 0x7F},  // 0x78
    {0, 0xC4}, {0, 0xC5}, {0, 0xC7}, {0, 0xC9}, {0, 0xD1}, {0, 0xD6}, {0, 0xDC}, {0, 0xE1},  // 0x80
    {0, 0xE0}, {0, 0xE2}, {0, 0xE4}, {0, 0xE3}, {0, 0xE5}, {0, 0xE7}, {0, 0xE9}, {0, 0xE8},  // 0x88
    {0, 0xEA}, {0, 0xEB}, {0, 0xED}, {0, 0xEC}, {0, 0xEE}, {0, 0xEF}, {0, 0xF1}, {0, 0xF3},  // 0x90
    {0, 0xF2}, {0, 0xF4}, {0, 0xF6}, {0, 0xF5}, {0, 0xFA}, {0, 0xF9}, {0, 0xFB}, {0, 0xFC},  // 0x98
    {0, 0x86}, {0, 0xB0}, {0, 0xA2}, {0, 0xA3}, {0, 0xA7}, {0, 0x95}, {0, 0xB6}, {0, 0xDF},  // 0xA0
    {0, 0xAE}, {0, 0xA9}, {0, 0x99}, {0, 0xB4}, {0, 0xA8}, {2, 0xB9}, {0, 0xC6}, {0, 0xD8},  // 0xA8
    {2, 0xA5}, {0, 0xB1}, {2, 0xA3}, {2, 0xB3}, {0, 0xA5}, {0, 0xB5}, {2, 0xB6}, {2, 0xE5},  // 0xB0
    {2, 0xD5}, {2, 0x70}, {2, 0xF2}, {0, 0xAA}, {0, 0xBA}, {2, 0x57}, {0, 0xE6}, {0, 0xF8},  // 0xB8
    {0, 0xBF}, {0, 0xA1}, {0, 0xAC}, {2, 0xD6}, {0, 0x83}, {2, 0xBB}, {2, 0x44}, {0, 0xAB},  // 0xC0
    {0, 0xBB}, {0, 0x85}, {0, 0xA0}, {0, 0xC0}, {0, 0xC3}, {0, 0xD5}, {0, 0x8C}, {0, 0x9C},  // 0xC8
    {0, 0x96}, {0, 0x97}, {0, 0x93}, {0, 0x94}, {0, 0x91}, {0, 0x92}, {0, 0xF7}, {2, 0xE0},  // 0xD0
    {0, 0xFF}, {0, 0x9F}, {1, 0xDA}, {0, 0xA4}, {0, 0x8B}, {0, 0x9B}, {1, 0xDE}, {1, 0xDF},  // 0xD8
    {0, 0x87}, {0, 0xB7}, {0, 0x82}, {0, 0x84}, {0, 0x89}, {0, 0xC2}, {0, 0xCA}, {0, 0xC1},  // 0xE0
    {0, 0xCB}, {0, 0xC8}, {0, 0xCD}, {0, 0xCE}, {0, 0xCF}, {0, 0xCC}, {0, 0xD3}, {0, 0xD4},  // 0xE8
    {1, 0xF0}, {0, 0xD2}, {0, 0xDA}, {0, 0xDB}, {0, 0xD9}, {1, 0xF5}, {0, 0x88}, {0, 0x98},  // 0xF0
    {0, 0xAF}, {1, 0xF9}, {1, 0xFA}, {1, 0xFB}, {0, 0xB8}, {1, 0xFD}, {1, 0xFE}, {1, 0xFF},  // 0xF8
};

// ---- CStyledText --------------------------------------------------------------------------

void CStyledText::SetText(const char* text)
{
    m_text = text;
    // The old formatting goes with the old text. Empty text has no run at all, and other text has
    // one plain run over its full length.
    m_runs.RemoveAll();
    if (!m_text.IsEmpty())
        m_runs.Add(CStyleRun::Plain(m_text.GetLength()));
}

CStyledText CStyledText::Mid(int start, int count) const
{
    return CStyledText(m_text.Mid(start, count), m_runs.Extract(start, count));
}

CStyledText CStyledText::Left(int count) const
{
    return CStyledText(m_text.Left(count), m_runs.Extract(0, count));
}

CStyledText CStyledText::Right(int count) const
{
    // A count above the text length makes the start negative; Extract takes that as 0 and returns
    // all the runs.
    return CStyledText(m_text.Right(count), m_runs.Extract(m_text.GetLength() - count, count));
}

CStyledText operator+(const CStyledText& a, const CStyledText& b)
{
    CStyledText result(a.m_text + b.m_text, a.m_runs);
    // Append merges the runs at the joint if their formats agree.
    result.m_runs.Append(b.m_runs);
    return result;
}

// Replaces each match with plain text, dropping the format of the characters it replaces. Starting
// over after each step also catches matches that a replacement creates: with -- replaced by -,
// a----b passes through a---b and a--b to a-b.
void CStyledText::ReplaceAll(const char* find, const char* replacement)
{
    if (!find || !*find)
        return;
    const int findLength = int(strlen(find));
    CStyledText plain;
    plain.SetText(replacement);
    // Each search starts again at the beginning. A replacement that holds `find` would make
    // that endless, so then the search goes on after the text just put in.
    const bool resumeAfter = replacement && strstr(replacement, find);
    int pos = m_text.Find(find);
    while (pos >= 0) {
        *this = Left(pos) + plain + Right(m_text.GetLength() - pos - findLength);
        pos = m_text.Find(find, resumeAfter ? pos + plain.GetLength() : 0);
    }
}

BOOL CStyledText::IsValid() const
{
    for (int i = 0; i < m_runs.GetSize(); ++i) {
        if (m_runs[i].pointSize > 255)
            return FALSE;
    }
    return m_runs.TotalLength() == m_text.GetLength();
}

namespace {
// ASCII case folding is enough for these two names, and this runs for every loaded run.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    // One of the two has ended here; they are equal only if the other has ended as well, so Symbol
    // does not match Symbols.
    return *a == *b;
}

bool IsSymbolFace(const char* face)
{
    // The first letter rules out most faces before the full comparisons.
    return (face[0] == 'S' || face[0] == 's' || face[0] == 'W' || face[0] == 'w') &&
           (EqualsNoCase(face, "Symbol") || EqualsNoCase(face, "Wingdings"));
}

// Gives a run the kind and charset for a table class. Class 0 is a Windows character in the run's
// own face, class 1 stays a Mac character, and the others move to the Symbol font, which replaces
// the face.
void ApplyClass(CStyleRun& run, BYTE cls)
{
    switch (cls) {
    case 0:
        run.kind = RUNKIND_WINDOWS;
        run.charset = ANSI_CHARSET;
        break;
    case 1:
        run.kind = RUNKIND_MAC;
        run.charset = 0;
        break;
    default:
        run.kind = RUNKIND_WINDOWS;
        run.charset = SYMBOL_CHARSET;
        memset(run.face, 0, sizeof run.face);
        strcpy(run.face, "Symbol");
        break;
    }
}
}  // namespace

// Settles the charset of each Windows run, then translates the Mac runs. A run that already names
// a charset other than ANSI or default is left as it is by the loop, and so is one without a face
// or with a face the printer's map does not hold.
void CStyledText::Normalize()
{
    for (int i = 0; i < m_runs.GetSize(); ++i) {
        CStyleRun& run = m_runs[i];
        if (run.kind != RUNKIND_WINDOWS)
            continue;
        // This comes first so that runs with the default charset also take part in the lookup,
        // which accepts ANSI runs only.
        if (run.charset == DEFAULT_CHARSET)
            run.charset = ANSI_CHARSET;
        BYTE charset = 0;
        if (!run.face[0] || run.charset != ANSI_CHARSET || !LookupFontCharset(run.face, charset))
            continue;
        run.charset = charset;
        // Beyond the symbol charset, the face is replaced by the family name that Windows reports
        // for the face and charset together.
        if (charset > SYMBOL_CHARSET) {
            // The face's name for that charset, or the default face when it reports none.
            CString family;
            const bool named = GetFontFamilyName(run.face, charset, family);
            memset(run.face, 0, sizeof run.face);
            if (named)
                lstrcpynA(run.face, family, int(sizeof run.face));
        }
    }
    // This call also marks runs in a symbol face, whatever their kind, as Translate tests the face
    // before the kind.
    Translate(RUNKIND_MAC, 0, MacRomanToAnsiTable);
}

// Replaces the characters of runs with this kind and charset through the table, whose entries hold
// a class and a new byte. One byte becomes one byte, so positions and the text length stay valid
// while runs are split.
void CStyledText::Translate(BYTE kind, BYTE charset, CharsetTable table)
{
    const int textLength = m_text.GetLength();
    int pos = 0;
    for (int i = 0; i < m_runs.GetSize(); ++i) {
        CStyleRun& run = m_runs[i];
        // A run that claims more than the rest of the text is cut to it, so the loop below cannot
        // read or write past the end.
        const int length = int(std::clamp<int64_t>(run.length, 0, textLength - pos));
        // Characters in a symbol face are codes of that font rather than letters, so the run is
        // labelled and its bytes stay.
        if (IsSymbolFace(run.face)) {
            run.kind = RUNKIND_WINDOWS;
            run.charset = SYMBOL_CHARSET;
        } else if (run.kind == kind && run.charset == charset && length > 0) {
            // Translated in place; a change of class splits the run, and the pieces
            // inherit the original run's style, size and face.
            const CStyleRun original = run;
            // From here on runs are reached through m_runs[i], since InsertAt can move the buffer
            // and leave the reference run dangling.
            char* text = m_text.GetBuffer(textLength);
            int pieceStart = 0;
            BYTE previous = table[BYTE(text[pos])][0];
            ApplyClass(m_runs[i], previous);
            for (int k = 0; k < length; ++k) {
                const BYTE c = BYTE(text[pos + k]);
                const BYTE cls = table[c][0];
                text[pos + k] = char(table[c][1]);
                if (k > 0 && cls != previous) {
                    // The current piece ends before k, and the new one provisionally takes all
                    // that remains. In a run of 5 whose third character alone has class 2, k = 2
                    // makes lengths 2 and 3, and k = 3 shortens the second to 1 and adds a third
                    // of 2.
                    m_runs[i].length = k - pieceStart;
                    CStyleRun piece = original;
                    piece.length = original.length - k;
                    ApplyClass(piece, cls);
                    // The index moves on to the new piece, so the outer loop continues after the
                    // last piece and translates none of them twice.
                    m_runs.InsertAt(++i, piece);
                    pieceStart = k;
                }
                previous = cls;
            }
        }
        pos += length;
    }
}

// Replaces the characters from start up to end with count characters of text, which take on the
// format found at start. A null text only deletes. The text must hold at least count characters.
void CStyledText::InsertAt(int start, int end, const char* text, int count)
{
    count = text ? std::max(count, 0) : 0;
    // The order matters: end is clamped to the range that begins at the corrected start, so the
    // removed length cannot be negative.
    start = std::clamp(start, 0, m_text.GetLength());
    end = std::clamp(end, start, m_text.GetLength());
    // The new string is complete before it is assigned, so text may point into the old one.
    m_text = m_text.Left(start) + CString(text, count) + m_text.Mid(end);

    int i = 0;
    int offset = start;
    // At a boundary the search moves on, so inserted text joins the run that begins there, not the
    // one that ends there.
    while (i < m_runs.GetSize() && offset >= m_runs[i].length) {
        offset -= m_runs[i].length;
        ++i;
    }
    if (i == m_runs.GetSize()) {
        // At the end of the text: the last run takes the new characters.
        if (m_runs.IsEmpty())
            m_runs.Add(CStyleRun::Plain(count));
        else
            m_runs[m_runs.GetUpperBound()].length += count;
        return;
    }
    // The run at start absorbs the insertion and its own share of the removal; the following runs
    // pay for the rest. Replacing 3 to 9 by 2 characters in runs of 5, 3 and 4 leaves the first at
    // 5 + 2 - 2, drops the second and cuts the third to 3.
    const int removed = end - start;
    const int inRun = std::min(removed, m_runs[i].length - offset);
    m_runs[i].length += count - inRun;
    int rest = removed - inRun;
    while (rest > 0 && i + 1 < m_runs.GetSize()) {
        CStyleRun& next = m_runs[i + 1];
        if (next.length <= rest) {
            rest -= next.length;
            m_runs.RemoveAt(i + 1);
        } else {
            next.length -= rest;
            rest = 0;
        }
    }
}

BOOL CStyledText::IsDifferent(const CStyledText& other) const
{
    // Runs are compared one by one, so the same look divided into runs differently counts as a
    // difference.
    if (m_text != other.m_text || m_runs.GetSize() != other.m_runs.GetSize())
        return TRUE;
    for (int i = 0; i < m_runs.GetSize(); ++i) {
        const CStyleRun& a = m_runs[i];
        const CStyleRun& b = other.m_runs[i];
        if (a.length != b.length || !a.SameFormat(b))
            return TRUE;
    }
    return FALSE;
}

void CStyledText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(m_text);
        m_runs.Serialize(ar);
        return;
    }
    m_text = ar.ReadString();
    m_runs.Serialize(ar);
    // The text is cut at an embedded NUL before the check below. Runs that covered the longer text
    // then no longer add up and give way to one plain run.
    const size_t nul = m_text.str().find('\0');
    if (nul != std::string::npos)
        m_text = m_text.Left(int(nul));
    if (!IsValid()) {
        m_runs.RemoveAll();
        if (!m_text.IsEmpty())
            m_runs.Add(CStyleRun::Plain(m_text.GetLength()));
    }
    // This step comes last because Translate walks text and runs side by side and needs them to
    // agree.
    Normalize();
}

// Asks Windows for the family name of the font it picks for this face and charset. FALSE means
// that no font could be made, that it is not an outline font, or that its name is empty.
BOOL GetFontFamilyName(const char* face, BYTE charset, CString& family)
{
    LOGFONTA lf{};
    lstrcpynA(lf.lfFaceName, face ? face : "", LF_FACESIZE);
    lf.lfCharSet = charset;
    HFONT font = CreateFontIndirectA(&lf);
    if (!font)
        return FALSE;
    BOOL found = FALSE;
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ previous = SelectObject(dc, font);
        // The first call returns the size needed, as the structure is followed by its strings; for
        // a font without outline metrics it returns 0.
        const UINT size = GetOutlineTextMetricsA(dc, 0, nullptr);
        if (size >= sizeof(OUTLINETEXTMETRICA)) {
            auto metrics = static_cast<OUTLINETEXTMETRICA*>(malloc(size));
            if (metrics && GetOutlineTextMetricsA(dc, size, metrics)) {
                // Despite its pointer type, this member is an offset from the start of the
                // structure. It is checked against the size before use.
                const size_t at = size_t(reinterpret_cast<UINT_PTR>(metrics->otmpFamilyName));
                if (at > 0 && at < size) {
                    const char* name = reinterpret_cast<const char*>(metrics) + at;
                    CString text(name, int(strnlen(name, size - at)));
                    // 31 characters and a NUL fill a face field exactly.
                    family = text.Left(LF_FACESIZE - 1);
                    found = !family.IsEmpty();
                }
            }
            free(metrics);
        }
        // The font has to be out of the device context before DeleteObject can delete it.
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
    }
    DeleteObject(font);
    return found;
}
