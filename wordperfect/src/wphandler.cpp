// The seven handler exports: identifying WordPerfect, binding its shared code, registering the
// commands, running them, building the menu and answering the enable queries.
#include "wphandler.h"

#include "addinapp.h"
#include "wpcommands.h"
#include "wpdocument.h"
#include "wpres.h"
#include "wpwindow.h"

#include <commdlg.h>

#include <cstring>

// The exports share these globals. TPHCompatibility records the caller's atom and version, binds
// the shared code and fills g_commandIds; until that succeeds no token matches a command and
// SharedCode() throws. TPHHandleTokenValReturn then passes each block to Dispatch, which matches
// its token first against the editing tokens, then the fixed tokens, then the registered ids, and
// calls the matching entry of kCommands. TPHValidateToken uses the same id lookup to answer enable
// queries. TPHExit clears the ids and the bound functions again, so a later hand-shake starts from
// nothing.
ATOM g_ownAtom = 0;
ATOM g_wpAtom = 0;
uint16_t g_wpVersion = 0;
HWND g_wpWindow = nullptr;
int g_pendingHotKey = 0;
BOOL g_toolbarNotified = FALSE;
BOOL g_toolbarSeen = FALSE;
uint16_t g_commandIds[wpcCount] = {};

namespace {
HMODULE g_sharedLibrary = nullptr;
HMODULE g_stringLibrary = nullptr;
// Read through SharedCode() only, which checks g_codeBound first; the pointers lead into
// g_sharedLibrary and g_stringLibrary and are cleared when the former is released.
WPSharedCode g_code = {};
BOOL g_codeBound = FALSE;

// The add-in's reference to the string library goes with the add-in, not outliving each load.
struct StringLibraryRelease {
    ~StringLibraryRelease()
    {
        // FreeLibrary is skipped while the process is ending, when the order in which libraries go
        // away is no longer under the add-in's control.
        if (g_stringLibrary && !AfxProcessEnding())
            FreeLibrary(g_stringLibrary);
        g_stringLibrary = nullptr;
    }
} g_stringLibraryRelease;

// A row's position is its command number: g_commandIds, RunCommand and kMenuItems all index by the
// same wpc values, so rows and enumerators must stay in the same order. The text fields are string
// resource ids, and a bitmap of 0 means no bitmap.
struct CommandRow {
    const char* name;
    UINT menuText, shortText, description, bitmap;
    // The command's body; none for the popup.
    void (*entry)();
};

// Registration order: the popup, then the ten commands.
const CommandRow kCommands[wpcCount] = {
    {"Lorvane5.Qset", 30, 30, 31, 0, nullptr},
    {"Lorvane5.InsertCitation", 16, 37, 17, IDB_WP_INSERT_CITATION, &CmdInsertCitation},
    {"Lorvane5.RecallLastSearch", 33, 48, 34, IDB_WP_RECALL_LAST_SEARCH, &CmdRecallLastSearch},
    {"Lorvane5.InsertMarked", 24, 41, 25, IDB_WP_INSERT_MARKED, &CmdInsertMarked},
    {"Lorvane5.ScanDocument", 18, 38, 19, IDB_WP_SCAN_DOCUMENT, &CmdScanDocument},
    {"Lorvane5.GenerateBibliography", 26, 42, 27, IDB_WP_GENERATE_BIBLIOGRAPHY, &CmdGenerateBibliography},
    // Each find command is described by its own direction's text.
    {"Lorvane5.PrevUnlinked", 44, 52, 45, IDB_WP_PREV_UNLINKED, &CmdPrevUnlinked},
    {"Lorvane5.NextUnlinked", 46, 49, 47, IDB_WP_NEXT_UNLINKED, &CmdNextUnlinked},
    {"Lorvane5.UnformatCitations", 20, 39, 21, IDB_WP_UNFORMAT_CITATIONS, &CmdUnformatCitations},
    {"Lorvane5.ReverttoOriginalText", 22, 40, 23, IDB_WP_REVERT, &CmdRevertToOriginalText},
    {"Lorvane5.Help", 28, 43, 29, IDB_WP_HELP, &CmdHelp},
};

// The add-in's popup, top to bottom; -1 a separator.
const int kMenuItems[] = {
    wpcInsertCitation, wpcInsertMarked, wpcRecallLastSearch, wpcScanDocument, wpcGenerateBibliography, -1,
    wpcPrevUnlinked, wpcNextUnlinked, wpcUnformatCitations, wpcRevertToOriginalText, -1,
    wpcHelp,
};

constexpr DWORD kStyleCommand = 6;
constexpr DWORD kStylePopup = 0;
constexpr DWORD kMenuItemCommand = 0x400;
constexpr DWORD kMenuItemSeparator = 0xC00;
constexpr DWORD kMenuItemPopup = 0x410;
constexpr DWORD kPopupFlags = 0x10;
constexpr DWORD kWpMainMenu = 0xA612;
constexpr DWORD kMenuRecordNoPopup = 0x20000000;
constexpr DWORD kValidateEnabled = 1;
constexpr DWORD kValidateDisabled = 0x20000;

// Dispatch handles these fixed tokens itself, before it searches the temporary ids that
// registration handed out.
enum : uint16_t {
    kTokenStyleDelete = 218,
    kTokenStyleEdit = 226,
    kTokenToolbarReady = 33394,
    kTokenToolbarName = 61194,
    kTokenMenu = 61196,
};

// WordPerfect's editing commands that may split a citation when applied to a selection.
BOOL IsEditingToken(uint16_t token)
{
    switch (token) {
    case 11: case 12: case 19: case 23: case 24: case 29: case 30:
    case 189: case 190: case 191: case 192: case 654: case 33026:
        return TRUE;
    default:
        // Both ranges include their ends: 33323 and 33330 count as editing, 33324 to 33329 do not.
        return (token >= 33311 && token <= 33323) || (token >= 33330 && token <= 33332);
    }
}

// Copies the bytes instead of casting the pointer, because fields can lie at unaligned offsets,
// such as the name pointer at offset 2 of a toolbar record. T must be trivially copyable.
template <class T>
T ReadField(const BYTE* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// The index counts from 0 and is not checked here; callers compare the block's count field first.
const BYTE* Param(const BYTE* block, int index)
{
    return block + wpblock::kParams + size_t(index) * wpblock::kParamSize;
}

// Binds `name` into `slot`; FALSE when the library lacks it.
template <class F>
BOOL Bind(HMODULE library, const char* name, F& slot)
{
    // The slot is overwritten even when the lookup fails, so it then holds null, and BindEither or
    // a fallback chain can try the next name on the same slot.
    slot = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return slot != nullptr;
}

// Tries the undecorated export first, then the __stdcall form, whose suffix is the size of the
// arguments in bytes: "_W6wzToaz@8" takes two 4-byte arguments.
template <class F>
BOOL BindEither(HMODULE library, const char* plain, const char* decorated, F& slot)
{
    return Bind(library, plain, slot) || Bind(library, decorated, slot);
}

// The popup has no entry function and CommandOfToken gives -1 for an unknown token; the bounds
// keep both from being called.
void RunCommand(int command)
{
    if (command > wpcPopup && command < wpcCount)
        kCommands[command].entry();
}

int CommandOfToken(uint16_t token)
{
    // Id 0 is no temporary id: it only marks a command that was never registered.
    for (int command = wpcPopup + 1; command < wpcCount; ++command) {
        if (g_commandIds[command] != 0 && g_commandIds[command] == token)
            return command;
    }
    return -1;
}

void BuildMenu(const BYTE* block)
{
    if (ReadField<uint32_t>(block + wpblock::kCount) < 1)
        return;
    // The block stores addresses as 32-bit values, widened here to pointer size before the cast.
    auto* menu = reinterpret_cast<BYTE*>(uintptr_t(ReadField<uint32_t>(Param(block, 0) + wpblock::kValue)));
    if (!menu || (ReadField<uint32_t>(menu + 8) & kMenuRecordNoPopup))
        return;
    const WPSharedCode& code = SharedCode();
    const DWORD popup = g_commandIds[wpcPopup];
    // The popup is created under its own command id before anything is inserted, since the items
    // below name that id as their parent.
    code.MenuCreatePopup(menu, popup, kPopupFlags);
    DWORD position = 0;
    // Separators take a position too: the first five commands get 0 to 4, the separator 5, the
    // next four 6 to 9, the second separator 10 and Help 11.
    for (int command : kMenuItems) {
        if (command < 0)
            code.MenuItemInsert(menu, popup, kMenuItemSeparator, position++, 0, 0, 0, 0);
        else
            code.MenuItemInsert(menu, popup, kMenuItemCommand, position++, g_commandIds[command], 0, 0, 0);
    }
    // The popup goes in at position 0 of the main menu and the separator at 1, directly after it.
    code.MenuItemInsert(menu, kWpMainMenu, kMenuItemPopup, 0, popup, 0, 0, 0);
    code.MenuItemInsert(menu, kWpMainMenu, kMenuItemSeparator, 1, 0, 0, 0, 0);
}

void NoteToolbarName(const BYTE* block)
{
    if (ReadField<uint32_t>(block + wpblock::kCount) < 1)
        return;
    const auto* record = reinterpret_cast<const BYTE*>(uintptr_t(ReadField<uint32_t>(Param(block, 0) + wpblock::kValue)));
    if (!record)
        return;
    const auto* name = reinterpret_cast<const WPCHAR*>(uintptr_t(ReadField<uint32_t>(record + 2)));
    // The flag is only ever set here; a toolbar with another name leaves an earlier match
    // standing.
    if (name && WPStringToAnsi(name).CompareNoCase("Lorvane 5") == 0)
        g_toolbarSeen = TRUE;
}

DWORD OnToolbarReady()
{
    // The first notification only imports the toolbar. A hot key already pending then is kept, and
    // is picked up by the next notification.
    if (!g_toolbarNotified) {
        // A failed import is tried again at the next notification.
        ImportToolbarTemplate();
        g_toolbarNotified = TRUE;
        return 0;
    }
    const int key = g_pendingHotKey;
    // Cleared before the command runs, so a command that throws, or that causes another
    // notification while it runs, does not start a second time from the same key.
    g_pendingHotKey = 0;
    int command;
    switch (key) {
    case '1': command = wpcInsertCitation; break;
    case '2': command = wpcInsertMarked; break;
    case '3': command = wpcGenerateBibliography; break;
    default: return 0;
    }
    RunCommand(command);
    return 1;
}

// Returns 1 when a command was run or GuardPrivateStyle stepped in, and 0 for everything else,
// including tokens that were only observed or used to adjust the selection.
DWORD Dispatch(const BYTE* block)
{
    const uint16_t token = ReadField<uint16_t>(block + wpblock::kToken);
    if (IsEditingToken(token)) {
        // The user's editing commands only: the add-in's own carry its atom.
        if (ReadField<uint16_t>(block + wpblock::kSenderAtom) == 0)
            theWPDocument.AdjustSelectionForEdit();
        return 0;
    }
    switch (token) {
    case kTokenStyleDelete:
        return GuardPrivateStyle(block) ? 1 : 0;
    case kTokenStyleEdit:
        return 0;
    case kTokenToolbarReady:
        return OnToolbarReady();
    case kTokenToolbarName:
        NoteToolbarName(block);
        return 0;
    case kTokenMenu:
        BuildMenu(block);
        return 0;
    default:
        break;
    }
    const int command = CommandOfToken(token);
    if (command < 0)
        return 0;
    RunCommand(command);
    return 1;
}
}  // namespace

// Finds the module from the address of this very function, so no handle has to be stored at load
// time. The reference count is left unchanged, so callers must not free the result; it is null if
// the lookup fails.
HMODULE AddinModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&AddinModule), &module);
    return module;
}

// Throws instead of returning a table of null pointers. During a token call the exception ends in
// TPHHandleTokenValReturn, which answers 0.
const WPSharedCode& SharedCode()
{
    if (!g_codeBound)
        AfxThrowNotSupportedException();
    return g_code;
}

// Marks the shared code unbound first and bound again only at the very end, so each early return
// leaves SharedCode() throwing. Libraries loaded before a failure stay in the globals, where the
// next hand-shake or TPHExit and the static destructor release them.
BOOL BindSharedCode(DWORD version)
{
    g_codeBound = FALSE;
    g_code = {};
    // The major version is the low byte: 0x0209 gives 9, hence pfit90.dll with wstr9.dll. For 8
    // and below no string library is named, and the string functions are looked up in the shared
    // library itself.
    const unsigned major = version & 0xFF;
    const char* sharedName;
    const char* stringName = nullptr;
    if (major >= 10) {
        sharedName = "pfit100.dll";
        stringName = "wstr10.dll";
    } else if (major == 9) {
        sharedName = "pfit90.dll";
        stringName = "wstr9.dll";
    } else if (major == 8) {
        sharedName = "pfit80.dll";
    } else {
        sharedName = "shwin70.dll";
    }
    // Loaded before the old reference is freed, so that when both are the same library its count
    // never drops to zero in between.
    HMODULE shared = LoadLibraryA(sharedName);
    if (!shared)
        return FALSE;
    if (g_sharedLibrary)
        FreeLibrary(g_sharedLibrary);  // a second hand-shake keeps one reference
    g_sharedLibrary = shared;
    // The string library stays loaded after TPHExit, until the add-in unloads; a later
    // hand-shake keeps one reference.
    HMODULE strings = shared;
    HMODULE newStrings = stringName ? LoadLibraryA(stringName) : nullptr;
    if (g_stringLibrary)
        FreeLibrary(g_stringLibrary);
    g_stringLibrary = newStrings;
    if (stringName) {
        if (!g_stringLibrary)
            return FALSE;
        strings = g_stringLibrary;
    }

    // Bound into a copy: either every function is there, or nothing is used.
    WPSharedCode code = {};
    if (!Bind(shared, "WpidThetaCreate", code.ThetaCreate) ||
        !Bind(shared, "WpidDynaThetaAdd", code.DynaThetaAdd) ||
        !Bind(shared, "WpidDynaThetaListGetTempID", code.DynaThetaListGetTempID) ||
        !Bind(shared, "WpidThetaDestroy", code.ThetaDestroy) ||
        !Bind(shared, "WpidMenuItemInsert", code.MenuItemInsert) ||
        !Bind(shared, "WpidMenuItemAppend", code.MenuItemAppend) ||
        !Bind(shared, "WpidMenuCreatePopup", code.MenuCreatePopup))
        return FALSE;
    if (!BindEither(strings, "W6wzToaz", "_W6wzToaz@8", code.WzToAz) ||
        !BindEither(strings, "W6azTowz", "_W6azTowz@8", code.AzToWz) ||
        !BindEither(strings, "wwstrlen", "_wwstrlen@4", code.WStrLen) ||
        !BindEither(strings, "wwstrcpy", "_wwstrcpy@8", code.WStrCpy))
        return FALSE;
    // One of these is enough. The newest name is tried first, and && stops at the first that
    // binds; only when all four are missing does the binding fail.
    if (!Bind(shared, "WclpCf_wp10doc", code.ClipboardFormatDocument) &&
        !Bind(shared, "WclpCf_wp9doc", code.ClipboardFormatDocument) &&
        !Bind(shared, "WclpCf_wp8doc", code.ClipboardFormatDocument) &&
        !Bind(shared, "WclpCf_wp7doc", code.ClipboardFormatDocument))
        return FALSE;
    if (!Bind(shared, "WclpCf_rtf", code.ClipboardFormatRtf) ||
        !Bind(shared, "WpidThetaGetIDFromName", code.ThetaGetIDFromName))
        return FALSE;
    g_code = code;
    g_codeBound = TRUE;
    return TRUE;
}

// Registers one command under the atom and returns its temporary id, or WP_TEMP_ID_FAILED. With
// createAlways FALSE, a command already listed under that name keeps its object and texts, and its
// id is returned.
uint16_t RegisterCommand(const char* name, ATOM atom, const char* menuText, const char* shortText,
                         const char* description, UINT bitmapId, DWORD style, BOOL createAlways)
{
    const WPSharedCode& code = SharedCode();
    WPCHAR wpName[128] = {};
    // One element is kept for the terminator: a name of 127 characters passes, one of 128 is
    // refused. Unlike the texts, a name is never cut, because it is the key for the lookups below.
    if (strlen(name) >= sizeof wpName / sizeof wpName[0])
        return WP_TEMP_ID_FAILED;
    code.AzToWz(name, wpName);
    if (!createAlways) {
        const uint16_t id = uint16_t(code.DynaThetaListGetTempID(atom, wpName));
        // Any value outside the range means the name has no usable id yet, and the command is
        // created.
        if (id >= WP_TEMP_ID_FIRST && id <= WP_TEMP_ID_LAST)
            return id;
    }
    // 256-byte buffers, as WordPerfect keeps them; a longer text is cut.
    WPCHAR texts[3][128] = {};
    const char* sources[3] = {menuText, shortText, description};
    const WPCHAR* converted[3] = {};
    for (int i = 0; i < 3; ++i) {
        // A null text stays a null pointer in `converted` and is passed on as such, not as an
        // empty string.
        if (!sources[i])
            continue;
        char cut[128];
        // lstrcpynA counts the terminator, so at most 127 bytes of text remain and the converted
        // text fits its 128 elements.
        lstrcpynA(cut, sources[i], int(sizeof cut));
        code.AzToWz(cut, texts[i]);
        converted[i] = texts[i];
    }
    HBITMAP bitmap = bitmapId ? LoadBitmapA(AddinModule(), MAKEINTRESOURCEA(bitmapId)) : nullptr;
    void* theta = code.ThetaCreate(wpName, 0, 0, converted[0], converted[1], converted[2], 0, 0,
                                   style, bitmap, 0, 0, 0, 0, 0);
    // The command object keeps a copy of its bitmap.
    if (bitmap)
        DeleteObject(bitmap);
    if (!theta)
        return WP_TEMP_ID_FAILED;
    code.DynaThetaAdd(atom, theta);
    // The id comes from looking the name up in the atom's list, so the object must have been added
    // first; it is destroyed only after that lookup has succeeded.
    const uint16_t id = uint16_t(code.DynaThetaListGetTempID(atom, wpName));
    if (id != WP_TEMP_ID_FAILED)
        code.ThetaDestroy(theta);
    return id;
}

// ---- Exports

DWORD WINAPI TPHVersion() { return MAKELONG(1, LOWORD(reinterpret_cast<uintptr_t>(AddinModule()))); }

DWORD WINAPI TPHTimeStamp() { return 0; }

DWORD WINAPI TPHEntry(DWORD)
{
    char path[MAX_PATH] = {};
    char title[MAX_PATH] = {};
    GetModuleFileNameA(AddinModule(), path, MAX_PATH);
    // GetFileTitleA returns 0 on success; on failure the full path serves as the atom's text
    // instead.
    if (GetFileTitleA(path, title, MAX_PATH) != 0)
        lstrcpynA(title, path, MAX_PATH);
    // Global atoms are reference counted; TPHExit gives this reference back.
    g_ownAtom = GlobalAddAtomA(title);
    return 1;
}

// Accepts the caller with 1 only when its atom's name is WordPerfect, in any case, and the shared
// code binds. Exceptions become 0 here, since they must not leave an exported function.
DWORD WINAPI TPHCompatibility(DWORD callerAtom, DWORD version)
{
    try {
        // A refused hand-shake leaves no command of an earlier one to be run.
        memset(g_commandIds, 0, sizeof g_commandIds);
        char name[40] = {};
        g_wpAtom = ATOM(LOWORD(callerAtom));
        // The buffer starts zeroed, so a failed lookup leaves an empty name, which the comparison
        // then refuses.
        GlobalGetAtomNameA(g_wpAtom, name, int(sizeof name));
        if (lstrcmpiA(name, "WordPerfect") != 0)
            return 0;
        g_wpVersion = LOWORD(version);
        if (!BindSharedCode(version)) {
            AfxMessageBox(IDS_WP_SHARED_CODE_MISSING, MB_OK);
            return 0;
        }
        for (int command = 0; command < wpcCount; ++command) {
            const CommandRow& row = kCommands[command];
            const CString menu = LoadResString(row.menuText);
            const CString shortText = LoadResString(row.shortText);
            const CString description = LoadResString(row.description);
            // createAlways is TRUE, so every hand-shake creates the command anew with the texts
            // and bitmap of this build instead of reusing an object listed earlier.
            g_commandIds[command] = RegisterCommand(
                row.name, g_wpAtom, menu, shortText, description, row.bitmap,
                command == wpcPopup ? kStylePopup : kStyleCommand, TRUE);
        }
        return 1;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return 0;
}

// Each handle is set to zero once released, so a second call releases nothing twice. The function
// pointers are cleared along with the library they lead into.
DWORD WINAPI TPHExit()
{
    if (g_ownAtom) {
        GlobalDeleteAtom(g_ownAtom);
        g_ownAtom = 0;
    }
    if (g_sharedLibrary) {
        FreeLibrary(g_sharedLibrary);
        g_sharedLibrary = nullptr;
    }
    g_code = {};
    g_codeBound = FALSE;
    // A late id is an unknown command, not a command against unbound shared code.
    memset(g_commandIds, 0, sizeof g_commandIds);
    return 1;
}

DWORD WINAPI TPHHandleTokenValReturn(BYTE** block, HWND wpWindow, DWORD)
{
    // Stored before the block is checked, so even a call without a block updates the window.
    g_wpWindow = wpWindow;
    if (!block || !*block)
        return 0;
    try {
        return Dispatch(*block);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return 0;
}

// Answers 0, neither enabled nor disabled, for tokens that are not the add-in's, for Recall Last
// Search and the two find commands, and after an exception.
DWORD WINAPI TPHValidateToken(BYTE* block, DWORD)
{
    if (!block)
        return 0;
    try {
        const int command = CommandOfToken(ReadField<uint16_t>(block + wpblock::kToken));
        switch (command) {
        case wpcInsertCitation:
        case wpcInsertMarked:
            // Inserting needs two conditions; the document-wide commands below also need
            // Token49193() to be 0. With Token49203() at 0 and the other two nonzero, inserting is
            // enabled while scanning is disabled.
            return theWPAPI.Token49203() == 0 && theWPAPI.Token49194() != 0 ? kValidateEnabled
                                                                             : kValidateDisabled;
        case wpcScanDocument:
        case wpcGenerateBibliography:
        case wpcUnformatCitations:
        case wpcRevertToOriginalText:
            return theWPAPI.Token49203() == 0 && theWPAPI.Token49193() == 0 &&
                           theWPAPI.Token49194() != 0
                       ? kValidateEnabled
                       : kValidateDisabled;
        case wpcHelp:
            return kValidateEnabled;
        default:
            return 0;
        }
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return 0;
}
