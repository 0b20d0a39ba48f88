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

// Writes a citation at the insertion point and leaves the insertion point after it. A failure
// half-way removes what was written of it.
void WriteCitationFields(const CCitation& citation);
// The selected item gives way to what replaces it, so that nothing is lost when Word fails
// half-way: the new content is written just before the item, and the item, found again after
// it, is deleted only once that is complete; a failure removes what was written and leaves
// the item selected as it was. The insertion point ends after the new content. FALSE (nothing
// changed) when the item is no longer found after the new content.
// A selected citation field gives way to a citation, or to plain text (Revert).
BOOL ReplaceSelectedCitation(const CCitation& citation);
BOOL ReplaceSelectedCitationWithText(const char* text);
// Selected plain text (a delimited text of Scan) gives way to citations, in order.
BOOL ReplaceSelectedText(const CCitation* citations, int count);
// Where the next ADDIN field begins, as a walk forwards through a story last searched for it:
// a citation field that ends before it holds none, which is then known without a search (one
// that runs as far as that field, or to the story's end, for every damaged field). It holds
// while the walk changes nothing; the walk forgets it when it does, and at a new story.
class CAddinFieldsAhead {
public:
    void Forget() { m_known = false; }
    // Whether the field from start to end is known to hold no ADDIN field.
    bool HoldsNone(long start, long end) const { return m_known && start >= m_from && m_start >= end; }
    // A search from `from` found the first ADDIN field at `start` (kNone: none at all).
    void Learn(long from, long start)
    {
        m_known = true;
        m_from = from;
        m_start = start;
    }
    static constexpr long kNone = 0x7FFFFFFF;

private:
    bool m_known = false;
    long m_from = 0;
    long m_start = 0;
};

// `ahead`, for a walk, spares the search for fields that hold no ADDIN field. A field too long
// for its buffer reads as FALSE; any other failed Word call goes on to the caller.
BOOL ReadCitationField(CCitation& citation, CAddinFieldsAhead* ahead = nullptr);
CStyledText EscapeQuoteText(const CStyledText& text);
// Whether the selected match lies inside a field; the selection is the match again after.
BOOL IsMatchInsideField();

// IsMatchInsideField for the matches of a walk forwards through a story, with Word's field
// searches bounded (each searches as far as the next field, or the story's end): the fields
// on either side of the walk are remembered and searched for again only once a match reaches
// past the field ahead. The walk tells every replacement it makes, which moves what follows.
class CFieldsAroundWalk {
public:
    // A new walk (another story, or a new start).
    void Reset() { m_known = false; }
    BOOL IsMatchInside();
    // The match that ended at `oldEnd` was replaced by citations that end at `newEnd`.
    void Replaced(long oldEnd, long newEnd);

private:
    bool m_known = false;
    long m_from = 0;         // where the searches were made from
    long m_endBefore = -1;   // selection end of the last field starting before it, -1 none
    long m_startAhead = 0;   // start of the first field starting at or after it, kNone none
    static constexpr long kNone = 0x7FFFFFFF;
};

void ObjectToFieldText(CString& out, CObject& object);
void EscapeArchiveBytes(CString& out, CMemFile& file);
void FieldTextToObject(const char* text, CObject& object);
// Malformed text (an escape cut short or with a digit that is not hexadecimal) raises the
// archive exception of a damaged archive.
void UnescapeArchiveBytes(CMemFile& file, const char* text);

// The record id of eight upper-case hex digits, -1 for any other text.
long ParseRecordIdText(const char* text);
