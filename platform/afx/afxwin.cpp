/*
 * Ties window handles to CWnd objects and turns window messages into calls of their handlers. Each
 * thread using it has a ThreadState, reached through State(), with the handle maps, the window
 * being created and the current message. CreateEx sets a hook that attaches the object before the
 * window's first message. From then on AfxWndProc finds the object by handle and calls WindowProc,
 * which searches the message maps and otherwise passes the message to the previous window
 * procedure. WM_NCDESTROY ends the link. The window helpers and the GDI and device context
 * wrappers follow.
 */
#include "afxwin.h"

#include <cstdio>
#include <new>
#include <unordered_map>

#include "afxdd.h"

namespace {

// State is per thread because a window's messages arrive on the thread that created it; the maps
// therefore need no lock. Objects in permanent belong to other code, those in temporary to this
// block.
struct ThreadState {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, CWnd*> temporary;  // owned wrappers of foreign windows
    CWnd* wndInit = nullptr;                     // the window CreateEx is making
    HHOOK createHook = nullptr;
    MSG current{};                               // the message of the innermost AfxWndProc
    char className[64] = {};                     // the last name AfxRegisterWndClass made
    void* sheetInit = nullptr;                   // the property sheet being created

    ~ThreadState()
    {
        for (auto& [hwnd, wnd] : temporary) {
            // With a null handle the CWnd destructor ends at its first test and leaves the foreign
            // window alone.
            wnd->m_hWnd = nullptr;
            delete wnd;
        }
    }
};

// A slot of the system's own, freed at unload. The compiler's thread_local takes a slot and
// thread bookkeeping at each load that no unload gives back (and one with a destructor keeps
// the library loaded), so that a host that loads and unloads an add-in runs out of them.
DWORD g_stateSlot = TLS_OUT_OF_INDEXES;

// Makes the thread's block on first use, so callers need no setup. Throws std::bad_alloc when no
// slot can be had.
ThreadState& State()
{
    if (g_stateSlot == TLS_OUT_OF_INDEXES) {
        g_stateSlot = TlsAlloc();
        if (g_stateSlot == TLS_OUT_OF_INDEXES)
            throw std::bad_alloc();
    }
    auto* state = static_cast<ThreadState*>(TlsGetValue(g_stateSlot));
    if (!state) {
        state = new ThreadState;
        TlsSetValue(g_stateSlot, state);
    }
    return *state;
}

// Finds the module by the address of this function, without adding a reference that would keep it
// loaded. Window classes and windows are created under this module, whatever AfxSetResourceHandle
// has chosen for resources.
HINSTANCE CodeModule()
{
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&CodeModule), &self);
    return self;
}

// Temporary wrappers of windows that have gone are dropped once the map grows.
void PurgeTemporaries(ThreadState& state)
{
    // The scan costs a system call for each entry, so small maps are left alone. Wrappers of live
    // windows stay, even beyond 64.
    if (state.temporary.size() < 64)
        return;
    for (auto it = state.temporary.begin(); it != state.temporary.end();) {
        if (!IsWindow(it->first)) {
            it->second->m_hWnd = nullptr;
            delete it->second;
            it = state.temporary.erase(it);
        } else {
            ++it;
        }
    }
}

// CException objects are thrown by pointer, so the catcher releases them with Delete. A
// CUserException ends the handler without a message.
void ReportHandlerException(CException* e)
{
    if (!dynamic_cast<CUserException*>(e))
        e->ReportError();
    e->Delete();
}

// The system calls this before the new window gets any message, so subclassing here lets the
// object see WM_NCCREATE and WM_CREATE too.
LRESULT CALLBACK CreateHookProc(int code, WPARAM wp, LPARAM lp)
{
    ThreadState& state = State();
    if (code == HCBT_CREATEWND && state.wndInit) {
        CWnd* wnd = state.wndInit;
        // Cleared first, so that windows created while this one handles its creation are not
        // attached to the same object.
        state.wndInit = nullptr;
        wnd->SubclassWindow(reinterpret_cast<HWND>(wp));
    }
    return CallNextHookEx(state.createHook, code, wp, lp);
}

}  // namespace

// Frees the calling thread's block and then the slot, in that order, because the block is found
// through the slot. Wrappers from FromHandle are gone afterwards.
void AfxTermThreadState()
{
    if (g_stateSlot == TLS_OUT_OF_INDEXES)
        return;
    delete static_cast<ThreadState*>(TlsGetValue(g_stateSlot));
    TlsFree(g_stateSlot);
    g_stateSlot = TLS_OUT_OF_INDEXES;
}

// Returned by reference so that the property sheet code can set, save and restore the slot; the
// void pointer keeps the sheet type out of this file.
void*& AfxThreadSheetInit() { return State().sheetInit; }

namespace {
// Goes from FALSE to TRUE and is not cleared again.
BOOL g_processEnding = FALSE;
}  // namespace

BOOL AfxProcessEnding() { return g_processEnding; }
void AfxSetProcessEnding() { g_processEnding = TRUE; }

// --- handle map ---

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    ThreadState& state = State();
    auto it = state.permanent.find(hwnd);
    return it == state.permanent.end() ? nullptr : it->second;
}

// Gives the attached object if there is one, else a temporary wrapper that is reused for the same
// handle. Do not store the result: a wrapper may be deleted by a later FromHandle call once its
// window has gone.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    ThreadState& state = State();
    auto it = state.temporary.find(hwnd);
    if (it != state.temporary.end())
        return it->second;
    // Purging before the new wrapper is added means that the pointer about to be returned cannot
    // be among those deleted.
    PurgeTemporaries(state);
    CWnd* wnd = new CWnd;
    wnd->m_hWnd = hwnd;
    state.temporary.emplace(hwnd, wnd);
    return wnd;
}

// Records the link only; the window's messages still go to its own procedure. SubclassWindow is
// what reroutes them. Fails for a null handle or an object that already has a window.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd)
        return FALSE;
    State().permanent[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        ThreadState& state = State();
        auto it = state.permanent.find(hwnd);
        // Removes the entry only if it is ours, since a temporary wrapper or an object replaced in
        // the map has none.
        if (it != state.permanent.end() && it->second == this)
            state.permanent.erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

// Attaches first and swaps the procedure second, because AfxWndProc needs the map entry as soon as
// a message arrives. The old procedure is kept in m_pfnSuper for default handling.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!Attach(hwnd))
        return FALSE;
    auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (!old) {
        Detach();
        return FALSE;
    }
    // Storing AfxWndProc as its own predecessor would make DefWindowProc call it without end.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = ::GetDlgItem(parent->m_hWnd, int(id));
    return control && SubclassWindow(control);
}

// Gives the window its earlier procedure back and returns the handle, leaving the window itself
// alive.
HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd && m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Destroys a live window that was subclassed; one that was merely attached is only let go. The
// derived parts of the object are already gone here, so virtual calls during the destruction reach
// CWnd's versions. A class that must handle WM_DESTROY itself has to destroy its window earlier.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        if (IsWindow(m_hWnd) && m_pfnSuper) {
            HWND hwnd = m_hWnd;
            ::DestroyWindow(hwnd);
            if (m_hWnd)  // not routed to us any more
                UnsubclassWindow();
        } else {
            // Covers windows already gone and windows owned by others, such as a property sheet's.
            Detach();
        }
    }
}

// --- creation ---

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // The name lives in a per-thread buffer that the next call overwrites, so use or copy it at
    // once.
    char* name = State().className;
    // Built from the style and the handles, so equal requests give the same name and share one
    // registered class.
    snprintf(name, sizeof State().className, "Lq5Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
             static_cast<void*>(background), static_cast<void*>(icon));
    HINSTANCE module = CodeModule();
    WNDCLASSA wc{};
    if (!GetClassInfoA(module, name, &wc)) {
        wc.style = classStyle;
        // Messages reach an object through subclassing, not through the class, and DefWindowProcA
        // then becomes its m_pfnSuper.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = module;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        if (!RegisterClassA(&wc))
            return nullptr;
    }
    return name;
}

// Creates the window with a thread-local CBT hook in place, so that the object is attached from
// the start. On failure the object is left without a handle and can be used again.
BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param)
{
    if (m_hWnd)
        return FALSE;
    if (!className)
        className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    if (!className)
        return FALSE;
    ThreadState& state = State();
    state.wndInit = this;
    // A handler may create further windows while this one is being created, so the outer hook is
    // saved and put back.
    HHOOK outer = state.createHook;
    state.createHook = SetWindowsHookExA(WH_CBT, &CreateHookProc, nullptr, GetCurrentThreadId());
    HWND hwnd = CreateWindowExA(exStyle, className, windowName, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top,
                                parent ? parent->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(UINT_PTR(id)), CodeModule(), param);
    UnhookWindowsHookEx(state.createHook);
    state.createHook = outer;
    state.wndInit = nullptr;
    if (!hwnd) {
        if (m_hWnd)  // attached by the hook, then destroyed during creation
            Detach();
        return FALSE;
    }
    if (!m_hWnd)  // another hook kept ours from seeing the creation
        SubclassWindow(hwnd);
    return m_hWnd == hwnd;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id)
{
    // WS_CHILD is added in any case; use CreateEx for top-level windows.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Read before the call: for a subclassed window, WM_NCDESTROY clears m_pfnSuper, and
    // PostNcDestroy may delete this object.
    const bool routed = m_pfnSuper != nullptr;
    HWND hwnd = m_hWnd;
    const BOOL done = ::DestroyWindow(hwnd);
    // When routed is true, no member is read after the destruction. An unrouted window gets no
    // such cleanup, so it is detached here.
    if (!routed && m_hWnd == hwnd)
        Detach();
    return done;
}

// --- message handling ---

IMPLEMENT_DYNAMIC(CWnd, CObject)

const MSG* AfxGetCurrentMessage() { return &State().current; }

// The window procedure of every subclassed window. It records the message for Default(), calls the
// object, and ends the link after WM_NCDESTROY, the last message a window receives.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // A window with no object on this thread gets the system's default handling.
    if (!wnd)
        return DefWindowProcA(hwnd, msg, wp, lp);
    ThreadState& state = State();
    // Handlers can send messages that re-enter this function; restoring the saved one keeps
    // Default() correct after such a nested call.
    const MSG saved = state.current;
    state.current = MSG{hwnd, msg, wp, lp, 0, {0, 0}};
    LRESULT result = 0;
    // Exceptions are stopped here because they must not unwind through the system code that called
    // this procedure. The message then answers 0.
    try {
        result = wnd->WindowProc(msg, wp, lp);
    } catch (CException* e) {
        ReportHandlerException(e);
    } catch (const std::bad_alloc&) {
        // Built on the stack, since the heap has just run out.
        CMemoryException memory;
        memory.ReportError();
    } catch (...) {
        AfxMessageBox(AFX_IDS_UNKNOWN_ERROR, MB_OK | MB_ICONSTOP);
    }
    state.current = saved;
    // The handle test skips objects that a handler has already detached.
    if (msg == WM_NCDESTROY && wnd->m_hWnd == hwnd) {
        wnd->UnsubclassWindow();
        // Comes last because an override may delete the object; wnd is not used after it.
        wnd->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (!OnWndMsg(msg, wp, lp, &result))
        result = DefWindowProc(msg, wp, lp);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, msg, wp, lp);
    return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

// Passes on the message with its original parameters, even if the handler has changed its own
// copies. Meaningful only inside a handler.
LRESULT CWnd::Default()
{
    const MSG& m = State().current;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// The root of the message maps: it has no entries and no base map, so each walk up the chain ends
// here.
const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Returns TRUE when a handler took the message, else WindowProc goes on to default handling.
// WM_COMMAND and WM_NOTIFY have searches of their own, because their entries also match on code
// and id.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (msg == WM_COMMAND) {
        if (OnCommand(wp, lp)) {
            *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    if (msg == WM_NOTIFY)
        return OnNotify(wp, lp, result);
    if (msg == WM_DRAWITEM && lp) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // For a menu item, hwndItem holds a menu handle, so it must not be looked up as a window.
        if (item->CtlType != ODT_MENU) {
            CWnd* child = FromHandlePermanent(item->hwndItem);
            // An owner-drawn control with an object gets the first chance to draw itself, before
            // the parent's map.
            if (child && child != this && child->OnChildNotify(msg, wp, lp, result))
                return TRUE;
        }
    }
    // Goes from the most derived class to the base, and the first match wins, so a derived entry
    // hides the base's.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == msg && msg != WM_COMMAND && msg != WM_NOTIFY)
                return DispatchEntry(e, msg, wp, lp, result);
        }
    }
    return FALSE;
}

// Offers a control's notification to the control's own object first, then searches the map for the
// code and an id range. A click (code 0) on control 1001 has wp 0x000003E9; code 0x0300 from it
// has wp 0x030003E9.
BOOL CWnd::OnCommand(WPARAM wp, LPARAM lp)
{
    const UINT id = LOWORD(wp);
    HWND control = reinterpret_cast<HWND>(lp);
    // Menu and accelerator commands count as plain commands (code 0).
    const UINT code = control ? HIWORD(wp) : 0;
    if (control) {
        CWnd* child = FromHandlePermanent(control);
        LRESULT ignored = 0;
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wp, lp, &ignored))
            return TRUE;
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == WM_COMMAND && e->nCode == code && id >= e->nID && id <= e->nLastID) {
                LRESULT ignored = 0;
                DispatchEntry(e, WM_COMMAND, wp, lp, &ignored);
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Runs a command by id and code without a window message, along the same maps as OnCommand but
// without asking a child control. For CN_UPDATE_COMMAND_UI, extra must be the CCmdUI, which
// reaches the handler through the lParam.
BOOL CWnd::OnCmdMsg(UINT id, int code, void* extra)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == WM_COMMAND && e->nCode == UINT(code) && id >= e->nID && id <= e->nLastID) {
                LRESULT ignored = 0;
                if (code == CN_UPDATE_COMMAND_UI) {
                    auto* cmdUI = static_cast<CCmdUI*>(extra);
                    if (!cmdUI)
                        return FALSE;
                    cmdUI->m_bEnableChanged = FALSE;
                    DispatchEntry(e, WM_COMMAND, 0, reinterpret_cast<LPARAM>(cmdUI), &ignored);
                    return TRUE;
                }
                DispatchEntry(e, WM_COMMAND, MAKEWPARAM(id, code), 0, &ignored);
                return TRUE;
            }
        }
    }
    return FALSE;
}

// m_nID must be set before the call. The result tells whether the target has an update handler for
// that id; m_bEnableChanged then tells whether the handler set the enabled state.
BOOL CCmdUI::DoUpdate(CWnd* target)
{
    m_bEnableChanged = FALSE;
    return target && target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lp, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lp);
    if (!header)
        return FALSE;
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            // Entries match on the notification code and on the sender's id within nID to nLastID,
            // both ends included.
            if (e->nMessage == WM_NOTIFY && e->nCode == header->code && header->idFrom >= e->nID &&
                header->idFrom <= e->nLastID)
                return DispatchEntry(e, WM_NOTIFY, 0, lp, result);
        }
    }
    return FALSE;
}

// FALSE leaves the notification to the parent; a control class overrides this to handle its own.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to its window and then to each parent until one takes it. Windows without an
// attached object are passed over. For a popup, GetParent gives the owner, so the walk can go on
// beyond a dialog.
BOOL AfxPreTranslateMessage(MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
    }
    return FALSE;
}

// Casts the stored pointer back to the type named by nSig and unpacks wp and lp to fit. The
// entry's signature must match the real handler, or the call gets wrong arguments. Handlers
// without a result leave 0 in *result.
bool CWnd::DispatchEntry(const AFX_MSGMAP_ENTRY* e, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    LRESULT r = 0;
    switch (e->nSig) {
    case AfxSig_vv:
        (this->*e->pfn)();
        break;
    case AfxSig_lwl:
        r = (this->*reinterpret_cast<AFX_PMSG_lwl>(e->pfn))(wp, lp);
        break;
    case AfxSig_notify:
        (this->*reinterpret_cast<AFX_PMSG_notify>(e->pfn))(reinterpret_cast<NMHDR*>(lp), &r);
        break;
    // The halves of lp are signed here: 0xFFFB arrives as -5, as coordinates left of or above the
    // origin need. The vwww case passes the same bits as 65531.
    case AfxSig_vwii:
        (this->*reinterpret_cast<AFX_PMSG_vwii>(e->pfn))(UINT(wp), short(LOWORD(lp)), short(HIWORD(lp)));
        break;
    case AfxSig_vwp:
        (this->*reinterpret_cast<AFX_PMSG_vwp>(e->pfn))(UINT(wp), CPoint(lp));
        break;
    case AfxSig_bWww:
        r = (this->*reinterpret_cast<AFX_PMSG_bWww>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wp)),
                                                            LOWORD(lp), HIWORD(lp));
        break;
    // The device context is lent for this message only, so it is detached before the local CDC
    // goes.
    case AfxSig_bD: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wp));
        r = (this->*reinterpret_cast<AFX_PMSG_bD>(e->pfn))(&dc);
        dc.Detach();
        break;
    }
    case AfxSig_vwww:
        (this->*reinterpret_cast<AFX_PMSG_vwww>(e->pfn))(UINT(wp), LOWORD(lp), HIWORD(lp));
        break;
    // The upper half of wp is signed. The window is null when lp is 0, since FromHandle passes
    // null through.
    case AfxSig_vwwW:
        (this->*reinterpret_cast<AFX_PMSG_vwwW>(e->pfn))(LOWORD(wp), short(HIWORD(wp)),
                                                        FromHandle(reinterpret_cast<HWND>(lp)));
        break;
    case AfxSig_is:
        r = (this->*reinterpret_cast<AFX_PMSG_is>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lp));
        break;
    case AfxSig_bs:
        r = (this->*reinterpret_cast<AFX_PMSG_bs>(e->pfn))(reinterpret_cast<LPCREATESTRUCT>(lp));
        break;
    case AfxSig_vW:
        (this->*reinterpret_cast<AFX_PMSG_vW>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wp)));
        break;
    case AfxSig_vw:
        (this->*reinterpret_cast<AFX_PMSG_vw>(e->pfn))(UINT_PTR(wp));
        break;
    case AfxSig_vwl:
        (this->*reinterpret_cast<AFX_PMSG_vwl>(e->pfn))(UINT(wp), lp);
        break;
    case AfxSig_vws:
        (this->*reinterpret_cast<AFX_PMSG_vws>(e->pfn))(UINT(wp), reinterpret_cast<LPCSTR>(lp));
        break;
    case AfxSig_bwsp:
        r = (this->*reinterpret_cast<AFX_PMSG_bwsp>(e->pfn))(LOWORD(wp), short(HIWORD(wp)), CPoint(lp));
        break;
    case AfxSig_vMMI:
        (this->*reinterpret_cast<AFX_PMSG_vMMI>(e->pfn))(reinterpret_cast<MINMAXINFO*>(lp));
        break;
    case AfxSig_hDWw: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wp));
        // The WM_CTLCOLOR messages are consecutive, so the difference gives the control kind:
        // WM_CTLCOLORSTATIC 0x0138 minus 0x0132 is 6.
        r = reinterpret_cast<LRESULT>((this->*reinterpret_cast<AFX_PMSG_hDWw>(e->pfn))(
            &dc, FromHandle(reinterpret_cast<HWND>(lp)), msg - WM_CTLCOLORMSGBOX));
        dc.Detach();
        break;
    }
    case AfxSig_vOWNER:
        (this->*reinterpret_cast<AFX_PMSG_vOWNER>(e->pfn))(int(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
        // Tells the sender that the item was drawn, since the handler itself returns nothing.
        r = TRUE;
        break;
    case AfxSig_vWp:
        (this->*reinterpret_cast<AFX_PMSG_vWp>(e->pfn))(FromHandle(reinterpret_cast<HWND>(wp)), CPoint(lp));
        break;
    case AfxSig_wv:
        r = LRESULT((this->*reinterpret_cast<AFX_PMSG_wv>(e->pfn))());
        break;
    case AfxSig_cmdui:
        (this->*reinterpret_cast<AFX_PMSG_cmdui>(e->pfn))(reinterpret_cast<CCmdUI*>(lp));
        break;
    default:
        // An unknown signature counts as unhandled, so an ordinary message still gets default
        // handling.
        return false;
    }
    *result = r;
    return true;
}

// --- window operations ---

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    const DWORD style = GetStyle();
    // Removal comes before adding, so a bit in both masks ends up set: 0x10 with remove 0x30 and
    // add 0x20 gives 0x20.
    const DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, LONG(changed));
    // Some style changes show only after SetWindowPos, for example with SWP_FRAMECHANGED;
    // position, size and order stay as they are.
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = ::GetWindowTextLengthA(m_hWnd);
    char* buffer = text.GetBuffer(length);
    // The size passed includes the NUL. The earlier length may be an overestimate, so the count
    // really copied sets the final length.
    const int got = ::GetWindowTextA(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer(got);
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    HWND control = ::GetDlgItem(m_hWnd, id);
    if (!control) {
        text.Empty();
        return 0;
    }
    FromHandle(control)->GetWindowText(text);
    return text.GetLength();
}

// Maps both corners in one call, which lets the system keep left and right in order for a mirrored
// window.
void CWnd::ScreenToClient(RECT* r) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::ClientToScreen(RECT* r) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

// Climbs through owners as well as parents, so for an owned dialog the result is the window at the
// root of the owner chain.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND top = m_hWnd;
    while (HWND up = ::GetParent(top))
        top = up;
    return FromHandle(top);
}

// Centres a child in its parent's client area, or over alternateOwner. A top-level window is
// centred over its owner when that is visible and not minimised, otherwise on the monitor's work
// area.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    const DWORD style = GetStyle();
    HWND center = alternateOwner ? alternateOwner->m_hWnd
                                 : (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect area;
    if (style & WS_CHILD) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
        // A child is positioned in its parent's client coordinates, so another window's screen
        // rectangle has to be mapped to them.
        if (center && center != ::GetParent(m_hWnd)) {
            ::GetWindowRect(center, &area);
            ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&area), 2);
        }
    } else {
        MONITORINFO info{sizeof info};
        HMONITOR monitor = MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST);
        GetMonitorInfoA(monitor, &info);
        area = info.rcWork;
        if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
            CRect owner;
            ::GetWindowRect(center, &owner);
            area = owner;
        }
        // Stay on the work area.
        CRect self;
        GetWindowRect(&self);
        int x = (area.left + area.right) / 2 - self.Width() / 2;
        int y = (area.top + area.bottom) / 2 - self.Height() / 2;
        const CRect work = info.rcWork;
        // The left and top limits are applied last, so an oversized window keeps its caption
        // reachable: width 2000 on a work area from 0 to 1920 gives x = -80, then 0.
        if (x + self.Width() > work.right) x = work.right - self.Width();
        if (x < work.left) x = work.left;
        if (y + self.Height() > work.bottom) y = work.bottom - self.Height();
        if (y < work.top) y = work.top;
        ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CRect self;
    GetWindowRect(&self);
    const int x = (area.left + area.right) / 2 - self.Width() / 2;
    const int y = (area.top + area.bottom) / 2 - self.Height() / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- GDI ---

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // The object held before is deleted, so attaching takes over ownership and does not leak. A
    // null argument leaves the held one in place.
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    const BOOL done = ::DeleteObject(m_hObject);
    // Cleared even when the deletion fails, so the handle is not deleted a second time.
    m_hObject = nullptr;
    return done;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, HDC dc)
{
    LOGFONTA lf{};
    HDC screen = dc ? dc : ::GetDC(nullptr);
    // pointSize is in tenths of a point, and an inch has 72 points: 90 at 96 dpi gives 90 * 96 /
    // 720 = 12. The minus sign asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    if (!dc)
        ::ReleaseDC(nullptr, screen);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, faceName, LF_FACESIZE);
    return CreateFontIndirect(&lf);
}

// Deletes only a context made by CreateCompatibleDC. The derived classes release theirs first and
// clear m_hDC, so nothing is left for this step.
CDC::~CDC()
{
    if (m_owned && m_hDC)
        ::DeleteDC(m_hDC);
}

BOOL CDC::CreateCompatibleDC(HDC dc)
{
    m_hDC = ::CreateCompatibleDC(dc);
    m_owned = true;
    return m_hDC != nullptr;
}

// Draws an empty text with an opaque background, which fills the rectangle without creating a
// brush, then restores the background colour.
void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    const COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

// For use while handling WM_PAINT: BeginPaint and EndPaint must pair up, and m_ps has to last from
// one to the other.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); m_hDC = nullptr; }
// A null wnd gives the context of the whole screen. The handle is kept because ReleaseDC needs the
// same window.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetDC(m_hWnd); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); m_hDC = nullptr; }
// Covers the whole window with its frame and caption, where CClientDC covers only the client area.
CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { m_hDC = ::GetWindowDC(m_hWnd); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, m_hDC); m_hDC = nullptr; }
