// Screen freeze, window hiding, field-code and dialog-field switches, the Word option.
#include "wordfreeze.h"

#include <exception>

namespace {

void SelectEmptyClip(HWND window)
{
    if (HDC dc = GetDC(window)) {
        HRGN empty = CreateRectRgn(0, 0, 0, 0);
        SelectClipRgn(dc, empty);
        DeleteObject(empty);
        ReleaseDC(window, dc);
    }
}

void RemoveClip(HWND window)
{
    if (HDC dc = GetDC(window)) {
        SelectClipRgn(dc, nullptr);
        ReleaseDC(window, dc);
    }
}
}  // namespace

// ---- CScreenFreezeWnd

BEGIN_MESSAGE_MAP(CScreenFreezeWnd, CWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CScreenFreezeWnd::~CScreenFreezeWnd()
{
    // Never destroys the window it borrowed.
    if (m_hWnd)
        UnsubclassWindow();
}

BOOL CScreenFreezeWnd::OnEraseBkgnd(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    SelectClipRgn(hdc, nullptr);
    HGDIOBJ old = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    RECT box;
    GetClipBox(hdc, &box);
    PatBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATCOPY);
    SelectObject(hdc, old);
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(hdc, empty);
    DeleteObject(empty);
    return TRUE;
}

// ---- CScreenFreeze

CScreenFreeze::CScreenFreeze(short mode)
{
    m_savedState = theWordAPI.GetScreenUpdating();
    theWordAPI.SetScreenUpdating(mode);
    if (mode == 1) {
        theWordAPI.WordCommand0299();
    } else if (mode == 0) {
        m_hFocus = GetFocus();
        if (m_wnd.SubclassWindow(m_hFocus))
            SelectEmptyClip(m_hFocus);
    }
}

CScreenFreeze::~CScreenFreeze()
{
    if (HWND window = m_wnd.GetSafeHwnd()) {
        RemoveClip(window);
        m_wnd.UnsubclassWindow();
    }
    RunRestore([&] { theWordAPI.SetScreenUpdating(m_savedState); });
}

// ---- CWindowHider

CWindowHider::CWindowHider(CWnd* window) : CWindowHider(window ? window->GetSafeHwnd() : nullptr) {}

CWindowHider::CWindowHider(HWND window) : m_hWnd(window)
{
    if (!m_hWnd || !IsWindow(m_hWnd)) {
        m_hWnd = nullptr;
        return;
    }
    GetWindowRect(m_hWnd, &m_rect);
    const int width = m_rect.right - m_rect.left;
    const int height = m_rect.bottom - m_rect.top;
    POINT at{m_rect.left + width / 2, m_rect.top + height / 2};
    if (HWND parent = GetParent(m_hWnd); parent && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &at);
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

CWindowHider::~CWindowHider()
{
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    POINT at{m_rect.left, m_rect.top};
    if (HWND parent = GetParent(m_hWnd); parent && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &at);
    SetWindowPos(m_hWnd, nullptr, at.x, at.y, m_rect.right - m_rect.left,
                 m_rect.bottom - m_rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- switches

CFieldCodeSwitch::CFieldCodeSwitch(BOOL show)
{
    m_bSaved = theWordAPI.AreFieldCodesShown();
    theWordAPI.ShowFieldCodes(show ? 1 : 0);
}

CFieldCodeSwitch::~CFieldCodeSwitch()
{
    RunRestore([&] { theWordAPI.ShowFieldCodes(m_bSaved ? 1 : 0); });
}

CDialogFieldSwitch::CDialogFieldSwitch(short value)
{
    m_nSaved = theWordAPI.GetDialogField(0x00CC, 39);
    theWordAPI.SetDialogField(0x00CC, 39, value);
}

CDialogFieldSwitch::~CDialogFieldSwitch()
{
    RunRestore([&] { theWordAPI.SetDialogField(0x00CC, 39, m_nSaved); });
}

// ---- the Word option behind the Application object

namespace {
[[noreturn]] void ThrowInvokeError(HRESULT hr, EXCEPINFO& info)
{
    if (hr == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        CString description;
        if (info.bstrDescription) {
            char text[1024] = {};
            WideCharToMultiByte(CP_ACP, 0, info.bstrDescription, -1, text, sizeof text - 1,
                                nullptr, nullptr);
            description = text;
        }
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        AfxThrowOleDispatchException(info.wCode, description, info.dwHelpContext);
    }
    AfxThrowOleException(hr);
}

// Invokes one member; the result (when wanted) is converted to `resultType`.
void Invoke(IDispatch* object, DISPID member, WORD flags, VARIANT* args, UINT argCount,
            VARIANT* result, VARTYPE resultType)
{
    DISPPARAMS params{args, nullptr, argCount, 0};
    DISPID named = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info{};
    UINT badArg = 0;
    VARIANT local;
    VariantInit(&local);
    HRESULT hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                result ? &local : nullptr, &info, &badArg);
    if (FAILED(hr))
        ThrowInvokeError(hr, info);
    if (result) {
        VariantInit(result);
        hr = VariantChangeType(result, &local, 0, resultType);
        VariantClear(&local);
        if (FAILED(hr))
            AfxThrowOleException(hr);
    }
}

// Property 2 of the Application object, then its item 1: the object that holds the option.
IDispatch* GetOptionItem(IDispatch* app, IDispatch*& holder)
{
    VARIANT object;
    Invoke(app, 2, DISPATCH_PROPERTYGET, nullptr, 0, &object, VT_DISPATCH);
    holder = object.pdispVal;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I2;
    index.iVal = 1;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_VARIANT | VT_BYREF;
    byRef.pvarVal = &index;
    VARIANT item;
    try {
        Invoke(holder, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &byRef, 1, &item,
               VT_DISPATCH);
    } catch (CException*) {
        VariantClear(&index);
        holder->Release();
        holder = nullptr;
        throw;
    }
    VariantClear(&index);
    return item.pdispVal;
}

void SetOption(IDispatch* item, BOOL on)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BOOL;
    value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    Invoke(item, 25, DISPATCH_PROPERTYPUT, &value, 1, nullptr, VT_EMPTY);
}

struct DispatchReleaser {
    IDispatch*& a;
    IDispatch*& b;
    ~DispatchReleaser()
    {
        if (b)
            b->Release();
        if (a)
            a->Release();
    }
};
}  // namespace

SuspendWordOption::SuspendWordOption()
{
    IDispatch* app = CWordApplication.m_lpDispatch;
    if (!app)
        return;
    IDispatch* holder = nullptr;
    IDispatch* item = nullptr;
    DispatchReleaser release{holder, item};
    item = GetOptionItem(app, holder);
    VARIANT value;
    Invoke(item, 25, DISPATCH_PROPERTYGET, nullptr, 0, &value, VT_BOOL);
    m_bSuspended = value.boolVal != VARIANT_FALSE;
    if (m_bSuspended)
        SetOption(item, FALSE);
}

void SuspendWordOption::RestoreWordOption() noexcept
{
    IDispatch* app = CWordApplication.m_lpDispatch;
    if (!app || !m_bSuspended)
        return;
    RunRestore([&] {
        IDispatch* holder = nullptr;
        IDispatch* item = nullptr;
        DispatchReleaser release{holder, item};
        item = GetOptionItem(app, holder);
        SetOption(item, TRUE);
    });
    m_bSuspended = FALSE;
}
