// A simulated WordPerfect shared-code or string library. One source, built as each library
// of each version; the .def file of each build decides which functions it exports and under
// which names.
#include "sharedstate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
simwp::SharedState g_state = {LQ5SIM_LIBRARY};

void Log(const char* format, ...)
{
    if (g_state.logCount >= int(sizeof g_state.log / sizeof g_state.log[0]))
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(g_state.log[g_state.logCount++], sizeof g_state.log[0], format, args);
    va_end(args);
}

size_t Length(const uint16_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

void CopyText(uint16_t* out, const uint16_t* text)
{
    size_t n = 0;
    for (; text && text[n] && n + 1 < simwp::kSharedText; ++n)
        out[n] = text[n];
    out[n] = 0;
}

bool SameText(const uint16_t* a, const uint16_t* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// WordPerfect's shared code never throws into its caller: whatever fails inside a function,
// the caller gets that function's failure answer, and the violation is kept.
template <class Result, class Body>
Result Guarded(const char* function, Result failure, Body body)
{
    try {
        if (strcmp(function, g_state.throwIn) == 0 && ++g_state.throwCalls == g_state.throwAtCall)
            throw std::bad_alloc();
        return body();
    } catch (...) {
        if (g_state.violationCount < int(sizeof g_state.violations / sizeof g_state.violations[0]))
            snprintf(g_state.violations[g_state.violationCount++], sizeof g_state.violations[0],
                     "%s: an exception inside the shared code", function);
        return failure;
    }
}

bool NamedLike(const uint16_t* wp, const char* ansi)
{
    for (; *wp && *ansi && *wp == uint8_t(*ansi); ++wp, ++ansi) {
    }
    return *wp == 0 && *ansi == 0;
}
}  // namespace

extern "C" {

simwp::SharedState* WINAPI SimSharedState() { return &g_state; }

// ---- Strings: WordPerfect characters are the ANSI code page's characters as UTF-16.

// A conversion or copy that fails leaves the empty string.
void WINAPI W6azTowz(const char* source, uint16_t* destination)
{
    if (!Guarded("W6azTowz", 0, [&] {
            const int n = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
            return MultiByteToWideChar(CP_ACP, 0, source, -1, reinterpret_cast<wchar_t*>(destination), n);
        }))
        *destination = 0;
}

void WINAPI W6wzToaz(const uint16_t* source, char* destination)
{
    if (!Guarded("W6wzToaz", 0, [&] {
            const int n = int(Length(source)) + 1;
            return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(source), n, destination,
                                       n, "?", nullptr);
        }))
        *destination = 0;
}

int WINAPI wwstrlen(const uint16_t* text)
{
    return Guarded("wwstrlen", 0, [&] { return int(Length(text)); });
}

uint16_t* WINAPI wwstrcpy(uint16_t* destination, const uint16_t* source)
{
    if (!Guarded("wwstrcpy", false, [&] {
            memcpy(destination, source, (Length(source) + 1) * sizeof(uint16_t));
            return true;
        }))
        *destination = 0;
    return destination;
}

// ---- Command objects and the dynamic command list

void* WINAPI WpidThetaCreate(const uint16_t* name, DWORD a1, DWORD a2, const uint16_t* menuText,
                             const uint16_t* shortText, const uint16_t* description, DWORD a6,
                             DWORD a7, DWORD style, HBITMAP bitmap, DWORD a10, DWORD a11, DWORD a12,
                             DWORD a13, DWORD a14)
{
    return Guarded("WpidThetaCreate", static_cast<void*>(nullptr), [&]() -> void* {
        ++g_state.createCalls;
        Log("WpidThetaCreate style=%lu bitmap=%d", style, bitmap ? 1 : 0);
        if (g_state.createCalls == g_state.failCreateAt || g_state.thetaCount >= simwp::kSharedMax)
            return nullptr;
        simwp::SharedTheta& t = g_state.thetas[g_state.thetaCount++];
        CopyText(t.name, name);
        t.hasMenuText = menuText != nullptr;
        t.hasShortText = shortText != nullptr;
        t.hasDescription = description != nullptr;
        CopyText(t.menuText, menuText);
        CopyText(t.shortText, shortText);
        CopyText(t.description, description);
        t.style = style;
        t.given = bitmap;
        t.bitmap = bitmap ? static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0)) : nullptr;
        t.otherArgs = a1 | a2 | a6 | a7 | a10 | a11 | a12 | a13 | a14;
        t.destroyed = false;
        return &t;
    });
}

DWORD WINAPI WpidDynaThetaAdd(DWORD atom, void* theta)
{
    return Guarded("WpidDynaThetaAdd", DWORD(0), [&]() -> DWORD {
        auto* t = static_cast<simwp::SharedTheta*>(theta);
        Log("WpidDynaThetaAdd atom=%lu", atom);
        if (!t || g_state.entryCount >= simwp::kSharedMax)
            return 0;
        simwp::SharedEntry& e = g_state.entries[g_state.entryCount++];
        e.atom = atom;
        CopyText(e.name, t->name);
        e.id = NamedLike(t->name, g_state.failName) ? 0xD408 : uint16_t(0xD000 + g_state.nextId++);
        return 1;
    });
}

DWORD WINAPI WpidDynaThetaListGetTempID(DWORD atom, const uint16_t* name)
{
    return Guarded("WpidDynaThetaListGetTempID", DWORD(0xD408), [&]() -> DWORD {
        for (int i = g_state.entryCount - 1; i >= 0; --i) {
            const simwp::SharedEntry& e = g_state.entries[i];
            if (e.atom == atom && SameText(e.name, name)) {
                Log("WpidDynaThetaListGetTempID atom=%lu -> %04X", atom, e.id);
                return e.id;
            }
        }
        Log("WpidDynaThetaListGetTempID atom=%lu -> D408", atom);
        return 0xD408;
    });
}

void WINAPI WpidThetaDestroy(void* theta)
{
    Guarded("WpidThetaDestroy", 0, [&] {
        Log("WpidThetaDestroy");
        if (theta)
            static_cast<simwp::SharedTheta*>(theta)->destroyed = true;
        return 0;
    });
}

DWORD WINAPI WpidThetaGetIDFromName(const uint16_t*)
{
    return Guarded("WpidThetaGetIDFromName", DWORD(0xD408), [&] {
        Log("WpidThetaGetIDFromName");
        return DWORD(0xD408);
    });
}

// ---- Menus

DWORD WINAPI WpidMenuCreatePopup(void* menu, DWORD popupId, DWORD flags)
{
    return Guarded("WpidMenuCreatePopup", DWORD(0), [&] {
        Log("WpidMenuCreatePopup %04lX %lX", popupId, flags);
        if (g_state.menuCount < simwp::kSharedMax)
            g_state.menu[g_state.menuCount++] = {true, menu, popupId, flags, 0, 0, 0};
        return DWORD(1);
    });
}

DWORD WINAPI WpidMenuItemInsert(void* menu, DWORD popupId, DWORD flags, DWORD position,
                                DWORD commandId, DWORD a5, DWORD a6, DWORD a7)
{
    return Guarded("WpidMenuItemInsert", DWORD(0), [&] {
        Log("WpidMenuItemInsert %04lX %lX %lu %04lX", popupId, flags, position, commandId);
        if (g_state.menuCount < simwp::kSharedMax)
            g_state.menu[g_state.menuCount++] = {false, menu, popupId, flags, position, commandId,
                                                 a5 | a6 | a7};
        return DWORD(1);
    });
}

DWORD WINAPI WpidMenuItemAppend(void*, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD)
{
    return Guarded("WpidMenuItemAppend", DWORD(0), [&] {
        Log("WpidMenuItemAppend");
        return DWORD(1);
    });
}

// ---- Clipboard formats

UINT WINAPI WclpCf_wpdoc()
{
    return Guarded("WclpCf_wpdoc", UINT(0), [] { return RegisterClipboardFormatA("LorvaneSim WordPerfect Document"); });
}
UINT WINAPI WclpCf_rtf()
{
    return Guarded("WclpCf_rtf", UINT(0), [] { return RegisterClipboardFormatA("Rich Text Format"); });
}

}  // extern "C"
