// What the simulated shared-code library keeps, as the simulated WordPerfect reads it: the
// command objects made, the dynamic command list with its temporary ids, the menu calls, and a
// log of every call. Plain fixed arrays: the library and the host are separate modules.
#pragma once

#include <windows.h>

#include <cstdint>

namespace simwp {

constexpr int kSharedMax = 64;
constexpr int kSharedText = 128;

struct SharedTheta {
    uint16_t name[kSharedText];
    uint16_t menuText[kSharedText];
    uint16_t shortText[kSharedText];
    uint16_t description[kSharedText];
    bool hasMenuText, hasShortText, hasDescription;
    DWORD style;
    HBITMAP bitmap;  // WordPerfect's own copy of the bitmap it was given
    HBITMAP given;   // the caller's, which the caller may free once the object is made
    DWORD otherArgs;  // the arguments that must be 0, or-ed together
    bool destroyed;
};

struct SharedEntry {
    DWORD atom;
    uint16_t name[kSharedText];
    uint16_t id;
};

struct SharedMenuCall {
    bool createPopup;  // WpidMenuCreatePopup, else WpidMenuItemInsert
    void* menu;
    DWORD popupId, flags, position, commandId, otherArgs;
};

struct SharedState {
    char library[32];
    char log[256][80];
    int logCount;
    SharedTheta thetas[kSharedMax];
    int thetaCount;
    SharedEntry entries[kSharedMax];
    int entryCount;
    SharedMenuCall menu[kSharedMax];
    int menuCount;
    uint16_t nextId;
    // Faults: WpidThetaCreate answers null at its n-th call (1-based); a command added under
    // this name gets no id (0xD408).
    int failCreateAt;
    char failName[kSharedText];
    int createCalls;
    // An exception thrown inside the library at the n-th call (1-based) of the function of this
    // name; the function catches it, answers its failure and records a violation.
    char throwIn[32];
    int throwAtCall;
    int throwCalls;
    char violations[8][96];
    int violationCount;
};

// Exported by every simulated shared-code library (not by the string libraries).
using PFN_SIMSHAREDSTATE = SharedState*(WINAPI*)();

}  // namespace simwp
