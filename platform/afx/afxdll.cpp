// The entry point of an add-in library: the application object's start and end follow the
// library's load and unload. A FALSE InitInstance fails the load.
#include "afxapp.h"
#include "afxexcept.h"
#include "afxwin.h"

#include <cstdlib>

namespace {
// ExitInstance runs once per InitInstance, also when the loader sends the detach of a failed
// attach.
bool g_started = false;

BOOL StartApp(CWinApp* app)
{
    g_started = true;
    try {
        if (app->InitInstance())
            return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return FALSE;
}

void EndApp(CWinApp* app)
{
    if (!g_started)
        return;
    g_started = false;
    try {
        app->ExitInstance();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}
}  // namespace

// The C++ runtime's exception state of each thread (what __cxa_get_globals answers). The
// runtime keeps its own in a compiler thread_local whose bookkeeping (a thread-local slot, and a
// thread record with a thread handle, an event and semaphores) no unload of a library gives
// back, so that a host that loads and unloads the add-in runs out of them. This one lives in a
// system slot that the library's last static destructor frees; it is linked into the add-in
// libraries only, with their entry point.
namespace {
struct EhGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

DWORD g_ehSlot = TLS_OUT_OF_INDEXES;

EhGlobals* ThreadEhGlobals()
{
    if (g_ehSlot == TLS_OUT_OF_INDEXES) {
        const DWORD slot = TlsAlloc();
        if (slot == TLS_OUT_OF_INDEXES)
            abort();  // as the runtime does when it has no thread state
        if (InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(&g_ehSlot), LONG(slot),
                                       LONG(TLS_OUT_OF_INDEXES)) != LONG(TLS_OUT_OF_INDEXES))
            TlsFree(slot);
    }
    auto* globals = static_cast<EhGlobals*>(TlsGetValue(g_ehSlot));
    if (!globals) {
        globals = static_cast<EhGlobals*>(calloc(1, sizeof(EhGlobals)));
        if (!globals || !TlsSetValue(g_ehSlot, globals))
            abort();
    }
    return globals;
}

// The threads library under the runtime keeps a record of each thread that used it (a thread
// handle, an event) in a thread-local slot of its own. FreeLibrary sends no thread its detach,
// so the record and the slot would outlive each load, until a host that loads and unloads the
// add-in has no slot left. The unloading thread leaves the library as an ending thread would:
// every thread callback of the library's runtime releases what it holds for the thread, and
// the slots that those callbacks emptied for this thread, the runtime's own, are freed.
constexpr DWORD kTlsSlots = 64 + 1024;

void LeaveLibrary(HINSTANCE module)
{
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (!entry.VirtualAddress)
        return;
    static void* before[kTlsSlots];
    for (DWORD slot = 0; slot < kTlsSlots; ++slot)
        before[slot] = TlsGetValue(slot);
    const auto* tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + entry.VirtualAddress);
    for (auto* callback = reinterpret_cast<PIMAGE_TLS_CALLBACK*>(uintptr_t(tls->AddressOfCallBacks));
         callback && *callback; ++callback)
        (*callback)(module, DLL_THREAD_DETACH, nullptr);
    for (DWORD slot = 0; slot < kTlsSlots; ++slot)
        if (before[slot] && !TlsGetValue(slot))
            TlsFree(slot);
}

// Constructed before every other static object of the library, so destroyed after them all.
struct EhGlobalsRelease {
    ~EhGlobalsRelease()
    {
        if (g_ehSlot == TLS_OUT_OF_INDEXES)
            return;
        free(TlsGetValue(g_ehSlot));
        TlsFree(g_ehSlot);
        g_ehSlot = TLS_OUT_OF_INDEXES;
    }
} g_ehGlobalsRelease __attribute__((init_priority(101)));
}  // namespace

extern "C" EhGlobals* __cxa_get_globals_fast() noexcept { return ThreadEhGlobals(); }
extern "C" EhGlobals* __cxa_get_globals() noexcept { return ThreadEhGlobals(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    CWinApp* app = AfxGetApp();
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        AfxSetResourceHandle(module);
        DisableThreadLibraryCalls(module);
        if (app) {
            app->m_hInstance = module;
            app->AppTitle();
            if (!StartApp(app)) {
                EndApp(app);
                return FALSE;
            }
        }
        break;
    case DLL_PROCESS_DETACH:
        if (reserved)
            AfxSetProcessEnding();
        if (app)
            EndApp(app);
        AfxTermThreadState();
        if (!reserved)  // FreeLibrary; at process exit nothing outlives the process anyway
            LeaveLibrary(module);
        break;
    default:
        break;
    }
    return TRUE;
}
