// What Word calls: wdAutoOpen, wdAutoRemove and the command exports, with their common guard.
#pragma once

#include "wordapi.h"

// Word declares its add-in interface FAR PASCAL: on 32-bit Windows __stdcall, the callee removes
// its arguments. The .def file exports each under its plain name.
#define LQ5_WORD_EXPORT extern "C"

LQ5_WORD_EXPORT short __stdcall wdAutoOpen(short documentId);
LQ5_WORD_EXPORT void __stdcall wdAutoRemove();
LQ5_WORD_EXPORT void __stdcall LQ5FindPreviousUnlinkedCitation();
LQ5_WORD_EXPORT void __stdcall LQ5FindNextUnlinkedCitation();
LQ5_WORD_EXPORT void __stdcall LQ5Help();

// The precondition of every guarded command; shows its own message when it refuses.
BOOL CheckCommandAvailable(BOOL checkHeaderFooter);

// Runs a command behind the re-entry counter and the precondition check; exceptions are
// reported once and go no further.
void RunWordCommand(BOOL checkHeaderFooter, void (*command)());

// The number of add-in commands now running (0 between commands).
int GetWordCommandDepth();

// Word's main window (a temporary window object), else the active window, else the
// application's own main window.
class CWnd;
CWnd* GetWordMainWnd();

void FindUnlinkedCitation(BOOL backwards);
