// wdGetApplicationObject: linked into a host that hands out its Application object.
#include "simword.h"

extern "C" __declspec(dllexport) IUnknown* __cdecl wdGetApplicationObject()
{
    return simword::Host::Get().ApplicationObject();
}
