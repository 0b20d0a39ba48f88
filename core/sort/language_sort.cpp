// The language registry and the three-level sort key.
#include "language_sort.h"

#include "sort_tables.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Stands between the levels of a key. Its value is below noWeight, so where one key's letters end
// and another's go on, the shorter sorts first against any weight of 2 or more.
constexpr BYTE levelSeparator = 0x01;
// The neutral weight on the accent and case levels; a level made only of these adds nothing to a
// comparison.
constexpr BYTE noWeight = 2;

// Lead bytes of the character sets that have tables (single bytes use entry 0).
constexpr int leadWindowsLatin1 = 0x81;
constexpr int leadMacRoman = 0x82;
constexpr int leadCyrillic = 0x99;
constexpr int leadCentralEuropean = 0x9B;

// Both letters are given in lower case because MatchContraction lowers the text before comparing.
// The weight must not be 0, which means no match there.
constexpr SortContraction czechContractions[] = {{'c', 'h', 81}};
constexpr SortContraction spanishContractions[] = {{'c', 'h', 71}, {'l', 'l', 89}};

// Every row except the system's needs a table for lead byte 0, since MakeSortKey reads single-byte
// weights from it without a null check.
struct LanguageRow {
    int id;
    const char* name;
    WORD version;
    CSortTable::LeadTable tables[4];
    int tableCount;
    const SortContraction* contractions;
    int contractionCount;
    int frenchAccentOrder;
};

// The order of the rows is the index order of GetSortLanguageName and GetSortLanguageId, and a
// row's position also picks its slot in LanguageTable.
const LanguageRow languageRows[] = {
    {CLanguageSort::languageGeneral, "General", 1,
     {{0, sortGeneral1252}, {leadWindowsLatin1, sortGeneral1252}, {leadMacRoman, sortGeneralMac}}, 3,
     nullptr, 0, 0},
    {CLanguageSort::languageCzech, "Czech", 4,
     {{0, sortCzech1252}, {leadWindowsLatin1, sortCzech1252}, {leadMacRoman, sortCzechMac},
      {leadCentralEuropean, sortCzech1250}}, 4,
     czechContractions, 1, 0},
    {CLanguageSort::languageDanishNorwegian, "Danish and Norwegian", 3,
     {{0, sortDanish1252}, {leadWindowsLatin1, sortDanish1252}, {leadMacRoman, sortDanishMac}}, 3,
     nullptr, 0, 0},
    {CLanguageSort::languageFinnishSwedish, "Finnish and Swedish", 2,
     {{0, sortFinnish1252}, {leadWindowsLatin1, sortFinnish1252}, {leadMacRoman, sortFinnishMac}}, 3,
     nullptr, 0, 0},
    {CLanguageSort::languageFrench, "French", 1,
     {{0, sortFrench1252}, {leadWindowsLatin1, sortFrench1252}, {leadMacRoman, sortFrenchMac}}, 3,
     nullptr, 0, 1},
    {CLanguageSort::languagePolish, "Polish", 3,
     {{0, sortPolish1252}, {leadWindowsLatin1, sortPolish1252}, {leadMacRoman, sortPolishMac},
      {leadCentralEuropean, sortPolish1250}}, 4,
     nullptr, 0, 0},
    {CLanguageSort::languageRussian, "Russian (Cyrillic)", 1,
     {{0, sortGeneral1252}, {leadWindowsLatin1, sortGeneral1252}, {leadMacRoman, sortGeneralMac},
      {leadCyrillic, sortRussian1251}}, 4,
     nullptr, 0, 0},
    {CLanguageSort::languageSpanishTraditional, "Spanish (Traditional)", 1,
     {{0, sortSpanish1252}, {leadWindowsLatin1, sortSpanish1252}, {leadMacRoman, sortSpanishMac}}, 3,
     spanishContractions, 2, 0},
    {CLanguageSort::languageSystem, "System Specific", 2, {}, 0, nullptr, 0, 0},
};

// The three lists of the registry, filled once and destroyed once at unload.
struct Registry {
    // The three arrays run in parallel: one index gives the name, id and table of the same
    // language, so they must be filled together.
    CStringArray names;
    CDWordArray ids;
    CPtrArray tables;  // const CSortTable*; null for the system's own key
};

// One table object per language, created on first use.
const CSortTable* LanguageTable(const LanguageRow& row)
{
    // Owns the table objects, while the registry holds plain pointers to them. The row must be an
    // element of languageRows itself, not a copy, because its address gives the slot.
    static std::unique_ptr<CSortTable> objects[std::size(languageRows)];
    auto& object = objects[&row - languageRows];
    if (!object)
        object = AfxCatchBadAlloc([&] { return std::make_unique<CSortTable>(row.version, row.tables, row.tableCount,
                                              row.contractions, row.contractionCount,
                                              row.frenchAccentOrder); });
    return object.get();
}

// The table object of languages 254 and 255: no weight tables, version 0.
const CSortTable* SharedEmptyTable()
{
    static const CSortTable empty(0, nullptr, 0, nullptr, 0, 0);
    return &empty;
}

const Registry& RegisterLanguages()
{
    // The initializer runs on the first call only; later calls return the same lists.
    static const Registry registry = [] {
        Registry r;
        for (const LanguageRow& row : languageRows) {
            r.names.Add(row.name);
            r.ids.Add(DWORD(row.id));
            // The null keeps the three arrays aligned for the system language, which SetLanguage
            // handles before it searches the registry.
            r.tables.Add(row.id == CLanguageSort::languageSystem ? nullptr : const_cast<CSortTable*>(LanguageTable(row)));
        }
        return r;
    }();
    return registry;
}

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Appends bytes to the key while they fit before its last byte.
class KeyWriter {
public:
    KeyWriter(char* key, int size) : m_key(reinterpret_cast<BYTE*>(key)), m_size(size) {}
    int Length() const { return m_length; }
    // Room for a character's weights: they must end before the buffer's last byte.
    bool Fits(int count) const { return m_length + count <= m_size - 1; }
    // Stops a level one byte earlier than Fits does, which normally leaves room for the next
    // separator. With size 10 a level stops at length 8, the separator goes to index 8, and index
    // 9 stays for the NUL. A two-byte step from 7 to 9 can still use that room up.
    bool LevelFull() const { return m_length >= m_size - 2; }
    void Put(BYTE b) { m_key[m_length++] = b; }
    BYTE* At(int index) { return m_key + index; }
    void Truncate(int length) { m_length = length; }

    // Drops separators with nothing after them. Letters A B followed by two neutral levels are A B
    // 01 01 before this and A B after it. The NUL always has a place, as Fits keeps the length at
    // size - 1 or less.
    void Finish()
    {
        while (m_length > 0 && m_key[m_length - 1] == levelSeparator)
            --m_length;
        m_key[m_length] = 0;
    }

private:
    BYTE* m_key;
    int m_size;
    int m_length = 0;
};

}  // namespace

// Keeps pointers to the weight tables and contractions instead of copying them, so they must
// outlive this object.
CSortTable::CSortTable(WORD version, const LeadTable* tables, int tableCount,
                       const SortContraction* contractions, int contractionCount, int frenchAccentOrder)
    : m_version(version), m_frenchAccentOrder(frenchAccentOrder), m_contractions(contractions),
      m_contractionCount(contractionCount)
{
    for (int i = 0; i < tableCount; ++i)
        m_weightTables[tables[i].leadByte & 0xFF] = tables[i].weights;
}

// Returns the weight of a letter pair at position and moves position past it, or returns 0 and
// leaves position alone. In Czech, "Chata" at 0 gives 81 and position 2.
int CSortTable::MatchContraction(const char* text, int& position) const
{
    const char first = ToLowerAscii(text[position]);
    for (int i = 0; i < m_contractionCount; ++i) {
        const SortContraction& c = m_contractions[i];
        if (first == c.first && text[position + 1] != 0 && ToLowerAscii(text[position + 1]) == c.second) {
            position += 2;
            return c.weight;
        }
    }
    return 0;
}

// Records the version of the table in use now; loading from an archive replaces it with the stored
// one.
CLanguageSort::CLanguageSort(int language)
{
    RegisterLanguages();
    SetLanguage(language);
    m_tableVersion = GetTableVersion();
}

CObject* CLanguageSort::CreateObject()
{
    return new CLanguageSort(languageNone);
}

// On an unknown or unavailable language the object does not keep its previous setting: it falls
// back to languageNone and returns FALSE.
BOOL CLanguageSort::SetLanguage(int language)
{
    const CSortTable* shared = SharedEmptyTable();
    // Both share the table without weights; m_language alone tells MakeSortKey whether to copy the
    // text or ask the system for a key.
    if (language == languageNone || language == languageSystem) {
        m_language = language;
        m_table = shared;
        return TRUE;
    }
    const Registry& registry = RegisterLanguages();
    for (int i = 0; i < registry.ids.GetSize(); ++i) {
        const auto* table = static_cast<const CSortTable*>(registry.tables[i]);
        if (int(registry.ids[i]) == language && table) {
            if (!table->IsAvailable())
                break;
            m_language = language;
            m_table = table;
            return TRUE;
        }
    }
    m_language = languageNone;
    m_table = shared;
    return FALSE;
}

WORD CLanguageSort::GetTableVersion() const
{
    // The shared table has version 0, so the system language's version is given here. It must
    // agree with the system row of languageRows.
    if (m_language == languageSystem)
        return 2;
    return m_table ? m_table->m_version : 0;
}

// The language comes before the version, each as a WORD. After loading, m_tableVersion is the
// version that was stored, which may differ from what GetTableVersion reports for the current
// tables.
void CLanguageSort::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << WORD(m_language) << m_tableVersion;
    } else {
        WORD language = 0;
        ar >> language;
        SetLanguage(language);
        ar >> m_tableVersion;
    }
}

namespace {

// The system's own key of the text with its lead bytes taken out.
void MakeSystemSortKey(char* key, int size, const char* text, int flags)
{
    // Characters from 0x80 up are stored as a lead byte and a code, and only the code is kept: 81
    // E9 becomes E9. A lead byte at the very end has no code and is left out.
    std::string plain;
    for (const char* p = text; *p && int(plain.size()) < size; ++p) {
        if (BYTE(*p) >= 0x80) {
            if (!p[1])
                break;
            ++p;
        }
        plain += *p;
    }
    const DWORD mapFlags = LCMAP_SORTKEY | ((flags & CLanguageSort::noCase) ? NORM_IGNORECASE : 0);
    // Set first so that the early returns below leave an empty key.
    key[0] = 0;
    if (plain.empty())
        return;
    if (LCMapStringA(LOCALE_USER_DEFAULT, mapFlags, plain.data(), int(plain.size()), key, size) > 0) {
        key[size - 1] = 0;
        return;
    }
    // Too long for the buffer: make it whole and keep its beginning.
    const int needed = LCMapStringA(LOCALE_USER_DEFAULT, mapFlags, plain.data(), int(plain.size()), nullptr, 0);
    if (needed <= 0)
        return;
    std::vector<char> whole;
    AfxCatchBadAlloc([&] { whole.resize(size_t(needed)); });
    if (LCMapStringA(LOCALE_USER_DEFAULT, mapFlags, plain.data(), int(plain.size()), whole.data(), needed) <= 0)
        return;
    // Only the first size - 1 bytes fit, so long texts that differ late in their keys can get
    // equal ones.
    memcpy(key, whole.data(), size_t(size - 1));
    key[size - 1] = 0;
}

}  // namespace

// Builds the key as letter weights, separator, accent weights, separator, case weights and NUL, so
// that accents count only between equal letters, and case only after accents. The result is cut to
// size, and a null or empty buffer is returned untouched.
char* CLanguageSort::MakeSortKey(char* key, int size, const char* text, int flags) const
{
    if (!key || size <= 0)
        return key;
    if (!text)
        text = "";
    key[0] = 0;
    if (m_language == languageNone || !m_table) {
        const size_t n = std::min(strlen(text), size_t(size - 1));
        memcpy(key, text, n);
        key[n] = 0;
        return key;
    }
    if (m_language == languageSystem) {
        MakeSystemSortKey(key, size, text, flags);
        return key;
    }
    if (!*text)
        return key;

    const SortWeight* const* tables = m_table->m_weightTables;
    const SortWeight* single = tables[0];
    KeyWriter out(key, size);

    // Level 1: letters (contractions apply to single bytes only).
    for (int i = 0; text[i] && !out.LevelFull();) {
        const BYTE c = BYTE(text[i]);
        BYTE bytes[4];
        int count = 0;
        int next = i + 1;
        if (c < 0x80) {
            int position = i;
            // Contractions affect this level only: Spanish "ll" gives the single weight 89 here,
            // but two weights on each of the later levels.
            if (const int weight = m_table->MatchContraction(text, position)) {
                bytes[count++] = BYTE(weight);
                next = position;
            } else {
                bytes[count++] = single[c].primary;
            }
        } else if (!text[i + 1]) {
            break;
        } else if (const SortWeight* table = tables[c]) {
            const SortWeight& w = table[BYTE(text[i + 1])];
            // An expansion sorts as two characters. In such an entry prefix is the lead byte of
            // the table to look them up in, and primary and secondary are their codes, not
            // weights. Each may add a prefix and a primary, hence the four bytes.
            if (w.tertiary == sortExpansion) {
                const SortWeight* components = tables[w.prefix] ? tables[w.prefix] : single;
                for (BYTE part : {w.primary, w.secondary}) {
                    if (components[part].prefix)
                        bytes[count++] = components[part].prefix;
                    bytes[count++] = components[part].primary;
                }
            } else {
                if (w.prefix)
                    bytes[count++] = w.prefix;
                bytes[count++] = w.primary;
            }
            next = i + 2;
        } else {
            // Without a table for this lead byte, the two bytes themselves serve as the weight.
            bytes[count++] = c;
            bytes[count++] = BYTE(text[i + 1]);
            next = i + 2;
        }
        // A character's weights go in whole or not at all, so a cut key never ends in half a
        // character.
        if (!out.Fits(count))
            break;
        for (int k = 0; k < count; ++k)
            out.Put(bytes[k]);
        i = next;
    }

    // Levels 2 and 3: accents and case, a character at a time. A level of nothing but the
    // neutral weight is dropped again, keeping its separator.
    auto writeLevel = [&](bool accents) {
        if (!out.Fits(1))
            return;
        out.Put(levelSeparator);
        // Taken after the separator, so that cutting back to here leaves an empty level in place
        // and the case weights cannot move up into the accent level.
        const int first = out.Length();
        bool neutral = true;
        for (int i = 0; text[i] && !out.LevelFull();) {
            const BYTE c = BYTE(text[i]);
            BYTE bytes[2];
            int count = 0;
            if (c < 0x80) {
                const SortWeight& w = single[c];
                bytes[count++] = accents ? w.secondary : w.tertiary;
                i += 1;
            } else if (!text[i + 1]) {
                break;
            } else {
                if (const SortWeight* table = tables[c]) {
                    const SortWeight& w = table[BYTE(text[i + 1])];
                    if (w.tertiary == sortExpansion) {
                        const SortWeight* components = tables[w.prefix] ? tables[w.prefix] : single;
                        for (BYTE part : {w.primary, w.secondary})
                            bytes[count++] = accents ? components[part].secondary : components[part].tertiary;
                    } else {
                        bytes[count++] = accents ? w.secondary : w.tertiary;
                    }
                } else {
                    // One neutral weight stands for the whole pair, because its raw bytes already
                    // count on the letter level.
                    bytes[count++] = noWeight;
                }
                i += 2;
            }
            if (!out.Fits(count))
                break;
            for (int k = 0; k < count; ++k) {
                neutral = neutral && bytes[k] == noWeight;
                out.Put(bytes[k]);
            }
        }
        // In French order the last accent decides first. With x as an accent weight above 2,
        // "côte" is 2 x 2 2 and "coté" is 2 2 2 x; reversed they are 2 2 x 2 and x 2 2 2, so
        // "côte" sorts first.
        if (neutral)
            out.Truncate(first);
        else if (accents && m_table->m_frenchAccentOrder)
            std::reverse(out.At(first), out.At(out.Length()));
    };
    // A level switched off leaves out its separator too, so only keys made with the same flags can
    // be compared.
    if (!(flags & noAccents))
        writeLevel(true);
    if (!(flags & noCase))
        writeLevel(false);
    out.Finish();
    return key;
}

int GetSortLanguageCount()
{
    // Includes the system language, which has a name and an id but no table.
    return RegisterLanguages().names.GetSize();
}

const char* GetSortLanguageName(int index)
{
    const Registry& r = RegisterLanguages();
    // The returned text belongs to the registry and must not be freed; an index out of range gives
    // an empty string.
    return index >= 0 && index < r.names.GetSize() ? r.names[index].c_str() : "";
}

int GetSortLanguageId(int index)
{
    const Registry& r = RegisterLanguages();
    // An index out of range gives languageNone, which SetLanguage accepts.
    return index >= 0 && index < r.ids.GetSize() ? int(r.ids[index]) : CLanguageSort::languageNone;
}
