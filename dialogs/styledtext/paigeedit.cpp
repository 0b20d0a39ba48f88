/*
 * Moves text with character styles between dialog controls and CStyledText, and routes Ctrl keys
 * to those controls while a modal dialog runs. The dialog exchange functions settle the caret
 * codes of single-line controls, then rely on the get and set pair, which turn engine runs into
 * style runs and back. The keyboard path starts in a thread hook whose handle is the file's one
 * mutable global; it filters each message down to a key press and ends in a style toggle or a
 * message to the control. CPaigeEdit offers similar commands through its message map.
 */
#include "paigeedit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kDefaultFace = "MS Sans Serif";
const int kDefaultPoints = 8;
const char* const kPaigeClass = "paige";

HHOOK g_shortcutHook = nullptr;

// Style bits of a run and the engine's, which are the attribute entries' numbers.
struct StyleBitPair {
    // Each pair is used in both directions: EngineBits maps run to engine, RunBits engine to run.
    // A style without a row here is lost on reading and on writing.
    WORD run;
    DWORD engine;
};
const StyleBitPair kStyleBits[] = {
    {STYLE_BOLD, PAIGE_BOLD},
    {STYLE_ITALIC, PAIGE_ITALIC},
    {STYLE_UNDERLINE, PAIGE_UNDERLINE},
    {STYLE_SUPERSCRIPT, PAIGE_SUPERSCRIPT},
    {STYLE_SUBSCRIPT, PAIGE_SUBSCRIPT},
};

DWORD EngineBits(WORD style)
{
    DWORD bits = 0;
    for (const StyleBitPair& p : kStyleBits) {
        if (style & p.run)
            bits |= p.engine;
    }
    return bits;
}

// The engine reports attributes as an array, not as bits, so bit i of an engine constant selects
// attributes[i]. An engine constant of 1 << 3, for example, would be on when attributes[3] is
// nonzero.
WORD RunBits(const STCSTYLE& style)
{
    WORD bits = 0;
    for (const StyleBitPair& p : kStyleBits) {
        for (int i = 0; i < STC_ATTR_COUNT; ++i) {
            if ((p.engine & (DWORD(1) << i)) && style.attributes[i])
                bits |= p.run;
        }
    }
    return bits;
}

LOGFONTA RunFont(const CStyleRun& run)
{
    LOGFONTA lf = {};
    // lstrcpynA cuts the name to LF_FACESIZE - 1 characters and ends it with a NUL, so a long face
    // cannot overrun the LOGFONT.
    lstrcpynA(lf.lfFaceName, run.face[0] ? run.face : kDefaultFace, LF_FACESIZE);
    lf.lfCharSet = run.charset;
    return lf;
}

bool IsSingleLine(HWND control) { return !(GetWindowLongA(control, GWL_STYLE) & ES_MULTILINE); }

bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

void GetPaigeStyledText(HWND control, CStyledText& text)
{
    // The output is emptied before the document is checked, so a control without a document yields
    // empty text and no runs, not the caller's old value.
    STCDOC doc = StcGetDocument(control);
    text.m_text.Empty();
    text.m_runs.RemoveAll();
    if (!doc)
        return;
    const long length = long(SendMessageA(control, STCM_GETTEXTLENGTH, 0, 0));
    if (length > 0) {
        std::vector<char> bytes(static_cast<size_t>(length));
        STCTEXTREQUEST request = {0, int32_t(length), bytes.data()};
        const long got = long(SendMessageA(control, STCM_GETTEXT, 0, LPARAM(&request)));
        // The explicit length keeps embedded NULs, and the clamp stops a larger reply from reading
        // past the buffer.
        text.m_text = CString(bytes.data(), got < length ? got : length);
    }
    const long n = text.m_text.GetLength();

    STCRUNWALK walk;
    StcBeginRunWalk(doc, walk);
    long start = 0, runEnd = 0;
    STCSTYLE style;
    STCFONT font;
    while (StcNextRun(walk, runEnd, style, font)) {
        // The whole points sit in the upper 16 bits: 12 points is 12 << 16, or 786432, and shifts
        // back to 12. A fraction is dropped.
        const int points = style.pointSize >> 16;
        char stored[64];
        StcGetFaceName(font.face, stored, sizeof stored);
        CString face;
        // The charset suffix has to go before the comparison, or a suffixed default face would not
        // be recognised as the default.
        GetBaseFaceName(face, stored);
        if (face == kDefaultFace)
            face.Empty();
        // The walk gives end positions, so a length is the end less the previous end, cut to the
        // text. With 10 bytes and ends at 4 and 12 the runs get lengths 4 and 6.
        CStyleRun run{};
        run.Set(RunBits(style), WORD(points == kDefaultPoints ? 0 : points), face,
                int((runEnd < n ? runEnd : n) - start), font.charset, RUNKIND_WINDOWS);
        text.m_runs.Add(run);
        start = runEnd;
        // This test comes after the Add, so empty text still gets its one run of length 0.
        if (runEnd >= n)
            break;
    }
}

void SetPaigeStyledText(HWND control, const CStyledText& text)
{
    STCDOC doc = StcGetDocument(control);
    if (!doc)
        return;
    const STCRANGE all = {0, StcTextLength(doc)};
    StcDeleteText(doc, all, FALSE);
    // With the text gone, an empty range at 0 sets the style that the inserted text will take.
    // These three calls must therefore come before the insertion.
    const STCRANGE empty = {0, 0};
    const LOGFONTA defaultFont = RunFont(CStyleRun::Plain(0));
    LOGFONTA font = defaultFont;
    font.lfCharSet = DEFAULT_CHARSET;
    SetFontFromLogFont(doc, &font, &empty, FALSE);
    SetPointSize(doc, kDefaultPoints, &empty, FALSE);
    SetStyleBits(doc, 0, 0xFFFFFFFF, &empty, FALSE);

    const long length = text.GetLength();
    if (length > 0)
        StcInsertText(doc, 0, text.GetText(), length, FALSE);
    // Runs are laid end to end from 0. Text beyond the last run keeps the default style, and runs
    // beyond the text are ignored.
    long start = 0;
    for (int i = 0; i < text.GetRuns().GetSize() && start < length; ++i) {
        const CStyleRun& run = text.GetRuns()[i];
        if (run.length <= 0)
            continue;
        // Comparing with the remaining length avoids adding a huge run length to start. With 10
        // bytes and runs of 6 and 9 the ranges are 0-6 and 6-10.
        const STCRANGE range = {start, run.length < length - start ? start + run.length : length};
        const LOGFONTA runFont = RunFont(run);
        // The font is set even for a run in the default face, because its charset may differ from
        // the DEFAULT_CHARSET used for the insertion.
        SetFontFromLogFont(doc, &runFont, &range, FALSE);
        // The inserted text already has the default size and no style bits.
        if (run.pointSize && run.pointSize != kDefaultPoints)
            SetPointSize(doc, run.pointSize, &range, FALSE);
        if (EngineBits(run.style))
            SetStyleBits(doc, EngineBits(run.style), 0xFFFFFFFF, &range, FALSE);
        start = range.end;
    }

    StcSetSelection(doc, 0, 0, TRUE);
    // Undo and the modified flag are reset last, since the edits above would otherwise count as
    // the user's.
    StcResetUndo(doc);
    SendMessageA(control, EM_SETMODIFY, FALSE, 0);
    InvalidateRect(control, nullptr, TRUE);
}

void DDX_PaigeText(CDataExchange* dx, int id, CStyledText& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    const bool singleLine = IsSingleLine(control);
    if (dx->m_bSaveAndValidate) {
        GetPaigeStyledText(control, value);
        if (singleLine) {
            // The codes are ordinary characters in the control, so a "^t" typed by the user also
            // becomes a TAB.
            value.ReplaceAll("^t", "\t");
            value.ReplaceAll("^l", "\n");
            value.ReplaceAll("^p", "\r");
        }
    } else if (!singleLine) {
        SetPaigeStyledText(control, value);
    } else {
        // The codes go into a copy because loading a dialog must not change the caller's value.
        // "a<TAB>b", 3 characters, is shown as the 4 characters "a^tb".
        CStyledText shown(value);
        shown.ReplaceAll("\t", "^t");
        shown.ReplaceAll("\n", "^l");
        shown.ReplaceAll("\r", "^p");
        SetPaigeStyledText(control, shown);
    }
}

void DDX_PaigeNumber(CDataExchange* dx, int id, int& number, CStyleRun& run)
{
    if (dx->m_bSaveAndValidate) {
        CStyledText text;
        DDX_PaigeText(dx, id, text);
        // atoi takes the leading number and does not fail: "12abc" gives 12, and text without
        // digits gives 0.
        number = atoi(text.GetText());
        // The run keeps its length from the control; loading replaces that length with the digit
        // count, so callers need not maintain it.
        run = text.GetRuns().IsEmpty() ? CStyleRun::Plain(text.GetLength()) : text.GetRuns()[0];
        return;
    }
    // The longest int, "-2147483648", needs 12 bytes with its NUL.
    char digits[16];
    snprintf(digits, sizeof digits, "%d", number);
    CStyleRun digitsRun = run;
    digitsRun.length = int(strlen(digits));
    CStyleRunArray runs;
    runs.Add(digitsRun);
    CStyledText text(digits, runs);
    DDX_PaigeText(dx, id, text);
}

// --- shortcuts ---

void InstallPaigeShortcutHook()
{
    // A second call keeps the existing hook, as overwriting the handle would leave the first one
    // impossible to remove. The hook covers the calling thread only, so this must run on the
    // thread that shows the dialogs.
    if (!g_shortcutHook)
        g_shortcutHook = SetWindowsHookExA(WH_MSGFILTER, &PaigeShortcutHookProc, nullptr, GetCurrentThreadId());
}

void RemovePaigeShortcutHook()
{
    if (g_shortcutHook)
        UnhookWindowsHookEx(g_shortcutHook);
    // The cleared handle lets a later install set the hook again.
    g_shortcutHook = nullptr;
}

// Other hooks in the chain go first, and a message that one of them has taken is not handled
// twice. A nonzero result tells the dialog's loop that the message is consumed.
LRESULT CALLBACK PaigeShortcutHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    const LRESULT next = CallNextHookEx(g_shortcutHook, code, wParam, lParam);
    if (next)
        return next;
    return HandlePaigeShortcut(code, reinterpret_cast<const MSG*>(lParam));
}

BOOL IsPaigeControl(HWND hwnd)
{
    // A class name too long for the buffer is cut to 15 characters, which still cannot equal the
    // 5-character name. The comparison is case-sensitive.
    char name[16] = {};
    return hwnd && GetClassNameA(hwnd, name, sizeof name) > 0 && strcmp(name, kPaigeClass) == 0;
}

BOOL HandlePaigeShortcut(int code, const MSG* msg)
{
    if (code != MSGF_DIALOGBOX || !msg || msg->message != WM_KEYDOWN)
        return FALSE;
    // Alt is excluded because AltGr arrives as Ctrl+Alt on many keyboard layouts, and its
    // characters must still reach the control.
    if (!KeyDown(VK_CONTROL) || KeyDown(VK_MENU) || !IsPaigeControl(msg->hwnd))
        return FALSE;
    HWND control = msg->hwnd;
    // These are virtual key codes, so the letters match whatever the state of Shift or Caps Lock.
    switch (msg->wParam) {
    case 'A':
        SendMessageA(control, STCM_SELECTALL, TRUE, 0);
        return TRUE;
    case 'B':
        TogglePaigeStyle(control, PAIGE_BOLD, PAIGE_BOLD);
        return TRUE;
    case 'C':
        SendMessageA(control, WM_COPY, 0, 0);
        return TRUE;
    case 'I':
        TogglePaigeStyle(control, PAIGE_ITALIC, PAIGE_ITALIC);
        return TRUE;
    case 'T':
        ClearPaigeStyles(control);
        return TRUE;
    case 'U':
        TogglePaigeStyle(control, PAIGE_UNDERLINE, PAIGE_UNDERLINE);
        return TRUE;
    case 'V':
        SendMessageA(control, WM_PASTE, 0, 0);
        return TRUE;
    case 'X':
        SendMessageA(control, WM_CUT, 0, 0);
        return TRUE;
    case 'Z':
        if (SendMessageA(control, STCM_CANUNDO, 0, 0) > 0)
            SendMessageA(control, STCM_UNDO, 0, 0);
        // The key is consumed even when there is nothing to undo.
        return TRUE;
    case VK_OEM_PLUS:
        // The mask covers both styles, so setting one clears the other: Shift+"=" on subscript
        // text turns it into superscript.
        TogglePaigeStyle(control, KeyDown(VK_SHIFT) ? PAIGE_SUPERSCRIPT : PAIGE_SUBSCRIPT,
                         PAIGE_SUPERSCRIPT | PAIGE_SUBSCRIPT);
        return TRUE;
    default:
        return FALSE;
    }
}

void TogglePaigeStyle(HWND control, DWORD bits, DWORD mask)
{
    STCDOC doc = StcGetDocument(control);
    if (!doc)
        return;
    DWORD current = 0, uniform = 0;
    GetStyleBits(doc, current, uniform);
    // Only a bit that is both on and uniform over the selection is cleared. A partly bold
    // selection lacks the uniform bit and becomes bold throughout; the next toggle finds it
    // uniform and removes it. Styles outside the mask stay as they are.
    SetStyleBits(doc, bits & ~(current & uniform), mask, nullptr, TRUE);
}

void ClearPaigeStyles(HWND control)
{
    if (STCDOC doc = StcGetDocument(control))
        SetStyleBits(doc, 0, 0xFFFFFFFF, nullptr, TRUE);
}

// --- CPaigeEdit ---

BEGIN_MESSAGE_MAP(CPaigeEdit, CWnd)
    ON_MESSAGE(STCN_CHARFILTER, FilterCharacter)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_CLEAR, OnEditClear)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_COMMAND(ID_EDIT_FIND, OnEditFindReplace)
    ON_COMMAND(ID_EDIT_REPLACE, OnEditFindReplace)
    ON_COMMAND(ID_EDIT_REPEAT, OnEditRepeat)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCopy)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditCut)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateNeedText)
    ON_UPDATE_COMMAND_UI(ID_EDIT_REPLACE, OnUpdateNeedText)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CPaigeEdit, CWnd)

CPaigeEdit::~CPaigeEdit()
{
    // The window is destroyed here, while the object is still a CPaigeEdit; in the base destructor
    // virtual calls would no longer reach this class.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPaigeEdit::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.lpszClass = kPaigeClass;
    return TRUE;
}

BOOL CPaigeEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    CREATESTRUCTA cs = {};
    cs.style = style | WS_CHILD;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.hMenu = reinterpret_cast<HMENU>(UINT_PTR(id));
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    // An override may change the class and the styles or refuse the window with FALSE. The
    // position, parent and id passed on below are the caller's, not those in cs.
    if (!PreCreateWindow(cs))
        return FALSE;
    return CreateEx(cs.dwExStyle, cs.lpszClass, "", cs.style, rect, parent, id);
}

// The character comes in lParam. The virtual call lets a derived class filter without a message
// map entry of its own.
LRESULT CPaigeEdit::FilterCharacter(WPARAM, LPARAM lParam) { return OnFilterCharacter(UINT(lParam)); }

void CPaigeEdit::OnUpdateEditUndo(CCmdUI* cmdUI) { cmdUI->Enable(SendMessage(STCM_CANUNDO) > 0); }

void CPaigeEdit::OnUpdateEditCut(CCmdUI* cmdUI) { cmdUI->Enable(SendMessage(STCM_CANCUT) != 0); }

void CPaigeEdit::OnUpdateEditCopy(CCmdUI* cmdUI)
{
    // No selection message is sent here: the engine's document is asked directly, and a control
    // without one disables the command.
    STCDOC doc = StcGetDocument(m_hWnd);
    cmdUI->Enable(doc && StcSelectionCount(doc) > 0);
}

void CPaigeEdit::OnUpdateEditPaste(CCmdUI* cmdUI) { cmdUI->Enable(SendMessage(STCM_CANPASTE) != 0); }

void CPaigeEdit::OnUpdateNeedText(CCmdUI* cmdUI) { cmdUI->Enable(SendMessage(STCM_GETTEXTLENGTH) != 0); }

void CPaigeEdit::OnEditUndo()
{
    CWaitCursor wait;
    SendMessage(WM_UNDO);
}

void CPaigeEdit::OnEditCut()
{
    CWaitCursor wait;
    SendMessage(WM_CUT);
}

void CPaigeEdit::OnEditCopy() { SendMessage(WM_COPY); }

void CPaigeEdit::OnEditPaste()
{
    CWaitCursor wait;
    SendMessage(WM_PASTE);
}

void CPaigeEdit::OnEditClear()
{
    CWaitCursor wait;
    SendMessage(WM_CLEAR);
}

void CPaigeEdit::OnEditSelectAll() { SendMessage(STCM_SELECTALL, TRUE); }
