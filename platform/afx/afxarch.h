// CArchive: the byte encoding every archived record uses, over a CFile.
//   numbers: little-endian in their own width
//   strings: length < 255 as one byte; up to 0xFFFD as FF + u16; beyond as FF FFFF + u32.
//            Read only: FF FEFF + a length in the same forms, in UTF-16 units, then UTF-16.
//   counts:  < 0xFFFF as u16; otherwise FFFF + u32.
// A read that finds fewer bytes than it needs raises CArchiveException::endOfFile. Lengths and
// counts are checked against the bytes that remain before anything is allocated.
#pragma once

#include "afxcoll.h"
#include "afxfile.h"

#include <cstdint>

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode);
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_mode == load; }
    BOOL IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_pFile; }
    void Flush() {}
    void Close() { m_pFile = nullptr; }
    void Abort() { m_pFile = nullptr; }

    // Raw bytes. Read answers how many were there; ReadExact raises end of file if short.
    UINT Read(void* buffer, UINT count);
    void ReadExact(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // Bytes left to read, for readers that check a length before trusting it.
    DWORD BytesRemaining() const;
    // Raises end of file unless at least `bytes` remain (bytes may exceed 32 bits).
    void EnsureAvailable(uint64_t bytes) const;

    void WriteCount(DWORD count);
    DWORD ReadCount();
    // A count whose elements need at least minElementBytes each: checked against what remains.
    DWORD ReadCount(UINT minElementBytes);
    void WriteString(const CString& text);
    CString ReadString();

    CArchive& operator<<(BYTE v) { return WriteLE(v); }
    CArchive& operator<<(char v) { return WriteLE(static_cast<BYTE>(v)); }
    CArchive& operator<<(WORD v) { return WriteLE(v); }
    CArchive& operator<<(short v) { return WriteLE(static_cast<WORD>(v)); }
    CArchive& operator<<(DWORD v) { return WriteLE(v); }
    CArchive& operator<<(LONG v) { return WriteLE(static_cast<DWORD>(v)); }
    CArchive& operator<<(int v) { return WriteLE(static_cast<DWORD>(v)); }
    CArchive& operator<<(UINT v) { return WriteLE(static_cast<DWORD>(v)); }
    CArchive& operator<<(float v) { return WriteLE(v); }
    CArchive& operator<<(double v) { return WriteLE(v); }
    CArchive& operator<<(const CString& s) { WriteString(s); return *this; }

    CArchive& operator>>(BYTE& v) { return ReadLE(v); }
    CArchive& operator>>(char& v) { return ReadLE(v); }
    CArchive& operator>>(WORD& v) { return ReadLE(v); }
    CArchive& operator>>(short& v) { return ReadLE(v); }
    CArchive& operator>>(DWORD& v) { return ReadLE(v); }
    CArchive& operator>>(LONG& v) { return ReadLE(v); }
    CArchive& operator>>(int& v) { return ReadLE(v); }
    CArchive& operator>>(UINT& v) { return ReadLE(v); }
    CArchive& operator>>(float& v) { return ReadLE(v); }
    CArchive& operator>>(double& v) { return ReadLE(v); }
    CArchive& operator>>(CString& s) { s = ReadString(); return *this; }

    // The file name that the archive's error messages show (empty for memory files).
    CString GetFileName() const;
    [[noreturn]] void ThrowArchiveException(int cause) const;

private:
    // The target is little-endian; a value's bytes are its archive form.
    template <class T>
    CArchive& WriteLE(T v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    template <class T>
    CArchive& ReadLE(T& v)
    {
        ReadExact(&v, sizeof v);
        return *this;
    }
    uint32_t ReadLength();

    CFile* m_pFile;
    UINT m_mode;
};
