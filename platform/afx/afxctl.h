// Wrappers of the standard controls: each method forwards one control message.
#pragma once

#include <richedit.h>

#include "afxwin.h"

// Both setters return the handle shown before, so the caller can dispose of an image it has
// replaced.
class CStatic : public CWnd {
public:
    HICON SetIcon(HICON icon) { return HICON(SendMessage(STM_SETICON, WPARAM(icon))); }
    HBITMAP SetBitmap(HBITMAP bitmap) { return HBITMAP(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap))); }
};

class CButton : public CWnd {
public:
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    // 0 is unchecked, 1 checked and 2 the grey state of a three-state button.
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    // Changes the pressed look alone; the check mark is SetCheck's business.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // The low byte holds the button type in its low four bits and flags such as BS_LEFTTEXT (0x20)
    // above them, so mask with BS_TYPEMASK before comparing types.
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFF); }
    // Owner-drawn buttons draw themselves (WM_DRAWITEM reflected by the parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
    BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

// A push button drawn from bitmaps: up, down (pressed), focused and disabled (the last two
// optional). The control must have BS_OWNERDRAW.
class CBitmapButton : public CButton {
public:
    BOOL LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
    // Subclasses the dialog's control `id`; the bitmaps must be loaded.
    BOOL AutoLoad(UINT id, CWnd* parent);
    // Makes the button exactly as large as its up bitmap.
    void SizeToContent();
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    // An empty slot means that state has no picture of its own; DrawItem tests the handles to find
    // out.
    CBitmap m_bitmap, m_bitmapSel, m_bitmapFocus, m_bitmapDisabled;
};

class CEdit : public CWnd {
public:
    // Positions count from 0, and (0, -1) selects the whole text. The caret is scrolled into view
    // unless noScroll is set, since EM_SETSEL by itself does not scroll.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
        if (!noScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // Packs the start in the low word and the end in the high word: 0x00050002 means characters 2
    // up to 5. Positions above 65535 do not fit.
    DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
    // With nothing selected the text goes in at the caret. The change can be undone only if
    // canUndo is set.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
    // Restricts what the user can type, not text set by the program; 0 asks for the control's
    // largest limit.
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(chars)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
    // Counts wrapped lines too, and is 1 for an empty control.
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    // The edit control keeps one level of undo, so a second call brings back what the first
    // removed.
    BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
};

class CRichEditCtrl : public CWnd {
public:
    // The range travels in a CHARRANGE with full 32-bit ends, so long documents are not cut at
    // 65535 as in CEdit::GetSel. Here too (0, -1) selects everything.
    void SetSel(long start, long end) { CHARRANGE r{start, end}; SendMessage(EM_EXSETSEL, 0, LPARAM(&r)); }
    void GetSel(long& start, long& end) const
    {
        // Zeroed so that both results are 0 if the control does not answer the message.
        CHARRANGE r{};
        SendMessage(EM_EXGETSEL, 0, LPARAM(&r));
        start = r.cpMin;
        end = r.cpMax;
    }
    void ReplaceSel(const char* text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
    // The control calls the stream's callback repeatedly before this returns, so the callback's
    // data need live no longer than the call. The stream is taken by reference because the control
    // leaves an error code in its dwError.
    long StreamIn(int format, EDITSTREAM& stream) { return long(SendMessage(EM_STREAMIN, WPARAM(format), LPARAM(&stream))); }
    long StreamOut(int format, EDITSTREAM& stream) { return long(SendMessage(EM_STREAMOUT, WPARAM(format), LPARAM(&stream))); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
    // When useSystem is nonzero the colour argument is ignored. Returns the previous colour.
    COLORREF SetBackgroundColor(BOOL useSystem, COLORREF color)
    {
        return COLORREF(SendMessage(EM_SETBKGNDCOLOR, useSystem, LPARAM(color)));
    }
    // A rich edit control sends notifications such as EN_CHANGE only when the mask asks for them.
    // The old mask is returned so that it can be put back later.
    DWORD SetEventMask(DWORD mask) { return DWORD(SendMessage(EM_SETEVENTMASK, 0, LPARAM(mask))); }
    long GetTextLength() const { return long(SendMessage(WM_GETTEXTLENGTH)); }
    // 0 means the control's 64K default, not an unlimited length.
    void LimitText(long chars = 0) { SendMessage(EM_EXLIMITTEXT, 0, LPARAM(chars)); }
    BOOL SetDefaultCharFormat(CHARFORMATA& format)
    {
        // The control tells the structure versions apart by this size, so it must be set before
        // sending. That is why the format is not const.
        format.cbSize = sizeof format;
        return BOOL(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&format)));
    }
};

// Item indices start at 0. Calls that return an index or count give CB_ERR (-1) on failure, and
// adding text can also give CB_ERRSPACE (-2).
class CComboBox : public CWnd {
public:
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made this
    // way.
    int SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
    // Returns where the item landed, which in a sorted box need not be the end; use that index for
    // SetItemData.
    int AddString(const char* text) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(text))); }
    // Does not sort, even in a sorted box; an index of -1 appends.
    int InsertString(int index, const char* text) { return int(SendMessage(CB_INSERTSTRING, WPARAM(index), LPARAM(text))); }
    int DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
    // Virtual so that a box keeping entries of its own empties them too.
    virtual void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // Matches the start of an item without regard to case. The search begins after startAfter and
    // wraps round, so -1 covers the list from the top.
    int FindString(int startAfter, const char* text) const { return int(SendMessage(CB_FINDSTRING, WPARAM(startAfter), LPARAM(text))); }
    int FindStringExact(int startAfter, const char* text) const
    {
        return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text)));
    }
    // Prefix search like FindString; with no match it returns CB_ERR and leaves the selection
    // alone.
    int SelectString(int startAfter, const char* text) { return int(SendMessage(CB_SELECTSTRING, WPARAM(startAfter), LPARAM(text))); }
    int GetLBTextLen(int index) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
    void GetLBText(int index, CString& text) const;
    CString GetLBText(int index) const { CString s; GetLBText(index, s); return s; }
    // A bad index gives CB_ERR, which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    BOOL LimitText(int chars) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(chars))); }
    // Both ends are packed into 16 bits, so (0, -1) becomes 0xFFFF0000, which selects the whole
    // edit text.
    BOOL SetEditSel(int start, int end) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
};

// GetCurSel and SetCurSel suit single-selection boxes; SetSel, GetSelCount and GetSelItems need a
// multiple-selection one and give LB_ERR otherwise.
class CListBox : public CWnd {
public:
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
    int GetSel(int index) const { return int(SendMessage(LB_GETSEL, WPARAM(index))); }
    // The index goes in the second message parameter, unlike in the other calls; -1 applies the
    // change to all items.
    int SetSel(int index, BOOL select = TRUE) { return int(SendMessage(LB_SETSEL, select, LPARAM(index))); }
    int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
    // The caller's array must hold maxItems ints; the return value is how many were filled in.
    int GetSelItems(int maxItems, int* items) const { return int(SendMessage(LB_GETSELITEMS, WPARAM(maxItems), LPARAM(items))); }
    int AddString(const char* text) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(text))); }
    int InsertString(int index, const char* text) { return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(text))); }
    int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int FindString(int startAfter, const char* text) const { return int(SendMessage(LB_FINDSTRING, WPARAM(startAfter), LPARAM(text))); }
    int FindStringExact(int startAfter, const char* text) const
    {
        return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(startAfter), LPARAM(text)));
    }
    int SelectString(int startAfter, const char* text) { return int(SendMessage(LB_SELECTSTRING, WPARAM(startAfter), LPARAM(text))); }
    int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
    void GetText(int index, CString& text) const;
    CString GetText(int index) const { CString s; GetText(index, s); return s; }
    DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
    int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
};

// SB_CTL makes the window itself the scroll bar, not a bar on the edge of another window.
// SetScrollPos returns the previous position.
class CScrollBar : public CWnd {
public:
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
};
