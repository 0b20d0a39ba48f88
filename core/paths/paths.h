// Databases (".lqd"), output styles (".lqs") and paths: the citation manager's folders, the
// file-open dialogs, the check that a database still exists, the repair of a bibliography
// set-up whose output style has gone, a bounded recursive file search and path helpers.
#pragma once

#include "afx.h"

class CBibliographySetup;

// The manager's program folder (from "Application Pathname"), with its trailing backslash;
// empty when that is not set. Read anew on every call.
CString GetApplicationDirectory();
CString GetDatabaseDirectory();   // GetApplicationDirectory() + "Database\"
CString GetStylesDirectory();     // GetApplicationDirectory() + "Styles\"
// The style folder, then ";" and "Output Style File Path" when that is set.
CString GetStyleSearchPath();

// FALSE when the text holds one of * ? " < > |
BOOL IsValidFileName(const char* text);

// The system's Open dialog over the main window, starting at `current` (a file or a folder
// ending in a backslash). TRUE and the chosen full path on OK; FALSE on Cancel (out untouched).
BOOL BrowseForDatabase(const char* current, CString& out);
BOOL BrowseForOutputStyle(const char* current, CString& out);

// TRUE when the path is empty (all open databases), exists, or was replaced by a browse that
// the user was offered; FALSE when the user cancelled.
BOOL VerifyDatabasePath(CString& path);

// Tells the user that the database `shown` has moved (the host's message, OK and Cancel) and
// lets them browse for it. TRUE with the file chosen; FALSE when they cancelled either.
BOOL AskForMovedDatabase(const char* shown, CString& chosen);

// The databases that one command found moved: each old path is asked for once per command,
// and every later citation of it is redirected without a question.
class CMovedDatabases {
public:
    // keepRecentList: a database the user chose also takes the old path's place in the
    // recent-databases list.
    explicit CMovedDatabases(BOOL keepRecentList) : m_bKeepRecentList(keepRecentList) {}

    // TRUE when the path names a database file that is there; a folder is no database.
    static BOOL Exists(const char* path);

    // Makes `path` name a database that is there: a missing one is replaced by the file chosen
    // for it before in this command, else the user is asked (about `shown`, or the path when
    // that is empty) within the prompt scope that openPrompt() returns. FALSE: the user stopped.
    template <class OpenPrompt>
    BOOL Resolve(CString& path, const char* shown, OpenPrompt openPrompt)
    {
        if (Exists(path))
            return TRUE;
        CString moved;
        if (!Lookup(path, moved)) {
            [[maybe_unused]] auto prompt = openPrompt();
            if (!Ask(path, shown && *shown ? shown : path.c_str(), moved))
                return FALSE;
        }
        path = moved;
        return TRUE;
    }

    BOOL Lookup(const CString& path, CString& moved) const;
    // AskForMovedDatabase, and the choice remembered for the path.
    BOOL Ask(const CString& path, const char* shown, CString& moved);
    void RemoveAll() { m_moved.RemoveAll(); }

private:
    CMapStringToString m_moved;  // lower-cased old path -> the path chosen instead
    BOOL m_bKeepRecentList;
};

// When the set-up's output style file has gone, finds one by title in the style search path
// and loads its settings through the citation manager. Reports errors itself; never throws.
void LoadOutputStyleSettings(CBibliographySetup& setup);
// Finds the style of the set-up's title (else the first "ANSI..." style, else the first style)
// in the style search path and stores its path in the set-up. FALSE: set-up unchanged.
BOOL FindOutputStyleFile(CBibliographySetup& setup);

// Called for each file found: (full path, data); 0 stops the whole search.
typedef int (*FindFilesCallback)(const char* path, void* data);
// Searches the ';'-separated folders (an empty piece is the current folder) and their
// sub-folders, depth first, for files with one of the ';'-separated extensions (".lqs").
// The search goes at most kMaxFindDepth folders deep and does not follow reparse points.
void FindFilesByExtension(const char* folders, const char* extensions, FindFilesCallback callback,
                          void* data);
inline constexpr int kMaxFindDepth = 16;

// The file name without its folder; the extension is left off when it equals `extension`
// (without regard to case).
CString GetNameWithoutExtension(const char* path, const char* extension);
CString GetPathExtension(const char* path);  // with its dot, empty when none
CString GetFolder(const char* path);         // drive and folder
CString GetFolderNoSlash(const char* path);  // drive and folder without a final backslash

// A title as a key: the first word dropped when it is an article (A, AN, L, LA, LE, LES, THE),
// words joined by single blanks, lower case.
CString NormalizeTitle(const char* text);
