/*
 * Implements CString's searching, editing, formatting and resource loading over its one
 * std::string. Extraction and edits by position clamp their arguments, while searches answer -1
 * for a miss or a start out of range. LoadString reads the string table of the module that
 * AfxGetResourceHandle gives, and the AfxFormatString functions fill in a text loaded that way.
 * Code that writes through GetBuffer must call ReleaseBuffer afterwards to set the length again.
 */
#include "afxstr.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
// Null means not determined yet; setting it to null makes the next AfxGetResourceHandle look the
// module up again.
HINSTANCE g_resourceHandle = nullptr;

// The range from tab to carriage return covers codes 9 to 13. Plain comparisons also work for
// negative char values, which isspace does not accept.
bool IsSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
}  // namespace

HINSTANCE AfxGetResourceHandle()
{
    if (!g_resourceHandle) {
        // The module that this code is linked into: the add-in, or a test program.
        HMODULE self = nullptr;
        // The address of a variable in this module identifies the module, and the unchanged
        // reference count means that the lookup does not keep it loaded.
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&g_resourceHandle), &self);
        g_resourceHandle = self;
    }
    return g_resourceHandle;
}

void AfxSetResourceHandle(HINSTANCE module) { g_resourceHandle = module; }

// Clamping first comes before clamping count, because the room left depends on it: on "abcdef",
// Mid(4, 10) becomes first 4, count 2 and gives "ef".
CString CString::Mid(int first, int count) const
{
    const int length = GetLength();
    first = std::clamp(first, 0, length);
    count = std::clamp(count, 0, length - first);
    return CString(m_s.substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(count)));
}

// Takes the leading run of characters found in charSet: "12ab" with "0123456789" gives "12".
CString CString::SpanIncluding(const char* charSet) const
{
    return Left(int(strspn(m_s.c_str(), charSet)));
}

CString CString::SpanExcluding(const char* charSet) const
{
    return Left(int(strcspn(m_s.c_str(), charSet)));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t at = m_s.find(ch, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

// Unlike the search for a char, a start equal to the length is allowed, so an empty sub is found
// at the end.
int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t at = m_s.find(sub, size_t(start));
    return at == std::string::npos ? -1 : int(at);
}

int CString::ReverseFind(char ch) const
{
    const size_t at = m_s.rfind(ch);
    return at == std::string::npos ? -1 : int(at);
}

int CString::FindOneOf(const char* charSet) const
{
    const size_t at = m_s.find_first_of(charSet ? charSet : "");
    return at == std::string::npos ? -1 : int(at);
}

// Converts in place by the system's rules for the ANSI code page; the length is passed, so
// embedded NULs do not stop it.
void CString::MakeUpper()
{
    if (!m_s.empty())
        CharUpperBuffA(m_s.data(), DWORD(m_s.size()));
}

void CString::MakeLower()
{
    if (!m_s.empty())
        CharLowerBuffA(m_s.data(), DWORD(m_s.size()));
}

void CString::MakeReverse() { std::reverse(m_s.begin(), m_s.end()); }

void CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
}

void CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsSpace(m_s[n - 1]))
        --n;
    m_s.resize(n);
}

void CString::TrimLeft(const char* chars)
{
    // When every character is in the set, the search gives npos and min turns it into the full
    // size, which empties the string.
    m_s.erase(0, std::min(m_s.size(), m_s.find_first_not_of(chars ? chars : "")));
}

void CString::TrimRight(const char* chars)
{
    const size_t last = m_s.find_last_not_of(chars ? chars : "");
    m_s.resize(last == std::string::npos ? 0 : last + 1);
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& ch : m_s)
        if (ch == from) {
            ch = to;
            ++count;
        }
    return count;
}

int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    // Copies, so that from and to may point into this very string.
    const std::string f(from), t(to ? to : "");
    int count = 0;
    // The search goes on behind the inserted text, so a replacement containing the pattern cannot
    // loop: "aaa" with "a" to "aa" ends as "aaaaaa" after 3 replacements.
    for (size_t at = m_s.find(f); at != std::string::npos; at = m_s.find(f, at + t.size())) {
        m_s.replace(at, f.size(), t);
        ++count;
    }
    return count;
}

int CString::Remove(char ch)
{
    const size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return int(before - m_s.size());
}

int CString::Insert(int index, char ch)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(size_t(index), text ? text : "");
    return GetLength();
}

// Both values are clamped, so a count past the end deletes just the tail. Returns the new length.
int CString::Delete(int index, int count)
{
    index = std::clamp(index, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - index);
    m_s.erase(size_t(index), size_t(count));
    return GetLength();
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Formats twice, first to measure and then to write. The result is built apart from m_s, so an
// argument may point into this string's own buffer. An empty result or a formatting error leaves
// the string empty.
void CString::FormatV(const char* format, va_list args)
{
    // The measuring pass uses up its argument list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    const int needed = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) {
        m_s.clear();
        return;
    }
    std::string out(size_t(needed) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(needed));
    m_s = std::move(out);
}

BOOL CString::LoadString(UINT id)
{
    HINSTANCE module = AfxGetResourceHandle();
    // String tables come in blocks of 16, numbered from 1, under resource type 6. Id 61446 is in
    // block (61446 >> 4) + 1 = 3841, at place 61446 & 15 = 6.
    HRSRC block = FindResourceA(module, MAKEINTRESOURCEA((id >> 4) + 1), MAKEINTRESOURCEA(6));
    if (!block) {
        m_s.clear();
        return FALSE;
    }
    // Walk the block of 16 counted UTF-16 strings for ours, then convert to the ANSI code page.
    HGLOBAL loaded = LoadResource(module, block);
    const DWORD size = SizeofResource(module, block);
    const WCHAR* p = static_cast<const WCHAR*>(LockResource(loaded));
    const WCHAR* end = p ? p + size / sizeof(WCHAR) : nullptr;
    for (UINT i = 0; p && p < end; ++i) {
        const UINT length = *p++;
        // A length that runs past the block ends the walk before anything beyond the resource is
        // read.
        if (length > UINT(end - p))
            break;
        if (i == (id & 15)) {
            // An unused place in a block has length 0, so it counts as absent.
            if (length == 0)
                break;
            // The first call only counts the bytes, which can differ from the number of UTF-16
            // units.
            const int bytes = WideCharToMultiByte(CP_ACP, 0, p, int(length), nullptr, 0, nullptr, nullptr);
            m_s.assign(size_t(bytes), '\0');
            WideCharToMultiByte(CP_ACP, 0, p, int(length), m_s.data(), bytes, nullptr, nullptr);
            return TRUE;
        }
        p += length;
    }
    m_s.clear();
    return FALSE;
}

// Only grows the string, filling with NULs, and the length stays at the larger value until
// ReleaseBuffer. The pointer is good until the string changes.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_s.resize(size_t(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(size_t(std::max(length, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means up to the first NUL, with the search bounded by the current size.
    if (newLength < 0)
        newLength = int(strnlen(m_s.data(), m_s.size()));
    m_s.resize(size_t(std::min(newLength, GetLength())));
}

// Works through the format once, so a "%1" inside an argument is not replaced in turn. Other
// percent signs are copied as they are, a null argument inserts nothing, and a missing resource
// gives an empty text.
void AfxFormatString2(CString& out, UINT id, const char* arg1, const char* arg2)
{
    CString format;
    format.LoadString(id);
    CString result;
    for (int i = 0; i < format.GetLength(); ++i) {
        if (format[i] == '%' && i + 1 < format.GetLength() && (format[i + 1] == '1' || format[i + 1] == '2')) {
            const char* arg = format[i + 1] == '1' ? arg1 : arg2;
            result += arg ? arg : "";
            ++i;
        } else {
            result += format[i];
        }
    }
    // Assigned last, so arg1 and arg2 may point into out.
    out = result;
}

void AfxFormatString1(CString& out, UINT id, const char* arg1) { AfxFormatString2(out, id, arg1, nullptr); }
