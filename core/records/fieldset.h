// A set of record field numbers (1 to 45 in use), held as 48 bits.
#pragma once

#include "afx.h"

#pragma pack(push, 2)
class CFieldSet {
public:
    CFieldSet() = default;
    CFieldSet(const CFieldSet&) = default;
    CFieldSet& operator=(const CFieldSet&) = default;

    void Clear() { m_low = 0; m_high = 0; }
    BOOL IsEmpty() const { return m_low == 0 && m_high == 0; }
    // Bits 0 to 47; others are never set and read as clear.
    BOOL Contains(int field) const;
    void Add(int field);
    void Remove(int field);
    void Set(int field, BOOL on) { on ? Add(field) : Remove(field); }

    // The archive form: the 32-bit low part, then the 16-bit high part.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);

    friend bool operator==(const CFieldSet& a, const CFieldSet& b) { return a.m_low == b.m_low && a.m_high == b.m_high; }

    DWORD m_low = 0;   // bits 0-31
    WORD m_high = 0;   // bits 32-47
};
#pragma pack(pop)
static_assert(sizeof(CFieldSet) == 6);

// The highest field number a list box item stands for (item i is field i + 1).
#define FIELDSET_LAST_FIELD 45

class CDataExchange;
// Exchanges the set with a multiple-selection list box whose item i stands for field i + 1.
// Saving sets the bits of the selected items (bit 0 always clear); loading only selects items,
// so the list should start with none selected.
void DDX_FieldSetListBox(CDataExchange* dx, int id, CFieldSet& fields);
