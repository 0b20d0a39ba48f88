// The four match-list key builders and the lead-byte text they share.
#include "sort_keys.h"

#include "helpers.h"
#include "language_sort.h"
#include "parsed_date.h"
// The module-wide construction order of static objects.
#include "../app/initorder.h"

#include <algorithm>

namespace {

// Turns a column of the match list into a byte string that strcmp puts in order. Text columns are
// converted to lead-byte text in a stack buffer of this size, Author and Title then copy their
// words into a second one, and the match list's language makes the key from the result. Text cut
// off by the buffer has no effect on the key. All-digit Ref IDs and recognized dates skip these
// steps and write their digits directly.
constexpr int leadByteTextSize = 256;
constexpr int refIdDigits = 20;
constexpr int textKeyFlags = CLanguageSort::noCase;
constexpr BYTE nameSeparator = 0x01;
constexpr BYTE leadAnsi = 0x81;
constexpr BYTE leadMacRoman = 0x82;
constexpr BYTE leadSymbol = 0x83;
constexpr BYTE leadOther = 0xFF;

// Word characters by lead byte: 1 letter, 2 digit, 0 other.
struct WordCharTables {
    BYTE single[256] = {};
    BYTE ansi[256] = {};
    BYTE mac[256] = {};

    WordCharTables()
    {
        // Digits and ASCII letters go into all three tables, since each is indexed by one byte
        // alone; c + 32 is the small letter of the capital c.
        for (BYTE* t : {single, ansi, mac}) {
            for (int c = '0'; c <= '9'; ++c)
                t[c] = 2;
            for (int c = 'A'; c <= 'Z'; ++c)
                t[c] = t[c + 32] = 1;
        }
        for (int c : {0x8A, 0x8C, 0x9A, 0x9C, 0x9F})
            ansi[c] = 1;
        // In the Windows Latin set the multiplication sign 0xD7 and the division sign 0xF7 stand
        // among the accented letters and must still separate words.
        for (int c = 0xC0; c <= 0xFF; ++c)
            ansi[c] = c == 0xD7 || c == 0xF7 ? 0 : 1;
        // Pairs of first and last byte, both included.
        const int macLetters[][2] = {{0x80, 0x9F}, {0xA7, 0xA7}, {0xAE, 0xAF}, {0xB9, 0xB9}, {0xBD, 0xBF},
                                     {0xCB, 0xCF}, {0xD8, 0xD9}, {0xDE, 0xDF}, {0xE5, 0xEF}, {0xF1, 0xF4}};
        for (const auto& range : macLetters)
            for (int c = range[0]; c <= range[1]; ++c)
                mac[c] = 1;
    }

    // Null: every character of that lead byte counts as a word character.
    const BYTE* ForLead(BYTE lead) const
    {
        switch (lead) {
        case leadAnsi: return ansi;
        case leadMacRoman: return mac;
        case leadSymbol: return single;  // the ASCII ones only
        default: return nullptr;
        }
    }
};

const WordCharTables& WordChars()
{
    // Built on the first call, so the tables are ready even when a static object elsewhere scans
    // text during start-up.
    static const WordCharTables tables;
    return tables;
}

bool IsNoBreakSpace(const char* p) { return BYTE(p[0]) == leadAnsi && BYTE(p[1]) == 0xA0; }

// Bytes of the character at p (0 at the terminator).
int CharBytes(const char* p) { return int(NextChar(p) - p); }

// Copies whole characters of [from, from + length) while they fit in room bytes.
int CopyChars(char* out, const char* from, int length, int room)
{
    // Counts whole characters before copying, so a lead byte is never left without its second
    // byte: a two-byte character with one byte of room is dropped. The caller adds the NUL.
    int n = 0;
    while (n < length) {
        const int bytes = CharBytes(from + n);
        if (bytes == 0 || n + bytes > room)
            break;
        n += bytes;
    }
    memcpy(out, from, size_t(n));
    return n;
}

int Finish(char* key) { return int(strlen(key)) + 1; }

// The match list's language key of a text, case left out; answers its size with the end.
int MakeTextKey(char* key, int size, const char* text)
{
    MatchListSortLanguage().MakeSortKey(key, size, text, textKeyFlags);
    return Finish(key);
}

void MakeLeadByteText(char (&out)[leadByteTextSize], const CSortColumnText& column)
{
    StyledTextToLeadByteText(out, leadByteTextSize, column);
}

// A date as one 32-bit value whose hex digits sort in date order: era, year, suffix, month,
// day. The parser keeps every part inside its field. BC years count down to the era's turn, so
// their field is reversed: 500 BC before 100 BC. The key is only compared, never stored.
DWORD PackDate(BYTE era, WORD year, BYTE suffix, BYTE month, BYTE day)
{
    const bool bc = era == CParsedDate::eraBC;
    // 500 BC gives 0x7E0B and 100 BC gives 0x7F9B, so the earlier year is smaller. Months and days
    // are not reversed, because they run forward in BC years too.
    const DWORD yearField = bc ? 0x7FFFu - (year & 0x7FFFu) : DWORD(year & 0x7FFF);
    // The top bit puts every BC date before the others. 5 March 1999 without a suffix becomes
    // 0x87CF0305.
    return (bc ? 0u : 0x80000000u) | (yearField << 16) | (DWORD(suffix & 0x0F) << 12) |
           (DWORD(month & 0x0F) << 8) | DWORD(day);
}

}  // namespace

BYTE GetRunLeadByte(BYTE kind, BYTE charset, const char* face)
{
    // The face is tested before kind and charset, so a Symbol run gets its own lead byte even when
    // its character set says ANSI.
    if (face && lstrcmpiA(face, "Symbol") == 0)
        return leadSymbol;
    // Scripts 1 to 31 map to 0xB0 to 0xCE, clear of the values given to Windows character sets.
    if (kind == 1) {
        if (charset == 0)
            return leadMacRoman;
        return charset <= 31 ? BYTE(0xAF + charset) : leadOther;
    }
    if (kind != 0)
        return leadOther;
    // Every value returned must be 0x80 or higher, because NextChar and IsWordChar recognize a
    // lead byte by that alone.
    switch (charset) {
    case 0:
    case 1: return leadAnsi;
    case 2: return leadSymbol;
    case 128: return 0x90;
    case 129: return 0x91;
    case 134: return 0x92;
    case 136: return 0x93;
    case 161: return 0x94;
    case 162: return 0x95;
    case 177: return 0x96;
    case 178: return 0x97;
    case 186: return 0x98;
    case 204: return 0x99;
    case 222: return 0x9A;
    case 238: return 0x9B;
    default: return leadOther;
    }
}

char* StyledTextToLeadByteText(char* out, int size, const CSortColumnText& text)
{
    if (!out || size <= 0)
        return out;
    const CSortRun wholeText{text.length, leadAnsi};
    const CSortRun* runs = text.plainAnsi ? &wholeText : text.runs;
    const int runCount = text.plainAnsi ? 1 : text.runCount;
    int at = 0;     // next character of the text
    int used = 0;   // bytes written
    // Stopping at size - 2 leaves room for a two-byte character and the NUL: with 256 bytes the
    // last pair starts at 253 at the latest and the NUL goes to 255.
    for (int r = 0; r < runCount && used < size - 2; ++r) {
        const int end = std::min(text.length, at + std::max(runs[r].length, 0));
        const BYTE lead = runs[r].leadByte;
        for (; at < end && used < size - 2; ++at) {
            const BYTE c = BYTE(text.text[at]);
            // In a symbol run even ASCII bytes get the lead byte, which keeps a symbol "a"
            // distinct from the letter.
            if (lead == leadSymbol || c >= 0x80)
                out[used++] = char(lead);
            out[used++] = char(c);
        }
        at = end;
    }
    out[used] = 0;
    return out;
}

const char* NextChar(const char* p)
{
    if (!*p)
        return p;
    // A lead byte with nothing after it counts as one byte, so a scan cannot step over the NUL.
    if (BYTE(*p) >= 0x80 && p[1])
        return p + 2;
    return p + 1;
}

BOOL IsWordChar(const char* p)
{
    const BYTE c = BYTE(*p);
    if (c == 0)
        return FALSE;
    if (c < 0x80)
        return WordChars().single[c] != 0;
    const BYTE* table = WordChars().ForLead(c);
    // For a lead byte at the very end p[1] is the NUL, whose table entry is 0, so it is no word
    // character in the sets that have a table.
    return table ? table[BYTE(p[1])] != 0 : TRUE;
}

void NextWord(const char* text, int& start, int& end)
{
    const char* p = text;
    // A no-break space counts as part of a word here, so words joined by one stay together. Other
    // punctuation splits: "O'Brien" gives "O" and "Brien".
    while (*p && !IsWordChar(p) && !IsNoBreakSpace(p))
        p = NextChar(p);
    start = int(p - text);
    while (*p && (IsWordChar(p) || IsNoBreakSpace(p)))
        p = NextChar(p);
    end = int(p - text);
}

void NextNameSegment(const char* text, int& start, int& end)
{
    const char* p = text;
    // Skips what ended the previous name, both slashes of "//" included, so empty names between
    // separators are never reported.
    while (*p == ' ' || *p == '/' || *p == ';' || *p == '\r' || *p == '\n')
        ++p;
    start = int(p - text);
    // A single slash stays inside the name. Stepping by NextChar keeps the second byte of a symbol
    // character from being taken for a separator.
    while (*p && *p != ';' && *p != '\r' && *p != '\n' && !(p[0] == '/' && p[1] == '/'))
        p = NextChar(p);
    end = int(p - text);
}

BOOL IsLeadingArticle(const char* word, int length)
{
    if (length <= 0)
        return FALSE;
    for (const char* article : {"a", "an", "the"}) {
        // The word is not NUL-terminated, so only its own length is compared: "th" matches "the",
        // while "then" is longer than every article and does not.
        if (length <= int(strlen(article)) && _strnicmp(word, article, size_t(length)) == 0)
            return TRUE;
    }
    return FALSE;
}

namespace {
// Made at load, in its place among the module's static objects; it builds the language registry.
const CLanguageSort g_matchListLanguage LQ5_INIT_ORDER(LQ5_INIT_LANGUAGE_SORT) =
    CLanguageSort(CLanguageSort::languageGeneral);
}  // namespace

const CLanguageSort& MatchListSortLanguage()
{
    return g_matchListLanguage;
}

int MakeRefIdSortKey(char* key, const CSortColumnText& column, int size)
{
    if (!key || size <= 0)
        return 0;
    // An empty column also passes this test and gets twenty zeros, the same key as "0".
    const bool digitsOnly = std::all_of(column.text, column.text + column.length,
                                        [](char c) { return c >= '0' && c <= '9'; });
    if (digitsOnly) {
        // Zeros on the left make byte order follow numeric order: "9" sorts before "10" once both
        // have 20 digits. Longer numbers are not padded.
        const int zeros = std::max(refIdDigits - column.length, 0);
        int n = 0;
        for (; n < zeros && n < size - 1; ++n)
            key[n] = '0';
        const int digits = std::min(column.length, size - 1 - n);
        memcpy(key + n, column.text, size_t(digits));
        key[n + digits] = 0;
        return n + digits + 1;
    }
    char text[leadByteTextSize];
    MakeLeadByteText(text, column);
    return MakeTextKey(key, size, text);
}

int MakeAuthorSortKey(char* key, const CSortColumnText& column, int size)
{
    if (!key || size <= 0)
        return 0;
    char text[leadByteTextSize];
    MakeLeadByteText(text, column);
    const int workSize = std::min(size, leadByteTextSize);
    char work[leadByteTextSize];
    int used = 0;
    int names = 0;
    // Three spare bytes are the least a further name needs after its separator: one two-byte
    // character and the NUL.
    for (int at = 0; used < workSize - 3;) {
        int start, end;
        NextNameSegment(text + at, start, end);
        start += at;
        end += at;
        at = end;
        if (start == end)
            break;  // the end of the text
        if (names++ > 0)
            work[used++] = char(nameSeparator);
        const int room = workSize - used - 1;
        // A name starting with "=" loses its leading article: "=The Weather Bureau" is keyed as
        // "Weather Bureau", but without the sign "The" stays. NextWord skips the sign itself.
        const bool dropArticle = text[start] == '=';
        int nameLength = 0;
        bool firstWord = true;
        for (int w = start; w < end;) {
            int ws, we;
            NextWord(text + w, ws, we);
            ws += w;
            we += w;
            // NextWord knows nothing of name ends and may find a word of the next name, which must
            // wait for its own turn.
            if (ws >= end || ws == we)
                break;
            w = we;
            if (firstWord) {
                firstWord = false;
                if (dropArticle && IsLeadingArticle(text + ws, we - ws))
                    continue;
            }
            // One space between words, whatever stood there: "Smith, J.;Jones, K." becomes "Smith
            // J", the separator byte, "Jones K".
            if (nameLength > 0)
                work[used + nameLength++] = ' ';
            nameLength += CopyChars(work + used + nameLength, text + ws, we - ws, room - nameLength);
            // Another word needs a space and up to two bytes for its first character.
            if (nameLength >= room - 2)
                break;
        }
        used += nameLength;
    }
    work[used] = 0;
    return MakeTextKey(key, size, work);
}

int MakeTitleSortKey(char* key, const CSortColumnText& column, int size)
{
    if (!key || size <= 0)
        return 0;
    char text[leadByteTextSize];
    MakeLeadByteText(text, column);
    const int workSize = std::min(size, leadByteTextSize);
    char work[leadByteTextSize];
    int used = 0;
    bool firstWord = true;
    for (int at = 0; used < workSize - 3;) {
        int start, end;
        NextWord(text + at, start, end);
        if (start == end)
            break;
        start += at;
        end += at;
        at = end;
        if (firstWord) {
            firstWord = false;
            // Unlike in author names, the article goes without any sign, but only as the first
            // word. A title of just an article leaves an empty text.
            if (IsLeadingArticle(text + start, end - start))
                continue;
        }
        if (used > 0)
            work[used++] = ' ';
        used += CopyChars(work + used, text + start, end - start, workSize - used - 1);
    }
    work[used] = 0;
    return MakeTextKey(key, size, work);
}

int MakeDateSortKey(char* key, const CSortColumnText& column, int size)
{
    if (!key || size <= 0)
        return 0;
    // Only the part before "=" is read as a date.
    const char* equals = static_cast<const char*>(memchr(column.text, '=', size_t(column.length)));
    const int dateLength = equals ? int(equals - column.text) : column.length;
    CParsedDate date;
    date.Parse(column.text, dateLength);
    // Without a start year the whole column, "=" part included, is keyed like a title.
    if (date.m_startYear == 0)
        return MakeTitleSortKey(key, column, size);
    char digits[17];
    FormatHex32(digits, PackDate(date.m_startEra, date.m_startYear, date.m_startSuffix,
                                 date.m_startMonth, date.m_startDay));
    // The end date follows the start date's eight digits, so a single date is a prefix of a range
    // with the same start and sorts before it.
    if (date.m_range)
        FormatHex32(digits + 8, PackDate(date.m_endEra, date.m_endYear, date.m_endSuffix,
                                         date.m_endMonth, date.m_endDay));
    const int n = std::min(date.m_range ? 16 : 8, size - 1);
    memcpy(key, digits, size_t(n));
    key[n] = 0;
    return n + 1;
}

// Indexed by SortColumn, so the order here must match that enumeration.
const SortKeyBuilder sortKeyBuilders[4] = {MakeRefIdSortKey, MakeAuthorSortKey, MakeTitleSortKey,
                                           MakeDateSortKey};
