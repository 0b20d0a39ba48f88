// wdGetApplicationObject: linked into a host that hands out its Application object. The same
// convention as wdCommandDispatch, exported under its plain name.
#include "simword.h"

extern "C" IUnknown* __stdcall wdGetApplicationObject()
{
    // A failure of Word's own code answers no object: nothing of this runtime unwinds into the
    // add-in's static construction.
    try {
        simword::Host& host = simword::Host::Get();
        try {
            if (host.onEntry)
                host.onEntry("wdGetApplicationObject");
            return host.ApplicationObject();
        } catch (...) {
            host.EntryFailed("wdGetApplicationObject", std::current_exception());
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
}
__asm__(".section .drectve\n\t.ascii \" -export:wdGetApplicationObject=wdGetApplicationObject@0\"\n\t.text");
