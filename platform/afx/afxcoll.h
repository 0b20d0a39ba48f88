// CObject and the growable collections.
#pragma once

#include "afxexcept.h"

#include <algorithm>
#include <map>
#include <vector>

class CArchive;

class CObject;

// A class known at run time: its name, its size, how to make one (dynamically creatable
// classes only) and its base.
struct CRuntimeClass {
    // These records are static and compared by address, so each class must have exactly one. The
    // base pointers form a chain that ends in null at CObject.
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for a class that is not dynamically creatable.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when it cannot be made dynamically.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // The walk starts at the class itself, so a class counts as derived from itself.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return TRUE;
        return FALSE;
    }
};

// Pastes the class name into the member's name: RUNTIME_CLASS(CPaigeEdit) is
// &CPaigeEdit::classCPaigeEdit. A class without its own declaration macro has no such member and
// does not compile here.
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// Leaves the class in its public section, so members that follow are public until another access
// label.
#define DECLARE_DYNAMIC(theClass)                                    \
public:                                                              \
    static const CRuntimeClass class##theClass;                      \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CObject* CreateObject();

// Defines the static record, so it belongs in one source file per class. The base must have a
// record too, as its address becomes the link that IsDerivedFrom follows.
#define AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                     \
    const CRuntimeClass theClass::class##theClass = {#theClass, int(sizeof(theClass)), create,      \
                                                     RUNTIME_CLASS(baseClass)};                     \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

// The null creator makes CreateObject on the record return null.
#define IMPLEMENT_DYNAMIC(theClass, baseClass) AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

// The class needs a default constructor. The caller owns the new object and can delete it through
// CObject's virtual destructor.
#define IMPLEMENT_DYNCREATE(theClass, baseClass)                 \
    CObject* theClass::CreateObject() { return new theClass; }   \
    AFX_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)

class CObject {
public:
    virtual ~CObject() = default;
    // Does nothing by default, so a class that does not override it archives no data.
    virtual void Serialize(CArchive& ar) {}
    // This name is separate from the one in CRuntimeClass: the declaration macros do not override
    // it, so a class does that by hand, as CStringArray does.
    virtual const char* GetRuntimeClassName() const { return "CObject"; }

    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // GetRuntimeClass is virtual, so the test uses the object's actual class, as far down as the
    // declaration macros were used.
    BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Being inline, the root record can be defined in the header and is still a single object with one
// address in the program.
inline const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), nullptr, nullptr};

// The framework's growth rule: with a grow-by of 0 the capacity grows by size / 8, at least 4
// and at most 1024 elements, or to the requested size if that is larger.
inline size_t AfxArrayGrowTo(size_t size, size_t capacity, size_t requested, int growBy)
{
    // Capacity never shrinks here.
    if (requested <= capacity)
        return capacity;
    // A full array of 100 that needs 101 gets a step of 100 / 8 = 12 and so a capacity of 112. A
    // size of 10 gives 1, raised to 4; a size of 10000 gives 1250, cut to 1024.
    size_t step = growBy > 0 ? size_t(growBy) : std::clamp<size_t>(size / 8, 4, 1024);
    return std::max(requested, capacity + step);
}

// CArray<TYPE>: a growable array of values; new elements are value-initialised.
template <class TYPE>
class CArray : public CObject {
public:
    CArray() = default;
    // Copy construction takes over the grow-by as well, whereas assignment goes through Copy and
    // keeps the target's own.
    CArray(const CArray& other) : CObject(other), m_items(other.m_items), m_growBy(other.m_growBy) {}
    CArray& operator=(const CArray& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    // -1 for an empty array, so a loop up to and including it runs zero times.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    int GetCapacity() const { return int(m_items.capacity()); }

    // A negative growBy keeps the current setting, and a negative size counts as 0. Shrinking
    // drops the elements at the end but leaves the capacity; FreeExtra asks for that memory back.
    void SetSize(int newSize, int growBy = -1)
    {
        if (growBy >= 0)
            m_growBy = growBy;
        const size_t n = size_t(std::max(newSize, 0));
        AfxCatchBadAlloc([&] {
            Reserve(n);
            m_items.resize(n);
        });
    }
    // Also asks the vector to give up its storage, so filling the array again starts with new
    // allocations.
    void RemoveAll() { m_items.clear(); m_items.shrink_to_fit(); }
    void FreeExtra() { m_items.shrink_to_fit(); }

    // The index is not checked here or in the accessors below; it must lie from 0 to
    // GetUpperBound().
    TYPE& operator[](int index) { return m_items[size_t(index)]; }
    const TYPE& operator[](int index) const { return m_items[size_t(index)]; }
    TYPE& ElementAt(int index) { return m_items[size_t(index)]; }
    const TYPE& GetAt(int index) const { return m_items[size_t(index)]; }
    void SetAt(int index, const TYPE& value) { m_items[size_t(index)] = value; }
    TYPE* GetData() { return m_items.data(); }
    const TYPE* GetData() const { return m_items.data(); }

    void SetAtGrow(int index, const TYPE& value)
    {
        // Writing index 5 of a 2-element array makes the size 6, with elements 2 to 4
        // value-initialised.
        if (index >= GetSize())
            SetSize(index + 1);
        m_items[size_t(index)] = value;
    }
    int Add(const TYPE& value)
    {
        AfxCatchBadAlloc([&] {
            // Reserving first makes the framework's growth rule decide the capacity; push_back
            // then finds room and does not apply the vector's own rule.
            Reserve(m_items.size() + 1);
            m_items.push_back(value);
        });
        return GetUpperBound();
    }
    int Append(const CArray& other)
    {
        const int first = GetSize();
        AfxCatchBadAlloc([&] {
            Reserve(m_items.size() + other.m_items.size());
            m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        });
        // The index of the first appended element, which equals the old size.
        return first;
    }
    void Copy(const CArray& other)
    {
        AfxCatchBadAlloc([&] { m_items = other.m_items; });
    }
    void InsertAt(int index, const TYPE& value, int count = 1)
    {
        if (count <= 0)
            return;
        AfxCatchBadAlloc([&] {
            // An index beyond the end first fills the gap with value-initialised elements:
            // inserting one value at 5 into an array of 2 gives a size of 6.
            if (size_t(index) > m_items.size())
                m_items.resize(size_t(index));
            Reserve(m_items.size() + size_t(count));
            m_items.insert(m_items.begin() + index, size_t(count), value);
        });
    }
    void RemoveAt(int index, int count = 1)
    {
        // The whole range must lie inside the array. Later elements move down, so a loop that
        // removes as it goes should run from the end.
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    // The capacity test avoids a reserve call when the present storage is enough.
    void Reserve(size_t requested)
    {
        const size_t cap = AfxArrayGrowTo(m_items.size(), m_items.capacity(), requested, m_growBy);
        if (cap > m_items.capacity())
            m_items.reserve(cap);
    }

    std::vector<TYPE> m_items;
    int m_growBy = 0;
};

class CStringArray : public CArray<CString> {
public:
    const char* GetRuntimeClassName() const override { return "CStringArray"; }
};

using CDWordArray = CArray<DWORD>;
using CWordArray = CArray<WORD>;
using CByteArray = CArray<BYTE>;
using CUIntArray = CArray<UINT>;
using CPtrArray = CArray<void*>;

// Position handle of the map's iteration (the key of the next entry, or null at the end).
using POSITION = void*;

// CMapStringToString: string keys to string values, keys compared exactly.
class CMapStringToString : public CObject {
public:
    int GetCount() const { return int(m_map.size()); }
    bool IsEmpty() const { return m_map.empty(); }
    BOOL Lookup(const char* key, CString& value) const
    {
        auto it = m_map.find(CString(key));
        // A missing key leaves the caller's value untouched.
        if (it == m_map.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    void SetAt(const char* key, const char* value)
    {
        // An existing entry has its value replaced, so a key occurs once.
        AfxCatchBadAlloc([&] { m_map[CString(key)] = value; });
    }
    // Looking up a missing key here adds it with an empty value; Lookup tests for a key without
    // changing the map.
    CString& operator[](const char* key) { return m_map[CString(key)]; }
    BOOL RemoveKey(const char* key) { return m_map.erase(CString(key)) ? TRUE : FALSE; }
    void RemoveAll() { m_map.clear(); }

    POSITION GetStartPosition() const
    {
        // The position is the address of the entry inside the map. Map entries do not move when
        // others are added or removed, so it stays valid until its own entry is removed.
        return m_map.empty() ? nullptr : const_cast<void*>(static_cast<const void*>(&*m_map.begin()));
    }
    // Must not be called with a null position, so callers test it before each step. An entry may
    // be removed once pos has moved past it, as long as it is not the one pos now names.
    void GetNextAssoc(POSITION& pos, CString& key, CString& value) const
    {
        auto entry = static_cast<const std::pair<const CString, CString>*>(pos);
        key = entry->first;
        value = entry->second;
        // The next entry is found by searching for the first key greater than this one, so
        // iteration runs in key order and each step costs a lookup.
        auto it = m_map.upper_bound(entry->first);
        pos = it == m_map.end() ? nullptr : const_cast<void*>(static_cast<const void*>(&*it));
    }

private:
    std::map<CString, CString> m_map;
};
