// Geometry and GDI wrappers: CPoint, CSize, CRect, the GDI objects and device contexts.
// Each GDI object owns its handle (deleted in the destructor) unless it was detached.
#pragma once

#include <windows.h>

#include "afxstr.h"

class CWnd;

struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}
    // Unpacks a mouse message's lParam. The short casts keep the sign, since coordinates can be
    // negative: 0x0005FFFE gives (-2, 5), where plain words would give x = 65534.
    explicit CPoint(LPARAM lParam)
        : POINT{short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam)))} {}
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

struct CSize : SIZE {
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Right and bottom lie one past the last pixel: point (10, 20) with size (30, 40) gives 10,
    // 20, 40, 60, and Width returns 30 again.
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // Not normalised: the result is negative when right is less than left.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: edges 10 and 15 give 12.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Also true when the width or height is negative. The :: prefix here and below is needed,
    // because the method's own name hides the Win32 function.
    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Left and top edges count as inside, right and bottom do not, so adjoining rectangles never
    // both claim a point.
    bool PtInRect(POINT p) const { return ::PtInRect(this, p) != FALSE; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    // Moves every side outwards, so the width grows by twice dx: edges 10 and 20 with dx 3 become
    // 7 and 23.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    // Returns FALSE and sets this rectangle to empty when the two do not overlap.
    BOOL IntersectRect(const RECT& a, const RECT& b) { return ::IntersectRect(this, &a, &b); }
    // An empty source rectangle is ignored, so a union can be accumulated starting from an empty
    // CRect.
    BOOL UnionRect(const RECT& a, const RECT& b) { return ::UnionRect(this, &a, &b); }
    friend bool operator==(const CRect& a, const CRect& b) { return ::EqualRect(&a, &b) != FALSE; }
    friend bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
    // Works because CRect adds no fields or virtual functions to RECT; adding either would break
    // code that treats one as the other.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};

// Copying is disabled because two wrappers holding one handle would both delete it.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    // After this the caller must delete the handle, as the destructor finds null.
    HGDIOBJ Detach() { HGDIOBJ h = m_hObject; m_hObject = nullptr; return h; }
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const { return ::GetObjectA(m_hObject, size, buffer); }

    HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return HFONT(m_hObject); }
    // A failed creation reaches Attach as a null handle; the other creation methods built on
    // Attach work the same way.
    BOOL CreateFontIndirect(const LOGFONTA* logFont) { return Attach(::CreateFontIndirectA(logFont)); }
    // `pointSize` in tenths of a point, on the screen (or `dc`'s) resolution.
    BOOL CreatePointFont(int pointSize, const char* faceName, HDC dc = nullptr);
    int GetLogFont(LOGFONTA* logFont) const { return GetObject(sizeof(LOGFONTA), logFont); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // A constructor cannot return failure, so check GetSafeHandle when it matters; the same goes
    // for CPen.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    operator HBRUSH() const { return HBRUSH(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateSysColorBrush(int index)
    {
        DeleteObject();
        m_hObject = ::GetSysColorBrush(index);
        m_shared = true;
        return m_hObject != nullptr;
    }
    // This body runs before the base destructor, which then finds a null handle and leaves the
    // system's brush alone.
    ~CBrush() override { if (m_shared) Detach(); }

private:
    bool m_shared = false;  // a system colour brush belongs to the system
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    operator HPEN() const { return HPEN(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
};

class CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return HBITMAP(m_hObject); }
    BOOL LoadBitmap(UINT id) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
    // Pass a screen or window DC for a colour bitmap. A fresh memory DC holds a 1x1 monochrome
    // bitmap, so a bitmap made compatible with it is monochrome too.
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height)
    {
        return Attach(::CreateCompatibleBitmap(dc, width, height));
    }
    CSize GetSize() const
    {
        // Zeroed so that a missing bitmap reports a size of 0 by 0.
        BITMAP bm{};
        GetObject(sizeof bm, &bm);
        return CSize(bm.bmWidth, bm.bmHeight);
    }
};

class CRgn : public CGdiObject {
public:
    operator HRGN() const { return HRGN(m_hObject); }
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
};

// A device context. A CDC made by CreateCompatibleDC owns its DC; CPaintDC, CClientDC and
// CWindowDC release theirs; one made with Attach is the caller's.
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    void Attach(HDC dc) { m_hDC = dc; m_owned = false; }
    HDC Detach() { HDC dc = m_hDC; m_hDC = nullptr; return dc; }
    BOOL CreateCompatibleDC(HDC dc);

    // Returns the object that was selected before. Select it back before the new one is destroyed,
    // because GDI does not properly delete an object still selected into a DC.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    // The pointer is dereferenced, so it must not be null.
    HGDIOBJ SelectObject(const CGdiObject* object) { return ::SelectObject(m_hDC, object->m_hObject); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or -1 for the latest save; restoring an older state also
    // discards the saves made after it.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    void FillRect(const RECT* rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FrameRect(const RECT* rect, HBRUSH brush) { ::FrameRect(m_hDC, rect, brush); }
    // Draws the outline with the selected pen and fills with the selected brush, unlike FillRect
    // and FrameRect, which are given a brush.
    BOOL Rectangle(const RECT* rect) { return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL BitBlt(int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src, xs, ys, rop);
    }
    // Returns the previous position, or (0, 0) if the call fails.
    CPoint MoveTo(int x, int y) { POINT p{}; ::MoveToEx(m_hDC, x, y, &p); return p; }
    // The end point itself is not drawn: from (0, 0) to (10, 0) a thin line covers x 0 to 9.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    // Drawn by XOR, so a second call with the same rectangle erases it.
    BOOL DrawFocusRect(const RECT* rect) { return ::DrawFocusRect(m_hDC, rect); }
    // A length of -1 means the text ends at its NUL. With DT_CALCRECT nothing is drawn and rect is
    // resized to fit.
    int DrawText(const char* text, int length, RECT* rect, UINT format)
    {
        return ::DrawTextA(m_hDC, text, length, rect, format);
    }
    int DrawText(const CString& text, RECT* rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOutA(m_hDC, x, y, text, text.GetLength()); }
    // Measures with the font selected at the time, so select the font first; a failed call gives 0
    // by 0.
    CSize GetTextExtent(const CString& text) const
    {
        SIZE s{};
        ::GetTextExtentPoint32A(m_hDC, text, text.GetLength(), &s);
        return s;
    }
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }
    // GDI copies the region, so the caller still owns it and may delete it afterwards; null
    // removes the clipping.
    int SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }
    // Can only shrink the clip area; bracket it with SaveDC and RestoreDC to get the old area
    // back.
    int IntersectClipRect(const RECT* rect)
    {
        return ::IntersectClipRect(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
    }

    HDC m_hDC = nullptr;

protected:
    bool m_owned = false;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // BeginPaint fills this structure and EndPaint needs it again, so it lives as long as the DC;
    // rcPaint bounds the area to redraw.
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};
