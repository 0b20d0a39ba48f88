// The styled-text engine: window class "paige" and clipboard format "paig".
#pragma once

#include <windows.h>

#define STC_WINDOW_CLASS "paige"
#define STC_CLIPBOARD_FORMAT "paig"

// Starts the engine (reference-counted): registers the window class and the clipboard format.
BOOL InitStyledTextControl(HINSTANCE module, const char* defaultFace, HBRUSH background, UINT options);
// Stops the engine at the last call.
void ShutdownStyledTextControl();
