/*
 * Locates databases and output styles on disk and, when a stored path no longer works, either asks
 * the user for a replacement or searches for one. The two browse functions share one Open dialog
 * helper, and the moved-database prompt leads into the database one. A lost style takes the other
 * route: its file name is normalised to a title, the style folders are walked with a callback that
 * collects candidates, and the best one is written into the set-up before its settings are loaded.
 * The program folder comes from the application's profile, and the database and style folders are
 * derived from it.
 */
#include "paths.h"

#include "addinapp.h"
#include "bibsetup.h"
#include "citemgrdispatch.h"
#include "helpers.h"
#include "settings.h"

#include <commdlg.h>

#include <vector>

namespace {

constexpr UINT IDS_OPEN_OUTPUT_STYLE = 7500;
constexpr UINT IDS_OPEN_DATABASE = 7501;

// Tests existence only. A folder passes too, unlike in CMovedDatabases::Exists; null and empty
// text fail, so an unset candidate can be handed in directly.
bool FileStatusReadable(const char* path)
{
    return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// The terminator closes a piece just as ';' does, so the result has at least one entry: "a;;b"
// gives "a", "", "b", and null or "" gives a single empty piece. Callers decide what an empty
// piece means.
std::vector<CString> SplitList(const char* text)
{
    std::vector<CString> pieces;
    CString piece;
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p == ';' || *p == '\0') {
            pieces.push_back(piece);
            piece.Empty();
            if (*p == '\0')
                break;
        } else {
            piece += *p;
        }
    }
    return pieces;
}

BOOL Browse(const char* current, CString& out, UINT titleId, const char* filter, const char* defaultExt)
{
    // A starting name with wildcard or other forbidden characters is dropped, because the dialog
    // refuses to open on an invalid file name.
    CString start = IsValidFileName(current) ? CString(current) : CString();
    CString folder, file;
    if (!start.IsEmpty()) {
        CPathParts parts(start);
        folder = parts.m_drive + parts.m_folder;
        // The folder without its trailing backslash, except a drive's root ("C:\").
        if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '\\' &&
            !(folder.GetLength() == 3 && folder[1] == ':'))
            folder = folder.Left(folder.GetLength() - 1);
        file = parts.m_name + parts.m_extension;
    }
    CString title = LoadResString(titleId);
    CString filters(filter);
    // The dialog wants description and pattern pairs separated by NULs. The closing "||" of each
    // filter becomes the double NUL that ends the list, so a new filter must end that way as well.
    filters.Replace('|', '\0');

    // One buffer serves both ways: it carries the suggested name in, cut to MAX_PATH - 1
    // characters if longer, and the chosen full path out.
    char path[MAX_PATH] = {};
    lstrcpynA(path, file, MAX_PATH);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AfxGetMainWndHandle();
    ofn.hInstance = AfxGetResourceHandle();
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.IsEmpty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = defaultExt;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_SHAREAWARE | OFN_EXPLORER;
    // A dialog that fails to open gives FALSE just like Cancel, and `out` keeps its value in both
    // cases.
    if (!GetOpenFileNameA(&ofn))
        return FALSE;
    out = path;
    return TRUE;
}

// The search context of FindOutputStyleFile.
struct StyleSearch {
    CString wanted;      // normalised title
    CString match;
    CString first;
    CString firstAnsi;
};

// Callback for FindFilesByExtension, with a StyleSearch as its data. An equal title ends the
// search at once by returning 0; until then the first file seen and the first whose name starts
// with "ANSI" are kept as fallbacks, so both depend on the order of the walk.
int MatchStyle(const char* path, void* data)
{
    auto* search = static_cast<StyleSearch*>(data);
    const CString name = GetNameWithoutExtension(path, ".lqs");
    if (NormalizeTitle(name) == search->wanted) {
        search->match = path;
        return 0;
    }
    if (search->first.IsEmpty())
        search->first = path;
    if (search->firstAnsi.IsEmpty() && name.Left(4).CompareNoCase("ANSI") == 0 && name.GetLength() >= 4)
        search->firstAnsi = path;
    return 1;
}

// One folder (ending in a backslash): its files, then each sub-folder at once, depth first.
// FALSE when the callback stopped the search.
BOOL SearchFolder(const CString& folder, const std::vector<CString>& extensions,
                  FindFilesCallback callback, void* data, int depth)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(folder + "*.*", &found);
    // A folder that is absent or cannot be listed counts as empty, so the search carries on with
    // the next one.
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    BOOL goOn = TRUE;
    do {
        const CString name(found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // In a do-while, `continue` jumps to the condition, so FindNextFileA still advances
            // past the skipped entry.
            if (name == "." || name == "..")
                continue;
            // A junction or link may lead back up the tree; the depth bound stops any other loop.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || depth >= kMaxFindDepth)
                continue;
            // The result is kept in goOn so that a stop deep in the tree ends the loop at each
            // level above, and each level still closes its own find handle.
            goOn = SearchFolder(folder + name + "\\", extensions, callback, data, depth + 1);
        } else {
            // The complete extension is compared, so ".lqsx" does not pass for ".lqs". An
            // extension listed twice would report the same file twice, since a match alone does
            // not end the loop.
            const CString extension = GetPathExtension(name);
            for (const CString& wanted : extensions) {
                if (wanted.CompareNoCase(extension) == 0 && !callback(folder + name, data)) {
                    goOn = FALSE;
                    break;
                }
            }
        }
    } while (goOn && FindNextFileA(find, &found));
    FindClose(find);
    return goOn;
}

}  // namespace

CString GetApplicationDirectory()
{
    CWinApp* app = AfxGetApp();
    const CString program = app ? app->GetProfileString(LQ5_SECTION_APPLICATION_OPTIONS, "Application Pathname", "")
                                : CString();
    if (program.IsEmpty())
        return CString();
    CPathParts parts(program);
    return parts.m_drive + parts.m_folder;
}

CString GetDatabaseDirectory() { return GetApplicationDirectory() + "Database\\"; }

CString GetStylesDirectory() { return GetApplicationDirectory() + "Styles\\"; }

// Builds the ';'-separated form that FindFilesByExtension splits again, with the program's own
// styles searched first.
CString GetStyleSearchPath()
{
    CString path = GetStylesDirectory();
    CProfileString extra(LQ5_SECTION_DIRECTORIES, "Output Style File Path", "");
    if (!extra.Get().IsEmpty())
        path += ";" + extra.Get();
    return path;
}

// Colons and backslashes are accepted so that a full path can be tested; null counts as valid.
BOOL IsValidFileName(const char* text)
{
    return !text || strpbrk(text, "*?\"<>|") == nullptr;
}

BOOL BrowseForDatabase(const char* current, CString& out)
{
    // A name typed without extension names a database, so the default extension is the
    // databases' own "lqd" (never the stray "zqd" older versions passed).
    return Browse(current, out, IDS_OPEN_DATABASE, "Databases (*.lqd)|*.lqd|All Files (*.*)|*.*||", "lqd");
}

BOOL BrowseForOutputStyle(const char* current, CString& out)
{
    return Browse(current, out, IDS_OPEN_OUTPUT_STYLE, "Output Styles (*.lqs)|*.lqs|All Files (*.*)|*.*||",
                  "lqs");
}

BOOL AskForMovedDatabase(const char* shown, CString& chosen)
{
    CString prompt;
    prompt.Format(LoadResString(CAddinApp::GetHost().databaseMovedPromptId), shown ? shown : "");
    if (AfxMessageBox(prompt, MB_OKCANCEL) != IDOK)
        return FALSE;
    return BrowseForDatabase(shown, chosen);
}

BOOL VerifyDatabasePath(CString& path)
{
    if (path.IsEmpty() || FileStatusReadable(path))
        return TRUE;
    // The choice goes into a local first, so cancelling leaves the caller's path alone.
    CString chosen;
    if (!AskForMovedDatabase(path, chosen))
        return FALSE;
    path = chosen;
    return TRUE;
}

BOOL CMovedDatabases::Exists(const char* path)
{
    const DWORD attributes = path && *path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Keys are lower-cased here and in Ask alike; the two must stay in step, or a remembered choice
// would not be found.
BOOL CMovedDatabases::Lookup(const CString& path, CString& moved) const
{
    CString key = path;
    key.MakeLower();
    return m_moved.Lookup(key, moved);
}

BOOL CMovedDatabases::Ask(const CString& path, const char* shown, CString& moved)
{
    if (!AskForMovedDatabase(shown, moved))
        return FALSE;
    // The key is the stored path, not the `shown` text, because Lookup is later given the stored
    // path.
    CString key = path;
    key.MakeLower();
    m_moved.SetAt(key, moved);
    if (m_bKeepRecentList) {
        // The old entry goes before the new one is added. Leaving the loop right after Remove also
        // avoids indexing a list whose items have shifted.
        for (int i = 0; i < theRecentDatabases.GetSize(); ++i) {
            if (theRecentDatabases[i].CompareNoCase(path) == 0) {
                theRecentDatabases.Remove(i);
                break;
            }
        }
        AddRecentDatabase(moved);
    }
    return TRUE;
}

BOOL FindOutputStyleFile(CBibliographySetup& setup)
{
    StyleSearch search;
    search.wanted = NormalizeTitle(GetNameWithoutExtension(setup.m_outputStylePath, ".lqs"));
    FindFilesByExtension(GetStyleSearchPath(), ".lqs", MatchStyle, &search);
    // Order of preference: same title, then "ANSI...", then any style. A candidate that was never
    // set is empty and fails the test, so the next one is tried.
    for (const CString* candidate : {&search.match, &search.firstAnsi, &search.first}) {
        if (FileStatusReadable(*candidate)) {
            setup.m_outputStylePath = *candidate;
            return TRUE;
        }
    }
    return FALSE;
}

void LoadOutputStyleSettings(CBibliographySetup& setup)
{
    try {
        // The search runs only when the current style file is gone. FindOutputStyleFile has
        // already stored the new path by the time loading starts, so that path stays even if
        // loading fails.
        if (FileStatusReadable(setup.m_outputStylePath) || !FindOutputStyleFile(setup))
            return;
        CFormatDispatch format;
        if (!format.Initialize())
            return;
        // Loaded into copies, so that a failure leaves the set-up's records as they were.
        CReferenceListSettings list = setup.m_referenceList;
        CCitationFormatSettings citation = setup.m_citationFormat;
        format.LoadOutputStyle(setup.m_outputStylePath, list, citation);
        setup.m_referenceList = list;
        setup.m_citationFormat = citation;
    } catch (CException* e) {
        ReportExceptionIfNeeded(e);
        e->Delete();
    } catch (const std::bad_alloc&) {
        CMemoryException memory;
        ReportExceptionIfNeeded(&memory);
    }
}

void FindFilesByExtension(const char* folders, const char* extensions, FindFilesCallback callback,
                          void* data)
{
    const std::vector<CString> wanted = SplitList(extensions);
    for (CString folder : SplitList(folders)) {
        // An empty piece would be the current folder, which may be a drive's root: skipped.
        if (folder.IsEmpty())
            continue;
        if (folder[folder.GetLength() - 1] != '\\')
            folder += '\\';
        // A callback that returns 0 ends the whole search, so the remaining folders are not
        // visited.
        if (!SearchFolder(folder, wanted, callback, data, 0))
            return;
    }
}

// A different extension is treated as part of the name: with ".lqs", "Style.lqs" gives "Style",
// while "Style 5.1" keeps its ".1".
CString GetNameWithoutExtension(const char* path, const char* extension)
{
    CPathParts parts(path);
    if (parts.m_extension.CompareNoCase(extension) == 0)
        return parts.m_name;
    return parts.m_name + parts.m_extension;
}

CString GetPathExtension(const char* path) { return CPathParts(path).m_extension; }

CString GetFolder(const char* path)
{
    CPathParts parts(path);
    return parts.m_drive + parts.m_folder;
}

// A drive's root loses its backslash too: "C:\" gives "C:".
CString GetFolderNoSlash(const char* path)
{
    CString folder = GetFolder(path);
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

CString NormalizeTitle(const char* text)
{
    static const char* const articles[] = {"A", "AN", "L", "LA", "LE", "LES", "THE"};
    std::vector<CString> words;
    CString word;
    // Read as unsigned so that bytes above 127 count as letters; as negative values they would
    // fall under the blank test. Control characters separate words like blanks do.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); ; ++p) {
        if (*p > 32) {
            word += char(*p);
            continue;
        }
        // The pending word is stored before the terminator is tested, otherwise the last word
        // would be lost.
        if (!word.IsEmpty()) {
            words.push_back(word);
            word.Empty();
        }
        if (*p == 0)
            break;
    }
    // Only the first word can be dropped: "The  Style of the A" becomes "style of the a", and a
    // title that is just "The" becomes empty.
    size_t first = 0;
    if (!words.empty())
        for (const char* article : articles)
            if (words[0].CompareNoCase(article) == 0) {
                first = 1;
                break;
            }
    CString result;
    for (size_t i = first; i < words.size(); ++i) {
        if (!result.IsEmpty())
            result += ' ';
        result += words[i];
    }
    if (!result.IsEmpty()) {
        // Through the system's ANSI code page, so that a double-byte character stays whole.
        char* buffer = result.GetBuffer(result.GetLength());
        CharLowerBuffA(buffer, DWORD(result.GetLength()));
        result.ReleaseBuffer();
    }
    return result;
}
