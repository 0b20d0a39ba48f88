// Automation client support: the dispatch driver, a self-clearing VARIANT and the argument-type
// strings of InvokeHelper.
//
// An argument-type string is a NUL-terminated list of bytes, one per argument, in call order:
// the VARTYPE of the argument, with 0x40 meaning "by reference" (VT_BYREF).
#pragma once

#include "afxexcept.h"

#include <oaidl.h>
#include <ole2.h>

#define VTS_NONE        ""
#define VTS_I2          "\x02"        // short
#define VTS_I4          "\x03"        // long
#define VTS_BSTR        "\x08"        // const char*, passed as a BSTR in the ANSI code page
#define VTS_DISPATCH    "\x09"        // LPDISPATCH
#define VTS_BOOL        "\x0B"        // BOOL, passed as VARIANT_BOOL (TRUE is -1)
#define VTS_VARIANT     "\x0C"        // const VARIANT*, passed by value (the caller keeps it)
#define VTS_UNKNOWN     "\x0D"        // LPUNKNOWN
#define VTS_PI2         "\x42"        // short*
#define VTS_PI4         "\x43"        // long*
#define VTS_PBSTR       "\x48"        // BSTR*: the server's string; the caller frees it
#define VTS_PBOOL       "\x4B"        // VARIANT_BOOL*
#define VTS_PVARIANT    "\x4C"        // VARIANT*: filled by the server; the caller clears it

// A VARIANT that clears itself. It is layout-compatible with VARIANT.
class COleVariant : public tagVARIANT {
public:
    COleVariant() { VariantInit(this); }
    ~COleVariant() { Clear(); }
    COleVariant(const COleVariant&) = delete;
    COleVariant& operator=(const COleVariant&) = delete;

    void Clear() { VariantClear(this); }
    // Hands the contents to the caller (who clears them) and leaves this empty.
    VARIANT Detach()
    {
        VARIANT v = *this;
        VariantInit(this);
        return v;
    }
};

// A BSTR owned for the length of a scope.
class COleBstr {
public:
    COleBstr() = default;
    // From single-byte text in the ANSI code page; raises the memory exception on failure.
    explicit COleBstr(const char* text);
    ~COleBstr() { SysFreeString(m_bstr); }
    COleBstr(const COleBstr&) = delete;
    COleBstr& operator=(const COleBstr&) = delete;

    BSTR Get() const { return m_bstr; }
    // For a BSTR out argument: frees what is held and answers where the server writes.
    BSTR* Out() { SysFreeString(m_bstr); m_bstr = nullptr; return &m_bstr; }
    BSTR Detach() { BSTR b = m_bstr; m_bstr = nullptr; return b; }

private:
    BSTR m_bstr = nullptr;
};

// Converts a BSTR (null counts as empty) to single-byte text in the ANSI code page.
CString AfxStringFromBstr(BSTR bstr);

// Turns the EXCEPINFO of a DISP_E_EXCEPTION into the framework's dispatch exception (deferred
// fill-in called first) and frees its strings. Does not return.
[[noreturn]] void AfxThrowOleDispatchException(EXCEPINFO* info);

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE)
        : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}
    ~COleDispatchDriver() { ReleaseDispatch(); }
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;

    // Creates the object (in-process or local server, started if need be) and takes its
    // IDispatch. FALSE on failure, with the status in `error` when given.
    BOOL CreateDispatch(REFCLSID clsid, COleException* error = nullptr);
    void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
    LPDISPATCH DetachDispatch();
    void ReleaseDispatch();

    // Calls member `id`. Arguments follow `paramInfo` (see VTS_*); `result` points at the result
    // in the form of `vtResult`: VT_EMPTY none, VT_I2 short, VT_I4 long, VT_BOOL BOOL, VT_BSTR
    // CString, VT_VARIANT an initialised VARIANT (cleared, then filled; the caller clears it),
    // VT_DISPATCH LPDISPATCH (the caller releases it). Raises COleDispatchException for
    // DISP_E_EXCEPTION, the memory exception for E_OUTOFMEMORY, else COleException with the
    // status. Everything it made is freed on every path.
    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtResult, void* result, const BYTE* paramInfo, ...);
    void InvokeHelperV(DISPID id, WORD flags, VARTYPE vtResult, void* result, const BYTE* paramInfo,
                       va_list args);
    void GetProperty(DISPID id, VARTYPE vtProp, void* value);
    void SetProperty(DISPID id, VARTYPE vtProp, ...);

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
