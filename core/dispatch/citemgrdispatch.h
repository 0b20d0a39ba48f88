// The typed drivers of the citation manager's search and formatting objects, and the
// marshalling of archived records in byte-array variants (VT_ARRAY | VT_UI1).
#pragma once

#include "afx.h"
#include "afxdisp.h"
#include "bibsetup.h"
#include "citation.h"
#include "citemgrclsid.h"
#include "dispids.h"
#include "matchingrecord.h"
#include "recordkey.h"
#include "styledtext.h"

// The one variant type that carries an archive.
inline constexpr VARTYPE VT_BYTEARRAY = VT_ARRAY | VT_UI1;  // 0x2011

// Success codes pass; E_OUTOFMEMORY raises the memory exception; any other failure the OLE
// exception carrying the code.
void CheckHResult(HRESULT hr);

// A byte-array variant of exactly `count` bytes, lower bound 0. The caller clears it.
void BytesToVariant(const void* bytes, DWORD count, VARIANT& out);
// The object's archive in a byte-array variant (`out` must be empty; the caller clears it).
void ObjectToVariant(CObject& object, VARIANT& out);
void ObjectToVariant(CStyledText& text, VARIANT& out);
// ObjectToVariant into a variant that the caller owns for one call (cleared first).
void MakeObjectVariant(CObject& object, COleVariant& out);
// Loads the object from a byte-array variant. Any other variant type raises the OLE exception
// E_INVALIDARG; a short archive raises the archive's end-of-file error. Bytes after the object
// are ignored.
void VariantToObject(const VARIANT& variant, CObject& object);
// The same for styled text, through its archive reader (cut at a NUL, repaired, normalised).
void VariantToStyledText(const VARIANT& variant, CStyledText& text);
// Replaces the file's contents by the variant's bytes and rewinds it.
void WriteVariantBytes(const VARIANT& variant, CFile& file);

// The n-th field (from 0) of delimited text; delimiters inside "...", '...', 0x91..0x92,
// 0x93..0x94, 0x82..0x91 or 0x84..0x93 do not count, and a field keeps its quotes. FALSE (and
// `field` empty) when the text is null or has fewer fields.
BOOL ExtractQuotedField(CString& field, const char* text, int n, char delimiter);

// The search object: searching, single citations, marked records and record previews.
class CSearchDispatch : public COleDispatchDriver {
public:
    // Creates the object (reporting a failure) and asks it whether the command may go on.
    BOOL Initialize();
    void Search(const char* databasePath, const char* identifyingText, CMatchingRecordList& results);
    CStyledText FormatCitation(short citationFormat, CRecordKey& record, const char* text);
    void GetMarkedRecords(CRecordKeyArray& keys);
    // TRUE: the file holds the record as rich text, positioned at its start. FALSE: untouched.
    BOOL GetRecordPreview(CRecordKey& record, CFile& file);
};

// The formatting object: all citations of a document, the reference list, output styles.
class CFormatDispatch : public COleDispatchDriver {
public:
    // A formatted citation is fetched by a 16-bit index: the most citations one Format gives.
    static constexpr int kMaxCitations = 32768;

    BOOL Initialize();
    void AddCitation(CRecordKey& record, const char* temporaryText, BOOL adjacent);
    void SetBibliographySetup(CBibliographySetup& setup, short reserved = 0);
    void Format();
    CStyledText GetFormattedCitation(short index);
    // The full path of the rich-text file holding the reference list; empty for a null answer.
    CString GetBibliography();
    void LoadOutputStyle(const char* stylePath, CReferenceListSettings& referenceList,
                         CCitationFormatSettings& citationFormat);
};

// The longest temporary text a new citation keeps.
inline constexpr int kMaxTemporaryText = 512;

// A chosen record's citation as the commands of both add-ins write it: the visible text in the
// "Default Citation Format" (read now), and the unformatted form without its enclosing
// characters, at most kMaxTemporaryText long, as the temporary text; a form too short to have
// both gives an empty temporary text. `text` is what identified the record.
CCitation MakeCitation(CSearchDispatch& search, const CRecordKey& key, const char* text);

// Insert Marked Records, the same in both add-ins.
#define IDS_INSERT_MARKED_TITLE 75
#define IDS_NO_MARKED_RECORDS 76
#define IDS_CONFIRM_MARKED 77
#define IDS_INSERTING_MARKED 78
// Generate Bibliography, the same in both add-ins: more than CFormatDispatch::kMaxCitations.
#define IDS_TOO_MANY_CITATIONS 79
// More marked records than this are inserted only after the user agreed.
inline constexpr int kMarkedWithoutAsking = 10;

// Connects and fetches the records marked in the citation manager. FALSE when there is nothing
// to insert: the manager refused, nothing is marked (message IDS_NO_MARKED_RECORDS), or the
// user declined to insert more than kMarkedWithoutAsking records.
BOOL GetMarkedRecordsToInsert(CSearchDispatch& search, CRecordKeyArray& keys);
