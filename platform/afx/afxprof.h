// Registry helpers of the application profile (the CWinApp profile functions use them).
#pragma once

#include <windows.h>

// Deletes a key with everything under it; TRUE when it is gone.
BOOL AfxDeleteRegKeyTree(HKEY parent, const char* subKey);
