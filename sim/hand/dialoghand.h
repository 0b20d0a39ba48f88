// The writer's hand in a program that plays a session in its own process: each dialog or
// message box (class "#32770") that comes up on this thread is handed once to `answer`, from
// inside the box's own modal loop, once it is ready for input, as a user's click would come.
#pragma once

#include <windows.h>

namespace simhand {

// Hooks the calling thread; `answer` runs for each new box.
void Start(void (*answer)(HWND box));
void Stop();

}  // namespace simhand
