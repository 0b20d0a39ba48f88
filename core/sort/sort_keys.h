// Sort keys of the match list's four columns: Ref ID, Author, Title and Date. Each builder
// writes a NUL-terminated key that is compared as unsigned bytes (strcmp order) and returns its
// length including the NUL. The grid passes buffers of matchListKeySize bytes.
#pragma once

#include "afx.h"

class CLanguageSort;

constexpr int matchListKeySize = 128;

// One style run of a column, reduced to what sorting needs: how many text bytes it covers and
// the lead byte of its character set (GetRunLeadByte).
struct CSortRun {
    int length;
    BYTE leadByte;
};

// A column's text with its runs; characters that no run covers are left out of text keys.
// Plain text (the one-argument form) is one ANSI run over all of it.
struct CSortColumnText {
    const char* text;
    int length;
    const CSortRun* runs;
    int runCount;
    bool plainAnsi;

    CSortColumnText(const char* text, int length, const CSortRun* runs, int runCount)
        : text(text ? text : ""), length(text && length > 0 ? length : 0), runs(runs),
          runCount(runs && runCount > 0 ? runCount : 0), plainAnsi(false) {}
    explicit CSortColumnText(const char* text, int length = -1)
        : text(text ? text : ""), length(!text ? 0 : length < 0 ? int(strlen(text)) : length),
          runs(nullptr), runCount(0), plainAnsi(true) {}
};

// Lead byte of a run: kind 0 = Windows character set, 1 = Mac script; a face "Symbol" (any
// case) always gives 0x83.
BYTE GetRunLeadByte(BYTE kind, BYTE charset, const char* face);

// Writes the column as lead-byte text: bytes below 0x80 alone, others after their run's lead
// byte (every byte of a 0x83 run). Stops with fewer than three bytes left; always terminated.
char* StyledTextToLeadByteText(char* out, int size, const CSortColumnText& text);

// Lead-byte text scanners. A lead byte and the byte after it are one character.
const char* NextChar(const char* p);
BOOL IsWordChar(const char* p);
// Offsets from text of the next word (start == end at the end of the text).
void NextWord(const char* text, int& start, int& end);
// Offsets from text of the next name of an author list (names end at ";", CR, LF or "//").
void NextNameSegment(const char* text, int& start, int& end);
// "a", "an", "the" or a beginning of one, compared without regard to case.
BOOL IsLeadingArticle(const char* word, int length);

int MakeRefIdSortKey(char* key, const CSortColumnText& column, int size);
int MakeAuthorSortKey(char* key, const CSortColumnText& column, int size);
int MakeTitleSortKey(char* key, const CSortColumnText& column, int size);
int MakeDateSortKey(char* key, const CSortColumnText& column, int size);

// The builders by column number.
enum SortColumn { sortColumnRefId = 0, sortColumnAuthor = 1, sortColumnTitle = 2, sortColumnDate = 3 };
using SortKeyBuilder = int (*)(char* key, const CSortColumnText& column, int size);
extern const SortKeyBuilder sortKeyBuilders[4];

// The language of every text key of the match list: "General", keys made with flags 2.
const CLanguageSort& MatchListSortLanguage();
