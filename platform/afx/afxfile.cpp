/*
 * Gives file access through one interface with two backings: a Win32 handle, or a block of memory
 * that can grow. Failures in the handle class surface as CFileException carrying the stored file
 * name, except that Open reports through its return value and the destructor and Abort stay
 * silent. In the memory class, position, file length and buffer size are separate counters.
 * Writing and lengthening pass through GrowFile before the counters change, so a failed allocation
 * leaves the file as it was. m_bAutoDelete decides both who frees the block and whether it may be
 * reallocated.
 */
#include "afxfile.h"

#include <cstdlib>
#include <cstring>

// A virtual call made in a constructor resolves to this class, so CFile::Open runs here. If it
// throws, the destructor does not run, but no handle is open by then.
CFile::CFile(const char* fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Ignores the result of CloseHandle, since a destructor must not throw; call Close first when
    // a failed close matters.
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error)
{
    DWORD access = 0;
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    // The share mode says what other openers may still do: shareDenyWrite leaves them reading
    // only. shareCompat and shareExclusive both end at 0, which refuses any second open.
    DWORD share = 0;
    switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;
    }
    // Without modeCreate the file must already exist, and modeNoTruncate alone changes nothing.
    // CREATE_ALWAYS empties an existing file; OPEN_ALWAYS keeps its contents.
    DWORD create = OPEN_EXISTING;
    if (openFlags & modeCreate)
        create = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    m_strFileName = fileName;
    m_hFile = CreateFileA(fileName, access, share, nullptr, create, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        if (error) {
            // Read before the string assignment below, because any later system call may overwrite
            // the last error.
            const LONG os = LONG(GetLastError());
            error->m_lOsError = os;
            error->m_cause = CFileException::OsErrorToException(os);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    return TRUE;
}

// A short count is not an error: it means the end of the file was reached, and 0 means nothing was
// left.
UINT CFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    if (count && !ReadFile(m_hFile, buffer, count, &read, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException(LONG(GetLastError())), LONG(GetLastError()),
                              m_strFileName);
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    DWORD written = 0;
    if (count && !WriteFile(m_hFile, buffer, count, &written, nullptr))
        AfxThrowFileException(CFileException::OsErrorToException(LONG(GetLastError())), LONG(GetLastError()),
                              m_strFileName);
    // A write that succeeds but stores fewer bytes has no system error to report, hence the -1. A
    // zero count skips WriteFile and passes, as both sides are 0.
    if (written != count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

LONG CFile::Seek(LONG offset, UINT from)
{
    const DWORD pos = SetFilePointer(m_hFile, offset, nullptr, from);
    // 0xFFFFFFFF can also be a valid low position, so only the last error tells failure apart.
    if (pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        AfxThrowFileException(CFileException::badSeek, LONG(GetLastError()), m_strFileName);
    return LONG(pos);
}

DWORD CFile::GetPosition() const { return SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT); }

DWORD CFile::GetLength() const { return GetFileSize(m_hFile, nullptr); }

void CFile::SetLength(DWORD newLength)
{
    Seek(LONG(newLength), begin);
    if (!SetEndOfFile(m_hFile))
        AfxThrowFileException(CFileException::generic, LONG(GetLastError()), m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        FlushFileBuffers(m_hFile);
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        const BOOL ok = CloseHandle(m_hFile);
        // Cleared before the throw so that the destructor does not close the same handle twice.
        m_hFile = INVALID_HANDLE_VALUE;
        if (!ok)
            AfxThrowFileException(CFileException::generic, LONG(GetLastError()), m_strFileName);
    }
}

void CFile::Abort()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
}

CString CFile::GetFileName() const
{
    // ReverseFind gives -1 when a separator is absent, so a bare name is returned whole. For
    // "dir\sub/x.txt" the results are 3 and 7, and Mid(8) yields "x.txt".
    const int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
    return m_strFileName.Mid(slash + 1);
}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes) : m_nGrowBytes(growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    if (m_bAutoDelete)
        free(m_lpBuffer);
}

void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    if (m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = buffer;
    m_nBufferSize = size;
    // With growBytes 0 the block counts as existing content to read; otherwise the file starts
    // empty and size is only capacity.
    m_nFileSize = growBytes == 0 ? size : 0;
    m_nPosition = 0;
    m_nGrowBytes = growBytes;
    m_bAutoDelete = false;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return block;
}

void CMemFile::GrowFile(DWORD newLength)
{
    if (newLength <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0 || !m_bAutoDelete)
        AfxThrowMemoryException();
    // Grow in whole steps of m_nGrowBytes, geometrically once the block is large so that big
    // archives stay linear; counted in 64 bits so that no size wraps past 4 GB.
    const ULONGLONG steps = (ULONGLONG(newLength) + m_nGrowBytes - 1) / m_nGrowBytes;
    // With steps of 1024, a 4096-byte buffer asked for 5000 compares 5120 with 6144 and takes
    // 6144.
    ULONGLONG wanted = std::max(steps * m_nGrowBytes, ULONGLONG(m_nBufferSize) + m_nBufferSize / 2);
    if (wanted > 0xFFFFFFFFull)
        wanted = 0xFFFFFFFFull;
    const size_t newSize = size_t(wanted);
    if (ULONGLONG(newSize) != wanted)
        AfxThrowMemoryException();
    // Kept in a local because a failed realloc leaves the old block valid and still owned by this
    // object.
    BYTE* grown = static_cast<BYTE*>(realloc(m_lpBuffer, newSize));
    if (!grown)
        AfxThrowMemoryException();
    m_lpBuffer = grown;
    m_nBufferSize = DWORD(newSize);
}

UINT CMemFile::Read(void* buffer, UINT count)
{
    // Seek may leave the position past the end, where the subtraction below would wrap.
    if (m_nPosition >= m_nFileSize || count == 0)
        return 0;
    const UINT available = m_nFileSize - m_nPosition;
    if (count > available)
        count = available;
    memcpy(buffer, m_lpBuffer + m_nPosition, count);
    m_nPosition += count;
    return count;
}

void CMemFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    // Written as a subtraction because m_nPosition + count could itself wrap.
    if (count > 0xFFFFFFFFu - m_nPosition)
        AfxThrowMemoryException();
    const DWORD endPos = m_nPosition + count;
    GrowFile(endPos);
    memcpy(m_lpBuffer + m_nPosition, buffer, count);
    m_nPosition = endPos;
    if (endPos > m_nFileSize)
        m_nFileSize = endPos;
}

LONG CMemFile::Seek(LONG offset, UINT from)
{
    // Held in 64 bits so that a negative or too large target is detected before it is narrowed.
    LONGLONG target = offset;
    if (from == current)
        target += m_nPosition;
    else if (from == end)
        target += m_nFileSize;
    if (target < 0 || target > LONGLONG(0xFFFFFFFFu))
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = DWORD(target);
    return LONG(m_nPosition);
}

void CMemFile::SetLength(DWORD newLength)
{
    GrowFile(newLength);
    if (m_nPosition > newLength)
        m_nPosition = newLength;
    m_nFileSize = newLength;
}

void CMemFile::Close()
{
    if (m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    // The file is empty and owns its future block again, so a later write can allocate afresh if
    // m_nGrowBytes is not 0.
    m_bAutoDelete = true;
}
