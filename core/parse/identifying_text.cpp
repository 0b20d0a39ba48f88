// The grammar of identifying text. All tests are byte tests on code page 1252 text.
#include "identifying_text.h"

#include <cstring>

namespace {

constexpr char straightQuote = '"';
constexpr char apostrophe = '\'';
constexpr char leftSingleQuote = '\x91';
constexpr char rightSingleQuote = '\x92';
constexpr char leftDoubleQuote = '\x93';
constexpr char rightDoubleQuote = '\x94';
// German quotation marks open low and close with the English opening marks.
constexpr char lowSingleQuote = '\x82';
constexpr char lowDoubleQuote = '\x84';

// `upper` must be a capital from A to Z; adding 32 gives its small letter.
bool IsLetter(char c, char upper) { return c == upper || c == char(upper + 32); }

// Empty terms are dropped here, so a run of blanks, commas and ampersands adds nothing to the
// list.
void EndTerm(CString& term, CCitationSpec& spec)
{
    if (!term.IsEmpty()) {
        spec.m_terms.Add(term);
        term.Empty();
    }
}

bool IsApostrophe(BYTE c) { return c == BYTE(apostrophe) || c == BYTE(leftSingleQuote) || c == BYTE(rightSingleQuote); }

bool IsWordByte(BYTE c) { return c != 0 && IsCharAlphaNumericA(char(c)); }

}  // namespace

BYTE ClosingQuoteOf(BYTE opening)
{
    switch (opening) {
    case BYTE(straightQuote): return BYTE(straightQuote);
    case BYTE(apostrophe): return BYTE(apostrophe);
    case BYTE(leftSingleQuote): return BYTE(rightSingleQuote);
    case BYTE(leftDoubleQuote): return BYTE(rightDoubleQuote);
    case BYTE(lowSingleQuote): return BYTE(leftSingleQuote);
    case BYTE(lowDoubleQuote): return BYTE(leftDoubleQuote);
    default: return 0;
    }
}

// At `begin` the byte before is not read, so position may be 0. In D'A the mark follows a letter
// and opens nothing; in ('A it follows a bracket and opens a phrase.
BOOL CanOpenQuote(const char* text, int begin, int position)
{
    const BYTE c = BYTE(text[position]);
    if (!ClosingQuoteOf(c))
        return FALSE;
    if (!IsApostrophe(c) || position <= begin)
        return TRUE;
    const BYTE before = BYTE(text[position - 1]);
    return before == ' ' || before == '\t' || before == '(' || before == '[' || before == '{' ||
           ClosingQuoteOf(before) != 0;
}

// A single mark is refused only when word characters stand on both sides. In 'O'Brien' the second
// mark lies between O and B and is kept as text, while the last one ends the phrase.
BOOL CanCloseQuote(const char* text, int length, int position)
{
    const BYTE c = BYTE(text[position]);
    if (!IsApostrophe(c) || position == 0 || position + 1 >= length)
        return TRUE;
    return !(IsWordByte(BYTE(text[position - 1])) && IsWordByte(BYTE(text[position + 1])));
}

// When no phrase starts here, position and target stay untouched, so the caller can read the same
// characters another way.
BOOL ReadQuotedText(const char* text, int length, int& position, CString& target)
{
    int p = position;
    while (p < length && text[p] == ' ')
        ++p;
    if (p >= length)
        return FALSE;
    const char closing = char(ClosingQuoteOf(BYTE(text[p])));
    if (!closing)
        return FALSE;
    const int first = ++p;
    while (p < length && (text[p] != closing || !CanCloseQuote(text, length, p)))
        ++p;
    target += CString(text + first, p - first);
    // Without a closing mark the phrase runs to the end of the text, and position stops at length
    // rather than beyond it.
    position = p < length ? p + 1 : length;
    return TRUE;
}

// The caller has already passed the "/". A modifier that is not recognised leaves position alone,
// so its letters are then read as ordinary term text.
void ReadModifier(const char* text, int length, int& position, CCitationSpec& spec)
{
    const int p = position;
    if (p >= length)
        return;
    const char c = text[p];
    const bool second = p + 1 < length;
    if (IsLetter(c, 'D')) {
        spec.m_dFlag = 1;
        position = p + 1;
    } else if (IsLetter(c, 'H')) {
        spec.m_hFlag = 1;
        position = p + 1;
    } else if (IsLetter(c, 'I') && second && IsLetter(text[p + 1], 'D')) {
        // Only a term that has already ended counts: "123 /id", not "123/id".
        spec.m_recordIdTerm = spec.m_terms.GetSize() - 1;
        position = p + 2;
    } else if ((IsLetter(c, 'P') || IsLetter(c, 'F')) && second && IsLetter(text[p + 1], 'T')) {
        CString& value = IsLetter(c, 'P') ? spec.m_ptText : spec.m_ftText;
        int q = p + 2;
        // Position advances only if a quoted value follows. Otherwise the letters "pt" or "ft" are
        // left for the parser to take as part of a term.
        if (ReadQuotedText(text, length, q, value))
            position = q;
    }
}

void ParseIdentifyingText(const char* text, CCitationSpec& spec)
{
    if (!text)
        return;
    const int n = int(strlen(text));
    if (n < 1)
        return;
    int p = 0;
    if (text[0] == '#') {
        spec.m_dFlag = 1;
        p = 1;
    } else if (text[0] == '%') {
        spec.m_hFlag = 1;
        p = 1;
    }
    CString term;
    while (p < n) {
        const char c = text[p];
        if (c == ' ' || c == '&' || c == ',') {
            EndTerm(term, spec);
            ++p;
        } else if ((c == straightQuote || c == leftDoubleQuote || c == lowDoubleQuote) && term.IsEmpty()) {
            // A double mark opens a phrase only at the start of a term; later in a term it is a
            // plain character. The phrase does not end the term, so its blanks stay inside and
            // text directly after it is joined on.
            ReadQuotedText(text, n, p, term);
        } else if (c == '/') {
            // A doubled slash stands for one literal slash: "1//2" gives the term "1/2".
            if (p + 1 < n && text[p + 1] == '/') {
                term += '/';
                p += 2;
            } else {
                ++p;
                ReadModifier(text, n, p, spec);
            }
        } else if (IsLetter(c, 'A') && p > 0 && text[p - 1] == ' ' && p + 3 < n && IsLetter(text[p + 1], 'N') &&
                   IsLetter(text[p + 2], 'D') && text[p + 3] == ' ') {
            EndTerm(term, spec);
            // The test reaches text[p + 5] although only p + 4 < n is checked. That is at worst
            // the terminating NUL, which fails the comparison with the full stop.
            p += 4;
        } else if (IsLetter(c, 'E') && p > 0 && text[p - 1] == ' ' && p + 4 < n && IsLetter(text[p + 1], 'T') &&
                   text[p + 2] == ' ' && IsLetter(text[p + 3], 'A') && IsLetter(text[p + 4], 'L') &&
                   text[p + 5] == '.') {
            EndTerm(term, spec);
            p += 6;
        } else {
            term += c;
            ++p;
        }
    }
    // The last term has no separator after it and would be lost without this call.
    EndTerm(term, spec);
}

namespace {

// A /pt or /ft value as the parser reads it back: quoted only when it holds a blank.
CString QuoteModifierText(const CString& text)
{
    if (text.Find(' ') < 0)
        return text;
    // A value that contains a double quote is wrapped in apostrophes, since the double quote
    // inside would otherwise end the phrase early.
    const char quote = text.Find('"') >= 0 ? '\'' : '"';
    return CString(quote) + text + CString(quote);
}

}  // namespace

CString MakeRevertText(const CCitation& citation, int revertFormat)
{
    const CString& temporary = citation.m_temporaryText.GetText();
    if (revertFormat == 0)
        return temporary;
    const int hash = temporary.Find('#');
    CString text = hash >= 0 ? temporary.Mid(hash) : temporary;
    CCitationSpec spec;
    // The whole text is parsed, not just the part from "#", because modifiers can stand before the
    // mark. From Smith /pt "see p" #12 comes #12 /pt "see p".
    ParseIdentifyingText(temporary, spec);
    if (!spec.m_ptText.IsEmpty())
        text += " /pt " + QuoteModifierText(spec.m_ptText);
    if (!spec.m_ftText.IsEmpty())
        text += " /ft " + QuoteModifierText(spec.m_ftText);
    if (spec.m_dFlag)
        text += " /d";
    if (spec.m_hFlag)
        text += " /h";
    return text;
}
