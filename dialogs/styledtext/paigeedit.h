// The program's layer over the "paige" styled-text controls: reading and writing a control as a
// CStyledText, their dialog data exchange, the Ctrl shortcuts that they get inside modal
// dialogs, and CPaigeEdit, a window wrapper with the standard edit commands.
//
// A run in "MS Sans Serif" (exactly so written) is held with an empty face, and one of 8 points
// with size 0; on the way into a control the empty face and size 0 become those again. The
// control is given charset face names ("Arial CE"); CStyledText keeps the base face and the
// charset apart.
#pragma once

#include <windows.h>

#include "../../core/records/styledtext.h"
#include "afxdlgs.h"
#include "paigecharset.h"

// The platform's standard edit command ids.
#ifndef ID_EDIT_CLEAR
#define ID_EDIT_CLEAR       0xE120
#define ID_EDIT_COPY        0xE122
#define ID_EDIT_CUT         0xE123
#define ID_EDIT_FIND        0xE124
#define ID_EDIT_PASTE       0xE125
#define ID_EDIT_REPEAT      0xE128
#define ID_EDIT_REPLACE     0xE129
#define ID_EDIT_SELECT_ALL  0xE12A
#define ID_EDIT_UNDO        0xE12B
#endif

// Reads the whole control: its bytes (embedded NULs kept) and its runs, which replace those of
// `text`. An empty control gives one run of length 0 with the insertion style.
void GetPaigeStyledText(HWND control, CStyledText& text);
// Replaces the control's content; it ends with the caret at 0, unmodified, nothing to undo.
void SetPaigeStyledText(HWND control, const CStyledText& text);

// Exchange with a control. A single-line control (no ES_MULTILINE) shows TAB, LF and CR as
// "^t", "^l" and "^p", and stores those back as the characters.
void DDX_PaigeText(CDataExchange* dx, int id, CStyledText& value);
// A decimal number and the style run of its digits.
void DDX_PaigeNumber(CDataExchange* dx, int id, int& number, CStyleRun& run);

// The thread's message-filter hook that gives the controls their Ctrl shortcuts inside modal
// dialogs: A select all, B / I / U bold, italic, underline, T plain, C / V / X / Z the
// clipboard and undo, "=" subscript and Shift+"=" superscript. One installation at a time.
void InstallPaigeShortcutHook();
void RemovePaigeShortcutHook();
LRESULT CALLBACK PaigeShortcutHookProc(int code, WPARAM wParam, LPARAM lParam);
// TRUE when the message was a shortcut of a "paige" control and has been carried out.
BOOL HandlePaigeShortcut(int code, const MSG* msg);
BOOL IsPaigeControl(HWND hwnd);
// Sets engine style bits on the whole selection unless all of it has them, then clears them.
void TogglePaigeStyle(HWND control, DWORD bits, DWORD mask);
void ClearPaigeStyles(HWND control);

// A window wrapper of a "paige" control with the standard edit commands and their enable
// rules; dynamically creatable by its run-time class.
class CPaigeEdit : public CWnd {
    DECLARE_DYNCREATE(CPaigeEdit)
public:
    CPaigeEdit() = default;
    ~CPaigeEdit() override;

    // A "paige" child window (PreCreateWindow names the class).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);

    // The character filter: nonzero drops the character. Keeps every one.
    virtual LRESULT OnFilterCharacter(UINT ch) { return 0; }

    LRESULT FilterCharacter(WPARAM wParam, LPARAM lParam);
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    void OnEditFindReplace() {}
    void OnEditRepeat() {}

    // The enable rules of the commands; ID_EDIT_REPEAT has none and is left as it is.
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnUpdateEditCut(CCmdUI* cmdUI);   // cut and clear
    void OnUpdateEditCopy(CCmdUI* cmdUI);
    void OnUpdateEditPaste(CCmdUI* cmdUI);
    void OnUpdateNeedText(CCmdUI* cmdUI);  // select all, find and replace

    DECLARE_MESSAGE_MAP()
};
