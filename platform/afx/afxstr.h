// CString: the framework's byte string (ANSI code page), a value type over std::string.
#pragma once

#include <windows.h>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

// The module whose string tables LoadString searches. Unless AfxSetResourceHandle has chosen
// another, it is the module holding this code.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Holds bytes with an explicit length, so embedded NULs are possible: GetLength, == and < see
// them, while Compare, CompareNoCase and readers of the plain pointer stop at the first one.
class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* text) : m_s(text ? text : "") {}
    // Copies exactly length bytes without stopping at a NUL, so text must hold that many. Zero or
    // a negative length gives an empty string.
    CString(const char* text, int length) : m_s(text ? text : "", length > 0 ? size_t(length) : 0) {}
    // CString('x', 3) is "xxx"; a repeat of zero or less gives an empty string.
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? size_t(repeat) : 0, ch) {}
    explicit CString(std::string_view text) : m_s(text) {}
    explicit CString(std::string text) : m_s(std::move(text)) {}

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* text) { m_s = text ? text : ""; return *this; }
    CString& operator=(char ch) { m_s.assign(1, ch); return *this; }

    // Counts bytes, so a double-byte character of the code page counts as 2.
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // The index is not checked here, in SetAt or in operator[]; the caller keeps it within the
    // length.
    char GetAt(int index) const { return m_s[size_t(index)]; }
    void SetAt(int index, char ch) { m_s[size_t(index)] = ch; }
    char operator[](int index) const { return m_s[size_t(index)]; }
    // The pointer lasts only until the string is changed or destroyed. No conversion happens for a
    // variadic argument, so pass c_str() to Format and printf.
    operator const char*() const { return m_s.c_str(); }
    const char* c_str() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    CString& operator+=(const CString& other) { m_s += other.m_s; return *this; }
    // Null adds nothing, so the operator+ forms with a char pointer accept null as well.
    CString& operator+=(const char* text) { if (text) m_s += text; return *this; }
    CString& operator+=(char ch) { m_s += ch; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    // Orders by byte value, as strcmp does; null counts as an empty string.
    int Compare(const char* text) const { return strcmp(m_s.c_str(), text ? text : ""); }
    // Follows the user's locale and ignores case, so its order can differ from that of Compare and
    // operator<.
    int CompareNoCase(const char* text) const { return lstrcmpiA(m_s.c_str(), text ? text : ""); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    // Null equals an empty string.
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    // Extraction clamps its arguments to the string, as the framework does.
    CString Mid(int first) const { return Mid(first, GetLength()); }
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();
    void TrimLeft(const char* chars);
    void TrimRight(const char* chars);
    void Trim() { TrimRight(); TrimLeft(); }
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    // The index is clamped to the string, so a large one appends and a negative one inserts at the
    // front. Both forms return the new length.
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);
    // Loads a string of the resource module (AfxGetResourceHandle); FALSE and empty when absent.
    BOOL LoadString(UINT id);

    // Direct access: the buffer holds at least minLength characters plus a NUL.
    char* GetBuffer(int minLength);
    // Sets the length exactly, cutting a longer string; a negative length counts as 0.
    char* GetBufferSetLength(int length);
    // Without an argument the text ends at the first NUL. Give the length when the data may
    // contain NULs; it cannot extend the string.
    void ReleaseBuffer(int newLength = -1);

private:
    std::string m_s;
};

// Replaces %1 (and %2) in the resource string id, as the framework's message formatting does.
void AfxFormatString1(CString& out, UINT id, const char* arg1);
// A null argument puts nothing in the place of its marker.
void AfxFormatString2(CString& out, UINT id, const char* arg1, const char* arg2);
