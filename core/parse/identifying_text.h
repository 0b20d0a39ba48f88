// Identifying text: the words a writer types (or the citation manager hands back as a
// citation's temporary text) to name a reference, with the modifiers that shape the citation:
//   /pt "text"  prefix text        /ft "text"  following text
//   /d          leading "#"        /h          leading "%"        /id  the term is a record id
#pragma once

#include "afx.h"
#include "citation.h"

// The identifying text taken apart. The starting values below are the "nothing parsed" state;
// the parser only adds to them (appends terms and texts, sets flags, overwrites the record id).
struct CCitationSpec {
    CStringArray m_terms;     // the search terms, in the order in which they end in the text
    CString m_ptText;         // value of /pt, without its quotes
    CString m_ftText;         // value of /ft, without its quotes
    int m_dFlag = 0;          // /d or a leading "#"
    int m_hFlag = 0;          // /h or a leading "%"
    int m_recordIdTerm = -1;  // index into m_terms of the term marked /id; -1 for none
};

// Quotation marks of code page 1252 text. A double quote (0x22, 0x93, or the German 0x84 that
// 0x93 closes) opens a phrase wherever the grammar lets one begin; the German single 0x82 is
// closed by 0x91. An apostrophe or single quote (0x27, 0x91) is also a letter of
// names (O'Brien, D'A.): it opens a phrase only where a quotation can begin, at the start or
// after a blank or another opening mark, and never closes one inside a word.
// The closing mark of an opening one, or 0 when the byte opens nothing.
BYTE ClosingQuoteOf(BYTE opening);
// TRUE when the quote at text[position] may open a phrase; begin is where the field starts.
BOOL CanOpenQuote(const char* text, int begin, int position);
// TRUE when the closing mark at text[position] ends its phrase (length bytes in text).
BOOL CanCloseQuote(const char* text, int length, int position);

// Takes a NUL-terminated single-byte (code page 1252) text apart into spec. Never fails.
void ParseIdentifyingText(const char* text, CCitationSpec& spec);

// Reads a phrase in straight, single or curly quotes starting at position (blanks before it
// skipped) and appends it to target. TRUE when a phrase was read; position then lies after it.
BOOL ReadQuotedText(const char* text, int length, int& position, CString& target);

// Reads one modifier; position is the character after its "/" and moves past what was read.
void ReadModifier(const char* text, int length, int& position, CCitationSpec& spec);

// The text that Revert to Original Text puts back for a citation: revertFormat 0 gives the
// temporary text as it is; 1 the part from its record-number mark "#" with the modifiers read
// from the whole text (/pt and /ft values quoted when they hold a blank, /d, /h).
CString MakeRevertText(const CCitation& citation, int revertFormat);
