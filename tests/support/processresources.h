// What a process holds of the system: GDI objects, USER objects and kernel handles. Wine's
// GetGuiResources and GetProcessHandleCount answer 0; there the GDI objects are counted in the
// process's GDI handle table and the handles in the system's handle list, less Wine's own named
// objects (its print spooler opens a mutex at each default-printer query and keeps it).
#pragma once

#include <windows.h>

#include <cwchar>
#include <vector>

namespace lq5test {

struct ProcessResources {
    long gdi = 0, user = 0, handles = 0;
};

inline bool RunningOnWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

inline long WineGdiObjects()
{
    // Wine's table: 65536 entries of 24 bytes, the object type at offset 14 (0: free).
    const BYTE* peb = reinterpret_cast<const BYTE*>(__readfsdword(0x30));
    const BYTE* table = *reinterpret_cast<const BYTE* const*>(peb + 0x94);
    if (!table)
        return 0;
    long count = 0;
    for (size_t i = 0; i < 0x10000; ++i)
        count += table[i * 24 + 14] != 0;
    return count;
}

inline long SystemHandlesOfProcess()
{
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    // SystemHandleInformation: a count, then 16-byte entries that begin with the process id.
    while (query(16, buffer.data(), ULONG(buffer.size()), &needed) != 0) {
        if (buffer.size() >= (64u << 20))
            return -1;
        buffer.resize(buffer.size() * 2);
    }
    using QueryObject = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto queryObject = reinterpret_cast<QueryObject>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
    const DWORD self = GetCurrentProcessId();
    long count = 0;
    for (ULONG i = 0; i < entries && 4 + (i + 1) * 16 <= buffer.size(); ++i) {
        const BYTE* entry = buffer.data() + 4 + i * 16;
        if (*reinterpret_cast<const ULONG*>(entry) != self)
            continue;
        // ObjectNameInformation: a counted string, its buffer after it.
        alignas(8) BYTE name[1024] = {};
        const HANDLE handle = reinterpret_cast<HANDLE>(uintptr_t(*reinterpret_cast<const USHORT*>(entry + 6)));
        ULONG length = 0;
        const wchar_t* text = nullptr;
        if (queryObject && queryObject(handle, 1, name, sizeof name - 2, &length) == 0)
            text = *reinterpret_cast<const wchar_t* const*>(name + 4);
        count += !(text && wcsstr(text, L"__WINE_"));
    }
    return count;
}

inline ProcessResources MeasureProcess()
{
    ProcessResources r;
    const HANDLE self = GetCurrentProcess();
    if (RunningOnWine()) {
        r.gdi = WineGdiObjects();
        r.user = -1;  // not counted there
        r.handles = SystemHandlesOfProcess();
    } else {
        r.gdi = long(GetGuiResources(self, GR_GDIOBJECTS));
        r.user = long(GetGuiResources(self, GR_USEROBJECTS));
        DWORD handles = 0;
        GetProcessHandleCount(self, &handles);
        r.handles = long(handles);
    }
    return r;
}

}  // namespace lq5test
