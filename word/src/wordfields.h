// Citations in Word documents: a QUOTE field showing the formatted text, with an ADDIN field
// inside its code holding the escaped citation archive; and the field words of localised Words.
#pragma once

#include "wordapi.h"

class CCitation;
class CStyledText;

// One row of a localisation table; a table ends at the row whose key is empty.
struct FIELDWORDS {
    const char* languageKey;
    const char* quoteFieldText;
    const char* quoteFindText;
    const char* addinFieldText;
    const char* addinFindText;
    const char* fieldFindText;
};
extern const FIELDWORDS FieldWordsWord7[];
extern const FIELDWORDS FieldWordsWord8[];

// The five field words in use (English until InitFieldWords picks others).
extern CString g_strQuoteFieldText;
extern CString g_strQuoteFindText;
extern CString g_strFieldFindText;
extern CString g_strAddinFieldText;
extern CString g_strAddinFindText;

void InitFieldWords();
// The field words for a Word version and language name (what InitFieldWords applies).
const FIELDWORDS* FindFieldWords(int version, const char* language);
void SetFieldWords(const FIELDWORDS* row);

void WriteCitationFields(const CCitation& citation);
BOOL ReadCitationField(CCitation& citation);
CStyledText EscapeQuoteText(const CStyledText& text);
// Whether the selected match lies inside a field; the selection is the match again after.
BOOL IsMatchInsideField();

void ObjectToFieldText(CString& out, CObject& object);
void EscapeArchiveBytes(CString& out, CMemFile& file);
void FieldTextToObject(const char* text, CObject& object);
// Malformed text (an escape cut short or with a digit that is not hexadecimal) raises the
// archive exception of a damaged archive.
void UnescapeArchiveBytes(CMemFile& file, const char* text);

// The record id of eight upper-case hex digits, -1 for any other text.
long ParseRecordIdText(const char* text);
