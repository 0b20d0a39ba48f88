// The call block of one product command, its string copies and reply, the status check and
// WPAPIException, and the two string conversions.
#include "wpapi.h"

#include "wphandler.h"
#include "wpres.h"

#include <cstring>
#include <new>

namespace {
// Process-wide: TRUE from a WPAPIException's construction until it is reported or deleted.
BOOL g_wpExceptionAlive = FALSE;

// The fields are copied bytewise because some lie at offsets that do not suit their size, such as
// the u32 that Send writes at 0x0A.
template <class T>
T Read(const BYTE* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
void Write(BYTE* at, T value)
{
    memcpy(at, &value, sizeof value);
}

// These statuses do not raise an exception: Send returns them in its result, and the caller has to
// look at the low word to notice them.
BOOL IsAcceptedFailure(short status)
{
    return status == -92 || status == -94 || status == -96 || status == -97 || status == -98;
}
}  // namespace

// ---- WPAPIException

WPAPIException::WPAPIException(int status) : m_status(status) { g_wpExceptionAlive = TRUE; }

WPAPIException::~WPAPIException() { g_wpExceptionAlive = FALSE; }

BOOL WPAPIException::IsAlive() { return g_wpExceptionAlive; }

BOOL WPAPIException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    // Once the message has been asked for, the error counts as reported, and a later failure can
    // throw again even while this object still exists.
    g_wpExceptionAlive = FALSE;
    UINT id;
    switch (m_status) {
    case -99: id = IDS_WP_UNKNOWN_COMMAND; break;
    case -95: id = IDS_WP_INVALID_PARAMETER; break;
    case -94: id = IDS_WP_INVALID_FUNCTION; break;
    case -93: id = IDS_WP_FUNCTION_NOT_HANDLED; break;
    default: id = IDS_WP_UNKNOWN_ERROR; break;
    }
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxChars == 0)
        return TRUE;
    try {
        CString format;
        format.LoadString(id);
        CString text;
        text.Format(format, m_status);
        lstrcpynA(buffer, text, int(maxChars));
    } catch (...) {
        // A failure while building the text must not replace the error being reported; the caller
        // gets an empty message and still TRUE.
        buffer[0] = '\0';
    }
    return TRUE;
}

// Can return normally: while an earlier exception is alive nothing is thrown, and Send then hands
// the failing result to its caller. This matters for commands sent from destructors during
// unwinding, where a second exception leaving the destructor would end the process.
void ThrowWPAPIException(int status)
{
    if (g_wpExceptionAlive)
        return;
    WPAPIException* e = AfxCatchBadAlloc([&] { return new WPAPIException(status); });
    throw e;
}

// ---- CWPTokenCall

CWPTokenCall::CWPTokenCall(int paramCount) : m_paramCount(uint16_t(paramCount))
{
    // Room for the parameters and for two more of their size, all zeroed by the trailing
    // parentheses, so a parameter that is never set goes out as zeros.
    const size_t size = (size_t(m_paramCount) + 2) * wpblock::kParamSize;
    m_block = AfxCatchBadAlloc([&] { return new BYTE[size](); });
    Write<uint32_t>(m_block + wpblock::kCount, m_paramCount);
}

// The block holds bare addresses of the string copies, so the copies live as long as the call
// object. The reply is not freed here but handed back to the window by message; text taken from it
// earlier is a CString and stays valid.
CWPTokenCall::~CWPTokenCall()
{
    for (void* copy : m_copies)
        ::operator delete(copy);
    if (m_reply)
        ::SendMessageA(g_wpWindow, WM_WP_RELEASE_REPLY, 0, reinterpret_cast<LPARAM>(m_reply));
    delete[] m_block;
}

// For 'J' and the string types, value is an address, not the value itself. 'J' reads eight bytes
// there and splits them into the low and high fields. Strings are copied and the copy's address is
// stored, so the caller's buffer may go away before Send: "Smith" under 'N' becomes a copy of 6
// bytes, under 'Q' one of 6 WPCHARs. A null string stays 0, and other types store value unchanged.
void CWPTokenCall::SetParam(int index, char type, uint16_t flags, DWORD value)
{
    // Valid indexes run from 0 to the count given to the constructor less one; anything else would
    // write outside the block's parameters.
    if (index < 0 || index >= m_paramCount)
        AfxThrowNotSupportedException();
    BYTE* param = m_block + wpblock::kParams + size_t(index) * wpblock::kParamSize;
    Write<uint32_t>(param + wpblock::kType, uint8_t(type));
    Write<uint16_t>(param + wpblock::kFlags, flags);
    const void* source = reinterpret_cast<const void*>(uintptr_t(value));
    DWORD stored = value;
    DWORD high = 0;
    switch (type) {
    case 'J':
        memcpy(&stored, source, 4);
        memcpy(&high, static_cast<const BYTE*>(source) + 4, 4);
        break;
    case 'N': case 'O': case 'P': case 'V':
        if (source) {
            const size_t bytes = strlen(static_cast<const char*>(source)) + 1;
            // The list grows before the copy is allocated, so that push_back cannot throw and
            // leave the copy without an owner.
            AfxCatchBadAlloc([&] { m_copies.reserve(m_copies.size() + 1); });
            void* copy = AfxCatchBadAlloc([&] { return ::operator new(bytes); });
            memcpy(copy, source, bytes);
            m_copies.push_back(copy);
            stored = DWORD(uintptr_t(copy));
        }
        break;
    case 'Q': case 'R':
        if (source) {
            const WPSharedCode& code = SharedCode();
            const auto* text = static_cast<const WPCHAR*>(source);
            const size_t bytes = (size_t(code.WStrLen(text)) + 1) * sizeof(WPCHAR);
            AfxCatchBadAlloc([&] { m_copies.reserve(m_copies.size() + 1); });
            void* copy = AfxCatchBadAlloc([&] { return ::operator new(bytes); });
            code.WStrCpy(static_cast<WPCHAR*>(copy), text);
            m_copies.push_back(copy);
            stored = DWORD(uintptr_t(copy));
        }
        break;
    default:
        break;
    }
    Write<uint32_t>(param + wpblock::kValue, stored);
    Write<uint32_t>(param + wpblock::kValueHigh, high);
}

DWORD CWPTokenCall::Send(uint16_t token)
{
    Write<uint32_t>(m_block + 0x00, 0);
    Write<uint32_t>(m_block + 0x04, 0);
    Write<uint16_t>(m_block + wpblock::kSenderAtom, g_ownAtom);
    Write<uint32_t>(m_block + 0x0A, 0);
    Write<uint16_t>(m_block + wpblock::kWpAtom, g_wpAtom);
    Write<uint16_t>(m_block + 0x10, 0);
    Write<uint16_t>(m_block + wpblock::kToken, token);
    Write<uint32_t>(m_block + 0x18, 0);
    Write<uint32_t>(m_block + 0x1C, 0);

    // The receiver gets the address of m_reply and can fill it in. SendMessage returns only after
    // the message is handled, so this local structure lives long enough.
    WPTOKENSEND send{m_block, &m_reply};
    const DWORD result = DWORD(::SendMessageA(g_wpWindow, WM_WP_TOKEN, 0, reinterpret_cast<LPARAM>(&send)));
    // The status is the low word read as signed: 0xFFA3 is -93 and throws, while 0xFFA4 is -92, an
    // accepted failure, and is returned.
    const short status = short(LOWORD(result));
    if (status < 0 && !IsAcceptedFailure(status))
        ThrowWPAPIException(status);
    return result;
}

// A missing reply also gives 0, so the result alone does not tell it from a reply whose number is
// 0.
long CWPTokenCall::ReplyNumber() const
{
    return m_reply ? Read<int32_t>(m_reply + wpblock::kReplyNumber) : 0;
}

CString CWPTokenCall::ReplyText() const
{
    if (!m_reply)
        return CString();
    return WPStringToAnsi(reinterpret_cast<const WPCHAR*>(m_reply + wpblock::kReplyText));
}

CString CWPTokenCall::ReplyAnsiText() const
{
    if (!m_reply)
        return CString();
    return CString(reinterpret_cast<const char*>(m_reply + wpblock::kReplyText));
}

// ---- String conversions

CString AnsiToWPString(const char* text)
{
    // Two bytes for each source byte and two for the terminator: "abc" takes 8 bytes, a null text
    // 2. The returned CString's length counts these bytes, zeros included, so it is a byte
    // container and not readable ANSI text.
    const int size = 2 * (text ? int(strlen(text)) : 0) + 2;
    CString out;
    char* buffer = AfxCatchBadAlloc([&] { return out.GetBufferSetLength(size); });
    memset(buffer, 0, size_t(size));
    if (text)
        SharedCode().AzToWz(text, reinterpret_cast<WPCHAR*>(buffer));
    return out;
}

CString WPStringToAnsi(const WPCHAR* text)
{
    if (!text)
        return CString();
    const WPSharedCode& code = SharedCode();
    const int length = code.WStrLen(text);
    CString out;
    char* buffer = AfxCatchBadAlloc([&] { return out.GetBuffer(length + 1); });
    // ReleaseBuffer finds the length by looking for the terminator. One is set at the start, in
    // case the conversion writes nothing, and one at the end of the buffer, to bound the search.
    buffer[0] = '\0';
    code.WzToAz(text, buffer);
    buffer[length] = '\0';
    out.ReleaseBuffer();
    return out;
}
