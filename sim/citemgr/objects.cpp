// The manager's automation objects: IDispatch by member number over the sample data.
#include "citemgr.h"

#include "citemgrdispatch.h"
#include "database.h"
#include "fieldnames.h"
#include "style.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace citemgr {

namespace {

// ---------------------------------------------------------------- state of the manager

struct State {
    bool configured = false;
    std::string databaseFolder, stylesFolder;
    // Raised by EnsureLoaded and dropped by Configure and ResetState, after which the next call of
    // a search or format object reads the folder again.
    bool loaded = false;
    // Grows when OpenDatabase opens a further path, which may move the elements. A Database
    // pointer or reference taken before such a call must not be used after it.
    std::vector<Database> databases;
    // Keyed "Object.Member", with one waiting kind for each key. A fault leaves the map when it is
    // met.
    std::map<std::string, std::string> faults;
    std::vector<std::pair<std::string, long>> marked;  // database file name, record id
    long liveObjects = 0;
    long locks = 0;
    bool localServer = false;
    void (*onLastRelease)() = nullptr;
    unsigned bibliographyCounter = 0;
    HWND mainWindow = nullptr;               // shown when a fault asks the manager to come forward
    std::vector<std::string> writtenFiles;   // reference lists, deleted when the manager stops
    std::string calls;                       // "Object.Member;..." of every call since the reset
    long callCount = 0;                      // calls and creations since the reset
    // An absolute count, not a distance: FailCall adds the calls already made.
    long failAt = 0;                         // the call (counted as callCount) that fails, 0 none
    std::string failKind;
    // Each object notes this number at its creation and counts as disconnected once the two
    // differ, so one increment cuts off all the objects that exist at that moment.
    unsigned serverGeneration = 0;           // raised when the server is disconnected
    std::vector<std::string> violations;     // exceptions that reached an entry of an object
};

State& TheState()
{
    static State state;
    return state;
}

std::string FolderWithSlash(std::string folder)
{
    // An empty folder stays empty, since a lone backslash would name the root of the drive.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

std::string ProgramFolder()
{
    char value[MAX_PATH] = {};
    // One byte less than the zeroed buffer, so the text ends in a null even when the registry
    // value was stored without one.
    DWORD size = sizeof value - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\Ombrelle\\Lorvane 5\\Application Settings\\Application Options", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        // A missing value, one too long for the buffer and one of another type all count as no
        // setting, which leads to the program's own folder below.
        if (RegQueryValueExA(key, "Application Pathname", nullptr, &type, reinterpret_cast<BYTE*>(value),
                             &size) != ERROR_SUCCESS || type != REG_SZ)
            value[0] = '\0';
        RegCloseKey(key);
    }
    std::string path = value;
    const size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos)
        return path.substr(0, slash + 1);
    // Without the setting: the folder of the running program.
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    path = module;
    return path.substr(0, path.find_last_of('\\') + 1);
}

void EnsureLoaded()
{
    State& s = TheState();
    if (s.loaded)
        return;
    // Raised before the folder is read, so a missing or empty folder is not searched again at
    // every call.
    s.loaded = true;
    if (!s.configured) {
        const std::string program = ProgramFolder();
        s.databaseFolder = program + "Database\\";
        s.stylesFolder = program + "Styles\\";
    }
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((s.databaseFolder + "*.lqd").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
    // The order in which files are found depends on the file system. Sorting by name settles the
    // order of the databases, and with it the order of the hits in a search over all of them.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Database db;
        std::string error;
        // A file that cannot be read or parsed is left out and its error text dropped; the other
        // databases still open. The same file named by its path in a call does report the error,
        // through OpenDatabase.
        if (LoadDatabase(s.databaseFolder + name, db, error))
            s.databases.push_back(std::move(db));
    }
}

// A one-shot fault of a member: its kind, or empty.
std::string TakeFault(const std::string& member)
{
    auto& faults = TheState().faults;
    auto it = faults.find(member);
    if (it == faults.end())
        return std::string();
    // The kind is copied out first, since erasing the entry destroys the string it refers to.
    std::string kind = it->second;
    faults.erase(it);
    return kind;
}

// The manager's main window, brought to the front as a starting manager brings itself.
void ShowMainWindow()
{
    // The static makes the registration happen once in the process. If it failed, the atom is 0
    // and no window is created.
    static const ATOM windowClass = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Lq5CiteMgrMain";
        return RegisterClassA(&wc);
    }();
    State& s = TheState();
    // The window is kept in the state, so a second "activate" fault brings the same one forward;
    // ResetState destroys it.
    if (!s.mainWindow && windowClass)
        s.mainWindow = CreateWindowExA(0, "Lq5CiteMgrMain", "Lorvane 5", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                       400, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (s.mainWindow)
        SetForegroundWindow(s.mainWindow);
}

// Counts one call or creation; the kind of fault it meets by its number, or empty.
std::string TakeNthFault()
{
    State& s = TheState();
    // The count rises before the comparison. After 7 calls, FailCall(2) sets failAt to 9; the next
    // call makes the count 8 and passes, the one after makes it 9 and fails. A failAt of 0 is not
    // met, as the count is at least 1 by then.
    if (++s.callCount != s.failAt)
        return std::string();
    s.failAt = 0;
    return s.failKind;
}

void ObjectCreated()
{
    State& s = TheState();
    ++s.liveObjects;
    // In the local server each object holds one reference on the process, which ObjectDestroyed
    // gives back. In-process use leaves COM's process count alone.
    if (s.localServer)
        CoAddRefServerProcess();
}

void ObjectDestroyed(const char* kind)
{
    State& s = TheState();
    --s.liveObjects;
    // Objects and LockServer share COM's process count, so the callback runs when the last of
    // either kind goes, not merely when the last object does.
    if (s.localServer && CoReleaseServerProcess() == 0 && s.onLastRelease)
        s.onLastRelease();
    // A fault of the last Release comes once the object has left the counts.
    if (TakeFault(std::string(kind) + ".Release") == "throw")
        throw std::runtime_error("injected");
}

// ---------------------------------------------------------------- errors and arguments

// A failure of a member: a status, or an automation exception with a description.
struct Failure {
    HRESULT hr;
    std::string description;  // for DISP_E_EXCEPTION
    bool deferred = false;
    // The position in the reversed rgvarg array, as Arguments::Position gives it. Dispatch passes
    // it on for a type mismatch alone.
    UINT argument = 0;
};

// Fail and Raise leave by a thrown Failure, which DispatchObject::Dispatch turns into the answer
// of the call. They belong only in code that runs beneath it, since Failure is not a
// std::exception and would otherwise be noted as an unknown one.
[[noreturn]] void Fail(HRESULT hr, UINT argument = 0) { throw Failure{hr, std::string(), false, argument}; }
[[noreturn]] void Raise(const std::string& description) { throw Failure{DISP_E_EXCEPTION, description}; }

// Applies the faults that a member raises before doing its work.
void ApplyCallFault(const std::string& kind)
{
    // Kinds that are not listed pass through without effect. "false", "truncated" and the like
    // reach the member's Call this way, where they shape its result after the work is done.
    if (kind == "dispexc")
        throw Failure{DISP_E_EXCEPTION, "The citation manager could not complete the request."};
    if (kind == "dispexc-deferred")
        throw Failure{DISP_E_EXCEPTION, "The citation manager reports a deferred error.", true};
    if (kind == "dispexc-nodesc")
        throw Failure{DISP_E_EXCEPTION, std::string()};
    if (kind == "efail")
        Fail(E_FAIL);
    if (kind == "eoom")
        Fail(E_OUTOFMEMORY);
    if (kind == "throw")
        throw std::runtime_error("injected");
}

// An exception that reached an entry: an automation server never lets one cross to its client.
// `entry` of the object `kind`: "Create", "Release" or a member's number.
void Caught(const char* kind, const char* entry, long member, const char* what) noexcept
{
    // Building the text can itself run out of memory. The function is noexcept, so an exception
    // leaving it would end the process; losing the note is preferred.
    try {
        const std::string where = std::string(kind) + (entry ? std::string(".") + entry : " member " + std::to_string(member));
        TheState().violations.push_back(where + ": an exception inside the manager (" + what + ")");
    } catch (...) {
    }
}

// Checked view of a call's arguments. The constructor settles the count, each reader settles the
// type, and both throw a Failure, so a member can use what it gets without further tests. Each
// member builds one even when it takes no arguments, because that is what refuses surplus ones.
class Arguments {
public:
    Arguments(DISPPARAMS* params, UINT expected) : m_params(params)
    {
        if (!params || params->cArgs != expected)
            Fail(DISP_E_BADPARAMCOUNT);
        if (params->cNamedArgs)
            Fail(DISP_E_NONAMEDARGS);
    }
    // Argument i in call order. The manager takes exactly the forms of its interface: no
    // conversions, no by-reference inputs.
    VARIANT& At(UINT i) { return m_params->rgvarg[m_params->cArgs - 1 - i]; }
    // Automation stores arguments last to first: of three, argument 0 sits at rgvarg[2] and
    // argument 2 at rgvarg[0]. This is also the index in which a client expects argError.
    UINT Position(UINT i) const { return m_params->cArgs - 1 - i; }
    short I2(UINT i)
    {
        if (At(i).vt != VT_I2)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        return At(i).iVal;
    }
    long I4(UINT i)
    {
        if (At(i).vt != VT_I4)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        return At(i).lVal;
    }
    bool Bool(UINT i)
    {
        // Only -1 and 0 are proper VARIANT_BOOL values; a C-style TRUE of 1 is answered as a type
        // mismatch.
        if (At(i).vt != VT_BOOL || (At(i).boolVal != VARIANT_TRUE && At(i).boolVal != VARIANT_FALSE))
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        return At(i).boolVal == VARIANT_TRUE;
    }
    std::string Text(UINT i)
    {
        VARIANT& v = At(i);
        if (v.vt != VT_BSTR)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        return AfxStringFromBstr(v.bstrVal).str();
    }
    template <class T>
    void Object(UINT i, T& object)
    {
        VARIANT& v = At(i);
        if (v.vt != VT_BYTEARRAY)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        VariantToObject(v, object);
    }
    VARIANT* OutVariant(UINT i)
    {
        VARIANT& v = m_params->rgvarg[m_params->cArgs - 1 - i];
        if (v.vt != (VT_BYREF | VT_VARIANT) || !v.pvarVal)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        // Releases what the client's variant still held. It also means that a member failing later
        // leaves an empty variant and not an old result.
        VariantClear(v.pvarVal);
        return v.pvarVal;
    }
    BSTR* OutBstr(UINT i)
    {
        VARIANT& v = m_params->rgvarg[m_params->cArgs - 1 - i];
        if (v.vt != (VT_BYREF | VT_BSTR) || !v.pbstrVal)
            Fail(DISP_E_TYPEMISMATCH, Position(i));
        // The old string is freed and the pointer nulled before it is handed on, so a member that
        // stops early leaves a valid null string.
        SysFreeString(*v.pbstrVal);
        *v.pbstrVal = nullptr;
        return v.pbstrVal;
    }

private:
    DISPPARAMS* m_params;
};

// Puts bytes into a variant as a byte array, spoilt as a fault kind asks.
void SetBytes(VARIANT* out, std::vector<BYTE> bytes, const std::string& fault)
{
    // Initialised without clearing, so `out` must hold nothing that needs freeing. The callers
    // pass either the result that Dispatch has initialised or a variant that OutVariant has
    // cleared.
    VariantInit(out);
    if (fault == "empty")
        return;
    if (fault == "wrongtype") {
        out->vt = VT_I4;
        out->lVal = 42;
        return;
    }
    // The size faults change the bytes before the array is made, so its bounds agree with the
    // spoilt data: 100 bytes become 0, 50 or 137.
    if (fault == "zero")
        bytes.clear();
    else if (fault == "truncated")
        bytes.resize(bytes.size() / 2);
    else if (fault == "padded")
        bytes.insert(bytes.end(), 37, BYTE(0xCC));
    // With "lbound1" the bytes are right but their indexes run from 1, which catches a client that
    // assumes a lower bound of 0.
    SAFEARRAYBOUND bound{ULONG(bytes.size()), fault == "lbound1" ? 1L : 0L};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    if (!array)
        Fail(E_OUTOFMEMORY);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    if (!bytes.empty())
        memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
    // Type and array are set last, so a failed allocation leaves the variant empty and not
    // pointing at nothing.
    out->vt = VT_BYTEARRAY;
    out->parray = array;
}

template <class T>
std::vector<BYTE> Archive(T& object)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store);
    object.Serialize(ar);
    // The archive may still hold bytes of its own until it is closed, so this comes before the
    // file is measured and copied. The vector takes a copy because the file goes at the end of the
    // function.
    ar.Close();
    return std::vector<BYTE>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

void SetBool(VARIANT* result, bool value)
{
    // A client that does not want the return value may pass null for it.
    if (!result)
        return;
    VariantInit(result);
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetText(BSTR* out, const std::string& text)
{
    // Detach gives the string up to the client, which has to free it.
    COleBstr bstr(text.c_str());
    *out = bstr.Detach();
}

// Called by the client itself: nothing may leave it either.
HRESULT STDMETHODCALLTYPE FillDeferred(EXCEPINFO* info)
{
    if (!info)
        return E_POINTER;
    try {
        if (TakeFault("Error.FillDeferred") == "throw")
            throw std::runtime_error("injected");
        // Both texts exist before either is put into `info`, so a failure in making the second
        // leaves no half-filled structure.
        COleBstr description("The citation manager reports a deferred error.");
        COleBstr source("Lorvane");
        info->bstrDescription = description.Detach();
        info->bstrSource = source.Detach();
        info->scode = E_FAIL;
        return S_OK;
    } catch (CException* e) {
        e->Delete();
        Caught("Error", "FillDeferred", 0, "no memory for its texts");
    } catch (const std::exception& e) {
        Caught("Error", "FillDeferred", 0, e.what());
    } catch (...) {
        Caught("Error", "FillDeferred", 0, "unknown");
    }
    return E_OUTOFMEMORY;
}

// ---------------------------------------------------------------- the dispatch objects

class DispatchObject : public IDispatch {
public:
    // Notes the server generation and enters the object in the counts; the destructor takes it out
    // again. `kind` is kept as a pointer, so it has to be a literal or live as long.
    explicit DispatchObject(const char* kind) : m_kind(kind), m_generation(TheState().serverGeneration)
    {
        ObjectCreated();
    }
    // The last Release ends here: nothing may leave it.
    virtual ~DispatchObject()
    {
        try {
            ObjectDestroyed(m_kind);
        } catch (const std::exception& e) {
            Caught(m_kind, "Release", 0, e.what());
        } catch (...) {
            Caught(m_kind, "Release", 0, "unknown");
        }
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is held in a local because m_refs no longer exists once the object has deleted
        // itself.
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0)
            delete this;
        return ULONG(refs);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // There are no names and no type information to ask for; a client has to know the member
    // numbers, which MemberName and Call of each class define.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* info, UINT* argError) override
    {
        try {
            return Dispatch(id, flags, params, result, info, argError);
        } catch (const std::bad_alloc&) {
            // Stands before the std::exception handler, which would catch it too. Lack of memory
            // is a plain status and is not noted as a violation.
            return E_OUTOFMEMORY;
        } catch (const std::exception& e) {
            // Failures meant for the client were answered inside Dispatch, so what arrives at this
            // point escaped a member's work or was injected by "throw". It is noted for
            // TakeViolations, then answered as an internal error.
            Caught(m_kind, nullptr, id, e.what());
        } catch (...) {
            Caught(m_kind, nullptr, id, "unknown");
        }
        // As a server's dispatch answers a failure inside a member.
        try {
            // Making the error texts can throw as well, hence a second try block with a bare
            // status as the last resort.
            return Exception(info, "The citation manager met an internal error.", false);
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

protected:
    // Null means that the object has no such member. The text does more than name it: together
    // with the object's kind it is the key of SetFault and the entry in the call log, and a name
    // beginning with "Sim" takes the member out of counting and faults.
    virtual const char* MemberName(DISPID id) const = 0;
    // Reached once the faults that precede the work are dealt with. `fault` carries what is left
    // for the member to apply to its output. Success is a plain return, failure a throw.
    virtual void Call(DISPID id, DISPPARAMS* params, VARIANT* result, const std::string& fault) = 0;

private:
    HRESULT Dispatch(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info, UINT* argError)
    {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        // The client's result counts as uninitialised memory, so it is initialised and not
        // cleared. A member that sets nothing thus answers an empty variant.
        if (result)
            VariantInit(result);
        try {
            const char* member = MemberName(id);
            if (!member)
                return DISP_E_MEMBERNOTFOUND;
            const std::string name = std::string(m_kind) + "." + member;
            std::string fault;
            // Control members skip the log, the count, the faults and the generation check, so a
            // test can still question or reset the manager through an object whose server has
            // gone.
            if (strncmp(member, "Sim", 3) != 0) {
                State& s = TheState();
                // Logged before any fault is applied, so a call that then fails appears in the log
                // and the count too.
                s.calls += (s.calls.empty() ? "" : ";") + name;
                const std::string nth = TakeNthFault();
                // Raising the generation cuts off this object along with the others, so the
                // comparison that follows answers for the failing call itself as well as for later
                // ones.
                if (nth == "disconnected")
                    ++s.serverGeneration;
                // An object of a server that has gone answers as its proxy would.
                if (m_generation != s.serverGeneration)
                    return RPC_E_DISCONNECTED;
                // The numbered fault goes first. When it throws, or the object is disconnected,
                // the member's own fault has not been taken and waits for the next call.
                ApplyCallFault(nth);
                fault = TakeFault(name);
            }
            ApplyCallFault(fault);
            Call(id, params, result, fault);
            return S_OK;
        } catch (const Failure& f) {
            if (f.hr != DISP_E_EXCEPTION) {
                if (argError && (f.hr == DISP_E_TYPEMISMATCH))
                    *argError = f.argument;
                return f.hr;
            }
            return Exception(info, f.description, f.deferred);
        } catch (CException* e) {
            // The exception was thrown by pointer and belongs to the catcher. Its text is read
            // before it is deleted.
            const CString text = e->GetErrorText();
            e->Delete();
            return Exception(info, text.str(), false);
        }
    }

    static HRESULT Exception(EXCEPINFO* info, const std::string& description, bool deferred)
    {
        if (!info)
            return DISP_E_EXCEPTION;
        // Zeroed so that strings left unset are null, since the client frees whatever strings it
        // finds.
        memset(info, 0, sizeof *info);
        info->wCode = 1001;
        // A deferred answer holds no description until the client calls the fill-in function, so a
        // client that skips this step finds no text.
        if (deferred) {
            // Across processes the stub would have to call it; the server fills it in itself.
            if (TheState().localServer)
                FillDeferred(info);
            else
                info->pfnDeferredFillIn = FillDeferred;
            return DISP_E_EXCEPTION;
        }
        info->bstrSource = COleBstr("Lorvane").Detach();
        // With an empty description only the code and the source are given, which is what
        // "dispexc-nodesc" is for.
        if (!description.empty()) {
            info->bstrDescription = COleBstr(description.c_str()).Detach();
            info->bstrHelpFile = COleBstr("Lorvane5.hlp").Detach();
            info->dwHelpContext = 4711;
        }
        return DISP_E_EXCEPTION;
    }

    // The creator owns this first reference and must release it or pass it on.
    LONG m_refs = 1;
    const char* m_kind;
    unsigned m_generation;
};

const Database* FindDatabase(const std::string& path)
{
    // The path text is compared without regard to case but is not otherwise normalised: a relative
    // and a full path to one file count as two databases.
    for (const Database& db : TheState().databases)
        if (lstrcmpiA(db.path.c_str(), path.c_str()) == 0)
            return &db;
    return nullptr;
}

// The database of a path, opened when the manager does not have it open yet.
const Database& OpenDatabase(const std::string& path)
{
    if (const Database* db = FindDatabase(path))
        return *db;
    Database db;
    std::string error;
    // On failure nothing has been added to the list, so a later call with the same path tries the
    // file again and can succeed.
    if (!LoadDatabase(path, db, error))
        Raise(error);
    TheState().databases.push_back(std::move(db));
    return TheState().databases.back();
}

// A style named without a folder is one of the manager's own styles.
std::string StylePath(const std::string& path)
{
    if (path.find_first_of("\\/:") != std::string::npos)
        return path;
    // The styles folder may not be known before the first load, when it is still to be derived
    // from the registry.
    EnsureLoaded();
    return TheState().stylesFolder + path;
}

const Record& FindRecord(const CRecordKey& key)
{
    // Opens the database when needed, so a record can be named in a file outside the manager's
    // folder. The returned reference leads into the manager's state and ends with ResetState or
    // Configure.
    const Database& db = OpenDatabase(key.m_databasePath.str());
    const Record* record = db.Find(key.m_recordId);
    if (!record)
        Raise("Record " + std::to_string(key.m_recordId) + " is not in the database \"" + db.path + "\".");
    return *record;
}

std::string FirstAuthorName(const Record& r)
{
    if (!r.authors.empty())
        return r.authors[0].surname;
    // Without an author the first word of the title stands in: "Tidal maps" gives "Tidal". A title
    // of one word is taken whole, since npos as a length means all of it.
    return r.title.substr(0, r.title.find(' '));
}

CStyledText PlainText(const std::string& text)
{
    CStyledText t;
    t.SetText(text.c_str());
    return t;
}

std::string RecordPreviewRtf(const Record& r)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}}\\f0\\fs16\n";
    // Empty fields leave no line. Values go through RtfEscape because a brace or backslash in them
    // would otherwise be read as RTF; the labels are fixed texts that need none.
    auto line = [&](const char* label, const std::string& value) {
        if (!value.empty())
            rtf += std::string("{\\b ") + label + ":} " + RtfEscape(value) + "\\par\n";
    };
    line("Reference Type", r.type);
    line("Record Number", std::to_string(r.id));
    std::string authors;
    for (const Author& a : r.authors)
        authors += (authors.empty() ? "" : "; ") + a.Inverted();
    line("Author", authors);
    line("Year", r.year);
    line("Title", r.title);
    line("Journal", r.journal);
    line("Book Title", r.bookTitle);
    line("Volume", r.volume);
    line("Issue", r.issue);
    line("Pages", r.pages);
    line("Date", r.date);
    line("Publisher", r.publisher);
    line("Place Published", r.place);
    line("Keywords", r.keywords);
    return rtf + "}\n";
}

// Searches and previews the open databases, and carries the control members from 1000 up. It has
// no fields of its own, so what one search object sets, such as a fault or a mark, holds for the
// whole process.
class SearchObject : public DispatchObject {
public:
    SearchObject() : DispatchObject("Search") {}

protected:
    const char* MemberName(DISPID id) const override
    {
        // These numbers must agree with the cases of Call. A number named here but not handled
        // there would do nothing and answer S_OK.
        switch (id) {
        case 1: return "Initialize";
        case 2: return "Search";
        case 3: return "FormatCitation";
        case 4: return "GetMarkedRecords";
        case 5: return "GetRecordPreview";
        case 1000: return "SimSetFault";
        case 1001: return "SimSetMarked";
        case 1002: return "SimReset";
        case 1003: return "SimLiveObjects";
        case 1004: return "SimCallLog";
        case 1005: return "SimFailCall";
        case 1006: return "SimCallCount";
        case 1007: return "SimTakeViolations";
        }
        return nullptr;
    }

    void Call(DISPID id, DISPPARAMS* params, VARIANT* result, const std::string& fault) override
    {
        // The databases are read at the first call and not at creation, which leaves time for
        // Configure.
        EnsureLoaded();
        switch (id) {
        case 1: {
            Arguments args(params, 0);
            // The "false" fault is a refusal without an error: the call succeeds and only its
            // answer is negative.
            SetBool(result, fault != "false");
            break;
        }
        case 2: {
            Arguments args(params, 3);
            const SearchTerm term = ParseTerm(args.Text(0));
            const std::string path = args.Text(1);
            VARIANT* out = args.OutVariant(2);
            CMatchingRecordList list;
            std::vector<const Database*> where;
            // An empty path searches all open databases, including those opened by path since the
            // start. A given path searches that database alone and opens it if needed.
            if (path.empty())
                for (const Database& db : TheState().databases)
                    where.push_back(&db);
            else
                where.push_back(&OpenDatabase(path));
            // Pointers will do for the hits, as no database is opened between this loop and the
            // copying into the list.
            std::vector<std::pair<const Database*, const Record*>> hits;
            for (const Database* db : where)
                for (const Record& r : db->records)
                    if (Matches(r, term))
                        hits.push_back({db, &r});
            // Exactly 500 hits are still listed; 501 give an empty list with the flag set, not the
            // first 500.
            if (hits.size() > 500) {
                list.m_tooManyMatches = TRUE;
            } else {
                for (const auto& [db, r] : hits) {
                    CMatchingRecord m;
                    // The key carries the full path of the database, which is what FindRecord and
                    // FindDatabase compare when the client sends it back.
                    m.m_key = CRecordKey(r->id, db->path.c_str());
                    std::string authors;
                    for (const Author& a : r->authors)
                        authors += (authors.empty() ? "" : "; ") + a.Inverted();
                    m.m_columns[MATCH_REFID] = PlainText(std::to_string(r->id));
                    m.m_columns[MATCH_AUTHOR] = PlainText(authors);
                    m.m_columns[MATCH_TITLE] = PlainText(r->title);
                    m.m_columns[MATCH_DATE] = PlainText(r->year);
                    list.Add(m);
                }
            }
            SetBytes(out, Archive(list), fault);
            break;
        }
        case 3: {
            Arguments args(params, 4);
            const short format = args.I2(0);
            CRecordKey key;
            args.Object(1, key);
            // Read for its type check alone; the text has no influence on the result.
            args.Text(2);
            VARIANT* out = args.OutVariant(3);
            const Record& r = FindRecord(key);
            std::string text;
            // For record 4 by Generator from 2099, format 0 gives "{Generator, 2099 #4}" and
            // format 1 gives "{#4}".
            if (format == 0)
                text = "{" + FirstAuthorName(r) + ", " + r.year + " #" + std::to_string(r.id) + "}";
            else if (format == 1)
                text = "{#" + std::to_string(r.id) + "}";
            else
                Fail(E_INVALIDARG, args.Position(0));
            CStyledText styled = PlainText(text);
            SetBytes(out, Archive(styled), fault);
            break;
        }
        case 4: {
            Arguments args(params, 1);
            VARIANT* out = args.OutVariant(0);
            CRecordKeyArray keys;
            // Marks name a file without its folder, so two open databases with the same file name
            // in different folders both match. A mark whose database is not open or lacks the
            // record is passed over in silence.
            for (const auto& [name, recordId] : TheState().marked)
                for (const Database& db : TheState().databases) {
                    const std::string file = db.path.substr(db.path.find_last_of('\\') + 1);
                    if (lstrcmpiA(file.c_str(), name.c_str()) == 0 && db.Find(recordId))
                        keys.Add(CRecordKey(recordId, db.path.c_str()));
                }
            SetBytes(out, Archive(keys), fault);
            break;
        }
        case 5: {
            Arguments args(params, 2);
            CRecordKey key;
            args.Object(0, key);
            VARIANT* out = args.OutVariant(1);
            // Looks only among the open databases and opens none. An unknown database or record is
            // no error: the answer is FALSE and the output stays empty.
            const Database* db = FindDatabase(key.m_databasePath.str());
            const Record* r = db ? db->Find(key.m_recordId) : nullptr;
            if (r) {
                const std::string rtf = RecordPreviewRtf(*r);
                // The RTF text goes out as bare bytes, unlike the other members' outputs, which
                // are archived objects.
                SetBytes(out, std::vector<BYTE>(rtf.begin(), rtf.end()), fault);
            }
            SetBool(result, r != nullptr);
            break;
        }
        case 1000: {
            Arguments args(params, 2);
            SetFault(args.Text(0), args.Text(1));
            break;
        }
        case 1001: {
            Arguments args(params, 1);
            const std::string records = args.Text(0);
            auto& marked = TheState().marked;
            marked.clear();
            size_t start = 0;
            while (start < records.size()) {
                // The last item needs no semicolon: "A.lqd#12;B.lqd#3" gives A.lqd with 12 and
                // B.lqd with 3. An item without "#" is skipped.
                size_t end = records.find(';', start);
                if (end == std::string::npos)
                    end = records.size();
                const std::string item = records.substr(start, end - start);
                const size_t hash = item.find('#');
                if (hash != std::string::npos)
                    marked.push_back({item.substr(0, hash), atol(item.c_str() + hash + 1)});
                start = end + 1;
            }
            break;
        }
        case 1002: {
            Arguments args(params, 0);
            ResetState();
            break;
        }
        case 1003: {
            Arguments args(params, 0);
            if (result) {
                result->vt = VT_I4;
                // At least 1, since the object being asked is itself alive.
                result->lVal = LiveObjects();
            }
            break;
        }
        case 1004: {
            Arguments args(params, 0);
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = COleBstr(TheState().calls.c_str()).Detach();
            }
            break;
        }
        case 1005: {
            Arguments args(params, 2);
            const long nth = args.I4(0);
            FailCall(nth, args.Text(1));
            break;
        }
        case 1006: {
            Arguments args(params, 0);
            if (result) {
                result->vt = VT_I4;
                result->lVal = TheState().callCount;
            }
            break;
        }
        case 1007: {
            Arguments args(params, 0);
            std::string lines;
            // The notes are taken even when the client passes no result, so such a call simply
            // discards them.
            for (const std::string& v : TakeViolations())
                lines += v + "\n";
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = COleBstr(lines.c_str()).Detach();
            }
            break;
        }
        }
    }
};

// Formats the citations of one document in steps: Initialize empties the list, AddCitation fills
// it in order, SetBibliographySetup supplies the style before or after that, Format does the work,
// and then the two Get members hand out the results. LoadOutputStyle stands apart and touches none
// of the object's fields.
class FormatObject : public DispatchObject {
public:
    FormatObject() : DispatchObject("Format") {}

protected:
    const char* MemberName(DISPID id) const override
    {
        switch (id) {
        case 1: return "Initialize";
        case 2: return "AddCitation";
        case 3: return "SetBibliographySetup";
        case 4: return "Format";
        case 5: return "GetFormattedCitation";
        case 6: return "GetBibliography";
        case 7: return "LoadOutputStyle";
        }
        return nullptr;
    }

    void Call(DISPID id, DISPPARAMS* params, VARIANT* result, const std::string& fault) override
    {
        EnsureLoaded();
        switch (id) {
        case 1: {
            Arguments args(params, 0);
            // The set-up, the style and the name of the output file survive, so a second run can
            // go from here to AddCitation and Format.
            m_citations.clear();
            m_formatted.clear();
            m_formattedDone = false;
            SetBool(result, fault != "false");
            break;
        }
        case 2: {
            Arguments args(params, 3);
            CRecordKey key;
            args.Object(0, key);
            CitationEntry entry;
            entry.databasePath = key.m_databasePath.str();
            entry.recordId = key.m_recordId;
            entry.temporaryText = args.Text(1);
            entry.adjacent = args.Bool(2);
            m_citations.push_back(entry);
            // A new citation makes the earlier results stale; both Get members refuse until Format
            // has run again.
            m_formattedDone = false;
            break;
        }
        case 3: {
            Arguments args(params, 2);
            // Set-up and style are read into locals first. If the style cannot be loaded, the
            // object keeps the pair it had and the two do not come from different calls.
            auto setup = std::make_unique<CBibliographySetup>();
            args.Object(0, *setup);
            // Only the type of this argument is checked.
            args.I2(1);
            Style style;
            std::string error;
            if (!LoadStyle(StylePath(setup->m_outputStylePath.str()), style, error))
                Raise(error);
            m_setup = std::move(setup);
            m_style = style;
            break;
        }
        case 4: {
            Arguments args(params, 0);
            if (!m_setup)
                Raise("No bibliography set-up was given before formatting.");
            // Opens all databases up front: a missing one is reported before any output is named,
            // and the list handed to FormatDocument already holds every database the citations
            // refer to.
            for (const CitationEntry& c : m_citations)
                OpenDatabase(c.databasePath);
            // The name is chosen once and later runs of the same object write to it again. Process
            // number and counter keep it apart from other managers and objects: the first one in
            // process 1234 is "Lq5Bib1234-1.rtf".
            if (m_rtfPath.empty()) {
                char folder[MAX_PATH];
                GetTempPathA(MAX_PATH, folder);
                m_rtfPath = std::string(folder) + "Lq5Bib" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(++TheState().bibliographyCounter) + ".rtf";
                TheState().writtenFiles.push_back(m_rtfPath);
            }
            std::string error;
            if (!FormatDocument(m_citations, TheState().databases, *m_setup, m_style, m_rtfPath, m_formatted,
                                error))
                Raise(error);
            m_formattedDone = true;
            break;
        }
        case 5: {
            Arguments args(params, 2);
            const short index = args.I2(0);
            VARIANT* out = args.OutVariant(1);
            if (!m_formattedDone)
                Raise("The citations have not been formatted.");
            // Counts from 0, so three results are reached by 0 to 2.
            if (index < 0 || size_t(index) >= m_formatted.size())
                Fail(DISP_E_BADINDEX, args.Position(0));
            SetBytes(out, Archive(m_formatted[size_t(index)]), fault);
            break;
        }
        case 6: {
            Arguments args(params, 1);
            BSTR* out = args.OutBstr(0);
            // Leaves after the output was cleared, so the client meets a successful call with a
            // null string.
            if (fault == "nullbstr")
                break;
            if (!m_formattedDone)
                Raise("The reference list has not been built.");
            // Answers the path of the RTF file, not its contents; the client reads the file
            // itself.
            SetText(out, m_rtfPath);
            break;
        }
        case 7: {
            Arguments args(params, 3);
            const std::string path = StylePath(args.Text(0));
            VARIANT* listOut = args.OutVariant(1);
            VARIANT* formatOut = args.OutVariant(2);
            Style style;
            std::string error;
            if (!LoadStyle(path, style, error))
                Raise(error);
            CReferenceListSettings list;
            CCitationFormatSettings format;
            ToSettings(style, list, format);
            // The fault spoils the first output only, so the client meets one bad and one good
            // result from the same call.
            SetBytes(listOut, Archive(list), fault);
            SetBytes(formatOut, Archive(format), std::string());
            break;
        }
        }
    }

private:
    std::vector<CitationEntry> m_citations;
    // Null until the first successful SetBibliographySetup, which is how Format knows that one was
    // given.
    std::unique_ptr<CBibliographySetup> m_setup;
    Style m_style;
    std::vector<CStyledText> m_formatted;
    bool m_formattedDone = false;
    std::string m_rtfPath;
};

// The manager's 45 fields; the header set names them, each reference type relabels a few.
const char* const kFieldNames[45] = {
    "Author", "Year", "Title", "Secondary Author", "Secondary Title", "Place Published", "Publisher",
    "Volume", "Number of Volumes", "Number", "Pages", "Section", "Tertiary Author", "Tertiary Title",
    "Edition", "Date", "Type of Work", "Subsidiary Author", "Short Title", "Alternate Title",
    "ISBN/ISSN", "Original Publication", "Reprint Edition", "Reviewed Item", "Custom 1", "Custom 2",
    "Custom 3", "Custom 4", "Custom 5", "Custom 6", "Accession Number", "Call Number", "Label",
    "Keywords", "Abstract", "Notes", "URL", "Author Address", "Caption", "Image", "Language",
    "Translated Author", "Translated Title", "Name of Database", "Research Notes"};

struct TypeLabels {
    const char* type;
    // Holds only the labels that differ from kFieldNames. The keys start at 1 while that array
    // starts at 0, so key 5 replaces kFieldNames[4].
    std::map<int, const char*> labels;  // field number from 1 -> label
};
// The position in this table is the index of GetSet and the id inside the set it answers; GetCount
// answers the length. Inserting a row therefore renumbers those after it.
const TypeLabels kTypes[] = {
    {"Journal Article", {{4, "Editor"}, {5, "Journal"}, {10, "Issue"}}},
    {"Book", {{4, "Series Editor"}, {5, "Series Title"}, {13, "Translator"}}},
    {"Book Section", {{4, "Editor"}, {5, "Book Title"}, {12, "Chapter"}}},
    {"Report", {{4, "Series Editor"}, {7, "Institution"}, {10, "Report Number"}}},
};

// Builds one field set: the id, the length of the name, the name, the length of the label block
// and the block, in which each label ends in a null. For two generic labels the block is "Author",
// null, "Year", null, so its length is given as 12.
std::vector<BYTE> FieldSetBytes(short id, const std::string& name, int count,
                                const std::map<int, const char*>& labels, const std::string& fault)
{
    std::string block;
    for (int i = 1; i <= count; ++i) {
        // For "Journal Article", field 5 has a label of its own, "Journal", while field 1 has none
        // and falls back to "Author".
        auto it = labels.find(i);
        block += it != labels.end() ? it->second : kFieldNames[i - 1];
        block += '\0';
    }
    std::vector<BYTE> bytes;
    auto put16 = [&](WORD v) {
        // Low byte first, so a length of 12 is stored as 12, 0 and the id -1 as two bytes of 255.
        bytes.push_back(BYTE(v));
        bytes.push_back(BYTE(v >> 8));
    };
    put16(WORD(id));
    put16(WORD(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    put16(WORD(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

class FieldListObject : public DispatchObject {
public:
    FieldListObject() : DispatchObject("FieldList") {}

protected:
    const char* MemberName(DISPID id) const override
    {
        switch (id) {
        case 4: return "GetCount";
        case 9: return "GetHeaderSet";
        case 11: return "GetSet";
        }
        return nullptr;
    }
    void Call(DISPID id, DISPPARAMS* params, VARIANT* result, const std::string& fault) override
    {
        // The members of this object answer through the return value alone, so a call without room
        // for it is refused before its arguments are looked at.
        if (!result)
            Fail(E_INVALIDARG);
        switch (id) {
        case 4: {
            Arguments args(params, 0);
            // The right answer is already an integer, so a wrong type has to be a string to be
            // noticed.
            if (fault == "wrongtype") {
                result->vt = VT_BSTR;
                result->bstrVal = COleBstr("several").Detach();
                break;
            }
            result->vt = VT_I2;
            result->iVal = short(std::size(kTypes));
            break;
        }
        case 9: {
            Arguments args(params, 0);
            // A short block is well formed, with lengths that fit its 10 labels; only the number
            // of labels is less than a client expects. The other faults spoil the finished bytes
            // in SetBytes.
            const int count = fault == "shortblock" ? 10 : 45;
            SetBytes(result, FieldSetBytes(-1, "Generic", count, {}, std::string()),
                     fault == "shortblock" ? std::string() : fault);
            break;
        }
        case 11: {
            Arguments args(params, 1);
            const short index = args.I2(0);
            if (index < 0 || size_t(index) >= std::size(kTypes))
                Fail(DISP_E_BADINDEX, args.Position(0));
            SetBytes(result, FieldSetBytes(index, kTypes[index].type, 45, kTypes[index].labels, std::string()),
                     fault);
            break;
        }
        }
    }
};

class FieldNamesObject : public DispatchObject {
public:
    FieldNamesObject() : DispatchObject("FieldNames") {}

protected:
    // With a single member, Call need not look at the number, since Dispatch has refused the
    // others by then.
    const char* MemberName(DISPID id) const override { return id == 1 ? "GetSubObject" : nullptr; }
    void Call(DISPID, DISPPARAMS* params, VARIANT* result, const std::string&) override
    {
        Arguments args(params, 0);
        if (!result)
            Fail(E_INVALIDARG);
        result->vt = VT_DISPATCH;
        // The new object's first reference passes to the client with the variant. It does not go
        // through a class factory, so no ".Create" fault applies and only the GetSubObject call is
        // counted, though the object itself counts as alive.
        result->pdispVal = new FieldListObject;
    }
};

// ---------------------------------------------------------------- class objects

template <class T>
class ClassFactory : public IClassFactory {
public:
    explicit ClassFactory(const char* kind) : m_kind(kind) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The class objects are static; registration holds them for the life of the process.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Refused before Create, so such a request is neither counted nor able to use up a fault.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        try {
            return Create(iid, out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::exception& e) {
            Caught(m_kind, "Create", 0, e.what());
        } catch (...) {
            Caught(m_kind, "Create", 0, "unknown");
        }
        return E_UNEXPECTED;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        State& s = TheState();
        if (lock) {
            ++s.locks;
            if (s.localServer)
                CoAddRefServerProcess();
        } else {
            // A lock and an object weigh the same in COM's process count, so the release of the
            // last lock can end the server just as the last object can.
            --s.locks;
            if (s.localServer && CoReleaseServerProcess() == 0 && s.onLastRelease)
                s.onLastRelease();
        }
        return S_OK;
    }

private:
    HRESULT Create(REFIID iid, void** out)
    {
        const std::string nth = TakeNthFault();
        if (nth == "disconnected") {
            // The server went away while starting; the objects it served go with it.
            ++TheState().serverGeneration;
            return CO_E_SERVER_EXEC_FAILURE;
        }
        if (nth == "eoom")
            return E_OUTOFMEMORY;
        // A creation has no EXCEPINFO to carry a description, so the "dispexc" kinds come down to
        // a plain E_FAIL. "throw" is let through to be raised further down, inside the try block
        // of CreateInstance.
        if (!nth.empty() && nth != "throw")
            return E_FAIL;
        const std::string fault = TakeFault(std::string(m_kind) + ".Create");
        if (fault == "fail")
            return CO_E_SERVER_EXEC_FAILURE;
        // The one kind that does not fail: the window comes forward and the creation goes on.
        if (fault == "activate")
            ShowMainWindow();
        if (nth == "throw" || fault == "throw")
            throw std::runtime_error("injected");
        T* object = new (std::nothrow) T;
        if (!object)
            return E_OUTOFMEMORY;
        // QueryInterface adds the client's reference and the Release after it drops the creator's.
        // If the interface is not supported, that Release destroys the object and nothing leaks.
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }

    const char* m_kind;
};

// The texts must equal those that the objects pass to DispatchObject, so that "Search.Create" and
// "Search.Release" name the same kind.
ClassFactory<SearchObject> g_searchFactory("Search");
ClassFactory<FormatObject> g_formatFactory("Format");
ClassFactory<FieldNamesObject> g_fieldNamesFactory("FieldNames");
// Zero marks a class object that is not registered.
DWORD g_cookies[3] = {};

}  // namespace

void Configure(const char* databaseFolder, const char* stylesFolder)
{
    State& s = TheState();
    s.configured = true;
    s.databaseFolder = FolderWithSlash(databaseFolder ? databaseFolder : "");
    s.stylesFolder = FolderWithSlash(stylesFolder ? stylesFolder : "");
    // The new folders are read at the next call of a search or format object. A null folder
    // becomes an empty one and does not bring back the registry setting.
    s.loaded = false;
    s.databases.clear();
}

HRESULT RegisterClassObjects(DWORD context)
{
    State& s = TheState();
    // Has to be settled before the first object exists: creation and destruction both consult it,
    // and a change in between would leave COM's process count uneven.
    s.localServer = (context & CLSCTX_LOCAL_SERVER) != 0;
    // Suspended registration keeps clients out until all three class objects are in place;
    // CoResumeClassObjects then opens them together.
    const DWORD flags = REGCLS_MULTIPLEUSE | (s.localServer ? REGCLS_SUSPENDED : 0);
    IUnknown* factories[3] = {&g_searchFactory, &g_formatFactory, &g_fieldNamesFactory};
    const CLSID* ids[3] = {&CLSID_CiteMgrSearch, &CLSID_CiteMgrFormat, &CLSID_CiteMgrFieldNames};
    for (int i = 0; i < 3; ++i) {
        const HRESULT hr = CoRegisterClassObject(*ids[i], factories[i], context, flags, &g_cookies[i]);
        if (FAILED(hr)) {
            // A failure halfway takes back those already registered; their cookies tell which.
            RevokeClassObjects();
            return hr;
        }
    }
    return s.localServer ? CoResumeClassObjects() : S_OK;
}

void RevokeClassObjects()
{
    // The host reads a reference list after the object that wrote it has gone; the files stay
    // until the manager stops serving.
    for (const std::string& file : TheState().writtenFiles)
        DeleteFileA(file.c_str());
    TheState().writtenFiles.clear();
    for (DWORD& cookie : g_cookies)
        if (cookie) {
            CoRevokeClassObject(cookie);
            // Clearing the cookie lets this function run twice, as after a failed registration,
            // without revoking anything a second time.
            cookie = 0;
        }
}

void SetServerExitCallback(void (*onLastRelease)()) { TheState().onLastRelease = onLastRelease; }

// The name is not checked against the members. A fault for one that is not called waits until
// ResetState, and a second fault for the same member replaces the first.
void SetFault(const std::string& member, const std::string& kind) { TheState().faults[member] = kind; }

void FailCall(long nth, const std::string& kind)
{
    State& s = TheState();
    // Turns the distance into an absolute count, from the calls made so far. Zero or less cancels
    // a waiting fault.
    s.failAt = nth > 0 ? s.callCount + nth : 0;
    s.failKind = kind;
}

void ResetState()
{
    // Objects outlive a reset, so the counts of objects and locks stay. The server generation
    // stays too, and an object that was disconnected remains so. Violations and the list of
    // written files are also kept, each having its own way of being emptied.
    State& s = TheState();
    s.faults.clear();
    s.marked.clear();
    s.calls.clear();
    s.callCount = 0;
    s.failAt = 0;
    s.failKind.clear();
    // Databases opened by path since are closed: a reset manager has only its folder's.
    s.loaded = false;
    s.databases.clear();
    if (s.mainWindow) {
        DestroyWindow(s.mainWindow);
        s.mainWindow = nullptr;
    }
}

long LiveObjects() { return TheState().liveObjects; }

std::vector<std::string> TakeViolations()
{
    std::vector<std::string> out;
    // The swap hands over the notes and empties the store in one step, so each is reported once.
    out.swap(TheState().violations);
    return out;
}

}  // namespace citemgr
