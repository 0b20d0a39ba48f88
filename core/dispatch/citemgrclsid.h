// The class identifiers of the citation manager's three automation objects. This is the one
// place that defines them; the simulated manager registers under the same ones.
#pragma once

#include <windows.h>

// Search object: searching, single citations, marked records, record previews.
inline constexpr CLSID CLSID_CiteMgrSearch =
    {0x03ac79da, 0x258d, 0x40f6, {0xa4, 0xb2, 0x26, 0xd8, 0x94, 0x61, 0x9a, 0x30}};
// Formatting object: all citations of a document, the reference list, output styles.
inline constexpr CLSID CLSID_CiteMgrFormat =
    {0xa005cb5a, 0xd4ee, 0x4fec, {0x84, 0x25, 0xdf, 0x83, 0x9e, 0x57, 0x73, 0x23}};
// Field-name object: the names of the manager's fields.
inline constexpr CLSID CLSID_CiteMgrFieldNames =
    {0xd57e8c6c, 0x3234, 0x4792, {0xb7, 0x21, 0xb4, 0xfe, 0x59, 0x46, 0x2b, 0x60}};
