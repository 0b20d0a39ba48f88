// The add-in's handler state: the atoms, the WordPerfect window and version, the registered
// command ids, and WordPerfect's shared code bound by name for the running version.
#pragma once

#include <windows.h>

#include <cstdint>

#include "wpapi.h"

// Exported by name through Lq5wp32.def.
#define LQ5_WP_EXPORT extern "C"

LQ5_WP_EXPORT DWORD WINAPI TPHVersion();
LQ5_WP_EXPORT DWORD WINAPI TPHCompatibility(DWORD callerAtom, DWORD version);
LQ5_WP_EXPORT DWORD WINAPI TPHTimeStamp();
LQ5_WP_EXPORT DWORD WINAPI TPHEntry(DWORD ignored);
LQ5_WP_EXPORT DWORD WINAPI TPHExit();
LQ5_WP_EXPORT DWORD WINAPI TPHHandleTokenValReturn(BYTE** block, HWND wpWindow, DWORD ignored);
LQ5_WP_EXPORT DWORD WINAPI TPHValidateToken(BYTE* block, DWORD ignored);

extern ATOM g_ownAtom;
extern ATOM g_wpAtom;
extern uint16_t g_wpVersion;
extern HWND g_wpWindow;
extern int g_pendingHotKey;
extern BOOL g_toolbarNotified;
extern BOOL g_toolbarSeen;

// The commands in registration order; the popup is first.
enum WPCommand {
    wpcPopup,
    wpcInsertCitation,
    wpcRecallLastSearch,
    wpcInsertMarked,
    wpcScanDocument,
    wpcGenerateBibliography,
    wpcPrevUnlinked,
    wpcNextUnlinked,
    wpcUnformatCitations,
    wpcRevertToOriginalText,
    wpcHelp,
    wpcCount
};
// The temporary id WordPerfect gave each command; 0 outside a hand-shake that registered them.
extern uint16_t g_commandIds[wpcCount];

constexpr uint16_t WP_TEMP_ID_FAILED = 0xD408;
constexpr uint16_t WP_TEMP_ID_FIRST = 0xD000;
constexpr uint16_t WP_TEMP_ID_LAST = 0xD3FF;

// The shared-code functions, all bound or all null.
struct WPSharedCode {
    void*(WINAPI* ThetaCreate)(const WPCHAR* name, DWORD, DWORD, const WPCHAR* menuText,
                               const WPCHAR* shortText, const WPCHAR* description, DWORD, DWORD,
                               DWORD style, HBITMAP bitmap, DWORD, DWORD, DWORD, DWORD, DWORD);
    DWORD(WINAPI* DynaThetaAdd)(DWORD atom, void* theta);
    DWORD(WINAPI* DynaThetaListGetTempID)(DWORD atom, const WPCHAR* name);
    void(WINAPI* ThetaDestroy)(void* theta);
    DWORD(WINAPI* MenuItemInsert)(void* menu, DWORD popupId, DWORD flags, DWORD position,
                                  DWORD commandId, DWORD, DWORD, DWORD);
    FARPROC MenuItemAppend;  // required, never called
    DWORD(WINAPI* MenuCreatePopup)(void* menu, DWORD popupId, DWORD flags);
    void(WINAPI* WzToAz)(const WPCHAR* source, char* destination);
    void(WINAPI* AzToWz)(const char* source, WPCHAR* destination);
    int(WINAPI* WStrLen)(const WPCHAR* text);
    WPCHAR*(WINAPI* WStrCpy)(WPCHAR* destination, const WPCHAR* source);
    UINT(WINAPI* ClipboardFormatDocument)();
    UINT(WINAPI* ClipboardFormatRtf)();
    FARPROC ThetaGetIDFromName;  // required, never called
};

// The bound functions; throws the framework's not-supported exception when nothing is bound,
// so that no caller ever reaches a null pointer.
const WPSharedCode& SharedCode();

BOOL BindSharedCode(DWORD version);
uint16_t RegisterCommand(const char* name, ATOM atom, const char* menuText, const char* shortText,
                         const char* description, UINT bitmapId, DWORD style, BOOL createAlways);

// The WordPerfect main window among the calling thread's top-level windows.
HWND FindWordPerfectWindow();

// This library's own module (the add-in, or the program that links its objects).
HMODULE AddinModule();
