/*
 * Keeps field numbers 0 to 47 as bits of two words, so field 33 is bit 33 - 32 = 1 of m_high.
 * Numbers outside that range are ignored by Add and Remove and reported as absent by Contains.
 */
#include "fieldset.h"

BOOL CFieldSet::Contains(int field) const
{
    if (field < 0 || field > 47)
        return FALSE;
    return field < 32 ? (m_low >> field) & 1 : (m_high >> (field - 32)) & 1;
}

void CFieldSet::Add(int field)
{
    if (field < 0 || field > 47)
        return;
    if (field < 32)
        m_low |= DWORD(1) << field;
    else
        m_high = WORD(m_high | (1u << (field - 32)));
}

void CFieldSet::Remove(int field)
{
    if (field < 0 || field > 47)
        return;
    if (field < 32)
        m_low &= ~(DWORD(1) << field);
    else
        m_high = WORD(m_high & ~(1u << (field - 32)));
}

void CFieldSet::Store(CArchive& ar) const
{
    ar << m_low << m_high;
}

void CFieldSet::Load(CArchive& ar)
{
    ar >> m_low >> m_high;
}
