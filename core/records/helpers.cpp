/*
 * Gathers small services that other code calls directly: fonts, hex text, paths, disk space and
 * error reports. The screen resolution is read at load and used by MakeLogFont. The font combo and
 * the charset lookup both enumerate the fonts of the device context that CreatePrinterDC makes;
 * the lookup does so on its first use and then answers from its map. MessageBoxAndAbort and
 * ReportExceptionIfNeeded work as a pair: the first shows a text and throws, the second keeps
 * quiet about that exception.
 */
#include "helpers.h"

#include "matchingrecord.h"
// The module-wide construction order of static objects.
#include "../app/initorder.h"

#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

// ---- The module's static objects (their place in the load order: initorder.h) -----------

int theScreenPixelsPerInch = 0;

void InitScreenMetrics()
{
    // Without a screen device context the value keeps what it had, which is 0 at load.
    if (HDC dc = GetDC(nullptr)) {
        theScreenPixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
}

namespace {
// The constructor exists to make the call while the module loads, before any command can ask for a
// font.
struct ScreenMetricsAtLoad {
    ScreenMetricsAtLoad() { InitScreenMetrics(); }
} s_screenMetricsAtLoad LQ5_INIT_ORDER(LQ5_INIT_SCREEN_METRICS);
}  // namespace

CLastSearch theLastSearch LQ5_INIT_ORDER(LQ5_INIT_LAST_SEARCH);

namespace {
// Face name (exact) to the charset of its first font, filled once from the default printer.
struct FontCharsetMap {
    std::unordered_map<std::string, BYTE> charsets;
    bool filled = false;
} s_fontCharsets LQ5_INIT_ORDER(LQ5_INIT_CHARSET_MAP);
}  // namespace

// ---- Fonts --------------------------------------------------------------------------------

LOGFONTA MakeLogFont(const char* face, int points, BOOL bold, BOOL italic, BOOL underline)
{
    LOGFONTA lf{};
    // A negative height asks Windows for a character height rather than a cell height. 12 points
    // at 96 pixels per inch give -MulDiv(12, 96, 72) = -16.
    lf.lfHeight = -MulDiv(points, theScreenPixelsPerInch, 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face ? face : "", LF_FACESIZE);
    return lf;
}

HDC CreatePrinterDC()
{
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT fills in the default printer without showing a dialog. It requires both
    // handles to be null on entry, which the zeroed structure provides.
    pd.Flags = PD_RETURNDEFAULT | PD_NOWARNING;
    if (!PrintDlgA(&pd))
        return nullptr;
    HDC dc = nullptr;
    auto names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
    auto mode = static_cast<const DEVMODEA*>(pd.hDevMode ? GlobalLock(pd.hDevMode) : nullptr);
    if (names) {
        // DEVNAMES holds offsets counted from its own start, so the three names are found by
        // adding them to the base address.
        const char* base = reinterpret_cast<const char*>(names);
        dc = CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
    }
    if (mode)
        GlobalUnlock(pd.hDevMode);
    if (names)
        GlobalUnlock(pd.hDevNames);
    // The two memory blocks belong to the caller after PrintDlgA, and are freed here whether or
    // not the device context could be made.
    if (pd.hDevMode)
        GlobalFree(pd.hDevMode);
    if (pd.hDevNames)
        GlobalFree(pd.hDevNames);
    return dc;
}

namespace {
int CALLBACK AddFontFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD fontType, LPARAM combo)
{
    // Raster fonts that are not the device's own are left out of the list.
    if (fontType & (DEVICE_FONTTYPE | TRUETYPE_FONTTYPE)) {
        const HWND box = reinterpret_cast<HWND>(combo);
        // Searching from -1 covers the whole list, so a face reported twice is added once; the
        // comparison ignores case.
        if (SendMessageA(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(lf->lfFaceName)) == CB_ERR)
            SendMessageA(box, CB_ADDSTRING, 0, LPARAM(lf->lfFaceName));
    }
    // A non-zero result asks for the next font.
    return 1;
}

int CALLBACK RecordFontCharset(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM map)
{
    // The first font reported for a face decides; emplace keeps it. No exception may cross
    // the system's frames: out of memory just ends the enumeration.
    try {
        reinterpret_cast<FontCharsetMap*>(map)->charsets.emplace(lf->lfFaceName, lf->lfCharSet);
    } catch (...) {
        return 0;
    }
    return 1;
}
}  // namespace

BOOL FillFontNameCombo(HWND combo)
{
    // The device context comes before the reset, as a failure must leave the old list standing.
    HDC dc = CreatePrinterDC();
    if (!dc)
        return FALSE;
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EnumFontFamiliesA(dc, nullptr, AddFontFamily, LPARAM(combo));
    DeleteDC(dc);
    return TRUE;
}

void FillFontSizeCombo(HWND combo)
{
    static const int sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int size : sizes) {
        char text[8];
        snprintf(text, sizeof text, "%d", size);
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(text));
    }
}

BOOL LookupFontCharset(const char* face, BYTE& charset)
{
    if (!face || !*face)
        return FALSE;
    // The flag goes up before the enumeration, so without a default printer the map stays empty
    // and later lookups fail at once instead of asking again.
    if (!s_fontCharsets.filled) {
        // Once per load: a printer installed later is not seen until the host restarts.
        s_fontCharsets.filled = true;
        if (HDC dc = CreatePrinterDC()) {
            EnumFontFamiliesA(dc, nullptr, RecordFontCharset, LPARAM(&s_fontCharsets));
            DeleteDC(dc);
        }
    }
    // The search builds a std::string from the face, which can run out of memory. The output
    // parameter is written only when the face is found.
    const auto it = AfxCatchBadAlloc([&] { return s_fontCharsets.charsets.find(face); });
    if (it == s_fontCharsets.charsets.end())
        return FALSE;
    charset = it->second;
    return TRUE;
}

// ---- Hex text -----------------------------------------------------------------------------

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // A character that is no hex digit counts as 0, so ParseHex32 cannot report bad text and its
    // callers check it beforehand.
    return 0;
}
}  // namespace

void FormatHex32(char buffer[9], DWORD value)
{
    // The digits are filled in from the last to the first, with leading zeros: 0x1A2B gives
    // 00001A2B.
    for (int i = 7; i >= 0; --i, value >>= 4)
        buffer[i] = kHexDigits[value & 0xF];
    buffer[8] = '\0';
}

DWORD ParseHex32(const char* text)
{
    DWORD value = 0;
    // Shorter text is taken as it is, without padding on the right: 1F gives 31.
    for (int i = 0; i < 8 && text[i]; ++i)
        value = (value << 4) | DWORD(HexValue(text[i]));
    return value;
}

void EncodeHex(char* out, CMemFile& file)
{
    file.SeekToBegin();
    const DWORD length = file.GetLength();
    const BYTE* bytes = file.GetBuffer();
    for (DWORD i = 0; i < length; ++i) {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0xF];
    }
    *out = '\0';
}

CString EncodeHex(CMemFile& file)
{
    CString text;
    const DWORD length = file.GetLength();
    // The doubled length and its NUL must fit an int. The longest file allowed, 0x3FFFFFFF bytes,
    // needs 0x7FFFFFFE characters and the NUL.
    if (length > 0x7FFFFFFE / 2)
        AfxThrowMemoryException();
    char* out = AfxCatchBadAlloc([&] { return text.GetBufferSetLength(int(length * 2)); });
    // An empty file needs no digits but is still rewound, so the position afterwards is the same
    // in both cases.
    if (length)
        EncodeHex(out, file);
    else
        file.SeekToBegin();
    return text;
}

void DecodeHex(CMemFile& file, const char* text)
{
    // Digits are not validated: up to '@' a character counts as a decimal digit, above as a
    // letter digit, as the stored texts were always written by EncodeHex.
    auto nibble = [](char c) { return BYTE(BYTE(c) <= 0x40 ? c - '0' : c - 'A' + 10); };
    BYTE chunk[512];
    UINT used = 0;
    for (; text && text[0] && text[1]; text += 2) {
        // Lower-case digits come out right too, because the excess bits fall away: for a1 the
        // first nibble is 0x2A, shifted 0x2A0, and the cast to BYTE leaves 0xA1.
        chunk[used++] = BYTE((nibble(text[0]) << 4) | (nibble(text[1]) & 0x0F));
        // Bytes are collected in blocks of 512 to spare the file a write for each one; the rest
        // follows after the loop.
        if (used == sizeof chunk) {
            file.Write(chunk, used);
            used = 0;
        }
    }
    if (used)
        file.Write(chunk, used);
    file.SeekToBegin();
}

// ---- Paths and disks ----------------------------------------------------------------------

CPathParts::CPathParts(const char* path)
{
    // The buffers start empty, so a null path yields four empty parts.
    char drive[3] = "";
    char folder[256] = "";
    char name[256] = "";
    char extension[256] = "";
    // A part too long for its buffer leaves every part empty rather than overrunning it.
    if (path && _splitpath_s(path, drive, sizeof drive, folder, sizeof folder, name, sizeof name, extension,
                             sizeof extension) != 0) {
        drive[0] = folder[0] = name[0] = extension[0] = '\0';
    }
    m_drive = drive;
    m_folder = folder;
    m_name = name;
    m_extension = extension;
}

DWORD GetDiskFreeBytes(const char* path)
{
    const DWORD most = 2147483647;
    CPathParts parts(path);
    CString root = parts.m_drive;
    if (!root.IsEmpty())
        root += '\\';
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root.IsEmpty() ? nullptr : root.c_str(), &sectorsPerCluster, &bytesPerSector,
                           &freeClusters, &totalClusters))
        return most;
    // The product is formed in 64 bits because it easily passes 32: 64 sectors of 512 bytes times
    // 1,000,000 clusters are 32,768,000,000 bytes, returned as 2147483647.
    const uint64_t bytes = uint64_t(sectorsPerCluster) * bytesPerSector * freeClusters;
    return bytes > most ? most : DWORD(bytes);
}

// ---- Ending and reporting -----------------------------------------------------------------

void MessageBoxAndAbort(UINT id, const char* text1, const char* text2)
{
    CString text;
    AfxFormatString2(text, id, text1, text2);
    AfxMessageBox(text, MB_OK);
    // The user has already seen the text, and ReportExceptionIfNeeded skips this type, so the
    // message is not followed by a second one.
    AfxThrowUserException();
}

void ReportExceptionIfNeeded(const CException* e)
{
    if (!e || dynamic_cast<const CUserException*>(e))
        return;
    if (auto dispatch = dynamic_cast<const COleDispatchException*>(e); dispatch && dispatch->m_strDescription.IsEmpty())
        return;
    e->ReportError(MB_OK);
}

void UpperCaseText(char* text)
{
    // CharUpperA takes a pointer whose high word is zero as a single character, so null must not
    // reach it.
    if (text && *text)
        CharUpperA(text);
}

void UpperCaseText(CString& text)
{
    // Upper-casing works in place and keeps the length, so a buffer of the present length is
    // enough.
    if (!text.IsEmpty())
        CharUpperA(text.GetBuffer(text.GetLength()));
}

BOOL IsLetter(char ch)
{
    return IsCharAlphaA(ch);
}
