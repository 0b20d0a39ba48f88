// Word's command interface, exported from the host's own image for the add-in to find.
#include "simword.h"

extern "C" __declspec(dllexport) short __cdecl wdCommandDispatch(short id, short dlgOption,
                                                                 short count,
                                                                 simword::Operand* args,
                                                                 simword::Operand* result)
{
    return simword::Host::Get().Dispatch(id, dlgOption, count, args, result);
}
