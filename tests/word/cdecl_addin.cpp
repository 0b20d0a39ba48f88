// A library built for the simulated Word with the other calling convention: its wdAutoOpen is
// __cdecl and leaves its argument on the stack. StdcallOpen is the same entry done right.
#include <windows.h>

extern "C" __declspec(dllexport) short __cdecl wdAutoOpen(short documentId)
{
    return documentId == 5 ? 1 : 0;
}

extern "C" __declspec(dllexport) short __stdcall StdcallOpen(short documentId)
{
    return documentId == 5 ? 1 : 0;
}
