// Charset face names and the style helpers of the styled-text controls.
//
// A TrueType family in a non-Western charset is named by the family, a blank and the charset's
// suffix ("Arial CE" is Arial in charset 238). The styled-text control is given those charset
// face names; styled text keeps the base face and the charset apart. The two maps between the
// forms are built once, from the installed fonts, at the first look-up. UI thread only.
#pragma once

#include <windows.h>

#include "afxstr.h"
#include "stcengine.h"

struct CharsetSuffix {
    BYTE charset;
    const char* suffix;
};
// Searched in order; the first row of a charset counts.
extern const CharsetSuffix CharsetSuffixTable[15];

// Engine style bits (bit i = attribute entry i of the engine's style record).
enum : DWORD {
    PAIGE_BOLD = 0x0001,
    PAIGE_ITALIC = 0x0002,
    PAIGE_UNDERLINE = 0x0004,
    PAIGE_SUPERSCRIPT = 0x1000,
    PAIGE_SUBSCRIPT = 0x2000,
};

// Fills both maps from the screen's TrueType fonts, once per load.
void BuildCharsetFaceMaps();
// Adds face in charset to both maps when the charset has a suffix; later pairs overwrite.
void AddCharsetFaceName(const char* face, BYTE charset);
// The charset face name of a face (a base face or a charset face name) in a charset. FALSE, and
// `out` untouched, for charsets 0, 1 and 2 and for a face without that variant.
BOOL FindCharsetFaceName(CString& out, const char* face, BYTE charset);
// The base face of a charset face name (case-sensitive). FALSE copies the face unchanged.
BOOL GetBaseFaceName(CString& out, const char* face);
// A TrueType font of that face has exactly that charset; DEFAULT_CHARSET always answers TRUE.
BOOL FaceExistsInCharset(const char* face, BYTE charset);

// The charset of the thread's keyboard language, cached per language.
BOOL GetKeyboardCharset(BYTE& charset);
// The charset of the first code page in `bits` (a font signature's default code pages).
BOOL CharsetFromCodePageBits(DWORD bits, BYTE& charset);
// Moves the control's insertion style to the face variant of `charset`, before a typed
// character goes in; a symbol font or a face without that charset stays.
void SwitchFontToKeyboardCharset(HWND control, BYTE charset);

// Face and charset of `font` over a range, or the selection when range is null.
void SetFontFromLogFont(STCDOC doc, const LOGFONTA* font, const STCRANGE* range, BOOL redraw);
// Engine style bits under a mask (entries 20 and 21 are never changed).
void SetStyleBits(STCDOC doc, DWORD bits, DWORD mask, const STCRANGE* range, BOOL redraw);
void SetPointSize(STCDOC doc, int points, const STCRANGE* range, BOOL redraw);
// The selection's style bits, and the bits that are the same over all of it.
void GetStyleBits(STCDOC doc, DWORD& bits, DWORD& uniform);
