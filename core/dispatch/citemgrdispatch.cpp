/*
 * Carries calls to the citation manager's search and formatting objects and converts their
 * arguments and answers. An object going out is serialised into a memory file, copied into a
 * byte-array variant and passed through InvokeHelper; an answer takes the reverse path into the
 * caller's object. Initialize comes before the other calls of a driver, because it creates the
 * object they are sent to. Conversion failures travel as exceptions, while a plain refusal is a
 * FALSE result. The closing functions combine these calls into the steps that insert citations.
 */
#include "citemgrdispatch.h"

#include "identifying_text.h"
#include "settings.h"

#include <algorithm>

#include <cstring>

void CheckHResult(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return;
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    AfxThrowOleException(hr);
}

namespace {

// Access to a safe array's data for one scope. The unlock of the normal path is checked; on an
// exception path the array is unlocked without a check (no destructor throws).
class SafeArrayData {
public:
    explicit SafeArrayData(SAFEARRAY* array) : m_array(array)
    {
        // If the lock fails, the exception leaves the constructor and the destructor does not run,
        // so an array that was never locked is not unlocked.
        CheckHResult(SafeArrayAccessData(array, &m_data));
        m_locked = true;
    }
    ~SafeArrayData()
    {
        if (m_locked)
            SafeArrayUnaccessData(m_array);
    }
    // A copy would unlock the same array a second time.
    SafeArrayData(const SafeArrayData&) = delete;
    SafeArrayData& operator=(const SafeArrayData&) = delete;

    BYTE* Bytes() const { return static_cast<BYTE*>(m_data); }
    // The state is cleared before the checked call, so when that call throws, the destructor does
    // not unlock again. Bytes() returns null afterwards.
    void Unlock()
    {
        // An empty array may lock with no data: the lock is its own state, not the pointer's.
        m_locked = false;
        m_data = nullptr;
        CheckHResult(SafeArrayUnaccessData(m_array));
    }

private:
    // Borrowed: this class locks and unlocks the array but leaves destroying it to its owner.
    SAFEARRAY* m_array;
    void* m_data = nullptr;
    bool m_locked = false;
};

// The array of a byte-array variant and its element count from its real bounds.
SAFEARRAY* CheckedByteArray(const VARIANT& variant, DWORD& count)
{
    if (variant.vt != VT_BYTEARRAY || !variant.parray)
        AfxThrowOleException(E_INVALIDARG);
    SAFEARRAY* array = variant.parray;
    // Readers copy count bytes straight from the data pointer, which is right only for one
    // dimension of one-byte elements.
    if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1)
        AfxThrowOleException(E_INVALIDARG);
    LONG lower = 0, upper = -1;
    CheckHResult(SafeArrayGetLBound(array, 1, &lower));
    CheckHResult(SafeArrayGetUBound(array, 1, &upper));
    // Worked out in 64 bits because the distance between two LONG bounds can exceed a LONG. Bounds
    // 0 and 9 give 10; an empty array's 0 and -1 give 0.
    const LONGLONG elements = LONGLONG(upper) - LONGLONG(lower) + 1;
    count = elements > 0 ? DWORD(elements) : 0;
    return array;
}

template <class T>
void LoadFromVariant(const VARIANT& variant, T& object)
{
    CMemFile file(1024);
    // Leaves the file rewound, so the archive starts reading at the first byte.
    WriteVariantBytes(variant, file);
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
    ar.Flush();
    ar.Close();
}

template <class T>
void StoreToVariant(T& object, VARIANT& out)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    ar.Flush();
    ar.Close();
    // Read only after the archive is flushed and closed, since bytes still in its buffer would be
    // missing from the file's length. BytesToVariant copies them, so the variant outlives the
    // file.
    BytesToVariant(file.GetBuffer(), file.GetLength(), out);
}

}  // namespace

void BytesToVariant(const void* bytes, DWORD count, VARIANT& out)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, count);
    if (!array)
        AfxThrowMemoryException();
    try {
        SafeArrayData data(array);
        if (count)
            memcpy(data.Bytes(), bytes, count);
        data.Unlock();
    } catch (...) {
        // The guard's destructor has already run by the time this handler is entered, so the array
        // is unlocked; SafeArrayDestroy refuses a locked one.
        SafeArrayDestroy(array);
        throw;
    }
    // Written only once the array is complete, so a failure leaves out as it was.
    VariantInit(&out);
    out.vt = VT_BYTEARRAY;
    out.parray = array;
}

void ObjectToVariant(CObject& object, VARIANT& out) { StoreToVariant(object, out); }
void ObjectToVariant(CStyledText& text, VARIANT& out) { StoreToVariant(text, out); }

void MakeObjectVariant(CObject& object, COleVariant& out)
{
    // BytesToVariant initialises the variant without freeing its contents, so an earlier value has
    // to be released here.
    out.Clear();
    ObjectToVariant(object, out);
}

void VariantToObject(const VARIANT& variant, CObject& object) { LoadFromVariant(variant, object); }
void VariantToStyledText(const VARIANT& variant, CStyledText& text) { LoadFromVariant(variant, text); }

void WriteVariantBytes(const VARIANT& variant, CFile& file)
{
    DWORD count = 0;
    // Checked and locked before the file is truncated, so an unsuitable variant leaves the file's
    // contents alone.
    SAFEARRAY* array = CheckedByteArray(variant, count);
    SafeArrayData data(array);
    file.SetLength(0);
    file.SeekToBegin();
    if (count)
        file.Write(data.Bytes(), count);
    file.SeekToBegin();
    data.Unlock();
}

// Skips n fields, then copies the one that follows. With a,"b,c",d and field 1, the first end is
// 1, the field starts at 2, the quoted comma is passed over and the end is 7, giving "b,c" with
// its quotes. Field 3 returns FALSE.
BOOL ExtractQuotedField(CString& field, const char* text, int n, char delimiter)
{
    field.Empty();
    if (!text)
        return FALSE;
    const int length = int(strlen(text));
    // The end of the field that starts at begin: the next delimiter outside quotes, or the end.
    auto fieldEnd = [text, length, delimiter](int begin) {
        int p = begin;
        while (p < length && text[p] != delimiter) {
            const char close = char(ClosingQuoteOf(BYTE(text[p])));
            if (close && CanOpenQuote(text, begin, p)) {
                ++p;
                while (p < length && (text[p] != close || !CanCloseQuote(text, length, p)))
                    ++p;
            }
            // Steps over the closing quote or an ordinary character. After an unclosed quote p is
            // already at the end and must not move past it.
            if (p < length)
                ++p;
        }
        return p;
    };
    int p = 0;
    for (int i = 0; i < n; ++i) {
        p = fieldEnd(p);
        // No delimiter was found, so there is no next field. A trailing delimiter does open one:
        // field 1 of "a," is empty and the result is TRUE.
        if (p >= length)
            return FALSE;
        ++p;  // past the delimiter
    }
    field = CString(text + p, fieldEnd(p) - p);
    return TRUE;
}

namespace {

inline const BYTE* Args(const char* vts) { return reinterpret_cast<const BYTE*>(vts); }

BOOL InitializeDriver(COleDispatchDriver& driver, REFCLSID clsid)
{
    // Remembered before the manager starts, as it could not be told afterwards which window was
    // active.
    const HWND active = GetActiveWindow();
    COleException error;
    if (!driver.CreateDispatch(clsid, &error)) {
        error.ReportError();
        return FALSE;
    }
    // Starting the manager may have brought its own window to the front.
    if (active && IsWindow(active))
        SetForegroundWindow(active);
    // One helper serves both drivers with a single identifier, which works only while the two are
    // equal.
    static_assert(DISPID_SEARCH_INITIALIZE == DISPID_FORMAT_INITIALIZE);
    BOOL ready = FALSE;
    driver.InvokeHelper(DISPID_SEARCH_INITIALIZE, DISPATCH_METHOD, VT_BOOL, &ready, Args(VTS_NONE));
    return ready;
}

}  // namespace

BOOL CSearchDispatch::Initialize() { return InitializeDriver(*this, CLSID_CiteMgrSearch); }

void CSearchDispatch::Search(const char* databasePath, const char* identifyingText,
                             CMatchingRecordList& results)
{
    COleVariant out;
    // The manager takes the identifying text first and the database path second, the reverse of
    // this method's parameters.
    InvokeHelper(DISPID_SEARCH_SEARCH, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_BSTR VTS_BSTR VTS_PVARIANT), identifyingText, databasePath, &out);
    VariantToObject(out, results);
}

CStyledText CSearchDispatch::FormatCitation(short citationFormat, CRecordKey& record, const char* text)
{
    COleVariant in, out;
    MakeObjectVariant(record, in);
    // The arguments are variadic and must match the type string in number and order. A short is
    // promoted to int there, hence the cast.
    InvokeHelper(DISPID_SEARCH_FORMATCITATION, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_I2 VTS_VARIANT VTS_BSTR VTS_PVARIANT), int(citationFormat),
                 static_cast<const VARIANT*>(&in), text, &out);
    CStyledText result;
    VariantToStyledText(out, result);
    return result;
}

void CSearchDispatch::GetMarkedRecords(CRecordKeyArray& keys)
{
    COleVariant out;
    InvokeHelper(DISPID_SEARCH_GETMARKEDRECORDS, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_PVARIANT), &out);
    VariantToObject(out, keys);
}

BOOL CSearchDispatch::GetRecordPreview(CRecordKey& record, CFile& file)
{
    COleVariant in, out;
    MakeObjectVariant(record, in);
    BOOL shown = FALSE;
    InvokeHelper(DISPID_SEARCH_GETRECORDPREVIEW, DISPATCH_METHOD, VT_BOOL, &shown,
                 Args(VTS_VARIANT VTS_PVARIANT), static_cast<const VARIANT*>(&in), &out);
    // The answer is decoded only when the manager reports a preview; otherwise the file is not
    // touched.
    if (shown)
        WriteVariantBytes(out, file);
    return shown;
}

BOOL CFormatDispatch::Initialize() { return InitializeDriver(*this, CLSID_CiteMgrFormat); }

void CFormatDispatch::AddCitation(CRecordKey& record, const char* temporaryText, BOOL adjacent)
{
    COleVariant in;
    MakeObjectVariant(record, in);
    InvokeHelper(DISPID_FORMAT_ADDCITATION, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_VARIANT VTS_BSTR VTS_BOOL), static_cast<const VARIANT*>(&in), temporaryText,
                 adjacent);
}

void CFormatDispatch::SetBibliographySetup(CBibliographySetup& setup, short reserved)
{
    COleVariant in;
    MakeObjectVariant(setup, in);
    InvokeHelper(DISPID_FORMAT_SETBIBLIOGRAPHYSETUP, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_VARIANT VTS_I2), static_cast<const VARIANT*>(&in), int(reserved));
}

void CFormatDispatch::Format()
{
    InvokeHelper(DISPID_FORMAT_FORMAT, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_NONE));
}

CStyledText CFormatDispatch::GetFormattedCitation(short index)
{
    COleVariant out;
    InvokeHelper(DISPID_FORMAT_GETFORMATTEDCITATION, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_I2 VTS_PVARIANT), int(index), &out);
    CStyledText result;
    VariantToStyledText(out, result);
    return result;
}

CString CFormatDispatch::GetBibliography()
{
    COleBstr path;
    InvokeHelper(DISPID_FORMAT_GETBIBLIOGRAPHY, DISPATCH_METHOD, VT_EMPTY, nullptr, Args(VTS_PBSTR),
                 path.Out());
    return AfxStringFromBstr(path.Get());
}

void CFormatDispatch::LoadOutputStyle(const char* stylePath, CReferenceListSettings& referenceList,
                                      CCitationFormatSettings& citationFormat)
{
    COleVariant list, format;
    InvokeHelper(DISPID_FORMAT_LOADOUTPUTSTYLE, DISPATCH_METHOD, VT_EMPTY, nullptr,
                 Args(VTS_BSTR VTS_PVARIANT VTS_PVARIANT), stylePath, &list, &format);
    VariantToObject(list, referenceList);
    VariantToObject(format, citationFormat);
}

CCitation MakeCitation(CSearchDispatch& search, const CRecordKey& key, const char* text)
{
    // A copy, because FormatCitation takes a non-const record to serialise it, while key is const.
    CRecordKey record = key;
    const CStyledText visible = search.FormatCitation(short(theDefaultCitationFormat.Get()), record, text);
    const CStyledText unformatted = search.FormatCitation(0, record, text);
    // Two characters go for the enclosing pair: length 15 keeps 13 from position 1, length 600
    // keeps 512, and length 2 or less gives an empty text.
    const int inner = std::min(unformatted.GetLength() - 2, kMaxTemporaryText);
    return CCitation(visible, key, inner > 0 ? unformatted.Mid(1, inner) : CStyledText());
}

BOOL GetMarkedRecordsToInsert(CSearchDispatch& search, CRecordKeyArray& keys)
{
    if (!search.Initialize())
        return FALSE;
    // The keys are filled before the questions below, so a caller has to go by the result: after a
    // declined question the array still holds the records.
    search.GetMarkedRecords(keys);
    const int count = keys.GetSize();
    if (count == 0) {
        AfxMessageBox(IDS_NO_MARKED_RECORDS, MB_OK);
        return FALSE;
    }
    // Ten records go in without a question; eleven ask first.
    if (count > kMarkedWithoutAsking) {
        CString format, question;
        format.LoadString(IDS_CONFIRM_MARKED);
        question.Format(format, long(count));
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    return TRUE;
}
