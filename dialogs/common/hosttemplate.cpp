/*
 * Reports Word when the first WORD of the module's "LQ5HOST" raw data is 2; a missing or too short
 * resource gives FALSE.
 */
#include "hosttemplate.h"

#include "afx.h"

BOOL IsWordHost()
{
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceA(module, "LQ5HOST", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
    HGLOBAL data = resource ? LoadResource(module, resource) : nullptr;
    const auto* host = data ? static_cast<const WORD*>(LockResource(data)) : nullptr;
    return host && SizeofResource(module, resource) >= sizeof(WORD) && *host == 2;
}
