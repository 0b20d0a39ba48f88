/*
 * Cuts the text between two delimiters out of a selection and rejects it when it crosses a line,
 * paragraph or tab.
 */
#include "delimited_text.h"

#include <cstring>

DelimitedText TakeDelimitedText(const CString& selected, int leftLength, int rightLength, CString& inner)
{
    inner.Empty();
    // Five selected characters with delimiters of one character each leave three.
    const int innerLength = selected.GetLength() - leftLength - rightLength;
    if (leftLength < 0 || rightLength < 0 || innerLength <= 0)
        return delimitedEmpty;
    inner = selected.Mid(leftLength, innerLength);
    if (strpbrk(inner, "\n\r\t")) {
        inner.Empty();
        return delimitedBroken;
    }
    return delimitedFound;
}
