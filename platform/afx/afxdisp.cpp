/*
 * Calls members of automation objects through IDispatch, converting between C++ values and
 * VARIANTs. The property and method helpers all end in InvokeHelperV, which builds the arguments,
 * makes the call, turns failures into exceptions and stores the converted answer. Text is
 * converted between the ANSI code page and BSTRs on the way in and out. The driver holds one
 * interface pointer, and m_bAutoRelease decides whether letting go of it also releases it.
 */
#include "afxdisp.h"

#include <cstring>
#include <new>

COleBstr::COleBstr(const char* text)
{
    // Null text becomes an empty BSTR, not a null one.
    const char* source = text ? text : "";
    const int length = int(strlen(source));
    // The first call measures and the second converts. An empty string skips both, because
    // MultiByteToWideChar treats a length of 0 as an error. The terminator is not counted;
    // SysAllocStringLen adds its own.
    const int wide = length ? MultiByteToWideChar(CP_ACP, 0, source, length, nullptr, 0) : 0;
    m_bstr = SysAllocStringLen(nullptr, UINT(wide));
    if (!m_bstr)
        AfxThrowMemoryException();
    if (wide)
        MultiByteToWideChar(CP_ACP, 0, source, length, m_bstr, wide);
}

CString AfxStringFromBstr(BSTR bstr)
{
    // SysStringLen gives 0 for a null BSTR, so null and empty both yield empty text. The BSTR
    // remains the caller's to free.
    const int wide = int(SysStringLen(bstr));
    if (!wide)
        return CString();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, bstr, wide, nullptr, 0, nullptr, nullptr);
    CString text;
    char* buffer = text.GetBufferSetLength(bytes);
    WideCharToMultiByte(CP_ACP, 0, bstr, wide, buffer, bytes, nullptr, nullptr);
    text.ReleaseBuffer(bytes);
    return text;
}

// Takes over the three strings in info and frees them whether or not the exception object can be
// built.
void AfxThrowOleDispatchException(EXCEPINFO* info)
{
    // A server may postpone filling in the texts until asked, so this must run before they are
    // read.
    if (info->pfnDeferredFillIn) {
        info->pfnDeferredFillIn(info);
        info->pfnDeferredFillIn = nullptr;
    }
    COleDispatchException* e = nullptr;
    try {
        e = new COleDispatchException(AfxStringFromBstr(info->bstrDescription), info->dwHelpContext,
                                      info->wCode);
        // A server reports either wCode or scode; scode counts only when wCode is 0.
        e->m_scError = info->wCode ? 0 : info->scode;
        e->m_strSource = AfxStringFromBstr(info->bstrSource);
        e->m_strHelpFile = AfxStringFromBstr(info->bstrHelpFile);
    } catch (...) {
        // Running out of memory is held back here so that the strings below are still freed; the
        // memory exception follows after that.
        delete e;
        e = nullptr;
    }
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    info->bstrSource = info->bstrDescription = info->bstrHelpFile = nullptr;
    if (!e)
        AfxThrowMemoryException();
    throw e;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* error)
{
    // The old object goes first, so a failed creation leaves the driver empty.
    ReleaseDispatch();
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                  IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr)) {
        // Brings the object into the running state before it is asked for IDispatch.
        hr = OleRun(unknown);
        if (SUCCEEDED(hr))
            hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_lpDispatch));
        // The queried interface holds a reference of its own, so this one is dropped on success
        // and failure alike.
        unknown->Release();
    }
    if (FAILED(hr)) {
        m_lpDispatch = nullptr;
        if (error)
            error->m_sc = hr;
        return FALSE;
    }
    m_bAutoRelease = TRUE;
    return TRUE;
}

// Adds no reference: with autoRelease set, the driver takes over the caller's.
void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

// Nothing is released; any reference the driver owned is now the caller's to release.
LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH dispatch = m_lpDispatch;
    m_lpDispatch = nullptr;
    return dispatch;
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch && m_bAutoRelease)
        m_lpDispatch->Release();
    // Cleared even when not released, so a second call does nothing.
    m_lpDispatch = nullptr;
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtResult, void* result,
                                      const BYTE* paramInfo, ...)
{
    va_list args;
    va_start(args, paramInfo);
    try {
        InvokeHelperV(id, flags, vtResult, result, paramInfo, args);
    } catch (...) {
        // The argument list must be ended on the exception path too, before the exception goes on.
        va_end(args);
        throw;
    }
    va_end(args);
}

namespace {

// The argument block of one call. It owns the BSTRs it made from the caller's text; the
// caller's VARIANTs and by-reference targets stay the caller's.
class CallArguments {
public:
    static constexpr UINT maxArgs = 16;

    // Also runs when Build throws halfway. It looks at the marks, not the types, so slots not yet
    // filled are left alone.
    ~CallArguments()
    {
        for (UINT i = 0; i < maxArgs; ++i)
            if (m_owned[i])
                SysFreeString(m_args[i].bstrVal);
    }

    // Reads a zero-terminated list of type bytes, one per argument. With VT_I4, VT_BSTR, 0 the
    // count is 2; the long goes to slot 1 and the text to slot 0.
    void Build(const BYTE* paramInfo, va_list args)
    {
        const UINT count = paramInfo ? UINT(strlen(reinterpret_cast<const char*>(paramInfo))) : 0;
        if (count > maxArgs)
            AfxThrowOleException(DISP_E_BADPARAMCOUNT);
        for (UINT i = 0; i < count; ++i) {
            // Arguments travel in reverse order.
            VARIANT& arg = m_args[count - 1 - i];
            VariantInit(&arg);
            const BYTE code = paramInfo[i];
            // The 0x40 bit marks a by-reference argument: 0x43 is VT_I4 with the bit set and
            // becomes VT_BYREF | VT_I4, 0x4003.
            if (code & 0x40) {
                arg.vt = VARTYPE(VT_BYREF | (code & ~0x40));
                arg.byref = va_arg(args, void*);
                ++m_count;
                continue;
            }
            switch (code) {
            // A short is promoted to int in a variable argument list, so it must be fetched as
            // int.
            case VT_I2: arg.vt = VT_I2; arg.iVal = short(va_arg(args, int)); break;
            case VT_I4: arg.vt = VT_I4; arg.lVal = va_arg(args, long); break;
            case VT_BOOL:
                arg.vt = VT_BOOL;
                // Automation's true is -1, not 1, so the BOOL is mapped and not copied.
                arg.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_BSTR: {
                COleBstr text(va_arg(args, const char*));
                arg.vt = VT_BSTR;
                arg.bstrVal = text.Detach();
                // Marked after Detach, when the temporary no longer owns the string; without the
                // mark it would leak.
                m_owned[count - 1 - i] = true;
                break;
            }
            case VT_DISPATCH: arg.vt = VT_DISPATCH; arg.pdispVal = va_arg(args, LPDISPATCH); break;
            case VT_UNKNOWN: arg.vt = VT_UNKNOWN; arg.punkVal = va_arg(args, LPUNKNOWN); break;
            case VT_VARIANT: {
                const VARIANT* value = va_arg(args, const VARIANT*);
                arg = *value;  // by value: a shallow copy that the caller still owns
                break;
            }
            default: AfxThrowOleException(DISP_E_BADVARTYPE);
            }
            ++m_count;
        }
    }

    // The result points into this object, which must outlive the call.
    DISPPARAMS Params() { return DISPPARAMS{m_count ? m_args : nullptr, nullptr, m_count, 0}; }

private:
    VARIANT m_args[maxArgs];
    bool m_owned[maxArgs] = {};
    UINT m_count = 0;
};

// A failed member call, E_OUTOFMEMORY included, is the server's answer: the OLE exception with
// its code, not a memory shortage of this process.
[[noreturn]] void ThrowForStatus(HRESULT hr) { AfxThrowOleException(hr); }

}  // namespace

void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtResult, void* result,
                                       const BYTE* paramInfo, va_list args)
{
    if (!m_lpDispatch)
        AfxThrowOleException(E_UNEXPECTED);

    CallArguments arguments;
    arguments.Build(paramInfo, args);
    DISPPARAMS params = arguments.Params();
    // A property put must name its value argument DISPID_PROPERTYPUT. Reversal puts the last
    // argument in slot 0, where the named one is expected, so the new value comes last in
    // paramInfo.
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        params.cNamedArgs = 1;
        params.rgdispidNamedArgs = &named;
    }

    COleVariant answer;
    EXCEPINFO info{};
    UINT argError = 0;
    const HRESULT hr = m_lpDispatch->Invoke(id, IID_NULL, 0, flags, &params,
                                            vtResult == VT_EMPTY ? nullptr : &answer, &info, &argError);
    if (FAILED(hr)) {
        // The server's error texts are in info, and the function that throws also frees them.
        if (hr == DISP_E_EXCEPTION)
            AfxThrowOleDispatchException(&info);
        ThrowForStatus(hr);
    }
    if (vtResult == VT_EMPTY)
        return;

    // Converts in place when the server answers with another type, such as VT_I2 where VT_I4 was
    // wanted. A caller asking for VT_VARIANT gets the answer as it came.
    if (vtResult != VT_VARIANT && answer.vt != vtResult) {
        const HRESULT converted = VariantChangeType(&answer, &answer, 0, vtResult);
        if (FAILED(converted))
            ThrowForStatus(converted);
    }
    switch (vtResult) {
    case VT_I2: *static_cast<short*>(result) = answer.iVal; break;
    case VT_I4: *static_cast<long*>(result) = answer.lVal; break;
    case VT_BOOL: *static_cast<BOOL*>(result) = answer.boolVal != VARIANT_FALSE; break;
    case VT_BSTR: *static_cast<CString*>(result) = AfxStringFromBstr(answer.bstrVal); break;
    case VT_VARIANT:
        // The caller's VARIANT must be initialised beforehand, since its old content is cleared
        // here.
        VariantClear(static_cast<VARIANT*>(result));
        *static_cast<VARIANT*>(result) = answer.Detach();
        break;
    case VT_DISPATCH:
        *static_cast<LPDISPATCH*>(result) = answer.pdispVal;
        answer.vt = VT_EMPTY;  // the reference passes to the caller
        break;
    case VT_UNKNOWN:
        *static_cast<LPUNKNOWN*>(result) = answer.punkVal;
        answer.vt = VT_EMPTY;
        break;
    default: AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vtProp, void* value)
{
    InvokeHelper(id, DISPATCH_PROPERTYGET, vtProp, value, nullptr);
}

void COleDispatchDriver::SetProperty(DISPID id, VARTYPE vtProp, ...)
{
    // A one-argument type list: the property's type and the closing zero.
    BYTE paramInfo[2] = {BYTE(vtProp), 0};
    va_list args;
    va_start(args, vtProp);
    try {
        // An object is assigned by reference, other types by value. The new value is the one
        // variable argument, and text is passed as const char*.
        InvokeHelperV(id, vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT,
                      VT_EMPTY, nullptr, paramInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
