// CWnd: a C++ object bound to a window handle, with message maps.
//
// A permanent CWnd is one that the program made and attached (Attach, SubclassWindow, Create,
// a dialog); the thread's handle map finds it again from its HWND. FromHandle answers a
// temporary wrapper for any other window; temporaries are only valid for the moment.
// A subclassed window's messages reach WindowProc, which looks them up in the message map and
// passes the rest to the window's original procedure (Default). An exception that leaves a
// handler stops at the window procedure: user exceptions silently, others reported.
#pragma once

#include <windows.h>

#include "afx.h"
#include "afxgdi.h"
#include "afxmsg.h"

class CDataExchange;
class CWnd;

// The state of one command as its update handler sets it: whether it is enabled, and checked.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on; m_bEnableChanged = TRUE; }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    // Asks the target's update handler; FALSE when it has none for this command.
    BOOL DoUpdate(CWnd* target);

    UINT m_nID;
    BOOL m_bEnabled = TRUE;
    BOOL m_bEnableChanged = FALSE;
    int m_nCheck = 0;
};

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // --- handle map ---
    static CWnd* FromHandle(HWND hwnd);           // permanent object, else a temporary wrapper
    static CWnd* FromHandlePermanent(HWND hwnd);  // permanent object or null
    BOOL Attach(HWND hwnd);                       // binds without subclassing
    HWND Detach();
    // Binds and routes the window's messages through this object's message map.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // --- creation ---
    // A class name of null registers and uses the framework's plain window class.
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL DestroyWindow();

    // --- message handling ---
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    virtual BOOL OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wp, LPARAM lp);
    virtual BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result);
    // A command (code 0) or a command's update (CN_UPDATE_COMMAND_UI, extra the CCmdUI) to
    // this object's message map; TRUE when an entry took it.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra);
    // A message sent by this control to its parent (WM_DRAWITEM), offered to the control first.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // Keyboard messages of the thread's pump, before dispatch (dialogs take their navigation).
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default();  // the current message to DefWindowProc
    virtual void PostNcDestroy() {}

    // --- data exchange ---
    virtual void DoDataExchange(CDataExchange* dx) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // --- window operations ---
    DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    CString GetWindowText() const { CString s; GetWindowText(s); return s; }
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(CFont* font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, WPARAM(font ? HFONT(*font) : nullptr), redraw); }
    void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, WPARAM(font), redraw); }
    HFONT GetFont() const { return HFONT(SendMessage(WM_GETFONT)); }

    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd ? wnd->m_hWnd : nullptr); }
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(const RECT& r, BOOL repaint = TRUE) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void MapWindowPoints(CWnd* to, RECT* r) const { ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(r), 2); }
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, r, region, flags);
    }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }

    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    // The top-level window above this one, through parents and owners.
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    CWnd* GetNextDlgTabItem(CWnd* ctl, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, ctl ? ctl->m_hWnd : nullptr, previous));
    }
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const
    {
        return ::SendDlgItemMessageA(m_hWnd, id, msg, wp, lp);
    }
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const
    {
        return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
    }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK)
    {
        return ::MessageBoxA(m_hWnd, text, caption, type);
    }

    HWND m_hWnd = nullptr;

    // --- handlers of the message-map macros; each does the window's default ---
    void OnPaint() { Default(); }
    void OnDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnCancelMode() { Default(); }
    int OnCreate(LPCREATESTRUCT) { return int(Default()); }
    BOOL OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
    void OnSize(UINT type, int cx, int cy) { Default(); }
    void OnMouseMove(UINT flags, CPoint point) { Default(); }
    void OnLButtonDown(UINT flags, CPoint point) { Default(); }
    void OnLButtonUp(UINT flags, CPoint point) { Default(); }
    void OnLButtonDblClk(UINT flags, CPoint point) { Default(); }
    void OnRButtonDown(UINT flags, CPoint point) { Default(); }
    void OnRButtonUp(UINT flags, CPoint point) { Default(); }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) { return BOOL(Default()); }
    BOOL OnEraseBkgnd(CDC* dc) { return BOOL(Default()); }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) { Default(); }
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) { Default(); }
    void OnChar(UINT ch, UINT repeat, UINT flags) { Default(); }
    void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) { Default(); }
    void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) { Default(); }
    void OnSetFocus(CWnd* oldWnd) { Default(); }
    void OnKillFocus(CWnd* newWnd) { Default(); }
    void OnTimer(UINT_PTR id) { Default(); }
    void OnSysCommand(UINT id, LPARAM lp) { Default(); }
    void OnSettingChange(UINT flags, LPCSTR section) { Default(); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) { return BOOL(Default()); }
    void OnGetMinMaxInfo(MINMAXINFO* info) { Default(); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return HBRUSH(Default()); }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item) { Default(); }
    void OnContextMenu(CWnd* wnd, CPoint point) { Default(); }

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Hands the window procedure to this object; used by creation and subclassing.
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before subclassing

private:
    bool DispatchEntry(const AFX_MSGMAP_ENTRY* entry, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
};

// The window procedure of every subclassed window.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Routes a message fetched by a pump through the PreTranslateMessage of its window and the
// window's permanent ancestors (a modeless dialog's keyboard navigation). TRUE: it was taken.
BOOL AfxPreTranslateMessage(MSG* msg);

// Registers (once) and names a window class of the framework's procedure.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);

// The message being handled by the current thread's innermost window procedure.
const MSG* AfxGetCurrentMessage();
// Frees the calling thread's window state (handle maps, hooks); a library's unload calls it.
void AfxTermThreadState();
// TRUE while the process ends (a library's detach at exit), when other libraries may be gone
// already and none should be freed; set by the library's entry point.
BOOL AfxProcessEnding();
void AfxSetProcessEnding();
// The thread's property sheet that is being created (null between creations).
void*& AfxThreadSheetInit();
