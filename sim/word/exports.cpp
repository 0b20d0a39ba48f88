// Word's command interface, exported from the host's own image for the add-in to find. Word
// declares it FAR PASCAL: __stdcall, exported under its plain name.
#include "simword.h"

extern "C" short __stdcall wdCommandDispatch(short id, short dlgOption, short count,
                                             simword::Operand* args, simword::Operand* result)
{
    // Host::Dispatch answers every failure of its own; this catches one of making the host.
    try {
        return simword::Host::Get().Dispatch(id, dlgOption, count, args, result);
    } catch (...) {
        return simword::errInternal;
    }
}
__asm__(".section .drectve\n\t.ascii \" -export:wdCommandDispatch=wdCommandDispatch@20\"\n\t.text");
