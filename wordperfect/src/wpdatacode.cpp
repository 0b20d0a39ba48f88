// Writing a data code (a product command, or a pasted document fragment on WordPerfect 7),
// finding the next one and reading its payload back from a copied fragment.
#include "wpdatacode.h"

#include "wpapi.h"
#include "wphandler.h"

#include <algorithm>
#include <cstring>

namespace {
// The document prefix of a copied or pasted WordPerfect fragment; its field at offset 4 is the
// offset of the document area.
const BYTE kDocumentPrefix[30] = {0xFF, 0x57, 0x50, 0x43, 0x1E, 0x00, 0x00, 0x00, 0x01, 0x0A,
                                  0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00};
// Held as a zero-terminated WordPerfect string, since SetFindText sends its text without
// conversion.
const WPCHAR kFindDataCode[] = {0xFC65, 0};

// Fields lie at odd offsets, such as the tag at byte 7 of a code, so they are copied instead of
// read through a cast pointer. The caller checks that the bytes exist.
template <class T>
T ReadAt(const BYTE* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

UINT DocumentClipboardFormat() { return LOWORD(SharedCode().ClipboardFormatDocument()); }

// The length of a fixed-length code by the low four bits of its first byte.
size_t FixedCodeLength(BYTE first)
{
    // Fifteen entries cover low bits 0 to 14. ScanFragment calls this for 0xF0 to 0xFE alone, so
    // index 15 does not occur.
    static const BYTE kLengths[15] = {4, 5, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 8, 8};
    return kLengths[first & 0x0F];
}

struct CGlobalLock {
    explicit CGlobalLock(HANDLE h) : handle(h), data(static_cast<const BYTE*>(GlobalLock(h))) {}
    ~CGlobalLock()
    {
        if (data)
            GlobalUnlock(handle);
    }
    HANDLE handle;
    const BYTE* data;
};

// The two failures differ for ReadDataCode: otherTag makes it search on, end makes it give up.
enum class ScanResult { end, otherTag, found };

// Scans a copied fragment for the first data code; on the wanted tag writes its payload.
ScanResult ScanFragment(const BYTE* data, size_t size, uint16_t tag, CFile& output)
{
    // The three leading 32-bit fields take 12 bytes, and the one at offset 8 is read below.
    if (size < 12)
        return ScanResult::end;
    // The first field counts the bytes after itself, hence the 4. The sum is made in 64 bits, as
    // 0xFFFFFFFF + 4 would wrap to 3 in 32. The result is at least 4, so size - 4 below cannot go
    // under zero.
    size = size_t(std::min<uint64_t>(size, uint64_t(ReadAt<uint32_t>(data)) + 4));
    // The document area's offset may claim anything; it must not wrap past the fragment.
    const uint32_t area = ReadAt<uint32_t>(data + 8);
    if (area >= size - 4)
        return ScanResult::end;
    // The offset is counted from behind the length field. For a fragment laid out by WriteDataCode
    // that is 4 + 30 = 34, where its code begins.
    size_t pos = 4 + size_t(area);
    for (;;) {
        if (pos >= size)
            return ScanResult::end;
        const BYTE first = data[pos];
        if (first == 0xE1 && pos + 1 < size && data[pos + 1] == 0x0B)
            break;
        // These codes carry no size field, so their length comes from the table.
        if (first >= 0xF0 && first <= 0xFE) {
            pos += FixedCodeLength(first);
            continue;
        }
        if (pos + 4 > size)
            return ScanResult::end;
        const size_t element = ReadAt<uint16_t>(data + pos + 2);
        if (element == 0)  // would never move on
            return ScanResult::end;
        pos += element;
    }
    if (pos + 9 > size)
        return ScanResult::end;
    const size_t codeSize = ReadAt<uint16_t>(data + pos + 2);
    // A size below the overhead would make the payload length wrap, and one beyond the remaining
    // bytes would read past the fragment.
    if (codeSize < WP_DATA_CODE_OVERHEAD || codeSize > size - pos)
        return ScanResult::end;
    if (ReadAt<uint16_t>(data + pos + 7) != tag)
        return ScanResult::otherTag;
    output.Write(data + pos + 9, UINT(codeSize - WP_DATA_CODE_OVERHEAD));
    // Rewound so that the caller reads the payload from its start.
    output.SeekToBegin();
    return ScanResult::found;
}
}  // namespace

// ---- CClipboard

CClipboard::~CClipboard()
{
    // Calls the Windows function directly, because Close may throw, which a destructor must not do
    // while another exception is under way.
    if (m_open)
        CloseClipboard();
}

void CClipboard::Open(HWND owner)
{
    if (!OpenClipboard(owner)) {
        ShowLastError();
        // The user has already seen the message; the exception only ends the command.
        AfxThrowUserException();
    }
    m_open = TRUE;
}

void CClipboard::Close()
{
    if (!CloseClipboard()) {
        ShowLastError();
        AfxThrowUserException();
    }
    // Cleared only after success, so that after a failed close the destructor tries again.
    m_open = FALSE;
}

void CClipboard::Empty()
{
    if (!EmptyClipboard()) {
        ShowLastError();
        AfxThrowUserException();
    }
}

// The handle stays the clipboard's: callers must not free it, and must finish with it before
// emptying or closing the clipboard.
HANDLE CClipboard::GetData(UINT format)
{
    HANDLE data = GetClipboardData(format);
    if (!data)
        AfxThrowMemoryException();
    return data;
}

void CClipboard::SetData(UINT format, HANDLE data)
{
    if (!SetClipboardData(format, data)) {
        ShowLastError();
        AfxThrowUserException();
    }
}

// Must directly follow the failed call, since another Windows call may overwrite the last error.
void ShowLastError()
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), 0x400, reinterpret_cast<char*>(&text), 0, nullptr);
    AfxMessageBox(text ? text : "", MB_OK | MB_ICONINFORMATION);
    if (text)
        LocalFree(text);
}

// ---- Data codes

void CWPAPI::WriteDataCode(uint16_t tag, const BYTE* block)
{
    // The block is a 32-bit payload length followed by the payload, which therefore starts at
    // block + 4.
    const uint32_t length = ReadAt<uint32_t>(block);
    // The code's size fields are 16 bits: a longer payload could never be read back.
    if (length > WP_DATA_CODE_MAX_PAYLOAD)
        AfxThrowNotSupportedException();
    if (g_wpVersion >= 8) {
        DeleteSelection();
        CWPTokenCall call(2);
        call.SetParam(0, 'U', 0, DWORD(tag));
        call.SetParam(1, '^', 0, block);
        call.Send(1062);
        return;
    }

    // The cast loses nothing only because of the length check above.
    const uint16_t codeSize = uint16_t(length + WP_DATA_CODE_OVERHEAD);
    const size_t total = 4 + sizeof kDocumentPrefix + codeSize;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, total);
    if (!memory)
        AfxThrowMemoryException();
    BYTE* out = static_cast<BYTE*>(GlobalLock(memory));
    if (!out) {
        GlobalFree(memory);
        AfxThrowMemoryException();
    }
    const uint32_t following = uint32_t(total - 4);
    memcpy(out, &following, 4);
    memcpy(out + 4, kDocumentPrefix, sizeof kDocumentPrefix);
    BYTE* code = out + 4 + sizeof kDocumentPrefix;
    code[0] = 0xE1;
    code[1] = 0x0B;
    memcpy(code + 2, &codeSize, 2);
    code[4] = code[5] = code[6] = 0;
    memcpy(code + 7, &tag, 2);
    memcpy(code + 9, block + 4, length);
    // The size is repeated behind the payload. For 100 bytes the code is 9 + 100 + 3 = 112 bytes
    // long, with the second size at 109 and the closing byte at 111.
    memcpy(code + 9 + length, &codeSize, 2);
    code[11 + length] = 0xE1;
    GlobalUnlock(memory);

    {
        // This scope ends before Paste, because WordPerfect cannot open the clipboard while it is
        // held here.
        CClipboard clipboard;
        BOOL handedOver = FALSE;  // the clipboard owns the memory once SetData succeeded
        try {
            clipboard.Open();
            clipboard.Empty();
            clipboard.SetData(DocumentClipboardFormat(), memory);
            handedOver = TRUE;
            clipboard.Close();
        } catch (CException*) {
            if (!handedOver)
                GlobalFree(memory);
            throw;
        }
    }
    Paste();
    CClipboard clipboard;
    clipboard.Open();
    // Emptied so that a later paste by the user does not insert the code again.
    clipboard.Empty();
    clipboard.Close();
}

BOOL CWPAPI::SelectNextDataCode()
{
    SetFindText(kFindDataCode);
    SetFindSelect();
    SetFindOption(FALSE);
    return FindNext();
}

BOOL CWPAPI::ReadDataCode(uint16_t tag, CFile& output)
{
    for (;;) {
        if (!SelectNextDataCode())
            return FALSE;
        CopySelection();
        CClipboard clipboard;
        clipboard.Open();
        HANDLE data = clipboard.GetData(DocumentClipboardFormat());
        ScanResult result;
        {
            // The lock has its own scope so that the memory is unlocked before Empty gives it back
            // to the system.
            CGlobalLock lock(data);
            if (!lock.data)
                AfxThrowMemoryException();
            result = ScanFragment(lock.data, GlobalSize(data), tag, output);
        }
        if (result == ScanResult::otherTag) {
            // Closed before the next round, whose copy needs the clipboard.
            clipboard.Close();
            continue;
        }
        if (result == ScanResult::found)
            clipboard.Empty();
        clipboard.Close();
        return result == ScanResult::found;
    }
}
