// Language-aware sort keys: lead-byte text turned into a NUL-terminated byte string whose plain
// (unsigned) byte order is the alphabetical order of a sort language - letters first, accents
// second, case third.
#pragma once

#include "afx.h"

// One entry of a weight table, indexed by the character (for a lead byte, the byte after it).
struct SortWeight {
    BYTE prefix;     // written before the primary weight when not 0; expansion: component table
    BYTE primary;    // letter weight; expansion: first component character
    BYTE secondary;  // accent weight, 2 for none; expansion: second component character
    BYTE tertiary;   // 2 capitals and caseless, 3 small letters; sortExpansion marks an expansion
};
constexpr BYTE sortExpansion = 0x81;

// A two-letter group that sorts as one letter (Spanish "ll"), letters compared in either case.
struct SortContraction {
    char first;
    char second;
    BYTE weight;
};

// The weight tables of one language. One static object per language, created on first use.
class CSortTable : public CObject {
public:
    struct LeadTable {
        int leadByte;  // 0 for single bytes
        const SortWeight* weights;
    };

    CSortTable(WORD version, const LeadTable* tables, int tableCount,
               const SortContraction* contractions, int contractionCount, int frenchAccentOrder);

    void Serialize(CArchive&) override {}
    virtual BOOL IsAvailable() const { return m_available; }
    // A level-1 weight for a two-letter group at position (which then moves past it), or 0.
    virtual int MatchContraction(const char* text, int& position) const;

    WORD m_version;
    int m_available = 1;
    const SortWeight* m_weightTables[256] = {};
    int m_frenchAccentOrder;

private:
    const SortContraction* m_contractions;
    int m_contractionCount;
};

class CLanguageSort : public CObject {
public:
    enum Language {
        languageGeneral = 1,
        languageCzech = 2,
        languageDanishNorwegian = 3,
        languageFinnishSwedish = 4,
        languageFrench = 5,
        languagePolish = 7,
        languageSpanishTraditional = 8,
        languageRussian = 9,
        languageSystem = 254,  // the system's own sort key for the user's locale
        languageNone = 255     // the key is the text itself
    };
    enum Flags { noAccents = 0x01, noCase = 0x02 };

    explicit CLanguageSort(int language = languageNone);
    // Factory of the run-time class (schema 0): an object without language.
    static CObject* CreateObject();
    const char* GetRuntimeClassName() const override { return "CLanguageSort"; }

    // FALSE (and language 255) for an unregistered or unavailable id.
    BOOL SetLanguage(int language);
    int GetLanguage() const { return m_language; }
    // The version of the language's tables now: 2 for the system's key, 0 without tables.
    WORD GetTableVersion() const;
    // The version kept with the object: the language's at construction, the stored one after
    // loading (so that a caller can tell that stored keys were made by other tables).
    WORD GetStoredTableVersion() const { return m_tableVersion; }

    // Makes the key of NUL-terminated lead-byte text into key (size bytes, NUL included); a cut
    // key still ends in NUL and never in a level separator. Returns key.
    char* MakeSortKey(char* key, int size, const char* text, int flags) const;

    // Language and table version, each as 16 bits.
    void Serialize(CArchive& ar) override;

private:
    int m_language = languageNone;
    WORD m_tableVersion = 0;
    const CSortTable* m_table = nullptr;
};

// The registry of built-in languages, in its fixed order ("General" first).
int GetSortLanguageCount();
const char* GetSortLanguageName(int index);
int GetSortLanguageId(int index);
