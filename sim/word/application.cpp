// Word's Application object as far as the add-in walks it: property 2, its item 1, and that
// item's boolean property 25. Calls outside that path are violations.
#include "simword.h"

#include <oleauto.h>

namespace simword {
namespace {

// Every member the add-in calls answers an automation error when Word's own code throws inside
// it: nothing of this program's runtime may unwind into the add-in's frames.
class DispatchBase : public IDispatch {
public:
    // The count covers an object from its construction to its destruction. Host::ApplicationObject
    // takes the long-lived Application out of it again, so what remains are the holders and items
    // handed to the add-in.
    DispatchBase() { ++Host::Get().liveAutomationObjects; }
    virtual ~DispatchBase() { --Host::Get().liveAutomationObjects; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        // A null `out` is refused before the entry hook runs. Past this point `*out` is null
        // unless an interface is granted, so the failure returns leave no stale pointer behind.
        if (!out)
            return E_POINTER;
        *out = nullptr;
        try {
            Enter("QueryInterface");
        } catch (...) {
            Host::Get().EntryFailed("QueryInterface", std::current_exception());
            return E_UNEXPECTED;
        }
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            // The pointer handed out carries a reference of its own, which the caller must
            // release.
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local, since `delete this` ends the life of m_refs and the
        // return may not read it.
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        // Zero type descriptions agrees with GetTypeInfo, which has none to give.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        try {
            // Binding by name is a violation: the members are reached by their numbers. The record
            // is made inside the guard because push_back can throw as well.
            Enter("GetIDsOfNames");
            Host::Get().violations.push_back("Application object asked for names");
            return DISP_E_UNKNOWNNAME;
        } catch (...) {
            Host::Get().EntryFailed("GetIDsOfNames", std::current_exception());
            return E_UNEXPECTED;
        }
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) final
    {
        // Invoke is final, so a derived class supplies Member alone and cannot step round this
        // guard.
        try {
            Enter("Invoke");
            return Member(member, flags, params, result);
        } catch (...) {
            Host::Get().EntryFailed("Invoke", std::current_exception());
            if (!exception)
                return E_UNEXPECTED;
            // The automation error Word raises: its description tells the user.
            *exception = EXCEPINFO{};
            // Both strings pass to the caller with the EXCEPINFO, and by COM's rules the caller
            // frees them.
            exception->bstrSource = SysAllocString(L"Simulated Word");
            exception->bstrDescription = SysAllocString(L"The simulated Word failed inside its Application object.");
            exception->scode = E_UNEXPECTED;
            // This code tells the caller to look into EXCEPINFO, so it is returned only once that
            // is filled. A caller that passed none got the plain error above.
            return DISP_E_EXCEPTION;
        }
    }

protected:
    // The member itself, behind Invoke's guard.
    virtual HRESULT Member(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;
    static void Enter(const char* entry)
    {
        Host& host = Host::Get();
        if (host.onEntry)
            host.onEntry(entry);
    }
    // Records the misuse and answers an ordinary automation error. The members below call it
    // before they change or return anything, so a refused call has no effect but the record.
    HRESULT Violation(const char* what)
    {
        Host::Get().violations.push_back(std::string("Application object: ") + what);
        return DISP_E_MEMBERNOTFOUND;
    }
    static HRESULT ReturnObject(VARIANT* result, IDispatch* object)
    {
        if (!result) {
            // With nowhere to put the object, the reference it was created with is dropped, which
            // destroys a fresh object at once.
            object->Release();
            return S_OK;
        }
        // VariantInit marks the result empty without freeing earlier contents. The object's first
        // reference then moves into the VARIANT, so no AddRef is needed.
        VariantInit(result);
        result->vt = VT_DISPATCH;
        result->pdispVal = object;
        return S_OK;
    }

private:
    // A new object starts with one reference, held by whoever created it.
    ULONG m_refs = 1;
};

// The item holds no value itself: reads and puts go to host.option25, so separate items show the
// same setting.
class OptionItem : public DispatchBase {
public:
    HRESULT Member(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result) override
    {
        if (member != 25)
            return Violation("item member other than 25");
        Host& host = Host::Get();
        if (flags & DISPATCH_PROPERTYPUT) {
            if (params->cArgs != 1 || params->cNamedArgs != 1 ||
                params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return Violation("put of 25 without one named value");
            // The add-in puts a BOOL, nothing that merely converts to one.
            if (params->rgvarg[0].vt != VT_BOOL)
                return Violation("put of 25 with a value other than a BOOL");
            // A nonzero boolVal counts as true: a put of 1 is stored as true and reads back as
            // VARIANT_TRUE, which is -1.
            host.option25 = params->rgvarg[0].boolVal != VARIANT_FALSE;
            return S_OK;
        }
        if (!(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0)
            return Violation("25 read other than as a property");
        // A read that passes no result still succeeds.
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = host.option25 ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
};

class OptionHolder : public DispatchBase {
public:
    HRESULT Member(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result) override
    {
        if (member != DISPID_VALUE || !(flags & DISPATCH_METHOD))
            return Violation("holder member other than the default method");
        if (params->cArgs != 1)
            return Violation("default member without one argument");
        const VARIANT& arg = params->rgvarg[0];
        // The type is tested before the reference is followed. A plain short 1, or a reference to
        // a VARIANT holding a long 1, is refused.
        if (arg.vt != (VT_VARIANT | VT_BYREF) || !arg.pvarVal || arg.pvarVal->vt != VT_I2 ||
            arg.pvarVal->iVal != 1)
            return Violation("item asked for other than by a VARIANT reference to the short 1");
        return ReturnObject(result, new OptionItem);
    }
};

class Application : public DispatchBase {
public:
    HRESULT Member(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result) override
    {
        if (member != 2 || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0)
            return Violation("Application member other than property 2");
        return ReturnObject(result, new OptionHolder);
    }
};

}  // namespace

IUnknown* Host::ApplicationObject()
{
    // Tested on each call, so clearing applicationObject hides even an object that was already
    // made.
    if (!applicationObject)
        return nullptr;
    // Kept for the life of the process, as Word keeps its own.
    if (!m_app) {
        m_app = new Application;
        // Undoes the constructor's count, so the kept object does not look like one the add-in
        // failed to release.
        --liveAutomationObjects;
    }
    // No reference is added for the caller. The single one belongs to m_app, so a caller must
    // match each Release with an AddRef of its own.
    return m_app;
}

}  // namespace simword
