// Storing records into bytes and loading them back, for byte-for-byte tests.
#pragma once

#include "afx.h"
#include "styledtext.h"

#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

template <class T>
Bytes StoreBytes(T& record)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    const BYTE* p = file.GetBuffer();
    return Bytes(p, p + file.GetLength());
}

// Loads `bytes` into record; answers the archive error's cause, or 0 when none was raised.
// Any other exception escapes and fails the test.
template <class T>
int LoadBytes(const Bytes& bytes, T& record, DWORD* left = nullptr)
{
    Bytes copy(bytes);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        record.Serialize(ar);
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    if (left)
        *left = ar.BytesRemaining();
    return 0;
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes Str(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Repeat(size_t n, BYTE value)
{
    return Bytes(n, value);
}

// The 32 face bytes of a run: the name, then NULs.
inline Bytes Face(const char* name)
{
    Bytes face(32, 0);
    for (size_t i = 0; name[i] && i < 31; ++i)
        face[i] = BYTE(name[i]);
    return face;
}

inline Bytes U16(WORD v) { return {BYTE(v), BYTE(v >> 8)}; }
inline Bytes U32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// A styled text of the given runs.
inline CStyledText Styled(const char* text, std::initializer_list<CStyleRun> runs)
{
    CStyledText st;
    st.m_text = text;
    for (const CStyleRun& run : runs)
        st.m_runs.Add(run);
    return st;
}
