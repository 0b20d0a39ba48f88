// Small shared services: screen metrics, fonts and charsets, font combo fillers, hex text,
// path parts, free disk space, and the two ways a command stops or reports an error.
#pragma once

#include "afx.h"

// The screen's vertical logical pixels per inch, read once at load.
extern int theScreenPixelsPerInch;
void InitScreenMetrics();

// A logical font of `points` on the screen: height -MulDiv(points, ppi, 72), weight 700 or 400,
// DEFAULT_CHARSET, the face cut to 31 characters.
LOGFONTA MakeLogFont(const char* face, int points, BOOL bold, BOOL italic, BOOL underline);

// A device context of the default printer (the caller deletes it with DeleteDC), or null.
HDC CreatePrinterDC();

// Fills a combo box with the default printer's device and TrueType families; FALSE and the
// list untouched when there is no default printer.
BOOL FillFontNameCombo(HWND combo);
// Fills a combo box with the standard point sizes, 8 to 72.
void FillFontSizeCombo(HWND combo);

// The charset of an installed face (exact name), from a map built once from the default
// printer's fonts; FALSE for an empty name or a face the map does not hold.
BOOL LookupFontCharset(const char* face, BYTE& charset);

// Eight upper-case hex digits and a NUL.
void FormatHex32(char buffer[9], DWORD value);
// The value of the first eight hex digits of text (the caller checks them).
DWORD ParseHex32(const char* text);
// The whole file from its start as upper-case hex text: `out` needs 2 x length + 1 characters.
void EncodeHex(char* out, CMemFile& file);
CString EncodeHex(CMemFile& file);
// Hex digit pairs written at the file's position (a final odd digit dropped); then rewound.
void DecodeHex(CMemFile& file, const char* text);

// A path split by the C runtime into drive ("C:"), folder, file name and extension (with dot).
class CPathParts {
public:
    explicit CPathParts(const char* path);

    CString m_drive;
    CString m_folder;
    CString m_name;
    CString m_extension;
};

// Free bytes on the path's drive, capped at 2147483647 (also when the query fails).
DWORD GetDiskFreeBytes(const char* path);

// Shows string `id` with %1 and %2 replaced, then ends the command with a user exception.
[[noreturn]] void MessageBoxAndAbort(UINT id, const char* text1, const char* text2);
// Shows the exception's own message, except for user exceptions and dispatch exceptions
// without a description. The caller still deletes the exception.
void ReportExceptionIfNeeded(const CException* e);

// The system's upper-casing of ANSI text, in place, and its test for a letter.
void UpperCaseText(char* text);
void UpperCaseText(CString& text);
BOOL IsLetter(char ch);
