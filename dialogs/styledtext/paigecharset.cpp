/*
 * Translates between a font family and the name of its charset variant, and applies faces,
 * charsets, style bits and sizes to styled-text documents. Two maps filled from the installed
 * TrueType fonts hold the name pairs; look-ups fill them on first use and then read the shared
 * copy. While this module initialises, a static object registers two functions as engine hooks:
 * one finds the keyboard's charset, the other moves a control's font to it. The font setters go
 * through the same maps before they call the engine.
 */
#include "paigecharset.h"

#include <cstring>
#include <string>
#include <unordered_map>

// Charsets 0, 1 and 2 have no row, so AddCharsetFaceName stores nothing for them and their faces
// keep the plain family name.
const CharsetSuffix CharsetSuffixTable[15] = {
    {177, "(Hebrew)"}, {178, "(Arabic)"}, {161, "Greek"},  {162, "Tur"},     {238, "CE"},
    {204, "Cyr"},      {77, "Mac"},       {186, "Baltic"}, {128, "JIS"},     {129, "Hangul"},
    {134, "GB2312"},   {136, "Chinese"},  {130, "Korean"}, {163, "Viet"},    {222, "Thai"},
};

namespace {

// Charset face names by base face plus one character holding the charset, and base faces by
// charset face name; both case-sensitive.
struct FaceMaps {
    // Arial in charset 238 has the key "Arial" plus the byte 0xEE and the value "Arial CE";
    // baseByName maps "Arial CE" back to "Arial".
    std::unordered_map<std::string, std::string> byFaceAndCharset;
    std::unordered_map<std::string, std::string> baseByName;
    bool built = false;
};

// A function-local static is constructed at the first call, so the maps are usable even while
// other static objects are being initialised.
FaceMaps& Maps()
{
    static FaceMaps maps;
    return maps;
}

// The last keyboard language and its charset.
struct KeyboardCache {
    // Needed because language 0 alone could not tell an empty cache from a stored entry.
    bool valid = false;
    WORD language = 0;
    BYTE charset = 0;
} g_keyboard;

std::string FaceKey(const char* face, BYTE charset)
{
    std::string key(face);
    key += char(charset);
    return key;
}

// Copies at most 31 characters of the face plus the terminator; a null face leaves the name empty.
LOGFONTA EnumerationFont(const char* face, BYTE charset)
{
    LOGFONTA lf = {};
    lf.lfCharSet = charset;
    if (face)
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

int CALLBACK AddVariant(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM)
{
    if (type & TRUETYPE_FONTTYPE)
        AddCharsetFaceName(font->lfFaceName, font->lfCharSet);
    return 1;
}

// Runs a second enumeration limited to this family and charset, so that AddVariant sees each of
// its fonts. The device context arrives through the LPARAM because a callback has no other access
// to it.
int CALLBACK VisitFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM dc)
{
    if (type & TRUETYPE_FONTTYPE) {
        LOGFONTA lf = EnumerationFont(font->lfFaceName, font->lfCharSet);
        EnumFontFamiliesExA(HDC(dc), &lf, &AddVariant, 0, 0);
    }
    return 1;
}

// Compares the charset itself rather than relying on the enumeration's filter. EnumFontFamiliesExA
// returns the callback's last value, so the 0 given here reaches FaceExistsInCharset as "found".
int CALLBACK FindExactCharset(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM wanted)
{
    if ((type & TRUETYPE_FONTTYPE) && font->lfCharSet == BYTE(wanted))
        return 0;  // found: stop
    return 1;
}

void BuildIfNeeded()
{
    if (!Maps().built)
        BuildCharsetFaceMaps();
}

// Applies the program's half of the engine: typing moves the insertion style to the keyboard.
struct RegisterWithEngine {
    RegisterWithEngine()
    {
        STCPROGRAMHOOKS hooks = {};
        hooks.getKeyboardCharset = &GetKeyboardCharset;
        hooks.switchFontToKeyboardCharset = &SwitchFontToKeyboardCharset;
        StcSetProgramHooks(hooks);
    }
} g_registerWithEngine;

}  // namespace

void BuildCharsetFaceMaps()
{
    FaceMaps& maps = Maps();
    if (maps.built)
        return;
    // Set before the enumeration, so the fonts are walked at most once.
    maps.built = true;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return;
    // DEFAULT_CHARSET makes the enumeration cover every charset instead of just one.
    LOGFONTA all = EnumerationFont("", DEFAULT_CHARSET);
    EnumFontFamiliesExA(dc, &all, &VisitFamily, LPARAM(dc), 0);
    ReleaseDC(nullptr, dc);
}

void AddCharsetFaceName(const char* face, BYTE charset)
{
    if (!face)
        return;
    for (const CharsetSuffix& row : CharsetSuffixTable) {
        if (row.charset != charset)
            continue;
        const std::string suffixed = std::string(face) + " " + row.suffix;
        FaceMaps& maps = Maps();
        maps.byFaceAndCharset[FaceKey(face, charset)] = suffixed;
        maps.baseByName[suffixed] = face;
        return;
    }
}

BOOL FindCharsetFaceName(CString& out, const char* face, BYTE charset)
{
    // These charsets have no suffixed names, so the answer is known without building the maps.
    if (charset == ANSI_CHARSET || charset == DEFAULT_CHARSET || charset == SYMBOL_CHARSET || !face)
        return FALSE;
    BuildIfNeeded();
    // Going through the base face lets a suffixed name be the input: "Arial CE" with charset 204
    // becomes "Arial" and then finds "Arial Cyr", if that variant is installed.
    CString base;
    GetBaseFaceName(base, face);
    const FaceMaps& maps = Maps();
    auto it = maps.byFaceAndCharset.find(FaceKey(base, charset));
    if (it == maps.byFaceAndCharset.end())
        return FALSE;
    out = it->second.c_str();
    return TRUE;
}

BOOL GetBaseFaceName(CString& out, const char* face)
{
    BuildIfNeeded();
    const FaceMaps& maps = Maps();
    // A null face skips the search, because the map's key type cannot be built from a null
    // pointer.
    auto it = face ? maps.baseByName.find(face) : maps.baseByName.end();
    if (it == maps.baseByName.end()) {
        out = face;
        return FALSE;
    }
    out = it->second.c_str();
    return TRUE;
}

BOOL FaceExistsInCharset(const char* face, BYTE charset)
{
    if (charset == DEFAULT_CHARSET)
        return TRUE;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return FALSE;
    LOGFONTA lf = EnumerationFont(face, charset);
    const int finished = EnumFontFamiliesExA(dc, &lf, &FindExactCharset, LPARAM(charset), 0);
    ReleaseDC(nullptr, dc);
    return finished == 0;
}

BOOL GetKeyboardCharset(BYTE& charset)
{
    // The low word of the layout handle is the language identifier; 0 means the calling thread.
    const WORD language = LOWORD(UINT_PTR(GetKeyboardLayout(0)));
    if (g_keyboard.valid && g_keyboard.language == language) {
        charset = g_keyboard.charset;
        return TRUE;
    }
    LOCALESIGNATURE signature = {};
    static_assert(sizeof signature == 32);
    // LOCALE_FONTSIGNATURE fills a binary structure, yet the size is counted in characters: 32
    // bytes are 16 WCHARs.
    if (GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_FONTSIGNATURE,
                       reinterpret_cast<LPWSTR>(&signature), int(sizeof signature / sizeof(WCHAR))) <= 0)
        return FALSE;
    BYTE found = 0;
    if (!CharsetFromCodePageBits(signature.lsCsbDefault[0], found))
        return FALSE;
    // Stored only after both steps succeeded, so a failed language is tried again at the next
    // call.
    g_keyboard = {true, language, found};
    charset = found;
    return TRUE;
}

// The table's order decides when several bits are set: 0x5 holds Latin 1 and Cyrillic and yields
// 0, not 204. Without a known bit, `charset` keeps its value.
BOOL CharsetFromCodePageBits(DWORD bits, BYTE& charset)
{
    static const struct {
        DWORD bit;
        BYTE charset;
    } codePages[] = {
        {0x1, 0},          // Latin 1
        {0x2, 238},        // Latin 2
        {0x4, 204},        // Cyrillic
        {0x8, 161},        // Greek
        {0x10, 162},       // Turkish
        {0x20, 177},       // Hebrew
        {0x40, 178},       // Arabic
        {0x80, 186},       // Baltic
        {0x100, 163},      // Vietnamese
        {0x10000, 222},    // Thai
        {0x20000, 128},    // Japanese
        {0x40000, 134},    // Simplified Chinese
        {0x80000, 129},    // Korean (Wansung)
        {0x100000, 136},   // Traditional Chinese
        {0x200000, 130},   // Korean (Johab)
        {0x80000000, 2},   // Symbol
    };
    for (const auto& row : codePages) {
        if (bits & row.bit) {
            charset = row.charset;
            return TRUE;
        }
    }
    return FALSE;
}

void SwitchFontToKeyboardCharset(HWND control, BYTE charset)
{
    STCDOC doc = StcGetDocument(control);
    if (!doc)
        return;
    STCFONT insertion;
    StcGetFont(doc, nullptr, insertion);
    if (insertion.charset == charset || insertion.charset == SYMBOL_CHARSET)
        return;

    long begin = 0, end = 0;
    StcGetSelection(doc, begin, end);
    // An empty range at the start of the selection, so a selection with mixed fonts still yields
    // one face.
    const STCRANGE caret = {begin, begin};
    STCFONT atCaret;
    StcGetFont(doc, &caret, atCaret);
    char face[64];
    StcGetFaceName(atCaret.face, face, sizeof face);

    CString base;
    GetBaseFaceName(base, face);
    if (!FaceExistsInCharset(face, charset))
        return;

    STCFONT font = {};
    CString variant;
    // Typing in charset 204 with "Arial" sets face "Arial Cyr" and alternate "Arial". Where no
    // variant is known, as for charset 0, the base face is set and the alternate stays empty.
    if (FindCharsetFaceName(variant, base, charset)) {
        StcSetFaceName(font.face, variant);
        StcSetFaceName(font.alternate, base);
    } else {
        StcSetFaceName(font.face, base);
    }
    font.charset = charset;
    StcSetFont(doc, nullptr, font, STCFONT_ALL, TRUE);
}

void SetFontFromLogFont(STCDOC doc, const LOGFONTA* logFont, const STCRANGE* range, BOOL redraw)
{
    if (!doc || !logFont)
        return;
    char face[LF_FACESIZE + 1] = {};
    lstrcpynA(face, logFont->lfFaceName, LF_FACESIZE);
    STCFONT font = {};
    CString variant;
    if (FindCharsetFaceName(variant, face, logFont->lfCharSet)) {
        StcSetFaceName(font.face, variant);
        // The plain face becomes the alternate only if it really offers this charset.
        if (FaceExistsInCharset(face, logFont->lfCharSet))
            StcSetFaceName(font.alternate, face);
    } else {
        StcSetFaceName(font.face, face);
    }
    font.charset = logFont->lfCharSet;
    StcSetFont(doc, range, font, STCFONT_ALL, redraw);
}

// The mask picks the entries to change and `bits` gives their new state: bits 0x1 with mask 0x3
// turns bold on and italic off. An entry is switched on with -1, but superscript and subscript
// take 3.
void SetStyleBits(STCDOC doc, DWORD bits, DWORD mask, const STCRANGE* range, BOOL redraw)
{
    if (!doc)
        return;
    STCSTYLE style = {};
    STCSTYLE select = {};
    for (int i = 0; i < STC_ATTR_COUNT; ++i) {
        const DWORD bit = DWORD(1) << i;
        if (bits & bit)
            style.attributes[i] = (i == STC_ATTR_SUPERSCRIPT || i == STC_ATTR_SUBSCRIPT) ? 3 : -1;
        if ((mask & bit) && i != 20 && i != 21)
            select.attributes[i] = -1;
    }
    StcSetStyle(doc, range, style, select, redraw);
}

void SetPointSize(STCDOC doc, int points, const STCRANGE* range, BOOL redraw)
{
    if (!doc)
        return;
    STCSTYLE style = {};
    STCSTYLE select = {};
    // The engine's size is 16.16 fixed point: 12 points become 786432. Sizes from 32768 up would
    // overflow the 32-bit value.
    style.pointSize = int32_t(points) * 65536;
    select.pointSize = -1;
    StcSetStyle(doc, range, style, select, redraw);
}

// Any non-zero entry counts as set, so the 3 of superscript reads like the -1 of bold. Without a
// document both results are 0.
void GetStyleBits(STCDOC doc, DWORD& bits, DWORD& uniform)
{
    bits = uniform = 0;
    if (!doc)
        return;
    STCSTYLE style, same;
    StcGetStyle(doc, nullptr, style, &same);
    for (int i = 0; i < STC_ATTR_COUNT; ++i) {
        if (style.attributes[i])
            bits |= DWORD(1) << i;
        if (same.attributes[i])
            uniform |= DWORD(1) << i;
    }
}
