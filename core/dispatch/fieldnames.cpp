/*
 * Loads the citation manager's field names over automation into sets that the table owns.
 * CFieldNameTable::Load connects, fetches the list object and hands each returned variant to
 * VariantToObject to fill a CFieldNameSet, whose Serialize reads the archived form. GetName
 * afterwards walks the raw block in memory, with no further call to the citation manager.
 */
#include "fieldnames.h"

#include "citemgrdispatch.h"
#include "helpers.h"

#include <cstring>

BOOL CFieldNameDispatch::Create()
{
    COleException error;
    if (!CreateDispatch(CLSID_CiteMgrFieldNames, &error)) {
        error.ReportError();
        return FALSE;
    }
    return TRUE;
}

CFieldNameSet::~CFieldNameSet() { delete[] m_names; }

void CFieldNameSet::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        return;
    short id = 0;
    WORD nameLength = 0, blockLength = 0;
    ar >> id;
    m_id = id;
    ar >> nameLength;
    // The length comes from the data, so it is checked before the read into the fixed 64 bytes. A
    // full 64 is accepted, which is why users of m_name must go by m_nameLength and not look for a
    // NUL.
    if (nameLength > sizeof m_name)
        ar.ThrowArchiveException(CArchiveException::endOfFile);
    ar.ReadExact(m_name, nameLength);
    m_nameLength = nameLength;
    ar >> blockLength;
    ar.EnsureAvailable(blockLength);
    char* block = AfxCatchBadAlloc([&] { return new char[blockLength + 1]; });
    try {
        ar.ReadExact(block, blockLength);
    } catch (...) {
        delete[] block;
        throw;
    }
    block[blockLength] = '\0';
    // The old block goes only once the new one is complete, so a failed read keeps the earlier
    // names, although the id and the name are already replaced by then.
    delete[] m_names;
    m_names = block;
    m_blockLength = blockLength;
}

const char* CFieldNameSet::GetName(int index) const
{
    if (!m_names || index < 1 || index > 255)
        return "";
    const char* p = m_names;
    const char* end = m_names + m_blockLength;
    for (int i = 1; i < index; ++i) {
        // The search is bounded by the block. With the four bytes A, NUL, B, NUL, index 2 gives
        // "B"; for index 3 the second NUL is the last byte, so the answer is empty.
        const char* nul = static_cast<const char*>(memchr(p, '\0', size_t(end - p)));
        if (!nul || nul + 1 >= end)
            return "";
        p = nul + 1;
    }
    return p < end ? p : "";
}

CFieldNameTable::~CFieldNameTable()
{
    delete m_header;
    for (int i = 0; i < m_items.GetSize(); ++i)
        delete m_items[i];
}

BOOL CFieldNameTable::Load()
{
    CFieldNameDispatch names;
    if (!names.Create())
        return FALSE;
    COleDispatchDriver list;
    try {
        LPDISPATCH subObject = nullptr;
        names.InvokeHelper(DISPID_FIELDNAMES_GETSUBOBJECT, DISPATCH_METHOD, VT_DISPATCH, &subObject,
                           reinterpret_cast<const BYTE*>(VTS_NONE));
        // The driver takes over the reference returned by the call, and ReleaseDispatch gives it
        // up.
        list.AttachDispatch(subObject);
        if (!subObject)
            AfxThrowOleException(E_POINTER);

        auto loadSet = [](CFieldNameSet& set, COleVariant& bytes) {
            VariantToObject(bytes, set);
            bytes.Clear();
        };
        if (!m_header)
            m_header = new CFieldNameSet;
        {
            COleVariant bytes;
            list.InvokeHelper(DISPID_FIELDLIST_GETHEADERSET, DISPATCH_METHOD, VT_VARIANT, &bytes,
                              reinterpret_cast<const BYTE*>(VTS_NONE));
            loadSet(*m_header, bytes);
        }
        short count = 0;
        list.InvokeHelper(DISPID_FIELDLIST_GETCOUNT, DISPATCH_METHOD, VT_I2, &count,
                          reinterpret_cast<const BYTE*>(VTS_NONE));
        for (short i = 0; i < count; ++i) {
            auto* set = new CFieldNameSet;
            // Until Add returns, nothing else owns the set, so a throw has to delete it here
            // before it travels on to the outer handlers.
            try {
                COleVariant bytes;
                list.InvokeHelper(DISPID_FIELDLIST_GETSET, DISPATCH_METHOD, VT_VARIANT, &bytes,
                                  reinterpret_cast<const BYTE*>(VTS_I2), int(i));
                loadSet(*set, bytes);
                m_items.Add(set);
            } catch (...) {
                delete set;
                throw;
            }
        }
    } catch (CException* e) {
        ReportExceptionIfNeeded(e);
        // MFC exceptions are caught by pointer and must be freed by the handler that ends them.
        e->Delete();
        list.ReleaseDispatch();
        names.ReleaseDispatch();
        return FALSE;
    } catch (const std::bad_alloc&) {
        CMemoryException memory;
        ReportExceptionIfNeeded(&memory);
        return FALSE;
    }
    list.ReleaseDispatch();
    names.ReleaseDispatch();
    return TRUE;
}
