// The record grid control, window class "CUG30".
#pragma once

#include <windows.h>

#define UG_WINDOW_CLASS "CUG30"

// Registers the grid's window class for the process; a class already registered counts as success.
BOOL UGRegisterWindowClass(HINSTANCE module);
