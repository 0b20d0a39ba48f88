// The field names of the citation manager, from its field-name object as archived sets.
#pragma once

#include "afx.h"
#include "afxdisp.h"
#include "citemgrclsid.h"
#include "dispids.h"

// The field-name object.
class CFieldNameDispatch : public COleDispatchDriver {
public:
    // Creates the object; a failure is reported and answers FALSE. No window is brought forward
    // and no readiness member is called.
    BOOL Create();
};

// One set of names: an id, a name of up to 64 bytes and a block of NUL-ended names.
class CFieldNameSet : public CObject {
public:
    CFieldNameSet() = default;
    ~CFieldNameSet() override;
    CFieldNameSet(const CFieldNameSet&) = delete;
    CFieldNameSet& operator=(const CFieldNameSet&) = delete;

    // Loading reads i16 id, u16 name length (at most 64) and the name, u16 block length and the
    // block; a short archive raises end of file. Storing writes nothing.
    void Serialize(CArchive& ar) override;
    const char* GetRuntimeClassName() const override { return "CFieldNameSet"; }

    // The index-th name of the block, from 1. A number the block does not hold (or outside 1 to
    // 255) gives an empty name; nothing past the block is ever read.
    const char* GetName(int index) const;

    char m_name[64] = {};  // the name bytes as read, no terminator added
    int m_nameLength = 0;
    short m_id = -1;
    char* m_names = nullptr;  // the block, with one NUL of our own after it
    int m_blockLength = 0;
};

// The header set and the item sets of the field-name object, owned.
class CFieldNameTable {
public:
    CFieldNameTable() = default;
    ~CFieldNameTable();
    CFieldNameTable(const CFieldNameTable&) = delete;
    CFieldNameTable& operator=(const CFieldNameTable&) = delete;

    // Connects, reads the header and every item set, and disconnects. FALSE after a failure,
    // which has been reported; the sets read so far stay.
    BOOL Load();

    CFieldNameSet* m_header = nullptr;
    CArray<CFieldNameSet*> m_items;
};
