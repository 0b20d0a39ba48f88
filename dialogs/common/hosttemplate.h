// The two add-ins number some dialog templates differently. Each module's resources say which
// add-in it is (resource "LQ5HOST"), so the code that both share picks the right id.
#pragma once

#include <windows.h>

// TRUE in the Word add-in's module (and in programs built with its resources).
BOOL IsWordHost();
// `wordPerfectId` in the WordPerfect add-in, `wordId` in the Word add-in.
inline UINT HostTemplate(UINT wordPerfectId, UINT wordId) { return IsWordHost() ? wordId : wordPerfectId; }
