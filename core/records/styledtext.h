// Styled text: single-byte text plus the style runs that cover it, and its archive form.
#pragma once

#include "afx.h"

#include <cstdint>

// Style bits of a run.
enum : WORD {
    STYLE_BOLD = 0x0001,
    STYLE_ITALIC = 0x0002,
    STYLE_UNDERLINE = 0x0004,
    STYLE_SUPERSCRIPT = 0x0100,
    STYLE_SUBSCRIPT = 0x0200,
    STYLE_ALL = 0x0307,
};

// What a run's charset byte holds.
enum : BYTE {
    RUNKIND_WINDOWS = 0,  // a Windows character set
    RUNKIND_MAC = 1,      // a Mac script code (0 Roman)
};

// One style run: a plain record, copied byte for byte.
struct CStyleRun {
    int length;      // text bytes covered (signed 32 bits)
    WORD style;      // STYLE_* bits
    WORD pointSize;  // 0 = the default size; valid runs have 0..255
    char face[32];   // NUL-terminated, at most 31 characters; "" = the default face
    BYTE kind;       // RUNKIND_*
    BYTE charset;

    CStyleRun& Set(WORD style, WORD pointSize, const char* face, int length, BYTE charset, BYTE kind);
    // Style, point size, charset, kind and face (exact) all equal.
    bool SameFormat(const CStyleRun& other) const;
    bool IsPlain() const;
    static CStyleRun Plain(int length);

    // The single-run archive form: compact length, packed style word, point size, 32 face bytes.
    // Loading turns a charset of 1 into 0.
    void Serialize(CArchive& ar);
};

// Compact length (run lengths): below 0x7FFF one u16, otherwise two u16.
void WriteCompactLength(CArchive& ar, int length);
int ReadCompactLength(CArchive& ar);
// Packed style word: style | kind << 10 | (charset & 0x0F) << 4 | (charset & 0xF0) << 8.
WORD PackStyleWord(const CStyleRun& run);
void UnpackStyleWord(WORD word, CStyleRun& run);

// The run array of a styled text. It grows to exactly what it needs (grow-by 0) and moves runs
// as plain bytes.
class CStyleRunArray {
public:
    CStyleRunArray() = default;
    CStyleRunArray(const CStyleRunArray& other);
    CStyleRunArray(CStyleRunArray&& other) noexcept;
    CStyleRunArray& operator=(const CStyleRunArray& other);
    CStyleRunArray& operator=(CStyleRunArray&& other) noexcept;
    ~CStyleRunArray();

    int GetSize() const { return m_nSize; }
    int GetCapacity() const { return m_nMaxSize; }
    int GetUpperBound() const { return m_nSize - 1; }
    bool IsEmpty() const { return m_nSize == 0; }
    CStyleRun* GetData() { return m_pData; }
    const CStyleRun* GetData() const { return m_pData; }
    CStyleRun& operator[](int index) { return m_pData[index]; }
    const CStyleRun& operator[](int index) const { return m_pData[index]; }
    CStyleRun& ElementAt(int index) { return m_pData[index]; }
    const CStyleRun& GetAt(int index) const { return m_pData[index]; }
    void SetAt(int index, const CStyleRun& run) { m_pData[index] = run; }

    // A growBy other than -1 replaces the stored one. New runs are zero-filled.
    void SetSize(int newSize, int growBy = -1);
    void RemoveAll() { SetSize(0); }
    int Add(const CStyleRun& run);
    void SetAtGrow(int index, const CStyleRun& run);
    void InsertAt(int index, const CStyleRun& run, int count = 1);
    void InsertArrayAt(int index, const CStyleRunArray& other);
    void RemoveAt(int index, int count = 1);
    void Copy(const CStyleRunArray& other);
    // Appends other's runs, merging its first run into the last one when their formats match.
    void Append(const CStyleRunArray& other);
    // The runs covering characters start .. start + length - 1, cut at both ends.
    CStyleRunArray Extract(int start, int length) const;
    // Sum of the run lengths, in 64 bits so that huge lengths cannot wrap.
    int64_t TotalLength() const;

    // The run-list archive form: 0 and a compact length for one plain run; else 1, a u16 count
    // and the runs. Loading replaces the contents.
    void Serialize(CArchive& ar);

private:
    void Reserve(int capacity);
    // Makes room for `count` runs at `index` (past the end: grows to index + count), moving
    // the runs from `index` on behind it; the new slots are left for the caller to fill.
    void OpenGap(int index, int count);

    CStyleRun* m_pData = nullptr;
    int m_nSize = 0;
    int m_nMaxSize = 0;
    int m_nGrowBy = 0;
};

// Mac Roman to ANSI: {class, code} for each character. Class 0 ANSI text, 1 stays Mac Roman,
// 2 a character of the "Symbol" face.
extern const BYTE MacRomanToAnsiTable[256][2];
using CharsetTable = const BYTE (*)[2];

class CStyledText {
public:
    CStyledText() = default;
    // Text with one plain run covering it (none when empty).
    explicit CStyledText(const char* text) { SetText(text); }
    CStyledText(const CString& text, const CStyleRunArray& runs) : m_text(text), m_runs(runs) {}

    const CString& GetText() const { return m_text; }
    int GetLength() const { return m_text.GetLength(); }
    bool IsEmpty() const { return m_text.IsEmpty(); }
    CStyleRunArray& GetRuns() { return m_runs; }
    const CStyleRunArray& GetRuns() const { return m_runs; }

    // Replaces the text; the runs become one plain run covering it (none for an empty text).
    void SetText(const char* text);

    CStyledText Mid(int start, int count) const;
    CStyledText Left(int count) const;
    CStyledText Right(int count) const;
    friend CStyledText operator+(const CStyledText& a, const CStyledText& b);

    // Replaces every occurrence of find by plain replacement text, searching again from the
    // start each time (so replacement must not contain find).
    void ReplaceAll(const char* find, const char* replacement);
    // The run lengths add up to the text length and no point size is above 255.
    BOOL IsValid() const;
    // Charsets of installed faces, then Mac Roman text translated to ANSI.
    void Normalize();
    void Translate(BYTE kind, BYTE charset, CharsetTable table);
    // Replaces the characters start .. end - 1 by count bytes of text, adjusting the runs.
    void InsertAt(int start, int end, const char* text, int count);

    // TRUE when the texts differ or any run differs in length or format.
    BOOL IsDifferent(const CStyledText& other) const;

    // Loading cuts the text at a NUL, replaces runs that do not fit by one plain run, and
    // normalises.
    void Serialize(CArchive& ar);

    CString m_text;
    CStyleRunArray m_runs;
};

// The family name that a face reports for a charset (at most 31 characters); FALSE when the
// font cannot be made or has no outline metrics or an empty name.
BOOL GetFontFamilyName(const char* face, BYTE charset, CString& family);
