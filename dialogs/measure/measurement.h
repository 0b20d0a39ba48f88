// Lengths kept in twips (1/1440 inch), exchanged with an edit control: shown as inches
// ("0.500 in"), read in inches (no unit, "in" or a double quote), centimetres ("cm"), lines
// ("li"), picas ("pi") or points ("pt").
#pragma once

#include "afxdlgs.h"

// Saving: a text that is no measurement leaves `twips` alone and is refused by the
// DDV_Measurement that follows.
void DDX_Measurement(CDataExchange* dx, int id, int& twips);
// Refuses a value outside [minimum, maximum] (or an unreadable text) with the range message.
void DDV_Measurement(CDataExchange* dx, int twips, int minimum, int maximum);

// The parser behind DDX_Measurement: FALSE when the text is no measurement or its value does
// not fit an int.
BOOL ParseMeasurement(const char* text, int& twips);
