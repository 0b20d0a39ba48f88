// The text that Scan Document finds between the user's delimiters.
#pragma once

#include "afx.h"

enum DelimitedText {
    delimitedEmpty,   // nothing between the delimiters: nothing to do here
    delimitedBroken,  // it crosses a line, a paragraph or a tab: no delimited text
    delimitedFound,   // `inner` holds it
};

// Takes the text between the delimiters out of `selected`, which begins with the left one
// (leftLength characters) and ends with the right one (rightLength characters).
DelimitedText TakeDelimitedText(const CString& selected, int leftLength, int rightLength, CString& inner);
