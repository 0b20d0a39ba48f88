// The styled-text engine's control messages and its document operations.
//
// A "paige" window is a child edit control holding single-byte text with face, charset, size
// and style runs. It answers the edit-control messages a dialog uses (WM_CUT, WM_COPY,
// WM_PASTE, WM_CLEAR, WM_UNDO, EM_LIMITTEXT, EM_SETSEL, EM_SETMODIFY, EM_GETMODIFY, ...); on the
// clipboard its styled text travels as "Rich Text Format" with plain text beside it. The
// program reaches the runs through the window's engine document (STCM_GETENGINE) and the Stc*
// functions below. Offsets and lengths count text bytes; a range is [begin, end).
//
// Inside, the window is a RichEdit 2.0 control under another class name: RichEdit keeps the
// text, draws it and edits it; this layer speaks runs and records over it. A byte stands for
// the character it is in the code page of its run's charset (the ANSI code page for the
// symbol and Mac charsets and for multi-byte ones), so a Greek run shows Greek letters and
// reads back as the bytes it was given; changing a range's charset keeps its bytes. A LF byte
// is RichEdit's soft line break and a CR its paragraph end, so both read back as written.
#pragma once

#include <windows.h>

#include <cstdint>

// Control messages (their values are part of the engine's interface).
#define STCM_GETENGINE      0x1409  // -> STCDOC of the control
#define STCM_GETTEXTLENGTH  0x140F  // -> text length in bytes
#define STCM_GETTEXT        0x2C03  // lParam STCTEXTREQUEST* -> bytes copied
#define STCM_UNDO           0x2C06  // -> TRUE when something was undone
#define STCM_CANUNDO        0x2C07  // -> above 0 when an undo is possible
#define STCM_SELECTALL      0x2C08  // wParam: redraw
#define STCM_CANCUT         0x2C09  // -> 1 when a writable range is selected
#define STCM_CANPASTE       0x2C0A  // -> 1 when a pasteable format is on the clipboard

// Sent to the parent before a typed character goes in, when the control's notification word
// has STCNOTIFY_CHARFILTER: wParam the control id, lParam the character; nonzero drops it.
#define STCN_CHARFILTER     0x3618
#define STCNOTIFY_CHARFILTER 0x0001

struct STCTEXTREQUEST {
    int32_t start;
    int32_t length;
    char* buffer;  // room for `length` bytes; no NUL is added
};

// The engine document of one control; valid while its window lives.
typedef struct StcDocument* STCDOC;

struct STCRANGE {
    long begin;
    long end;
};

// Attribute entries of a style record that this engine keeps (entry i = style bit i).
enum : int {
    STC_ATTR_BOLD = 0,
    STC_ATTR_ITALIC = 1,
    STC_ATTR_UNDERLINE = 2,
    STC_ATTR_SUPERSCRIPT = 12,
    STC_ATTR_SUBSCRIPT = 13,
    STC_ATTR_COUNT = 32,
};

// A style record: an entry is on when nonzero; the point size is 16.16 fixed point. As a mask,
// a nonzero entry (or size) selects that field. Entries the engine does not keep read as 0.
struct STCSTYLE {
    int32_t attributes[STC_ATTR_COUNT];
    int32_t pointSize;
};

// A font record: faces as length-prefixed strings (a length byte, at most 63 characters).
// The alternate face names the face to fall back on; RichEdit's font mapping does that itself,
// so it is accepted and not kept.
struct STCFONT {
    unsigned char face[64];
    unsigned char alternate[64];
    BYTE charset;
};
// Font record fields, for masks and uniformity.
enum : DWORD { STCFONT_FACE = 0x1, STCFONT_CHARSET = 0x2, STCFONT_ALL = 0x3 };

// Length-prefixed face names.
void StcSetFaceName(unsigned char (&field)[64], const char* face);
// Fills a buffer of `size` bytes with the field as a C string.
void StcGetFaceName(const unsigned char (&field)[64], char* out, int size);

// What the program gives the engine to call (one set per process; null members are skipped).
struct STCPROGRAMHOOKS {
    // Asked before each typed character: the keyboard's charset, FALSE for none.
    BOOL (*getKeyboardCharset)(BYTE& charset);
    // Then called with that charset, to move the insertion style to it.
    void (*switchFontToKeyboardCharset)(HWND control, BYTE charset);
};
void StcSetProgramHooks(const STCPROGRAMHOOKS& hooks);

// The face and size that controls made from now on start with (8-point "MS Sans Serif" unless
// set): the font record's face, and the size of the font handle when one is given.
void StcSetDefaultFont(const STCFONT& font, HFONT handle);

// --- document operations ---
STCDOC StcGetDocument(HWND control);
HWND StcGetWindow(STCDOC doc);
long StcTextLength(STCDOC doc);
// Copies up to `length` bytes from `start`; answers the count copied.
long StcGetText(STCDOC doc, long start, long length, char* buffer);
void StcDeleteText(STCDOC doc, const STCRANGE& range, BOOL redraw);
// The bytes take the style at the offset.
void StcInsertText(STCDOC doc, long offset, const char* bytes, long count, BOOL redraw);
void StcSetSelection(STCDOC doc, long begin, long end, BOOL redraw);
// Selected ranges: 0 when the selection is a caret.
int StcSelectionCount(STCDOC doc);
void StcGetSelection(STCDOC doc, long& begin, long& end);
// Forgets what can be undone (a fresh content).
void StcResetUndo(STCDOC doc);
// The notification word (STCNOTIFY_*); 0 when the control is made.
void StcSetNotifications(STCDOC doc, DWORD notify);

// Style runs from offset 0: each call gives one run's end, style and font; FALSE after the
// last. An empty text has one run of length 0 with the insertion style.
struct STCRUNWALK {
    STCDOC doc;
    long next;   // start of the next run, -1 when the walk is over
};
void StcBeginRunWalk(STCDOC doc, STCRUNWALK& walk);
BOOL StcNextRun(STCRUNWALK& walk, long& runEnd, STCSTYLE& style, STCFONT& font);

// Font and style over a range, or over the selection when range is null (at a caret: the
// insertion style). Reading answers which fields are the same over all of it; an empty range
// reads the style at that offset.
void StcGetFont(STCDOC doc, const STCRANGE* range, STCFONT& font, DWORD* uniform = nullptr);
void StcSetFont(STCDOC doc, const STCRANGE* range, const STCFONT& font, DWORD mask, BOOL redraw);
void StcGetStyle(STCDOC doc, const STCRANGE* range, STCSTYLE& style, STCSTYLE* uniform = nullptr);
void StcSetStyle(STCDOC doc, const STCRANGE* range, const STCSTYLE& style, const STCSTYLE& mask,
                 BOOL redraw);
