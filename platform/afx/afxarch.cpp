/*
 * Encodes and decodes numbers, counts and strings directly on a CFile, with no buffer of its own.
 * Small lengths take a short form and an all-ones value announces the next larger one, so the
 * thresholds of writer and reader must match. Each transfer checks the archive's direction first,
 * and failures leave as archive exceptions carrying the file name.
 */
#include "afxarch.h"

#include <string>

// Only the load bit of the mode is kept, so other flags cannot upset the direction tests.
CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), m_mode(mode & load) {}

CString CArchive::GetFileName() const
{
    return m_pFile ? m_pFile->GetFilePath() : CString();
}

void CArchive::ThrowArchiveException(int cause) const
{
    AfxThrowArchiveException(cause, GetFileName());
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!IsLoading())
        ThrowArchiveException(CArchiveException::writeOnly);
    return m_pFile->Read(buffer, count);
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        ThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (IsLoading())
        ThrowArchiveException(CArchiveException::readOnly);
    m_pFile->Write(buffer, count);
}

DWORD CArchive::BytesRemaining() const
{
    const DWORD length = m_pFile->GetLength();
    const DWORD position = m_pFile->GetPosition();
    // A position beyond the end gives 0; the unsigned subtraction would otherwise wrap to a huge
    // number.
    return position < length ? length - position : 0;
}

void CArchive::EnsureAvailable(uint64_t bytes) const
{
    if (bytes > BytesRemaining())
        ThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::WriteCount(DWORD count)
{
    // 0xFFFF itself needs the long form because it is the escape: 65534 takes 2 bytes, 65535 takes
    // 6.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD small = 0;
    *this >> small;
    if (small != 0xFFFF)
        return small;
    DWORD large = 0;
    *this >> large;
    return large;
}

DWORD CArchive::ReadCount(UINT minElementBytes)
{
    const DWORD count = ReadCount();
    // The product is formed in 64 bits: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits
    // and pass the check.
    EnsureAvailable(uint64_t(count) * minElementBytes);
    return count;
}

void CArchive::WriteString(const CString& text)
{
    // A length of 300 is written as FF 2C 01. 0xFFFE is left out of the 16-bit form because the
    // reader takes it there as the UTF-16 marker, so 65534 bytes use the 32-bit form.
    const DWORD length = DWORD(text.GetLength());
    if (length < 255) {
        *this << BYTE(length);
    } else if (length < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(length);
    } else {
        *this << BYTE(0xFF) << WORD(0xFFFF) << length;
    }
    Write(text.c_str(), length);
}

// One of the three length forms, after any UTF-16 marker has been taken.
uint32_t CArchive::ReadLength()
{
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w = 0;
    *this >> w;
    if (w < 0xFFFF)
        return w;  // 0xFFFE here is a 16-bit length, never a second marker
    DWORD d = 0;
    *this >> d;
    return d;
}

CString CArchive::ReadString()
{
    BYTE b = 0;
    *this >> b;
    bool wide = false;
    uint32_t length = b;
    if (b == 0xFF) {
        WORD w = 0;
        *this >> w;
        if (w == 0xFFFE) {
            wide = true;
            // The marker is followed by a complete length that starts again at its one-byte form.
            length = ReadLength();
        } else if (w == 0xFFFF) {
            DWORD d = 0;
            *this >> d;
            length = d;
        } else {
            length = w;
        }
    }

    if (!wide) {
        EnsureAvailable(length);
        CString text;
        if (length) {
            char* p = text.GetBufferSetLength(int(length));
            ReadExact(p, length);
        }
        return text;
    }

    // Each UTF-16 unit takes two bytes. Once this has passed, length * 2 below fits in 32 bits, as
    // it is no more than the bytes left.
    EnsureAvailable(uint64_t(length) * 2);
    std::wstring wideText(length, L'\0');
    if (length)
        ReadExact(wideText.data(), length * 2);
    CString text;
    if (length) {
        // The first call only measures, since one unit may need several bytes in the ANSI code
        // page. With an explicit length no terminating NUL is counted.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, wideText.data(), int(length), nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            char* p = text.GetBufferSetLength(bytes);
            WideCharToMultiByte(CP_ACP, 0, wideText.data(), int(length), p, bytes, nullptr, nullptr);
        }
    }
    return text;
}
