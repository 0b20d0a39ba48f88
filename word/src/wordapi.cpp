// The command buffer, Word's dispatcher and the exception that carries Word's errors.
#include "wordapi.h"

#include "wordres.h"

#include <cstdlib>

BOOL IsWordAfter7 = TRUE;

BOOL ReturnFalse() { return FALSE; }
BOOL ReturnFalse(const char*) { return FALSE; }

// ---- WDWordAPIException

namespace {
// Counts the live exception objects: the SetSelection fallback may make a second one.
int g_aliveExceptions = 0;
// Looked up at the first command and kept. While it is null each call looks again.
PFN_WDCOMMANDDISPATCH g_dispatch = nullptr;
}

WDWordAPIException::WDWordAPIException(short error) : m_nError(error) { ++g_aliveExceptions; }

WDWordAPIException::~WDWordAPIException() { --g_aliveExceptions; }

// True from construction until the object is deleted, so a handler that keeps a caught exception
// also keeps this true.
BOOL WDWordAPIException::IsAlive() { return g_aliveExceptions > 0; }

// For wdErrSilent it returns FALSE and leaves the buffer and help context untouched, so the caller
// has nothing to show.
BOOL WDWordAPIException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (m_nError == wdErrSilent)
        return FALSE;
    if (helpContext)
        *helpContext = 0;
    CString text;
    if (m_nError == wdErrDisk) {
        text.LoadString(IDS_WORD_DISK_ERROR);
    } else if (m_nError == wdErrNoCommandInterface) {
        text.LoadString(IDS_WORD_NO_COMMAND_INTERFACE);
    } else {
        CString format;
        format.LoadString(IDS_WORD_API_ERROR);
        text.Format(format, int(m_nError));
    }
    return CopyMessage(text, buffer, maxChars);
}

// Can return normally: while one exception object is alive no second is thrown. Code after a call
// must therefore cope with the failure itself, as DispatchString does by returning.
void ThrowWordAPIException(short error)
{
    if (WDWordAPIException::IsAlive())
        return;
    throw new WDWordAPIException(error);
}

// ---- a failed restore, held for the command

namespace {
CException* g_heldFailure = nullptr;
int g_restoring = 0;
}

// Takes ownership of `e`. The first failure is kept, and later ones are deleted.
void HoldWordFailure(CException* e)
{
    if (g_heldFailure)
        e->Delete();
    else
        g_heldFailure = e;
}

// Hands ownership to the caller and clears the slot, so a second call gives null.
CException* TakeHeldWordFailure()
{
    CException* e = g_heldFailure;
    g_heldFailure = nullptr;
    return e;
}

// Does nothing if no failure is held. The wrapper is thrown by value, so a handler for CException*
// does not catch it.
void ThrowHeldWordFailure()
{
    if (CException* e = TakeHeldWordFailure())
        throw WordHeldFailure{e};
}

// A counter and not a flag, so that these objects can nest.
RestoringWord::RestoringWord() { ++g_restoring; }
RestoringWord::~RestoringWord() { --g_restoring; }

// ---- binding of Word's exports

short CallWordCommandDispatch(short id, short dlgOption, short count, WORDOPERAND* args,
                              WORDOPERAND* result)
{
    // A held failure surfaces at the next command instead of letting it run. While a RestoringWord
    // lives the command goes through, so that restoring can continue.
    if (g_heldFailure && g_restoring == 0)
        ThrowHeldWordFailure();
    if (!g_dispatch)
        g_dispatch = reinterpret_cast<PFN_WDCOMMANDDISPATCH>(
            GetProcAddress(GetModuleHandleA(nullptr), "wdCommandDispatch"));
    // A process that is not Word has nothing to call: refuse rather than jump through null.
    if (!g_dispatch)
        return wdErrNoCommandInterface;
    return g_dispatch(id, dlgOption, count, args, result);
}

namespace {
// The IDispatch of the object that the main module's wdGetApplicationObject hands out, or null.
LPDISPATCH BindWordApplication()
{
    auto getApp = reinterpret_cast<PFN_WDGETAPPLICATIONOBJECT>(
        GetProcAddress(GetModuleHandleA(nullptr), "wdGetApplicationObject"));
    if (!getApp)
        return nullptr;
    IUnknown* app = getApp();
    if (!app)
        return nullptr;
    IDispatch* dispatch = nullptr;
    // The reference gained here passes to the COleDispatchDriver below, which releases it by
    // default.
    if (FAILED(app->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    return dispatch;
}
}  // namespace

// Static construction binds Word's Application object before wdAutoOpen runs.
COleDispatchDriver CWordApplication(BindWordApplication());
CWordAPI theWordAPI;

// ---- builders and dispatchers

CWordAPI::CWordAPI() { memset(&m_buffer, 0, sizeof m_buffer); }

// Must come before the Add calls, since it clears the operands and their count. Only a string
// result needs a buffer, which must last until the dispatch.
void CWordAPI::Init(short resultType, char* buffer, int bufferSize)
{
    memset(&m_buffer, 0, sizeof m_buffer);
    m_buffer.result.flags = uint16_t(resultType) & wdTypeMask;
    if (resultType == wdTypeString) {
        m_buffer.result.value.psz = buffer;
        m_buffer.result.bufferSize = uint16_t(bufferSize);
    }
}

WORDOPERAND& CWordAPI::Next(uint16_t type)
{
    // No call of the add-in comes near the limit; a full buffer is a programming error.
    if (m_buffer.count >= wdMaxOperands)
        AfxThrowNotSupportedException();
    WORDOPERAND& op = m_buffer.args[m_buffer.count++];
    // Overwrites the flags, so the dialog field builders add their mode bits afterwards.
    op.flags = type;
    return op;
}

void CWordAPI::AddShort(short value) { Next(wdTypeShort).value.s = value; }
void CWordAPI::AddLong(long value) { Next(wdTypeLong).value.l = value; }
void CWordAPI::AddDouble(double value) { Next(wdTypeDouble).value.d = value; }
// Only the pointer is stored, so the text must stay valid until the command is dispatched.
void CWordAPI::AddString(const char* text) { Next(wdTypeString).value.psz = const_cast<char*>(text); }

void CWordAPI::AddShortDlgField(short value, short fieldId, short mode)
{
    WORDOPERAND& op = Next(wdTypeShort);
    op.value.s = value;
    op.flags |= uint16_t((mode << wdModeShift) & wdModeMask);
    op.fieldId = uint16_t(fieldId);
}

void CWordAPI::AddStringDlgField(char* text, short fieldId, short mode, int bufferSize)
{
    WORDOPERAND& op = Next(wdTypeString);
    op.value.psz = text;
    op.flags |= uint16_t((mode << wdModeShift) & wdModeMask);
    op.fieldId = uint16_t(fieldId);
    op.bufferSize = uint16_t(bufferSize);
}

// wdErrIgnored is returned and not thrown. Any other error can also be returned, if
// ThrowWordAPIException held back because an exception is alive.
short CWordAPI::Dispatch(short id, short dlgOption, WORDOPERAND* result)
{
    const short error = CallWordCommandDispatch(id, dlgOption, m_buffer.count, m_buffer.args, result);
    if (error != 0 && error != wdErrIgnored)
        ThrowWordAPIException(error);
    return error;
}

void CWordAPI::DispatchString(short id, CString& text, int size, int retrySize)
{
    Init(wdTypeString, text.GetBuffer(size), size);
    // Bypasses Dispatch, which would throw on a buffer that is too small before the retry.
    short error = CallWordCommandDispatch(id, 0, 0, m_buffer.args, &m_buffer.result);
    if (error == wdErrBufferTooSmall) {
        text.ReleaseBuffer(0);
        // With no retry size given, a size of 256 becomes 512. There is one retry only.
        size = uint16_t(retrySize > 0 ? retrySize : size * 2);
        Init(wdTypeString, text.GetBuffer(size), size);
        error = CallWordCommandDispatch(id, 0, 0, m_buffer.args, &m_buffer.result);
    }
    if (error != 0) {
        // Leaves the text empty on failure, also when no exception is thrown. Here wdErrIgnored
        // counts as a failure.
        text.ReleaseBuffer(0);
        ThrowWordAPIException(error);
        return;
    }
    // Ends the text at the last byte, index 255 for a size of 256, so that ReleaseBuffer finds a
    // terminator within the buffer.
    text.GetBuffer(size)[size > 0 ? size - 1 : 0] = '\0';
    text.ReleaseBuffer();
}

// Returns Word's error for the caller to judge, though a held failure is still thrown.
short CWordAPI::CallDirect(short id, short dlgOption, WORDOPERAND* result)
{
    return CallWordCommandDispatch(id, dlgOption, m_buffer.count, m_buffer.args, result);
}

short CWordAPI::ShortResult(short id)
{
    Init(wdTypeShort);
    // The result lands in the same buffer that Init has just zeroed.
    Dispatch(id, 0, &m_buffer.result);
    return m_buffer.result.value.s;
}

long CWordAPI::LongResult(short id)
{
    Init(wdTypeLong);
    Dispatch(id, 0, &m_buffer.result);
    return m_buffer.result.value.l;
}

void CWordAPI::ShortCommand(short id, short value)
{
    Init(wdTypeNone);
    AddShort(value);
    Dispatch(id);
}

void CWordAPI::StringCommand(short id, const char* text)
{
    Init(wdTypeNone);
    AddString(text);
    Dispatch(id);
}
