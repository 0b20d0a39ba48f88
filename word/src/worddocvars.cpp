// Document variables with registry fallbacks, and the reference-list bookmark.
#include "worddocvars.h"

#include "wordfreeze.h"

#include <algorithm>
#include <cstdint>

namespace {
const char kQuillset[] = "Quillset";

const char kDatabaseDefault[] = "LQ4DatabaseDefault";
const char kDelimStart[] = "LQDelimStart";
const char kDelimEnd[] = "LQDelimEnd";
const char kSetupInfo[] = "LQ4SetupInfo";
const char kRefListBookmark[] = "LQRefListBookmark";
const char kRefList[] = "LQRefList";
const char kRefListCheck[] = "LQRefListCheck";

// The reference list's text between `start` and `end` of the current story, as its length and a
// checksum, read in pieces that one string operand holds. The selection is left on the last piece.
CString RefListFingerprint(long start, long end)
{
    // Read with field codes shown, so that a field in the list reads the same whatever display
    // the writer has chosen.
    const CFieldCodeSwitch codes(TRUE);
    constexpr long kPiece = 30000;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (long at = start; at < end; at += kPiece) {
        theWordAPI.SetSelection(at, std::min(at + kPiece, end));
        const CString piece = theWordAPI.GetSelectedText();
        for (int i = 0; i < piece.GetLength(); ++i)
            hash = (hash ^ static_cast<unsigned char>(piece[i])) * 16777619u;
    }
    CString text;
    text.Format("%ld %08lX", end - start, static_cast<unsigned long>(hash));
    return text;
}
}  // namespace

// Through the application's registry profile; without an application object (a program that
// is not the add-in) reads give the defaults and writes do nothing.
CString ReadQuillsetString(const char* entry, const char* def)
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetProfileString(kQuillset, entry, def) : CString(def);
}

int ReadQuillsetInt(const char* entry, int def)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(kQuillset, entry, def)) : def;
}

void WriteQuillsetString(const char* entry, const char* value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(kQuillset, entry, value);
}

void WriteQuillsetInt(const char* entry, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kQuillset, entry, value);
}

// ---- default database and delimiters

CString GetDefaultDatabase(CString& cache)
{
    if (!cache.IsEmpty())
        return cache;
    cache = theWordAPI.GetDocumentVariable(kDatabaseDefault);
    if (cache.IsEmpty())
        cache = ReadQuillsetString("Default Database", "");
    return cache;
}

void SetDefaultDatabase(CString& cache, const char* database)
{
    if (cache == database)
        return;
    cache = database;
    theWordAPI.SetDocumentVariable(kDatabaseDefault, database);
    WriteQuillsetString("Default Database", database);
}

namespace {
void ReadDelimiters(CString& left, CString& right)
{
    left = theWordAPI.GetDocumentVariable(kDelimStart);
    if (left.IsEmpty())
        left = ReadQuillsetString("Left Delimiter", "[");
    right = theWordAPI.GetDocumentVariable(kDelimEnd);
    if (right.IsEmpty())
        right = ReadQuillsetString("Right Delimiter", "]");
}
}  // namespace

void ReadScanSettings(CString& left, CString& right, int& scanType, int& generateAfterScan)
{
    ReadDelimiters(left, right);
    scanType = ReadQuillsetInt("Scan Type", 0);
    generateAfterScan = ReadQuillsetInt("Generate After Scan", 0);
}

void WriteScanSettings(const char* left, const char* right, int scanType, int generateAfterScan)
{
    theWordAPI.SetDocumentVariable(kDelimStart, left);
    theWordAPI.SetDocumentVariable(kDelimEnd, right);
    WriteQuillsetString("Left Delimiter", left);
    WriteQuillsetString("Right Delimiter", right);
    WriteQuillsetInt("Scan Type", scanType);
    WriteQuillsetInt("Generate After Scan", generateAfterScan);
}

void ReadRevertSettings(int& revertFormat, CString& left, CString& right)
{
    revertFormat = ReadQuillsetInt("Revert Format", 0);
    ReadDelimiters(left, right);
}

void WriteRevertSettings(int revertFormat, const char* left, const char* right)
{
    WriteQuillsetInt("Revert Format", revertFormat);
    theWordAPI.SetDocumentVariable(kDelimStart, left);
    theWordAPI.SetDocumentVariable(kDelimEnd, right);
    WriteQuillsetString("Left Delimiter", left);
    WriteQuillsetString("Right Delimiter", right);
}

// ---- set-up

CString ReadBibliographySetupText()
{
    CString text = theWordAPI.GetDocumentVariable(kSetupInfo);
    if (text.IsEmpty())
        text = ReadQuillsetString("Bibliography Setup", "");
    return text;
}

void WriteBibliographySetupText(const CString& hex)
{
    // SetDocumentVariable refuses, with a message, a text too long to be read back.
    theWordAPI.SetDocumentVariable(kSetupInfo, hex);
    WriteQuillsetString("Bibliography Setup", hex);
}

// ---- reference-list bookmark

CString MakeRefListBookmarkName()
{
    const CString path = theWordAPI.GetDocumentFileName(0);
    int first = 0;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            first = i + 1;
    CString title = path.Mid(first);
    const int dot = title.ReverseFind('.');
    if (dot >= 0)
        title = title.Left(dot);
    for (int i = 0; i < title.GetLength(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(title[i]);
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (!alnum)
            title.SetAt(i, '_');
    }
    CString name = CString(kRefList) + "_" + title;
    if (name.GetLength() > 40)
        name = name.Left(40);
    theWordAPI.SetDocumentVariable(kRefListBookmark, name);
    return name;
}

CString GetRefListBookmarkName()
{
    const CString name = theWordAPI.GetDocumentVariable(kRefListBookmark);
    if (!name.IsEmpty() && theWordAPI.BookmarkExists(name) != 0)
        return name;
    return kRefList;
}

void ForgetRefList()
{
    theWordAPI.SetDocumentVariable(kRefListCheck, "");
}

void RecordRefList(long start, long end)
{
    theWordAPI.SetDocumentVariable(kRefListCheck, RefListFingerprint(start, end));
}

BOOL IsRecordedRefList(long start, long end)
{
    if (start >= end)
        return TRUE;  // nothing there to lose
    const CString recorded = theWordAPI.GetDocumentVariable(kRefListCheck);
    // A list written before lists were recorded is taken as it stands.
    return recorded.IsEmpty() || recorded == RefListFingerprint(start, end);
}

BOOL IsSelectionInRefList()
{
    return theWordAPI.BookmarksOverlap(GetRefListBookmarkName(), "\\Sel");
}

CString EscapeFindText(const char* text)
{
    static const char special[] = "?*[]!{}@<>()\\$%";
    CString out;
    for (const char* p = text; *p; ++p) {
        if (strchr(special, *p))
            out += '\\';
        out += *p;
    }
    return out;
}
