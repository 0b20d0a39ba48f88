// Writing and reading citation fields, their escapings, and the field words.
#include "wordfields.h"

#include "citation.h"
#include "helpers.h"
#include "worddocvars.h"
#include "wordfreeze.h"
#include "wordres.h"

#include <cstring>

// Q quote word, A add-in word, P find prefix.
#define LQ5_FIELD_WORDS(key, Q, A, P) {key, Q " \"\"", P " " Q, A " LORVANE", P " " A, P}

const FIELDWORDS FieldWordsWord7[] = {
    LQ5_FIELD_WORDS("Dansk", "CITAT", "TILF\xD8JELSE", "^d"),
    LQ5_FIELD_WORDS("Nederlands", "CITAAT", "INVOEG", "^d"),
    LQ5_FIELD_WORDS("suomi", "LAINAUS", "LIS\xC4MAKRO", "^d"),
    LQ5_FIELD_WORDS("Fran\xE7" "ais", "CITER", "PROGCOMP", "^d"),
    LQ5_FIELD_WORDS("Deutsch", "ANGEBEN", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("Magyar", "SZ\xD6VEG", "\x42\xD5\x56\xCD\x54\x4D\xC9\x4E\x59", "^d"),
    LQ5_FIELD_WORDS("Italiano", "TESTUALE", "AGGIUNTA", "^d"),
    LQ5_FIELD_WORDS("Norsk", "SITAT", "TILLEGG", "^d"),
    LQ5_FIELD_WORDS("Polski", "CYTUJ", "DODAJW", "^d"),
    LQ5_FIELD_WORDS("Portugu\xEAs", "CITA\xC7\xC3O", "SUPLEMENTO", "^c"),
    LQ5_FIELD_WORDS("\xD0\xF3\xF1\xF1\xEA\xE8\xE9", "QUOTE", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("Espa\xF1ol", "CITA", "MACROAUTO", "^d"),
    LQ5_FIELD_WORDS("Svenska", "CITAT", "TILL\xC4GG", "^d"),
    LQ5_FIELD_WORDS("T\xFCrk\xE7" "e", "G\xD6STER", "\x45\x4B\x4C\xDD", "^d"),
    {"", "", "", "", "", ""},
};

const FIELDWORDS FieldWordsWord8[] = {
    LQ5_FIELD_WORDS("Fran\xE7" "ais", "CITER", "PROGCOMP", "^d"),
    LQ5_FIELD_WORDS("French", "CITER", "PROGCOMP", "^d"),
    LQ5_FIELD_WORDS("Deutsch", "ANGEBEN", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("German", "ANGEBEN", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("Portuguese (Standard)", "QUOTE", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("Portuguese (Brazilian)", "QUOTE", "ADDIN", "^c"),
    LQ5_FIELD_WORDS("Portugu\xEAs (Brasil)", "QUOTE", "ADDIN", "^c"),
    LQ5_FIELD_WORDS("Portugu\xEAs (Portugal)", "QUOTE", "ADDIN", "^d"),
    LQ5_FIELD_WORDS("Portugu\xEAs", "CITA\xC7\xC3O", "SUPLEMENTO", "^c"),
    LQ5_FIELD_WORDS("Espa\xF1ol", "CITA", "MACROAUTO", "^d"),
    LQ5_FIELD_WORDS("Spanish", "CITA", "MACROAUTO", "^d"),
    {"", "", "", "", "", ""},
};

CString g_strQuoteFieldText = "QUOTE \"\"";
CString g_strQuoteFindText = "^d QUOTE";
CString g_strFieldFindText = "^d";
CString g_strAddinFieldText = "ADDIN LORVANE";
CString g_strAddinFindText = "^d ADDIN";

namespace {
// The largest text that an operand's buffer can bring back.
constexpr int kMaxReadableText = 0xFFFE;
}

const FIELDWORDS* FindFieldWords(int version, const char* language)
{
    const FIELDWORDS* table = version <= 7 ? FieldWordsWord7 : version == 8 ? FieldWordsWord8 : nullptr;
    if (!table)
        return nullptr;
    for (const FIELDWORDS* row = table; row->languageKey[0]; ++row)
        if (strstr(language, row->languageKey))
            return row;
    return nullptr;
}

void SetFieldWords(const FIELDWORDS* row)
{
    g_strQuoteFieldText = row->quoteFieldText;
    g_strQuoteFindText = row->quoteFindText;
    g_strAddinFieldText = row->addinFieldText;
    g_strAddinFindText = row->addinFindText;
    g_strFieldFindText = row->fieldFindText;
}

void InitFieldWords()
{
    const int version = GetWordVersion();
    IsWordAfter7 = version >= 8;
    const CString language = theWordAPI.GetAppInfo(16);
    if (const FIELDWORDS* row = FindFieldWords(version, language))
        SetFieldWords(row);
}

// ---- escapings

CStyledText EscapeQuoteText(const CStyledText& text)
{
    CStyledText out(text);
    for (int i = out.GetLength() - 1; i >= 0; --i) {
        const unsigned char ch = static_cast<unsigned char>(out.GetText()[i]);
        if (ch == '\\' || ch == '"' || ch == 0x93 || ch == 0x94)
            out.InsertAt(i, i, "\\", 1);
    }
    return out;
}

void EscapeArchiveBytes(CString& out, CMemFile& file)
{
    static const char digits[] = "0123456789ABCDEF";
    file.SeekToBegin();
    const DWORD length = file.GetLength();
    const BYTE* bytes = file.GetBuffer();
    char* p = out.GetBuffer(int(3 * length + 3));
    char* const start = p;
    *p++ = char(0xFF);
    for (DWORD i = 0; i < length; ++i) {
        const BYTE b = bytes[i];
        if (b < 0x20 || b == 0x5C) {
            *p++ = '\\';
            *p++ = digits[b >> 4];
            *p++ = digits[b & 0x0F];
        } else {
            *p++ = char(b);
        }
    }
    out.ReleaseBuffer(int(p - start));
}

void ObjectToFieldText(CString& out, CObject& object)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Flush();
    }
    EscapeArchiveBytes(out, file);
}

void UnescapeArchiveBytes(CMemFile& file, const char* text)
{
    if (static_cast<unsigned char>(text[0]) != 0xFF) {
        DecodeHex(file, text);
        return;
    }
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9')
            return ch - '0';
        if (ch >= 'A' && ch <= 'F')
            return ch - 'A' + 10;
        if (ch >= 'a' && ch <= 'f')
            return ch - 'a' + 10;
        return -1;
    };
    file.SeekToBegin();
    for (const char* p = text + 1; *p; ++p) {
        BYTE b = static_cast<BYTE>(*p);
        if (*p == '\\') {
            // An escape cut short by the end of the text, or with a non-hex digit, is damage.
            const int high = p[1] ? digit(p[1]) : -1;
            const int low = high >= 0 && p[2] ? digit(p[2]) : -1;
            if (high < 0 || low < 0)
                AfxThrowArchiveException(CArchiveException::badSchema);
            b = BYTE(high << 4 | low);
            p += 2;
        }
        file.Write(&b, 1);
    }
    file.SeekToBegin();
}

void FieldTextToObject(const char* text, CObject& object)
{
    CMemFile file(1024);
    UnescapeArchiveBytes(file, text);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    ar.Flush();
}

long ParseRecordIdText(const char* text)
{
    if (strlen(text) != 8 || strspn(text, "0123456789ABCDEF") != 8)
        return -1;
    return long(ParseHex32(text));
}

// ---- writing

void CWordAPI::InsertStyledText(const CStyledText& text)
{
    const CString face = GetFontName();
    const double size = GetFontSize();
    const BOOL bold = GetBold() != 0;
    const BOOL italic = GetItalic() != 0;
    const BOOL underline = GetUnderline() != 0;
    const BOOL superscript = GetSuperscript() != 0;
    const BOOL subscript = GetSubscript() != 0;
    const CStyleRunArray& runs = text.GetRuns();
    int position = 0;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        const CString part = text.GetText().Mid(position, run.length);
        position += run.length > 0 ? run.length : 0;
        InsertRun(part, run.face[0] ? run.face : face.c_str(),
                  run.pointSize ? double(run.pointSize) : size,
                  (run.style & STYLE_BOLD) || bold, (run.style & STYLE_ITALIC) || italic,
                  (run.style & STYLE_UNDERLINE) || underline,
                  (run.style & STYLE_SUPERSCRIPT) || superscript,
                  (run.style & STYLE_SUBSCRIPT) || subscript);
    }
}

namespace {
void FindQuoteField(short direction) { theWordAPI.Find(g_strQuoteFindText, direction, 0, 0, 0, 0, 0, 0, 0); }

// Removes the QUOTE field that starts at `start` (a pair left half-written by a failure); the
// insertion point is left there.
void RemoveFieldAt(long start) noexcept
{
    RestoreDropping([&] {
        WORDFINDSETTINGS saved;
        theWordAPI.SaveFindSettings(saved);
        theWordAPI.SetSelection(start, start);
        FindQuoteField(0);
        if (theWordAPI.FindFound() && theWordAPI.GetSelStart() == start)
            theWordAPI.DeleteSelection();
        else
            theWordAPI.SetSelection(start, start);
        theWordAPI.RestoreFindSettings(saved);
    });
}

void ThrowTooLong(int length)
{
    CString format, text;
    format.LoadString(IDS_WORD_TEXT_TOO_LONG);
    text.Format(format, length);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    AfxThrowUserException();
}
}  // namespace

void WriteCitationFields(const CCitation& citation)
{
    // The data is prepared first: a citation whose field could not be read back is refused
    // before anything is written.
    CString data;
    ObjectToFieldText(data, const_cast<CCitation&>(citation));
    // The ADDIN field as ReadCitationField reads it: its marks, two blanks around the field
    // word, the data and the blank after it.
    const int addinLength = g_strAddinFieldText.GetLength() + data.GetLength() + 5;
    if (addinLength > kMaxReadableText)
        ThrowTooLong(addinLength);
    const CStyledText visible = EscapeQuoteText(citation.m_formattedText);

    const long start = theWordAPI.GetSelStart();
    theWordAPI.InsertField(g_strQuoteFieldText);
    try {
        theWordAPI.MoveLeft(3, 0);
        theWordAPI.InsertStyledText(visible);
        theWordAPI.WordCommand0020();
        theWordAPI.MoveRight(2, 0);
        theWordAPI.InsertField(g_strAddinFieldText);
        theWordAPI.MoveLeft(1, 0);
        theWordAPI.InsertText(data);
        theWordAPI.InsertText(" ");
        theWordAPI.MoveRight(1, 0);
        theWordAPI.MoveLeft(1, 1);
        theWordAPI.WordCommand804D(1);
        theWordAPI.MoveRight(2, 0);
    } catch (...) {
        // No half-written pair stays behind.
        RemoveFieldAt(start);
        throw;
    }
}

// ---- replacing

namespace {
// With the insertion point where the item begins, selects it: the citation field found there
// (FALSE when none begins there), or plain text of `textLength` characters.
BOOL SelectItemAt(long at, long textLength)
{
    if (textLength >= 0) {
        theWordAPI.SetSelection(at, at + textLength);
        return TRUE;
    }
    FindQuoteField(0);
    return theWordAPI.FindFound() && theWordAPI.GetSelStart() == at;
}

// Deletes the `count` whole citations that end at the insertion point, the last first;
// `count` keeps how many are left.
void DeleteCitationsBefore(int& count)
{
    while (count > 0) {
        const long end = theWordAPI.GetSelStart();
        FindQuoteField(1);
        if (!theWordAPI.FindFound() || theWordAPI.GetSelEnd() != end) {
            theWordAPI.SetSelection(end, end);
            return;
        }
        theWordAPI.DeleteSelection();
        --count;
    }
}

// The selected item (a citation field when textLength < 0, else plain text of that many
// characters) gives way to what `write` puts at the insertion point. What is written goes
// before the item, and the item, found again right after it, is deleted only once it is
// complete: positions taken before an edit are never trusted after it. A failure takes out
// again what was written (`unwrite`, called with the insertion point after it) and leaves the
// item selected as it was. `unwrite` takes out only what is still there.
template <class Write, class Unwrite>
BOOL ReplaceSelectedItem(long textLength, Write write, Unwrite unwrite)
{
    const long start = theWordAPI.GetSelStart();
    theWordAPI.SetSelection(start, start);
    long at = -1;  // where the item begins once the new content stands before it
    try {
        write();
        at = theWordAPI.GetSelStart();
        if (!SelectItemAt(at, textLength)) {
            // The item has gone meanwhile: nothing of this replacement stays either.
            theWordAPI.SetSelection(at, at);
            unwrite();
            return FALSE;
        }
        theWordAPI.DeleteSelection();
        return TRUE;
    } catch (CException*) {
        RestoreDropping([&] {
            if (at < 0)
                at = theWordAPI.GetSelStart();
            theWordAPI.SetSelection(at, at);
            unwrite();
            SelectItemAt(theWordAPI.GetSelStart(), textLength);
        });
        throw;
    }
}

BOOL ReplaceSelectedItemWithCitations(long textLength, const CCitation* citations, int count)
{
    int written = 0;
    return ReplaceSelectedItem(
        textLength,
        [&] {
            for (; written < count; ++written)
                WriteCitationFields(citations[written]);
        },
        [&] { DeleteCitationsBefore(written); });
}
}  // namespace

BOOL ReplaceSelectedCitation(const CCitation& citation)
{
    return ReplaceSelectedItemWithCitations(-1, &citation, 1);
}

BOOL ReplaceSelectedText(const CCitation* citations, int count)
{
    long start, end;
    theWordAPI.GetSelection(start, end);
    return ReplaceSelectedItemWithCitations(end - start, citations, count);
}

BOOL ReplaceSelectedCitationWithText(const char* text)
{
    const long length = long(strlen(text));
    bool inserted = false;
    return ReplaceSelectedItem(
        -1,
        [&] {
            theWordAPI.InsertText(text);
            inserted = true;
        },
        [&] {
            if (!inserted)
                return;
            const long end = theWordAPI.GetSelStart();
            theWordAPI.SetSelection(end - length, end);
            theWordAPI.DeleteSelection();
            inserted = false;
        });
}

// ---- reading

namespace {
// Selects the next ADDIN field from the selection's start: TRUE when it ends by `end`. `ahead`
// learns where the field found beyond begins, or that there is none.
bool FindAddinField(long start, long end, CAddinFieldsAhead* ahead = nullptr)
{
    theWordAPI.Find(g_strAddinFindText, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!theWordAPI.FindFound()) {
        if (ahead)
            ahead->Learn(start, CAddinFieldsAhead::kNone);
        return false;
    }
    if (theWordAPI.GetSelEnd() <= end)
        return true;
    if (ahead)
        ahead->Learn(start, theWordAPI.GetSelStart());
    return false;
}
}  // namespace

BOOL ReadCitationField(CCitation& citation, CAddinFieldsAhead* ahead)
{
    long start = 0, end = 0;
    try {
        theWordAPI.GetSelection(start, end);
        if (ahead && ahead->HoldsNone(start, end))
            return FALSE;
        auto restore = [&] { theWordAPI.SetSelection(start, end); };
        if (!FindAddinField(start, end, ahead)) {
            restore();
            return FALSE;
        }
        const int n = g_strAddinFieldText.GetLength();
        CString text = theWordAPI.GetSelectedText();
        // The field of another add-in may stand before ours in the code: ours is looked for
        // after it, as far as the citation's end.
        while (text.GetLength() > n + 4 && text.Mid(2, n) != g_strAddinFieldText) {
            theWordAPI.CollapseTo(theWordAPI.GetSelEnd());
            if (!FindAddinField(start, end)) {
                restore();
                return FALSE;
            }
            text = theWordAPI.GetSelectedText();
        }
        if (text.GetLength() > n + 4) {
            const CString data = text.Mid(n + 3, text.GetLength() - (n + 3) - 1);
            try {
                FieldTextToObject(data, citation);
            } catch (...) {
                RestoreDropping(restore);
                throw;
            }
            restore();
            return TRUE;
        }
        // The older form: the record id and the temporary text in the fields' data.
        const long recordId = ParseRecordIdText(theWordAPI.GetFieldData());
        const CPathParts parts(theWordAPI.GetDocumentVariable("LQDatabase"));
        citation.m_record = CRecordKey(recordId, parts.m_drive + parts.m_folder + parts.m_name + ".lqd");
        if (!FindAddinField(start, end)) {
            restore();
            return FALSE;
        }
        const CString temporary = theWordAPI.GetFieldData();
        citation.m_temporaryText = CStyledText(temporary);
        restore();
        return TRUE;
    } catch (WDWordAPIException* e) {
        // A field too long for its buffer is none of ours. Any other failure is the command's:
        // read as "no citation" it would leave a citation out without a word.
        if (e->m_nError != wdErrBufferTooSmall) {
            RestoreDropping([&] { theWordAPI.SetSelection(start, end); });
            throw;
        }
        e->Delete();
        RestoreDropping([] {
            const long at = theWordAPI.GetSelEnd();
            theWordAPI.SetSelection(at, at);
        });
        return FALSE;
    }
}

namespace {
// With the insertion point collapsed at `at`, Word's field searches: the selection end of the
// last field that starts before it (-1: none), the start of the first at or after it.
long EndOfFieldBefore(long at)
{
    theWordAPI.SetSelection(at, at);
    theWordAPI.Find(g_strFieldFindText, 1, 0, 0, 0, 0, 0, 0, 0);
    return theWordAPI.FindFound() ? theWordAPI.GetSelEnd() : -1;
}

long StartOfFieldFrom(long at, long none)
{
    theWordAPI.SetSelection(at, at);
    theWordAPI.Find(g_strFieldFindText, 0, 0, 0, 0, 0, 0, 0, 0);
    return theWordAPI.FindFound() ? theWordAPI.GetSelStart() : none;
}

// Runs `body` and sets the selection back to the match, also when it throws.
template <class F>
void KeepingSelection(long start, long end, F body)
{
    try {
        body();
        theWordAPI.SetSelection(start, end);
    } catch (...) {
        RestoreDropping([&] { theWordAPI.SetSelection(start, end); });
        throw;
    }
}
}  // namespace

BOOL IsMatchInsideField()
{
    long start, end;
    theWordAPI.GetSelection(start, end);
    BOOL inside = FALSE;
    KeepingSelection(start, end, [&] {
        inside = EndOfFieldBefore(end) > start || StartOfFieldFrom(end, end) < end;
    });
    return inside;
}

BOOL CFieldsAroundWalk::IsMatchInside()
{
    long start, end;
    theWordAPI.GetSelection(start, end);
    // Nothing starts between where the searches were made and the field ahead: while the
    // match ends there, the searches would find the same two fields.
    if (!m_known || end < m_from || end > m_startAhead) {
        m_known = false;
        KeepingSelection(start, end, [&] {
            m_endBefore = EndOfFieldBefore(end);
            m_startAhead = StartOfFieldFrom(end, kNone);
        });
        m_from = end;
        m_known = true;
    }
    return m_endBefore > start || m_startAhead < end;
}

void CFieldsAroundWalk::Replaced(long oldEnd, long newEnd)
{
    if (!m_known)
        return;
    if (m_startAhead != kNone)
        m_startAhead += newEnd - oldEnd;
    // The last citation written is now the last field before the walk.
    m_endBefore = newEnd;
    m_from = newEnd;
}
