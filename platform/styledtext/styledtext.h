// The styled-text engine: window class "paige" and clipboard format "paig". Its messages and
// document operations are in stcengine.h.
#pragma once

#include <windows.h>

#define STC_WINDOW_CLASS "paige"
#define STC_CLIPBOARD_FORMAT "paig"

// Starts the engine (reference-counted): registers the window class and the clipboard format.
// FALSE when the rich edit library behind the control cannot be loaded.
BOOL InitStyledTextControl(HINSTANCE module, const char* defaultFace, HBRUSH background, UINT options);
// Stops the engine at the last call.
void ShutdownStyledTextControl();
