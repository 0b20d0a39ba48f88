// Message maps: a static table per class, chained to its base class's table.
//
//     class CMyDlg : public CDialog {
//         ...
//         DECLARE_MESSAGE_MAP()
//     };
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
//         ON_WM_SIZE()
//     END_MESSAGE_MAP()
//
// Each entry keeps the handler as a member pointer of CWnd and a signature code; CWnd::OnWndMsg
// casts it back to the signature and unpacks wParam and lParam for it.
#pragma once

#include <windows.h>

class CWnd;
class CDC;
class CCmdUI;
struct CPoint;

using AFX_PMSG = void (CWnd::*)();

enum AfxSig : int {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()                                  commands, WM_PAINT, WM_DESTROY ...
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)                 ON_MESSAGE
    AfxSig_notify,    // void (NMHDR*, LRESULT*)                  ON_NOTIFY
    AfxSig_vwii,      // void (UINT, int, int)                    WM_SIZE
    AfxSig_vwp,       // void (UINT, CPoint)                      mouse buttons and moves
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)                 WM_SETCURSOR
    AfxSig_bD,        // BOOL (CDC*)                              WM_ERASEBKGND
    AfxSig_vwww,      // void (UINT, UINT, UINT)                  keys and characters
    AfxSig_vwwW,      // void (UINT, UINT, CWnd*)                 WM_HSCROLL, WM_VSCROLL
    AfxSig_is,        // int (LPCREATESTRUCT)                     WM_CREATE
    AfxSig_bs,        // BOOL (LPCREATESTRUCT)                    WM_NCCREATE
    AfxSig_vW,        // void (CWnd*)                             WM_SETFOCUS, WM_KILLFOCUS
    AfxSig_vw,        // void (UINT_PTR)                          WM_TIMER
    AfxSig_vwl,       // void (UINT, LPARAM)                      WM_SYSCOMMAND
    AfxSig_vws,       // void (UINT, LPCSTR)                      WM_SETTINGCHANGE
    AfxSig_bwsp,      // BOOL (UINT, short, CPoint)               WM_MOUSEWHEEL
    AfxSig_vMMI,      // void (MINMAXINFO*)                       WM_GETMINMAXINFO
    AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)               WM_CTLCOLOR...
    AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT)             WM_DRAWITEM
    AfxSig_vWp,       // void (CWnd*, CPoint)                     WM_CONTEXTMENU
    AfxSig_wv,        // UINT ()                                  WM_GETDLGCODE
    AfxSig_cmdui,     // void (CCmdUI*)                           ON_UPDATE_COMMAND_UI
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // WM_COMMAND, WM_NOTIFY or a window message
    UINT nCode;      // notification code (commands and notifications)
    UINT nID;        // control or command id, first of a range
    UINT nLastID;    // last id of the range
    int nSig;        // AfxSig
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const AFX_MSGMAP* GetThisMessageMap();               \
    const AFX_MSGMAP* GetMessageMap() const override;           \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                     \
    {                                                                                   \
        using ThisClass = theClass;                                                     \
        using TheBaseClass = baseClass;                                                 \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                               \
            {0, 0, 0, 0, AfxSig_end, nullptr}                                           \
        };                                                                              \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};  \
        return &map;                                                                    \
    }

// Casts a handler of ThisClass to the entry's common type, checking its signature first.
#define AFX_MSG_CAST(sigType, memberFn) \
    reinterpret_cast<AFX_PMSG>(static_cast<sigType>(&ThisClass::memberFn))

using AFX_PMSG_vv = void (CWnd::*)();
using AFX_PMSG_lwl = LRESULT (CWnd::*)(WPARAM, LPARAM);
using AFX_PMSG_notify = void (CWnd::*)(NMHDR*, LRESULT*);
using AFX_PMSG_vwii = void (CWnd::*)(UINT, int, int);
using AFX_PMSG_vwp = void (CWnd::*)(UINT, CPoint);
using AFX_PMSG_bWww = BOOL (CWnd::*)(CWnd*, UINT, UINT);
using AFX_PMSG_bD = BOOL (CWnd::*)(CDC*);
using AFX_PMSG_vwww = void (CWnd::*)(UINT, UINT, UINT);
using AFX_PMSG_vwwW = void (CWnd::*)(UINT, UINT, CWnd*);
using AFX_PMSG_is = int (CWnd::*)(LPCREATESTRUCT);
using AFX_PMSG_bs = BOOL (CWnd::*)(LPCREATESTRUCT);
using AFX_PMSG_vW = void (CWnd::*)(CWnd*);
using AFX_PMSG_vw = void (CWnd::*)(UINT_PTR);
using AFX_PMSG_vwl = void (CWnd::*)(UINT, LPARAM);
using AFX_PMSG_vws = void (CWnd::*)(UINT, LPCSTR);
using AFX_PMSG_bwsp = BOOL (CWnd::*)(UINT, short, CPoint);
using AFX_PMSG_vMMI = void (CWnd::*)(MINMAXINFO*);
using AFX_PMSG_hDWw = HBRUSH (CWnd::*)(CDC*, CWnd*, UINT);
using AFX_PMSG_vOWNER = void (CWnd::*)(int, LPDRAWITEMSTRUCT);
using AFX_PMSG_vWp = void (CWnd::*)(CWnd*, CPoint);
using AFX_PMSG_wv = UINT (CWnd::*)();
using AFX_PMSG_cmdui = void (CWnd::*)(CCmdUI*);

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, memberFn) \
    {WM_COMMAND, 0, UINT(id), UINT(id), AfxSig_vv, AFX_MSG_CAST(AFX_PMSG_vv, memberFn)},
#define ON_COMMAND_RANGE(id, lastId, memberFn) \
    {WM_COMMAND, 0, UINT(id), UINT(lastId), AfxSig_vv, AFX_MSG_CAST(AFX_PMSG_vv, memberFn)},
#define ON_CONTROL(code, id, memberFn) \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id), AfxSig_vv, AFX_MSG_CAST(AFX_PMSG_vv, memberFn)},
#define ON_BN_CLICKED(id, memberFn) ON_CONTROL(BN_CLICKED, id, memberFn)
#define ON_BN_DOUBLECLICKED(id, memberFn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFn)
#define ON_EN_CHANGE(id, memberFn) ON_CONTROL(EN_CHANGE, id, memberFn)
#define ON_EN_KILLFOCUS(id, memberFn) ON_CONTROL(EN_KILLFOCUS, id, memberFn)
#define ON_CBN_EDITCHANGE(id, memberFn) ON_CONTROL(CBN_EDITCHANGE, id, memberFn)
#define ON_CBN_SELCHANGE(id, memberFn) ON_CONTROL(CBN_SELCHANGE, id, memberFn)
#define ON_CBN_DROPDOWN(id, memberFn) ON_CONTROL(CBN_DROPDOWN, id, memberFn)
#define ON_LBN_SELCHANGE(id, memberFn) ON_CONTROL(LBN_SELCHANGE, id, memberFn)
#define ON_LBN_DBLCLK(id, memberFn) ON_CONTROL(LBN_DBLCLK, id, memberFn)

// The update handler of a command: void memberFn(CCmdUI*), reached through CWnd::OnCmdMsg with
// the code CN_UPDATE_COMMAND_UI.
#define CN_UPDATE_COMMAND_UI (-1)
#define ON_UPDATE_COMMAND_UI(id, memberFn) \
    {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id), UINT(id), AfxSig_cmdui, AFX_MSG_CAST(AFX_PMSG_cmdui, memberFn)},

// WM_NOTIFY from a control: void memberFn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFn) \
    {WM_NOTIFY, UINT(code), UINT(id), UINT(id), AfxSig_notify, AFX_MSG_CAST(AFX_PMSG_notify, memberFn)},

// Any message: LRESULT memberFn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFn) \
    {UINT(message), 0, 0, 0, AfxSig_lwl, AFX_MSG_CAST(AFX_PMSG_lwl, memberFn)},

#define AFX_ON_WM(message, sig, memberFn) \
    {message, 0, 0, 0, AfxSig_##sig, AFX_MSG_CAST(AFX_PMSG_##sig, memberFn)},

#define ON_WM_PAINT()           AFX_ON_WM(WM_PAINT, vv, OnPaint)
#define ON_WM_DESTROY()         AFX_ON_WM(WM_DESTROY, vv, OnDestroy)
#define ON_WM_CLOSE()           AFX_ON_WM(WM_CLOSE, vv, OnClose)
#define ON_WM_CANCELMODE()      AFX_ON_WM(WM_CANCELMODE, vv, OnCancelMode)
#define ON_WM_CREATE()          AFX_ON_WM(WM_CREATE, is, OnCreate)
#define ON_WM_NCCREATE()        AFX_ON_WM(WM_NCCREATE, bs, OnNcCreate)
#define ON_WM_SIZE()            AFX_ON_WM(WM_SIZE, vwii, OnSize)
#define ON_WM_MOUSEMOVE()       AFX_ON_WM(WM_MOUSEMOVE, vwp, OnMouseMove)
#define ON_WM_LBUTTONDOWN()     AFX_ON_WM(WM_LBUTTONDOWN, vwp, OnLButtonDown)
#define ON_WM_LBUTTONUP()       AFX_ON_WM(WM_LBUTTONUP, vwp, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()   AFX_ON_WM(WM_LBUTTONDBLCLK, vwp, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()     AFX_ON_WM(WM_RBUTTONDOWN, vwp, OnRButtonDown)
#define ON_WM_RBUTTONUP()       AFX_ON_WM(WM_RBUTTONUP, vwp, OnRButtonUp)
#define ON_WM_SETCURSOR()       AFX_ON_WM(WM_SETCURSOR, bWww, OnSetCursor)
#define ON_WM_ERASEBKGND()      AFX_ON_WM(WM_ERASEBKGND, bD, OnEraseBkgnd)
#define ON_WM_KEYDOWN()         AFX_ON_WM(WM_KEYDOWN, vwww, OnKeyDown)
#define ON_WM_KEYUP()           AFX_ON_WM(WM_KEYUP, vwww, OnKeyUp)
#define ON_WM_CHAR()            AFX_ON_WM(WM_CHAR, vwww, OnChar)
#define ON_WM_HSCROLL()         AFX_ON_WM(WM_HSCROLL, vwwW, OnHScroll)
#define ON_WM_VSCROLL()         AFX_ON_WM(WM_VSCROLL, vwwW, OnVScroll)
#define ON_WM_SETFOCUS()        AFX_ON_WM(WM_SETFOCUS, vW, OnSetFocus)
#define ON_WM_KILLFOCUS()       AFX_ON_WM(WM_KILLFOCUS, vW, OnKillFocus)
#define ON_WM_TIMER()           AFX_ON_WM(WM_TIMER, vw, OnTimer)
#define ON_WM_SYSCOMMAND()      AFX_ON_WM(WM_SYSCOMMAND, vwl, OnSysCommand)
#define ON_WM_SETTINGCHANGE()   AFX_ON_WM(WM_SETTINGCHANGE, vws, OnSettingChange)
#define ON_WM_MOUSEWHEEL()      AFX_ON_WM(WM_MOUSEWHEEL, bwsp, OnMouseWheel)
#define ON_WM_GETMINMAXINFO()   AFX_ON_WM(WM_GETMINMAXINFO, vMMI, OnGetMinMaxInfo)
#define ON_WM_DRAWITEM()        AFX_ON_WM(WM_DRAWITEM, vOWNER, OnDrawItem)
#define ON_WM_CONTEXTMENU()     AFX_ON_WM(WM_CONTEXTMENU, vWp, OnContextMenu)
#define ON_WM_GETDLGCODE()      AFX_ON_WM(WM_GETDLGCODE, wv, OnGetDlgCode)
#define ON_WM_CTLCOLOR()        {WM_CTLCOLORSTATIC, 0, 0, 0, AfxSig_hDWw, AFX_MSG_CAST(AFX_PMSG_hDWw, OnCtlColor)}, \
                                {WM_CTLCOLOREDIT, 0, 0, 0, AfxSig_hDWw, AFX_MSG_CAST(AFX_PMSG_hDWw, OnCtlColor)},   \
                                {WM_CTLCOLORLISTBOX, 0, 0, 0, AfxSig_hDWw, AFX_MSG_CAST(AFX_PMSG_hDWw, OnCtlColor)}, \
                                {WM_CTLCOLORBTN, 0, 0, 0, AfxSig_hDWw, AFX_MSG_CAST(AFX_PMSG_hDWw, OnCtlColor)},    \
                                {WM_CTLCOLORDLG, 0, 0, 0, AfxSig_hDWw, AFX_MSG_CAST(AFX_PMSG_hDWw, OnCtlColor)},
