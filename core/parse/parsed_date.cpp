// The date parser: special words, tokens, token classes, the range separator, ambiguity
// resolution and the dates built from the classes.
#include "parsed_date.h"

#include "helpers.h"

#include <algorithm>
#include <cstring>

namespace {

// Token classes: bit 0x40 word, 0x80 separator; for words the kind bits below.
enum : BYTE {
    // Each kind bit says what a word may still be. A class with several of them, such as
    // classAnyPart, is an open question that ResolveAmbiguousTokens narrows by clearing bits.
    kindYear = 0x01,
    kindMonth = 0x02,
    kindDay = 0x04,
    kindEra = 0x08,
    kindBits = 0x0F,
    classWord = 0x40,
    classYear = 0x41,
    classMonth = 0x42,
    classDay = 0x44,
    classDayOrYear = 0x45,
    classMonthOrDay = 0x46,
    classAnyPart = 0x47,
    classEra = 0x48,
    classYearWithLetter = 0x49,
    classPackedDate = 0x60,
    classSeparator = 0x80,
    classRangeSeparator = 0x90,
};

// Kinds asked of FindTokenOfClass.
enum { findYear, findEra, findMonth, findDay, findDayOrYear, findPacked };

constexpr int maxTextLength = 255;
constexpr int maxRangeCandidates = 10;
// Six words with five separators between them, as in "1 May 1990 - 3 June 1991".
constexpr int fullRangeTokens = 11;   // two dates of three parts each
// The limit keeps the arithmetic inside an int: one more digit gives at most about ten million,
// and the factor 1000 in ParseYear at most a thousand million.
constexpr int valueLimit = 1000000;   // decimal values saturate here

// The order carries meaning: index plus one is the month number, and 13 to 17 are the seasons,
// which index the two season tables below in the same order.
const char* const monthNames[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                                  "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
                                  "SPRING", "SUMMER", "FALL", "WINTER", "AUTUMN"};
constexpr BYTE firstSeason = 13;
constexpr BYTE lastSeason = 17;
constexpr BYTE seasonStartMonth[] = {3, 6, 9, 12, 9};
constexpr BYTE seasonEndMonth[] = {6, 9, 12, 3, 12};
const char* const romanMonths[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
const char* const ordinalEndings[] = {"ST", "ND", "RD", "TH"};
constexpr BYTE daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const struct {
    const char* word;
    WORD year;
} specialWords[] = {{"In Press", CParsedDate::yearInPress},
                    {"Forthcoming", CParsedDate::yearForthcoming},
                    {"Submitted", CParsedDate::yearSubmitted},
                    {"Unpublished", CParsedDate::yearUnpublished}};

constexpr char enDash = '\x96';
constexpr char emDash = '\x97';
constexpr char copyrightSign = '\xA9';

// Marks around a year that are not part of it: "[2019]", "\xA9" "2019".
bool IsYearMark(char c) { return c == '[' || c == ']' || c == copyrightSign; }

bool IsSeparatorChar(char c)
{
    return c == '-' || c == '.' || c == ',' || c == ' ' || c == '/' || c == '_' || c == '\'' || c == '`';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsDigitOrQuery(char c) { return IsDigit(c) || c == '?'; }
bool IsLetterChar(char c) { return IsLetter(c) != FALSE; }

// A view of one token of the upper-cased text.
struct Word {
    const char* s;
    int n;

    // A token is not NUL-terminated, so comparisons go by length and never use string functions on
    // s.
    bool Is(const char* text) const { return int(strlen(text)) == n && memcmp(s, text, size_t(n)) == 0; }
    bool EndsWith(const char* text) const
    {
        const int k = int(strlen(text));
        return n >= k && memcmp(s + n - k, text, size_t(k)) == 0;
    }
    bool BeginsWith(const char* text) const
    {
        const int k = int(strlen(text));
        return n >= k && memcmp(s, text, size_t(k)) == 0;
    }
    Word From(int k) const { return Word{s + k, n - k}; }
    bool AllDigitsOrQuery() const { return n > 0 && std::all_of(s, s + n, IsDigitOrQuery); }
};

// Decimal value of the leading digits, saturating.
int DecimalValue(Word w)
{
    int v = 0;
    for (int i = 0; i < w.n && IsDigit(w.s[i]); ++i)
        v = std::min(v * 10 + (w.s[i] - '0'), valueLimit);
    return v;
}

// Three or more letters that begin a name are enough: "SEPT" gives 9 and "AUT" gives 17. Shorter
// words are refused, since "MA" or "JU" would fit two months. The length test comes first so that
// memcmp stays inside the name.
int MonthNameValue(Word w)
{
    if (w.n < 3)
        return 0;
    for (int i = 0; i < int(std::size(monthNames)); ++i)
        if (int(strlen(monthNames[i])) >= w.n && memcmp(monthNames[i], w.s, size_t(w.n)) == 0)
            return i + 1;
    return 0;
}

int RomanMonthValue(Word w)
{
    if (w.n > 4)
        return 0;
    for (int i = 0; i < int(std::size(romanMonths)); ++i)
        if (w.Is(romanMonths[i]))
            return i + 1;
    return 0;
}

// Digits or "?" then one letter, or then "AD" or "BC".
bool IsYearWithSuffix(Word w)
{
    int k = 0;
    while (k < w.n && IsDigitOrQuery(w.s[k]))
        ++k;
    if (k == 0)
        return false;
    const Word rest = w.From(k);
    return (rest.n == 1 && IsLetterChar(rest.s[0])) || rest.Is("AD") || rest.Is("BC") || rest.Is("CE") ||
           rest.Is("BCE");
}

bool EndsWithEraLetters(Word w)
{
    return w.EndsWith("A") || w.EndsWith("B") || w.EndsWith("AD") || w.EndsWith("BC") || w.EndsWith("CE");
}

// A single letter is one half of a spelled-out era such as "B.C.", split at the full stop. "BCE"
// has to be tested before "CE", because it also ends in those letters. A year with a plain letter,
// "1990A", has no era.
int EraOf(Word w)
{
    if (w.n == 1)
        return w.s[0] == 'A' || w.s[0] == 'D' ? CParsedDate::eraAD
             : w.s[0] == 'B' || w.s[0] == 'C' ? CParsedDate::eraBC : CParsedDate::eraNone;
    if (w.EndsWith("BCE") || w.EndsWith("BC"))
        return CParsedDate::eraBC;
    if (w.EndsWith("AD") || w.EndsWith("CE"))
        return CParsedDate::eraAD;
    return CParsedDate::eraNone;
}

// Answers 0 for a word that is neither a number nor a month.
int TokenValue(Word w)
{
    if (w.AllDigitsOrQuery())
        return DecimalValue(w);
    if (const int month = MonthNameValue(w))
        return month;
    return RomanMonthValue(w);
}

bool IsDefinite(BYTE c) { return c == classYear || c == classYearWithLetter || c == classMonth || c == classDay; }
bool IsYearClass(BYTE c) { return c == classYear || c == classYearWithLetter; }

}  // namespace

// Words lie at even positions and separators at odd ones; the loops that step by two depend on it.
// The offsets point into `text`, so a Word is valid only as long as its Tokens object.
struct CParsedDate::Tokens {
    char text[maxTextLength + 1];
    int start[maxTextLength + 1];
    int length[maxTextLength + 1];
    BYTE cls[maxTextLength + 1];
    int count = 0;

    Word At(int i) const { return Word{text + start[i], length[i]}; }
    void Add(int first, int n, BYTE c)
    {
        start[count] = first;
        length[count] = n;
        cls[count] = c;
        ++count;
    }
};

// One date while it is built; months 13-17 stand for seasons until they are resolved.
struct CParsedDate::Part {
    BYTE month = 0;
    BYTE day = 0;
    WORD year = 0;
    BYTE suffix = 0;
    BYTE era = 0;
};

CParsedDate::CParsedDate(const char* text)
{
    Parse(text, text ? int(strlen(text)) : 0);
}

// Starts from an empty date, so null or empty text leaves nothing of an earlier parse. A special
// word must be the whole text, in any case, and sets both years to its code. Other text is split,
// classified and then built into a date, each step relying on the classes left by the one before.
void CParsedDate::Parse(const char* text, int length)
{
    *this = CParsedDate();
    if (!text || length <= 0)
        return;
    for (const auto& special : specialWords) {
        if (int(strlen(special.word)) == length && _strnicmp(text, special.word, size_t(length)) == 0) {
            m_startYear = m_endYear = special.year;
            return;
        }
    }
    Tokens tokens;
    Tokenize(tokens, text, length);
    ClassifyTokens(tokens);
    BuildDate(tokens);
}

void CParsedDate::Tokenize(Tokens& t, const char* text, int length)
{
    // Longer text is cut to 255 characters, which leaves room for the NUL; there can be no more
    // tokens than characters, so the arrays suffice as well.
    const int taken = std::min(length, maxTextLength);
    // Dashes split as a hyphen does; marks around a year go, leaving a blank only where they
    // stood between two words.
    int n = 0;
    for (int i = 0; i < taken; ++i) {
        const char c = text[i];
        if (IsYearMark(c)) {
            // In "May[2019]" the bracket is replaced by a blank, since "May2019" would be one
            // word. In "May [2019]" a blank is already there and both brackets simply vanish.
            // Where two marks meet, only the second can leave a blank.
            const bool between = n > 0 && !IsSeparatorChar(t.text[n - 1]) && i + 1 < taken &&
                                 !IsSeparatorChar(text[i + 1]) && !IsYearMark(text[i + 1]);
            if (between)
                t.text[n++] = ' ';
            continue;
        }
        t.text[n++] = c == enDash || c == emDash ? '-' : c;
    }
    t.text[n] = 0;
    // The month names, eras and endings are compared byte by byte with capitals, so this must come
    // before classification.
    UpperCaseText(t.text);
    t.count = 0;
    if (n == 0)
        return;
    // Text that begins with a separator becomes a single word token; splitting it would put the
    // words at odd positions.
    if (IsSeparatorChar(t.text[0])) {
        t.Add(0, n, classWord);
        return;
    }
    for (int p = 0; p < n;) {
        const int word = p;
        while (p < n && !IsSeparatorChar(t.text[p]))
            ++p;
        t.Add(word, p - word, classWord);
        if (p >= n)
            break;
        const int separator = p;
        while (p < n && IsSeparatorChar(t.text[p]))
            ++p;
        t.Add(separator, p - separator, classSeparator);
    }
}

// Gives each token a class from its own spelling and, for the letters D and C, from the word
// before. The order of the tests matters, as the first match wins. A word that fits none stays
// classWord, has no kind bits and is ignored later.
void CParsedDate::ClassifyTokens(Tokens& t)
{
    for (int i = 0; i < t.count; ++i) {
        const Word w = t.At(i);
        BYTE& c = t.cls[i];
        if (c == classSeparator) {
            bool range = w.Is("-") || w.Is("/");
            // Besides a bare "-" or "/", one leading full stop or blank, more blanks, the mark and
            // trailing blanks are accepted. So " - " and ". -" can separate a range, while "--"
            // cannot.
            if (!range && (w.s[0] == '.' || w.s[0] == ' ')) {
                int k = 1;
                while (k < w.n && w.s[k] == ' ')
                    ++k;
                if (k < w.n && (w.s[k] == '-' || w.s[k] == '/')) {
                    ++k;
                    while (k < w.n && w.s[k] == ' ')
                        ++k;
                    range = k == w.n;
                }
            }
            if (range)
                c = classRangeSeparator;
            continue;
        }
        if (MonthNameValue(w) || RomanMonthValue(w)) {
            c = classMonth;
            continue;
        }
        if (w.Is("A") || w.Is("B")) {
            c = classEra;
            continue;
        }
        if ((w.Is("D") || w.Is("C")) && i != 0) {
            // The second letter of "B.C." or "A.D." joins the first.
            if (i >= 2 && (t.cls[i - 2] & kindEra))
                c = t.cls[i - 2];
            continue;
        }
        if (w.Is("AD") || w.Is("BC") || w.Is("CE") || w.Is("BCE")) {
            c = classEra;
            continue;
        }
        int digits = 0;
        while (digits < w.n && IsDigitOrQuery(w.s[digits]))
            ++digits;
        const Word rest = w.From(digits);
        if (digits > 0 && rest.n > 0 && std::all_of(rest.s, rest.s + rest.n, IsLetterChar)) {
            bool ordinal = false;
            // One or two digits up to 31 with an ordinal ending make a day: "22ND". The ending is
            // not matched to the number. "1990B" fails the length test and goes on to the year
            // check.
            if ((w.n == 3 || w.n == 4) && digits == w.n - 2 && std::all_of(w.s, w.s + digits, IsDigit) &&
                DecimalValue(w) <= 31) {
                for (const char* ending : ordinalEndings)
                    ordinal = ordinal || rest.Is(ending);
            }
            if (ordinal)
                c = classDay;
            else if (IsYearWithSuffix(w))
                c = EndsWithEraLetters(w) ? classYearWithLetter : classYear;
            continue;
        }
        // The prefix is recognised only when joined to the year, as in "C1850" or "CIRCA1850"; the
        // word standing alone gets no class here.
        const Word circa = w.n > 5 && w.BeginsWith("CIRCA") ? w.From(5) : w.BeginsWith("C") ? w.From(1) : Word{w.s, 0};
        if (circa.n >= 1 && circa.n <= 5 && (circa.AllDigitsOrQuery() || IsYearWithSuffix(circa))) {
            c = EndsWithEraLetters(w) ? classYearWithLetter : classYear;
            continue;
        }
        if (w.AllDigitsOrQuery()) {
            // Six digits are read as year, month and day if the last two pairs allow it: "990412"
            // does, while "199013" has 90 as its month and becomes a year.
            if (w.n == 6 && TokenValue(Word{w.s + 2, 2}) <= 12 && TokenValue(Word{w.s + 4, 2}) <= 31)
                c = classPackedDate;
            else if (w.n >= 3 && w.n <= 6)
                c = classYear;
            else if (w.n == 2) {
                const int v = TokenValue(w);
                // 92 can only be a year, 15 a day or a year, and 05 any of the three.
                c = v > 31 ? classYear : v >= 13 ? classDayOrYear : classAnyPart;
            } else if (w.n == 1)
                c = classMonthOrDay;
        }
    }
}

// Finds the separator that divides two dates, or answers -1 for a single date. It judges by the
// number of possible separators and by which of them are written alike.
int CParsedDate::FindRangeSeparator(const Tokens& t) const
{
    int words = 0;
    bool allYears = true;
    for (int i = 0; i < t.count; i += 2) {
        ++words;
        allYears = allYears && IsYearClass(t.cls[i]);
    }
    // Two words are a range only when both are years: "1990-92" is one, but "1990-05" is a year
    // and a month.
    if (!allYears && words <= 2)
        return -1;
    int candidates[maxRangeCandidates];
    int candidateCount = 0;
    int separators = 0;
    for (int i = 1; i < t.count; i += 2) {
        ++separators;
        // The mark needs a word after it, so the dash of "1990-" is not a candidate; BuildDate
        // treats that as an open range. Marks next to an era or to a year with an era letter are
        // passed over too.
        if (t.cls[i] == classRangeSeparator && i + 1 < t.count && !(t.cls[i - 1] & kindEra) &&
            !(t.cls[i + 1] & kindEra) && candidateCount < maxRangeCandidates)
            candidates[candidateCount++] = i;
    }
    auto same = [&](int a, int b) {
        const Word x = t.At(candidates[a]), y = t.At(candidates[b]);
        return x.n == y.n && memcmp(x.s, y.s, size_t(x.n)) == 0;
    };
    const bool allSeparators = candidateCount == separators;
    switch (candidateCount) {
    case 1:
        return candidates[0];
    case 2:
        // Two equal separators belong to one date, as in "5/12/1990".
        return allSeparators && !same(0, 1) ? candidates[0] : -1;
    case 3:
        if (!allSeparators)
            return -1;
        // The separator that differs from the other two divides the range: "1990/5-1991/6" splits
        // at the dash.
        if (same(1, 2) && !same(0, 1))
            return candidates[0];
        if (same(0, 2) && !same(0, 1))
            return candidates[1];
        if (same(0, 1) && !same(0, 2))
            return candidates[2];
        // When the spelling does not single one out, the first separator after a year is taken, so
        // "5-1990-6-1991" splits behind 1990.
        for (int k = 0; k < 3; ++k)
            if (IsYearClass(t.cls[candidates[k] - 1]))
                return candidates[k];
        return -1;
    case 5:
        // With five separators each date has three parts, and the middle one lies between them.
        return allSeparators ? candidates[2] : -1;
    default:
        return -1;
    }
}

// Settles the open words from `from` up to `to`. Definite words first take their kind away from
// the others; what is still open is then filled from left to right. The word at `skip` can be
// narrowed but is not given a kind by the second step, so that BuildDate can match it to its
// partner across the range separator.
void CParsedDate::ResolveAmbiguousTokens(Tokens& t, int from, int to, int skip)
{
    const int first = from + (from & 1);  // words lie at even positions
    for (int i = first; i < to; i += 2) {
        const BYTE ci = t.cls[i];
        if (!IsDefinite(ci))
            continue;
        for (int j = first; j < to; j += 2) {
            // In "12 May 1990" the word 12 starts as 0x47; May removes the month bit, giving 0x45,
            // and 1990 removes the year bit, leaving 0x44, a day.
            if (t.cls[j] != ci && (t.cls[j] & ci & kindBits))
                t.cls[j] = BYTE((t.cls[j] ^ ci) | classWord);
        }
    }
    bool haveYear = false, haveMonth = false;
    for (int i = first; i < to; i += 2) {
        haveYear = haveYear || IsYearClass(t.cls[i]);
        haveMonth = haveMonth || t.cls[i] == classMonth;
    }
    for (int i = first; i < to; i += 2) {
        BYTE& c = t.cls[i];
        if (i == skip || IsDefinite(c))
            continue;
        // Missing parts are handed out as year, month, day. "05/12/07" therefore reads as 1905,
        // December, 7, and "5/12/1990", which has its year, as May 12.
        if (!haveYear && (c & kindYear)) {
            c = BYTE(c & classYearWithLetter);
            haveYear = true;
        } else if (!haveMonth && (c & kindMonth)) {
            c = classMonth;
            haveMonth = true;
        } else if (c & kindDay) {
            c = classDay;
        }
    }
}

// The bounds are clamped to the tokens present, and -1 means none was found. A year with letters
// also answers a search for an era, since the era can be attached to it.
int CParsedDate::FindTokenOfClass(const Tokens& t, int from, int to, int kind) const
{
    for (int i = std::max(from, 0); i < std::min(to, t.count); ++i) {
        const BYTE c = t.cls[i];
        const bool match = kind == findYear ? IsYearClass(c)
                         : kind == findEra ? c == classEra || c == classYearWithLetter
                         : kind == findMonth ? c == classMonth
                         : kind == findDay ? c == classDay
                         : kind == findDayOrYear ? c == classDayOrYear
                         : c == classPackedDate;
        if (match)
            return i;
    }
    return -1;
}

void CParsedDate::ParseYear(const Tokens& t, int token, BYTE era, WORD& year, BYTE& suffix) const
{
    const Word w = t.At(token);
    const int prefix = w.n > 5 && w.BeginsWith("CIRCA") ? 5 : w.BeginsWith("C") ? 1 : 0;
    int queries = 0;
    suffix = 0;
    for (int k = prefix; k < w.n; ++k) {
        if (w.s[k] == '?') {
            if (queries == 0)
                queries = (k != w.n - 1 || (era == eraNone && w.n <= 4)) ? 2 : 1;
            else
                ++queries;
        } else if (k == w.n - 1 && IsLetterChar(w.s[k])) {
            // Letters past "O" do not fit the key's four bits: they count as "O".
            const int letter = BYTE(w.s[k]) - 64;
            suffix = BYTE(std::clamp(letter, 1, int(suffixLargest)));
        }
    }
    int value = DecimalValue(w.From(prefix));
    if (queries >= 2 && queries <= 4)
        value *= queries == 2 ? 10 : queries == 3 ? 100 : 1000;
    // Two-digit years belong to the 1900s, but not when an era is given: "92" is 1992, while 44 BC
    // stays 44.
    if (era == eraNone && value < 100)
        value += 1900;
    year = WORD(std::min(value, int(yearLargest)));
}

// The era written beside the part's year, or 0.
int CParsedDate::PartEra(const Tokens& t, int from, int to) const
{
    const int y = FindTokenOfClass(t, from, to, findYear);
    const int e = FindTokenOfClass(t, from, to, findEra);
    // Token numbers two apart are neighbouring words, so the era may stand before or after the
    // year, "AD 79" or "44 BC"; equal numbers mean it is attached to it. An era further away is
    // not used.
    if (y >= 0 && e >= 0 && (e == y || e == y - 2 || e == y + 2))
        return EraOf(t.At(e));
    return eraNone;
}

// Reads the first token of each class between `from` and `to` into part, so ambiguity must be
// resolved beforehand. What is not found stays 0.
void CParsedDate::FillPart(const Tokens& t, int from, int to, Part& part, int eraIfNone) const
{
    const int packed = FindTokenOfClass(t, from, to, findPacked);
    // A packed date holds the whole part, and nothing else in the stretch is looked at: "990412"
    // gives 1999, 4 and 12.
    if (packed >= 0) {
        const Word w = t.At(packed);
        part.year = WORD(TokenValue(Word{w.s, 2}) + 1900);
        part.month = BYTE(TokenValue(Word{w.s + 2, 2}));
        part.day = BYTE(TokenValue(Word{w.s + 4, 2}));
        return;
    }
    const int y = FindTokenOfClass(t, from, to, findYear);
    const int era = PartEra(t, from, to);
    // The era has to be known before ParseYear runs, because it decides whether 1900 is added. In
    // "44-40 BC" the start borrows BC from the end and stays 44.
    part.era = BYTE(era != eraNone ? era : eraIfNone);
    if (y >= 0)
        ParseYear(t, y, part.era, part.year, part.suffix);
    const int m = FindTokenOfClass(t, from, to, findMonth);
    if (m >= 0) {
        const int month = TokenValue(t.At(m));
        part.month = BYTE(month <= lastSeason ? month : 0);
    }
    const int d = FindTokenOfClass(t, from, to, findDay);
    if (d >= 0)
        part.day = BYTE(std::min(DecimalValue(t.At(d)), 31));
}

// Turns the classified tokens into the start and end of the date. Both are built as local parts
// and copied to the members at the end, after seasons, missing parts and the order of the two
// dates have been dealt with.
void CParsedDate::BuildDate(Tokens& t)
{
    const int n = t.count;
    const int r = FindRangeSeparator(t);
    Part start, end;
    // A year written at one end of a season serves both. The copy must come before the winter
    // step, which then moves only the end.
    auto seasonYears = [&] {
        if (start.year == 0)
            start.year = end.year;
        else if (end.year == 0)
            end.year = start.year;
        if (end.year != 0 && end.month == 3)  // winter ends in March of the next year
            end.year = WORD(std::min(end.year + 1, int(yearLargest)));
    };
    if (r < 0) {
        ResolveAmbiguousTokens(t, 0, n, -1);
        m_range = 0;
        FillPart(t, 0, n, start);
        if (start.month >= firstSeason) {
            m_range = 1;
            // For "Winter 1990" the index is 3: the start becomes December 1990 and the end March
            // 1991.
            const int season = start.month - firstSeason;
            end.month = seasonEndMonth[season];
            start.month = seasonStartMonth[season];
            end.era = start.era;  // a season ends in the era it starts in
            seasonYears();
        } else {
            end = start;
        }
        if (n > 0 && t.cls[n - 1] == classRangeSeparator) {  // open range: "1990-"
            m_range = 1;
            end.month = 0;
            end.day = 0;
            // This code in the end year marks a range without an end.
            end.year = yearInPress;
        }
    } else {
        const bool full = n == fullRangeTokens;
        // The two sides are resolved apart, since each may have its own year, month and day.
        // Unless both dates are complete, the words beside the separator are left open for the
        // matching below.
        ResolveAmbiguousTokens(t, 0, r + 1, full ? -1 : r - 1);
        ResolveAmbiguousTokens(t, r + 1, n, full ? -1 : r + 1);
        if (r + 1 < n && n < fullRangeTokens) {
            // The words beside the separator are of one kind: "May 5-12", "1990-92".
            auto adopt = [&](int from, int to) {
                // The settled word gives its kind to the open one if that is possible: in "May
                // 5-12" the 5 is a day, so 12 (0x47) becomes 0x44, also a day. If they share no
                // kind, a month is preferred to a day. Era bits are never passed on; the target
                // keeps its own.
                const BYTE a = t.cls[from], b = t.cls[to];
                if (a & b & (kindYear | kindMonth | kindDay))
                    t.cls[to] = BYTE((a & ~kindEra) | (b & kindEra));
                else if (b & kindMonth)
                    t.cls[to] = classMonth;
                else if (b & kindDay)
                    t.cls[to] = classDay;
            };
            const int left = r - 1, right = r + 1;
            if (IsDefinite(t.cls[left]) && !IsDefinite(t.cls[right]))
                adopt(left, right);
            else if (IsDefinite(t.cls[right]) && !IsDefinite(t.cls[left]))
                adopt(right, left);
        }
        // An era written once, at either end, holds for the whole range: "301-281 BC".
        const int startEra = PartEra(t, 0, r + 1), endEra = PartEra(t, r + 1, n);
        FillPart(t, 0, r + 1, start, endEra);
        if (start.month && FindTokenOfClass(t, 0, r + 1, findYear) < 0 &&
            FindTokenOfClass(t, 0, r + 1, findDay) < 0) {
            const int d = FindTokenOfClass(t, 0, r + 1, findDayOrYear);
            if (d >= 0)
                start.day = BYTE(std::min(DecimalValue(t.At(d)), 31));
        }
        m_range = 1;
        FillPart(t, r + 1, n, end, startEra);
        // This must be noted before the season numbers are replaced by real months, since the
        // steps below still need to know.
        const bool season = start.month >= firstSeason || end.month >= firstSeason;
        if (start.month >= firstSeason) {
            const int s = start.month - firstSeason;
            // The start season supplies the end month only if the end names none. "Spring-Summer
            // 1990" keeps its own end and runs from March to September.
            if (end.month == 0)
                end.month = seasonEndMonth[s];
            start.month = seasonStartMonth[s];
        }
        if (end.month >= firstSeason)
            end.month = seasonEndMonth[end.month - firstSeason];
        if (season)
            seasonYears();
        // True when exactly one side has a year; the larger value is then the one that was
        // written. Months and days are shared in the same way, so "5-12 May 1990" gives May and
        // 1990 to both ends.
        if (!start.year != !end.year)
            start.year = end.year = std::max(start.year, end.year);
        if (!start.month != !end.month)
            start.month = end.month = std::max(start.month, end.month);
        if (!season && !start.day != !end.day)
            start.day = end.day = std::max(start.day, end.day);
        // An end month before the start month in the same year means the range crosses New Year:
        // "Nov-Feb 1990" runs from November 1990 to February 1991. The years must already be
        // shared for this test to work.
        if (start.year == end.year && end.month < start.month)
            end.year = WORD(std::min(start.year + 1, int(yearLargest)));
        // After the sharing above, a missing end day means neither side had one. "Jan-Mar 1990"
        // then ends on March 31, while the start day stays 0.
        if (!season && end.day == 0 && end.month >= 1 && end.month <= 12)
            end.day = daysInMonth[end.month - 1];
        // BC years count down to AD 1.
        const auto order = [](const Part& p) {
            const long long year = p.era == eraBC ? -(long long)p.year : p.year;
            // Month and day each fit in a byte, so one number compares year, month and day in that
            // order.
            return year * 65536 + p.month * 256 + p.day;
        };
        // A range that runs backwards is not kept: "1992-1990" leaves the single date 1992 with
        // its end cleared.
        if (order(start) > order(end)) {
            m_range = 0;
            end.year = 0;
            end.month = 0;
            end.day = 0;
        }
    }
    // By now the months lie between 0 and 12, with 0 for none; the season numbers do not leave
    // this method.
    m_startMonth = start.month;
    m_startDay = start.day;
    m_startYear = start.year;
    m_startSuffix = start.suffix;
    m_startEra = start.era;
    m_endMonth = end.month;
    m_endDay = end.day;
    m_endYear = end.year;
    m_endSuffix = end.suffix;
    m_endEra = end.era;
}
