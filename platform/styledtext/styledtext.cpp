#include "styledtext.h"

#include <richedit.h>

#include <cstring>
#include <new>
#include <string>

#include "stcengine.h"

// The window of class "paige" is a RichEdit 2.0 window under our own class: the class is
// registered with RichEdit's procedure behind ours and a pointer-sized slot added after
// RichEdit's window bytes for the engine document.
struct StcDocument {
    HWND hwnd;
    DWORD notify = 0;
};

namespace {

int g_starts = 0;
HINSTANCE g_module = nullptr;
HMODULE g_richEdit = nullptr;
UINT g_clipboardFormat = 0;
WNDPROC g_richEditProc = nullptr;
int g_documentSlot = 0;
STCPROGRAMHOOKS g_hooks = {};
char g_defaultFace[LF_FACESIZE] = "MS Sans Serif";
int g_defaultPoints = 8;

const char* const kRichEditLibrary = "RICHED20.DLL";
const char* const kRichEditClass = "RichEdit20A";
const int kTwipsPerPoint = 20;
const WCHAR kSoftBreak = 0x0B;  // RichEdit's line break inside a paragraph
// RichEdit ends its text at a NUL; a zero byte of the text is held as this private-use
// character and read back as the zero byte.
const WCHAR kZeroByte = 0xE000;

LRESULT Base(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return CallWindowProcA(g_richEditProc, hwnd, msg, wp, lp);
}

StcDocument* DocumentOf(HWND hwnd)
{
    return reinterpret_cast<StcDocument*>(GetWindowLongPtrA(hwnd, g_documentSlot));
}

// The code page in which a charset's bytes are read: a single-byte code page of that charset,
// else the ANSI code page (also for the symbol and Mac charsets, whose bytes RichEdit keeps as
// they are).
UINT CodePageOf(BYTE charset)
{
    if (charset == ANSI_CHARSET || charset == DEFAULT_CHARSET || charset == SYMBOL_CHARSET ||
        charset == MAC_CHARSET || charset == OEM_CHARSET)
        return CP_ACP;
    CHARSETINFO info = {};
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR(charset)), &info, TCI_SRCCHARSET))
        return CP_ACP;
    CPINFO cp = {};
    return GetCPInfo(info.ciACP, &cp) && cp.MaxCharSize == 1 ? info.ciACP : CP_ACP;
}

// The program's bytes as RichEdit's characters, and back: one character a byte, in the code
// page of the text's charset; LF as the soft line break.
std::wstring ToWide(const char* bytes, long count, UINT codePage = CP_ACP)
{
    std::wstring wide;
    if (count <= 0)
        return wide;
    wide.resize(size_t(count));
    const int n = MultiByteToWideChar(codePage, 0, bytes, int(count), wide.data(), int(count));
    wide.resize(size_t(n > 0 ? n : 0));
    for (WCHAR& ch : wide) {
        if (ch == L'\n')
            ch = kSoftBreak;
        else if (ch == L'\0')
            ch = kZeroByte;
    }
    return wide;
}

std::string ToBytes(const WCHAR* wide, size_t count, UINT codePage = CP_ACP)
{
    std::string bytes;
    if (count == 0)
        return bytes;
    std::wstring chars(wide, count);
    for (WCHAR& ch : chars) {
        if (ch == kZeroByte)
            ch = L'\0';
    }
    bytes.resize(count * 2);
    const int n = WideCharToMultiByte(codePage, 0, chars.data(), int(count), bytes.data(), int(bytes.size()),
                                      nullptr, nullptr);
    bytes.resize(size_t(n > 0 ? n : 0));
    for (char& ch : bytes) {
        if (ch == char(kSoftBreak))
            ch = '\n';
    }
    return bytes;
}

std::wstring WideText(HWND hwnd)
{
    GETTEXTLENGTHEX lengthRequest = {GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LRESULT length = Base(hwnd, EM_GETTEXTLENGTHEX, WPARAM(&lengthRequest), 0);
    std::wstring wide(size_t(length > 0 ? length : 0) + 1, L'\0');
    GETTEXTEX request = {};
    request.cb = DWORD(wide.size() * sizeof(WCHAR));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    const LRESULT got = Base(hwnd, EM_GETTEXTEX, WPARAM(&request), LPARAM(wide.data()));
    wide.resize(size_t(got > 0 ? got : 0));
    return wide;
}

long TextLength(HWND hwnd) { return long(WideText(hwnd).size()); }

CHARRANGE Selection(HWND hwnd)
{
    CHARRANGE sel = {0, 0};
    Base(hwnd, EM_EXGETSEL, 0, LPARAM(&sel));
    return sel;
}

void Select(HWND hwnd, long begin, long end)
{
    CHARRANGE sel = {begin, end};
    Base(hwnd, EM_EXSETSEL, 0, LPARAM(&sel));
}

void ReplaceSelection(HWND hwnd, const std::wstring& text, DWORD flags)
{
    SETTEXTEX request = {flags, 1200};
    Base(hwnd, EM_SETTEXTEX, WPARAM(&request), LPARAM(text.c_str()));
}

CHARFORMAT2A SelectionFormat(HWND hwnd)
{
    CHARFORMAT2A cf = {};
    cf.cbSize = sizeof cf;
    Base(hwnd, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    return cf;
}

void SetSelectionFormat(HWND hwnd, CHARFORMAT2A cf)
{
    cf.cbSize = sizeof cf;
    Base(hwnd, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

// Work on a range through RichEdit's selection, hidden from the user: the selection, the
// scroll position and, for a caret, its insertion style come back as they were; a visible
// window does not paint meanwhile and is repainted afterwards when asked.
class RangeScope {
public:
    RangeScope(HWND hwnd, bool reading) : m_hwnd(hwnd), m_reading(reading)
    {
        m_sel = Selection(hwnd);
        if (m_reading && m_sel.cpMin == m_sel.cpMax)
            m_insertion = SelectionFormat(hwnd);
        Base(hwnd, EM_GETSCROLLPOS, 0, LPARAM(&m_scroll));
        m_visible = (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
        if (m_visible)
            Base(hwnd, WM_SETREDRAW, FALSE, 0);
    }
    ~RangeScope()
    {
        Select(m_hwnd, m_sel.cpMin, m_sel.cpMax);
        if (m_reading && m_sel.cpMin == m_sel.cpMax)
            SetSelectionFormat(m_hwnd, m_insertion);
        Base(m_hwnd, EM_SETSCROLLPOS, 0, LPARAM(&m_scroll));
        if (m_visible)
            Base(m_hwnd, WM_SETREDRAW, TRUE, 0);
        if (m_repaint)
            InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    RangeScope(const RangeScope&) = delete;
    RangeScope& operator=(const RangeScope&) = delete;

    void Repaint(BOOL redraw) { m_repaint = redraw != FALSE; }

private:
    HWND m_hwnd;
    bool m_reading;
    bool m_visible = false;
    bool m_repaint = false;
    CHARRANGE m_sel;
    CHARFORMAT2A m_insertion = {};
    POINT m_scroll = {0, 0};
};

// Reads the format of the range (null: the selection) without disturbing anything.
CHARFORMAT2A RangeFormat(HWND hwnd, const STCRANGE* range)
{
    if (!range)
        return SelectionFormat(hwnd);
    RangeScope scope(hwnd, true);
    Select(hwnd, range->begin, range->end);
    return SelectionFormat(hwnd);
}

void ApplyFormat(HWND hwnd, const STCRANGE* range, const CHARFORMAT2A& cf, BOOL redraw)
{
    if (!range) {
        SetSelectionFormat(hwnd, cf);
        if (!redraw)
            return;
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // A range over all of the text takes the final paragraph mark along, so that an empty
    // control, and text typed at the end, get the format too.
    if (range->begin <= 0 && range->end >= long(WideText(hwnd).size())) {
        CHARFORMAT2A all = cf;
        all.cbSize = sizeof all;
        Base(hwnd, EM_SETCHARFORMAT, SCF_ALL, LPARAM(&all));
        if (redraw)
            InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    RangeScope scope(hwnd, false);
    scope.Repaint(redraw);
    Select(hwnd, range->begin, range->end);
    SetSelectionFormat(hwnd, cf);
}

// What a run is made of: the style entries and the font fields this engine keeps.
const DWORD kRunFields = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SUPERSCRIPT | CFM_SIZE |
                         CFM_FACE | CFM_CHARSET;

struct AttributeEffect {
    int entry;
    DWORD mask;
    DWORD effect;
};
const AttributeEffect kAttributes[] = {
    {STC_ATTR_BOLD, CFM_BOLD, CFE_BOLD},
    {STC_ATTR_ITALIC, CFM_ITALIC, CFE_ITALIC},
    {STC_ATTR_UNDERLINE, CFM_UNDERLINE, CFE_UNDERLINE},
    {STC_ATTR_SUPERSCRIPT, CFM_SUPERSCRIPT, CFE_SUPERSCRIPT},
    {STC_ATTR_SUBSCRIPT, CFM_SUBSCRIPT, CFE_SUBSCRIPT},
};

void StyleFromFormat(const CHARFORMAT2A& cf, STCSTYLE& style, STCSTYLE* uniform)
{
    memset(&style, 0, sizeof style);
    if (uniform)
        memset(uniform, 0, sizeof *uniform);
    for (const AttributeEffect& a : kAttributes) {
        const bool offset = a.entry == STC_ATTR_SUPERSCRIPT || a.entry == STC_ATTR_SUBSCRIPT;
        if (cf.dwEffects & a.effect)
            style.attributes[a.entry] = offset ? 3 : -1;
        if (uniform && (cf.dwMask & a.mask))
            uniform->attributes[a.entry] = 1;
    }
    style.pointSize = int32_t((int64_t(cf.yHeight) * 65536) / kTwipsPerPoint);
    if (uniform && (cf.dwMask & CFM_SIZE))
        uniform->pointSize = 1;
}

void FontFromFormat(const CHARFORMAT2A& cf, STCFONT& font, DWORD* uniform)
{
    memset(&font, 0, sizeof font);
    StcSetFaceName(font.face, cf.szFaceName);
    font.charset = cf.bCharSet;
    if (uniform)
        *uniform = ((cf.dwMask & CFM_FACE) ? DWORD(STCFONT_FACE) : 0u) |
                   ((cf.dwMask & CFM_CHARSET) ? DWORD(STCFONT_CHARSET) : 0u);
}

bool Uniform(HWND hwnd, long begin, long end)
{
    Select(hwnd, begin, end);
    return (SelectionFormat(hwnd).dwMask & kRunFields) == kRunFields;
}

BYTE CharsetAt(HWND hwnd, long offset)
{
    Select(hwnd, offset, offset + 1);
    return SelectionFormat(hwnd).bCharSet;
}

// The end of the run that starts at `start`: the longest uniform range, found by halving
// (a range inside a uniform one is uniform). RichEdit's answer on uniformity leaves the charset
// out, so within that range the charsets are compared character by character.
long RunEnd(HWND hwnd, long start, long length)
{
    long end = length;
    if (!Uniform(hwnd, start, length)) {
        long lo = start + 1, hi = length - 1;
        while (lo < hi) {
            const long mid = lo + (hi - lo + 1) / 2;
            if (Uniform(hwnd, start, mid))
                lo = mid;
            else
                hi = mid - 1;
        }
        end = lo;
    }
    const BYTE charset = CharsetAt(hwnd, start);
    long limit = start + 1;
    while (limit < end && CharsetAt(hwnd, limit) == charset)
        ++limit;
    return limit;
}

// The text's bytes from `start`: each stretch of one charset in that charset's code page.
std::string TextBytes(HWND hwnd, long start, long count)
{
    const std::wstring wide = WideText(hwnd);
    const long length = long(wide.size());
    if (start < 0 || start >= length || count <= 0)
        return std::string();
    const long end = count < length - start ? start + count : length;
    RangeScope scope(hwnd, true);
    std::string bytes;
    for (long i = start; i < end;) {
        const BYTE charset = CharsetAt(hwnd, i);
        long j = i + 1;
        while (j < end && CharsetAt(hwnd, j) == charset)
            ++j;
        bytes += ToBytes(wide.data() + i, size_t(j - i), CodePageOf(charset));
        i = j;
    }
    return bytes;
}

// A charset change keeps the bytes: the characters of [begin, end) are read again in the new
// charset's code page, each uniform stretch keeping its format.
void ReadAgainInCharset(HWND hwnd, long begin, long end, BYTE charset)
{
    const UINT codePage = CodePageOf(charset);
    const std::wstring wide = WideText(hwnd);
    if (end > long(wide.size()))
        end = long(wide.size());
    if (begin < 0 || begin >= end)
        return;
    RangeScope scope(hwnd, false);
    for (long i = begin; i < end;) {
        const BYTE old = CharsetAt(hwnd, i);
        long j = i + 1;
        while (j < end && CharsetAt(hwnd, j) == old)
            ++j;
        const UINT oldCodePage = CodePageOf(old);
        if (oldCodePage != codePage) {
            for (long k = i; k < j;) {
                const long m = RunEnd(hwnd, k, j);
                const std::string bytes = ToBytes(wide.data() + k, size_t(m - k), oldCodePage);
                const std::wstring again = ToWide(bytes.data(), long(bytes.size()), codePage);
                if (again.size() == size_t(m - k) && again.compare(0, again.size(), wide, size_t(k), size_t(m - k)) != 0) {
                    Select(hwnd, k, m);
                    CHARFORMAT2A cf = SelectionFormat(hwnd);
                    ReplaceSelection(hwnd, again, ST_SELECTION | ST_KEEPUNDO);
                    Select(hwnd, k, m);
                    cf.dwMask = kRunFields;
                    SetSelectionFormat(hwnd, cf);
                }
                k = m;
            }
        }
        i = j;
    }
}

// A new control's format: the engine's default font, plain.
void SetInsertionDefaults(HWND hwnd)
{
    CHARFORMAT2A cf = {};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_SUPERSCRIPT;
    cf.yHeight = g_defaultPoints * kTwipsPerPoint;
    cf.bCharSet = DEFAULT_CHARSET;
    lstrcpynA(cf.szFaceName, g_defaultFace, LF_FACESIZE);
    Base(hwnd, EM_SETCHARFORMAT, SCF_DEFAULT, LPARAM(&cf));
}

// A typed character: the program moves the insertion style to the keyboard's charset first,
// and the parent may filter it when asked to.
bool AcceptTypedCharacter(HWND hwnd, StcDocument* doc, WPARAM ch)
{
    if (ch < 0x20 || ch == 0x7F)
        return true;
    if (g_hooks.getKeyboardCharset) {
        BYTE charset = 0;
        if (g_hooks.getKeyboardCharset(charset) && g_hooks.switchFontToKeyboardCharset)
            g_hooks.switchFontToKeyboardCharset(hwnd, charset);
    }
    if (doc && (doc->notify & STCNOTIFY_CHARFILTER)) {
        HWND parent = GetParent(hwnd);
        if (parent && SendMessageA(parent, STCN_CHARFILTER, WPARAM(GetDlgCtrlID(hwnd)), LPARAM(ch)))
            return false;
    }
    return true;
}

LRESULT CALLBACK StyledTextWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    StcDocument* doc = DocumentOf(hwnd);
    switch (message) {
    case WM_NCCREATE: {
        auto* created = new (std::nothrow) StcDocument{hwnd};
        if (!created)
            return FALSE;
        SetWindowLongPtrA(hwnd, g_documentSlot, LONG_PTR(created));
        break;
    }
    case WM_CREATE: {
        const LRESULT result = Base(hwnd, message, wParam, lParam);
        if (result != -1)
            SetInsertionDefaults(hwnd);
        return result;
    }
    case WM_NCDESTROY: {
        const LRESULT result = Base(hwnd, message, wParam, lParam);
        SetWindowLongPtrA(hwnd, g_documentSlot, 0);
        delete doc;
        return result;
    }
    case WM_CHAR:
        if (!AcceptTypedCharacter(hwnd, doc, wParam))
            return 0;
        break;
    case WM_SETTEXT: {
        // Plain text, as in an edit control (RichEdit would read a text that looks like RTF).
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(hwnd, ToWide(text ? text : "", text ? long(strlen(text)) : 0), ST_DEFAULT);
        return TRUE;
    }
    case EM_SETSEL: {
        // RichEdit's final paragraph mark is no part of the text: "all" ends before it.
        // (A start of -1, which keeps only the caret, goes through as it is.)
        const long length = long(WideText(hwnd).size());
        if (long(wParam) < 0)
            break;
        const long begin = long(wParam) > length ? length : long(wParam);
        const long end = long(lParam) < 0 || long(lParam) > length ? length : long(lParam);
        return Base(hwnd, message, WPARAM(begin), LPARAM(end));
    }
    case STCM_GETENGINE:
        return LRESULT(doc);
    case STCM_GETTEXTLENGTH:
        return LRESULT(TextLength(hwnd));
    case STCM_GETTEXT: {
        auto* request = reinterpret_cast<STCTEXTREQUEST*>(lParam);
        return request && doc ? StcGetText(doc, request->start, request->length, request->buffer) : 0;
    }
    case STCM_UNDO:
        return Base(hwnd, EM_UNDO, 0, 0);
    case STCM_CANUNDO:
        return Base(hwnd, EM_CANUNDO, 0, 0);
    case STCM_SELECTALL:
        if (doc)
            StcSetSelection(doc, 0, -1, BOOL(wParam));
        return 0;
    case STCM_CANCUT: {
        const CHARRANGE sel = Selection(hwnd);
        return sel.cpMin != sel.cpMax && !(GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY) ? 1 : 0;
    }
    case STCM_CANPASTE:
        return Base(hwnd, EM_CANPASTE, 0, 0) ? 1 : 0;
    default:
        break;
    }
    return Base(hwnd, message, wParam, lParam);
}

}  // namespace

BOOL InitStyledTextControl(HINSTANCE module, const char*, HBRUSH, UINT)
{
    if (g_starts > 0) {
        ++g_starts;
        return TRUE;
    }
    // The rich edit library stays loaded once loaded: stopping may run while the library is
    // being unloaded, and a window of the class that outlives the engine still needs its code.
    if (!g_richEdit)
        g_richEdit = LoadLibraryA(kRichEditLibrary);
    WNDCLASSEXA base = {};
    base.cbSize = sizeof base;
    if (!g_richEdit || !GetClassInfoExA(nullptr, kRichEditClass, &base))
        return FALSE;
    g_richEditProc = base.lpfnWndProc;
    g_documentSlot = base.cbWndExtra;
    g_clipboardFormat = RegisterClipboardFormatA(STC_CLIPBOARD_FORMAT);

    WNDCLASSEXA wc = base;
    wc.style = (base.style & ~CS_GLOBALCLASS) | CS_DBLCLKS;
    wc.lpfnWndProc = StyledTextWndProc;
    wc.cbWndExtra = base.cbWndExtra + int(sizeof(LONG_PTR));
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = STC_WINDOW_CLASS;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return FALSE;
    g_module = module;
    g_starts = 1;
    return TRUE;
}

void ShutdownStyledTextControl()
{
    if (g_starts == 0 || --g_starts > 0)
        return;
    UnregisterClassA(STC_WINDOW_CLASS, g_module);
    g_module = nullptr;
}

// --- records ---

void StcSetFaceName(unsigned char (&field)[64], const char* face)
{
    memset(field, 0, sizeof field);
    const size_t length = face ? strnlen(face, sizeof field - 1) : 0;
    field[0] = BYTE(length);
    memcpy(field + 1, face, length);
}

void StcGetFaceName(const unsigned char (&field)[64], char* out, int size)
{
    if (size <= 0)
        return;
    int length = field[0] < sizeof field ? field[0] : int(sizeof field) - 1;
    if (length > size - 1)
        length = size - 1;
    memcpy(out, field + 1, size_t(length));
    out[length] = '\0';
}

void StcSetProgramHooks(const STCPROGRAMHOOKS& hooks) { g_hooks = hooks; }

void StcSetDefaultFont(const STCFONT& font, HFONT handle)
{
    char face[64];
    StcGetFaceName(font.face, face, sizeof face);
    if (face[0])
        lstrcpynA(g_defaultFace, face, LF_FACESIZE);
    LOGFONTA lf = {};
    if (!handle || !GetObjectA(handle, sizeof lf, &lf) || lf.lfHeight == 0)
        return;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    // A negative height is the character height; a positive one includes the internal leading,
    // which this engine does not know, so it is taken as the character height too.
    const int points = MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72, dpi);
    if (points > 0)
        g_defaultPoints = points;
}

// --- document operations ---

STCDOC StcGetDocument(HWND control)
{
    // Only our own windows are asked: another control may give the message a meaning of its own.
    char name[16] = {};
    if (!control || !GetClassNameA(control, name, sizeof name) || strcmp(name, STC_WINDOW_CLASS) != 0)
        return nullptr;
    return reinterpret_cast<STCDOC>(SendMessageA(control, STCM_GETENGINE, 0, 0));
}

HWND StcGetWindow(STCDOC doc) { return doc ? doc->hwnd : nullptr; }

long StcTextLength(STCDOC doc) { return TextLength(doc->hwnd); }

long StcGetText(STCDOC doc, long start, long length, char* buffer)
{
    if (!buffer)
        return 0;
    const std::string text = TextBytes(doc->hwnd, start, length);
    const long count = long(text.size()) < length ? long(text.size()) : length;
    memcpy(buffer, text.data(), size_t(count));
    return count;
}

void StcDeleteText(STCDOC doc, const STCRANGE& range, BOOL redraw)
{
    RangeScope scope(doc->hwnd, false);
    scope.Repaint(redraw);
    Select(doc->hwnd, range.begin, range.end);
    ReplaceSelection(doc->hwnd, std::wstring(), ST_SELECTION | ST_KEEPUNDO);
}

void StcInsertText(STCDOC doc, long offset, const char* bytes, long count, BOOL redraw)
{
    if (!bytes || count <= 0)
        return;
    RangeScope scope(doc->hwnd, false);
    scope.Repaint(redraw);
    Select(doc->hwnd, offset, offset);
    const UINT codePage = CodePageOf(SelectionFormat(doc->hwnd).bCharSet);
    ReplaceSelection(doc->hwnd, ToWide(bytes, count, codePage), ST_SELECTION | ST_KEEPUNDO);
}

void StcSetSelection(STCDOC doc, long begin, long end, BOOL redraw)
{
    HWND hwnd = doc->hwnd;
    const long length = long(WideText(hwnd).size());
    if (begin < 0 || begin > length)
        begin = length;
    if (end < 0 || end > length)
        end = length;
    const bool quiet = !redraw && (GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE);
    if (quiet)
        Base(hwnd, WM_SETREDRAW, FALSE, 0);
    Select(hwnd, begin, end);
    if (quiet)
        Base(hwnd, WM_SETREDRAW, TRUE, 0);
    else if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

int StcSelectionCount(STCDOC doc)
{
    const CHARRANGE sel = Selection(doc->hwnd);
    return sel.cpMin == sel.cpMax ? 0 : 1;
}

void StcGetSelection(STCDOC doc, long& begin, long& end)
{
    const CHARRANGE sel = Selection(doc->hwnd);
    begin = sel.cpMin;
    end = sel.cpMax;
}

void StcResetUndo(STCDOC doc) { Base(doc->hwnd, EM_EMPTYUNDOBUFFER, 0, 0); }

void StcSetNotifications(STCDOC doc, DWORD notify) { doc->notify = notify; }

void StcBeginRunWalk(STCDOC doc, STCRUNWALK& walk)
{
    walk.doc = doc;
    walk.next = 0;
}

BOOL StcNextRun(STCRUNWALK& walk, long& runEnd, STCSTYLE& style, STCFONT& font)
{
    if (!walk.doc || walk.next < 0)
        return FALSE;
    HWND hwnd = walk.doc->hwnd;
    const long length = StcTextLength(walk.doc);
    CHARFORMAT2A cf;
    if (length == 0) {
        cf = SelectionFormat(hwnd);  // the insertion style
        runEnd = 0;
    } else if (walk.next >= length) {
        walk.next = -1;
        return FALSE;
    } else {
        RangeScope scope(hwnd, true);
        runEnd = RunEnd(hwnd, walk.next, length);
        Select(hwnd, walk.next, runEnd);
        cf = SelectionFormat(hwnd);
    }
    StyleFromFormat(cf, style, nullptr);
    FontFromFormat(cf, font, nullptr);
    walk.next = runEnd >= length ? -1 : runEnd;
    return TRUE;
}

void StcGetFont(STCDOC doc, const STCRANGE* range, STCFONT& font, DWORD* uniform)
{
    FontFromFormat(RangeFormat(doc->hwnd, range), font, uniform);
}

void StcSetFont(STCDOC doc, const STCRANGE* range, const STCFONT& font, DWORD mask, BOOL redraw)
{
    CHARFORMAT2A cf = {};
    cf.cbSize = sizeof cf;
    if (mask & STCFONT_FACE) {
        cf.dwMask |= CFM_FACE;
        StcGetFaceName(font.face, cf.szFaceName, LF_FACESIZE);
    }
    if (mask & STCFONT_CHARSET) {
        cf.dwMask |= CFM_CHARSET;
        cf.bCharSet = font.charset;
        CHARRANGE sel = Selection(doc->hwnd);
        if (range)
            sel = {range->begin, range->end};
        ReadAgainInCharset(doc->hwnd, sel.cpMin, sel.cpMax, font.charset);
    }
    if (cf.dwMask)
        ApplyFormat(doc->hwnd, range, cf, redraw);
}

void StcGetStyle(STCDOC doc, const STCRANGE* range, STCSTYLE& style, STCSTYLE* uniform)
{
    StyleFromFormat(RangeFormat(doc->hwnd, range), style, uniform);
}

void StcSetStyle(STCDOC doc, const STCRANGE* range, const STCSTYLE& style, const STCSTYLE& mask,
                 BOOL redraw)
{
    CHARFORMAT2A cf = {};
    cf.cbSize = sizeof cf;
    for (const AttributeEffect& a : kAttributes) {
        if (!mask.attributes[a.entry])
            continue;
        cf.dwMask |= a.mask;
        if (style.attributes[a.entry])
            cf.dwEffects |= a.effect;
    }
    // One offset holds both superscript and subscript: turning one on turns the other off, and
    // a mask that selects just one of them to turn it off leaves a range that has the other.
    const bool super = mask.attributes[STC_ATTR_SUPERSCRIPT] != 0;
    const bool sub = mask.attributes[STC_ATTR_SUBSCRIPT] != 0;
    if (super != sub && !(cf.dwEffects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT))) {
        const DWORD kept = super ? CFE_SUBSCRIPT : CFE_SUPERSCRIPT;
        const CHARFORMAT2A current = RangeFormat(doc->hwnd, range);
        if ((current.dwMask & CFM_SUPERSCRIPT) && (current.dwEffects & kept))
            cf.dwMask &= ~CFM_SUPERSCRIPT;  // the whole range has the other one: nothing to clear
    }
    if (mask.pointSize) {
        cf.dwMask |= CFM_SIZE;
        cf.yHeight = LONG((int64_t(style.pointSize) * kTwipsPerPoint + 32768) / 65536);
    }
    if (cf.dwMask)
        ApplyFormat(doc->hwnd, range, cf, redraw);
}
