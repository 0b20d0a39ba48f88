// wdGetApplicationObject: linked into a host that hands out its Application object. The same
// convention as wdCommandDispatch, exported under its plain name.
#include "simword.h"

extern "C" IUnknown* __stdcall wdGetApplicationObject()
{
    return simword::Host::Get().ApplicationObject();
}
__asm__(".section .drectve\n\t.ascii \" -export:wdGetApplicationObject=wdGetApplicationObject@0\"\n\t.text");
