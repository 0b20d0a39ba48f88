// A simulated WordPerfect shared-code or string library. One source, built as each library
// of each version; the .def file of each build decides which functions it exports and under
// which names.
#include "sharedstate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

void WINAPI W6azTowz(const char* source, uint16_t* destination)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    MultiByteToWideChar(CP_ACP, 0, source, -1, reinterpret_cast<wchar_t*>(destination), n);
}

void WINAPI W6wzToaz(const uint16_t* source, char* destination)
{
    const int n = int(Length(source)) + 1;
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(source), n, destination, n, "?",
                        nullptr);
}

int WINAPI wwstrlen(const uint16_t* text) { return int(Length(text)); }

uint16_t* WINAPI wwstrcpy(uint16_t* destination, const uint16_t* source)
{
    memcpy(destination, source, (Length(source) + 1) * sizeof(uint16_t));
    return destination;
}

// ---- Command objects and the dynamic command list

void* WINAPI WpidThetaCreate(const uint16_t* name, DWORD a1, DWORD a2, const uint16_t* menuText,
                             const uint16_t* shortText, const uint16_t* description, DWORD a6,
                             DWORD a7, DWORD style, HBITMAP bitmap, DWORD a10, DWORD a11, DWORD a12,
                             DWORD a13, DWORD a14)
{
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
}

DWORD WINAPI WpidDynaThetaAdd(DWORD atom, void* theta)
{
    auto* t = static_cast<simwp::SharedTheta*>(theta);
    Log("WpidDynaThetaAdd atom=%lu", atom);
    if (!t || g_state.entryCount >= simwp::kSharedMax)
        return 0;
    simwp::SharedEntry& e = g_state.entries[g_state.entryCount++];
    e.atom = atom;
    CopyText(e.name, t->name);
    e.id = NamedLike(t->name, g_state.failName) ? 0xD408 : uint16_t(0xD000 + g_state.nextId++);
    return 1;
}

DWORD WINAPI WpidDynaThetaListGetTempID(DWORD atom, const uint16_t* name)
{
    for (int i = g_state.entryCount - 1; i >= 0; --i) {
        const simwp::SharedEntry& e = g_state.entries[i];
        if (e.atom == atom && SameText(e.name, name)) {
            Log("WpidDynaThetaListGetTempID atom=%lu -> %04X", atom, e.id);
            return e.id;
        }
    }
    Log("WpidDynaThetaListGetTempID atom=%lu -> D408", atom);
    return 0xD408;
}

void WINAPI WpidThetaDestroy(void* theta)
{
    Log("WpidThetaDestroy");
    if (theta)
        static_cast<simwp::SharedTheta*>(theta)->destroyed = true;
}

DWORD WINAPI WpidThetaGetIDFromName(const uint16_t*)
{
    Log("WpidThetaGetIDFromName");
    return 0xD408;
}

// ---- Menus

DWORD WINAPI WpidMenuCreatePopup(void* menu, DWORD popupId, DWORD flags)
{
    Log("WpidMenuCreatePopup %04lX %lX", popupId, flags);
    if (g_state.menuCount < simwp::kSharedMax)
        g_state.menu[g_state.menuCount++] = {true, menu, popupId, flags, 0, 0, 0};
    return 1;
}

DWORD WINAPI WpidMenuItemInsert(void* menu, DWORD popupId, DWORD flags, DWORD position,
                                DWORD commandId, DWORD a5, DWORD a6, DWORD a7)
{
    Log("WpidMenuItemInsert %04lX %lX %lu %04lX", popupId, flags, position, commandId);
    if (g_state.menuCount < simwp::kSharedMax)
        g_state.menu[g_state.menuCount++] = {false, menu, popupId, flags, position, commandId,
                                             a5 | a6 | a7};
    return 1;
}

DWORD WINAPI WpidMenuItemAppend(void*, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD)
{
    Log("WpidMenuItemAppend");
    return 1;
}

// ---- Clipboard formats

UINT WINAPI WclpCf_wpdoc() { return RegisterClipboardFormatA("LorvaneSim WordPerfect Document"); }
UINT WINAPI WclpCf_rtf() { return RegisterClipboardFormatA("Rich Text Format"); }

}  // extern "C"
