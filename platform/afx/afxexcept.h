// The exception family. Exceptions are thrown by pointer and deleted by the handler:
//     try { ... } catch (CException* e) { e->ReportError(); e->Delete(); }
#pragma once

#include "afxstr.h"

class CException {
public:
    virtual ~CException() = default;
    // Copies the message into buffer (at most maxChars - 1 characters and a NUL).
    // FALSE when the exception has no message of its own.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const;
    // The message as a string; empty when there is none.
    CString GetErrorText() const;
    // Shows the message (or `fallbackId`, else 61472) in a message box; answers the box's result.
    virtual int ReportError(UINT type = MB_OK, UINT fallbackId = 0) const;
    void Delete() { delete this; }
    virtual const char* GetClassName() const { return "CException"; }

protected:
    static BOOL CopyMessage(const CString& text, LPSTR buffer, UINT maxChars);
};

// Deletes an exception at the end of a scope (for handlers that may leave early).
class CExceptionDeleter {
public:
    explicit CExceptionDeleter(CException* e) : m_e(e) {}
    ~CExceptionDeleter() { if (m_e) m_e->Delete(); }
    CExceptionDeleter(const CExceptionDeleter&) = delete;
    CExceptionDeleter& operator=(const CExceptionDeleter&) = delete;
private:
    CException* m_e;
};

class CMemoryException : public CException {
public:
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "CMemoryException"; }
};

class CUserException : public CException {
public:
    // A user exception is the framework's "already told the user" signal: it has no message.
    const char* GetClassName() const override { return "CUserException"; }
};

class CNotSupportedException : public CException {
public:
    const char* GetClassName() const override { return "CNotSupportedException"; }
};

class CFileException : public CException {
public:
    enum {
        none = 0, generic = 1, fileNotFound = 2, badPath = 3, tooManyOpenFiles = 4,
        accessDenied = 5, invalidFile = 6, removeCurrentDir = 7, directoryFull = 8,
        badSeek = 9, hardIO = 10, sharingViolation = 11, lockViolation = 12, diskFull = 13,
        endOfFile = 14
    };
    CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "CFileException"; }
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
public:
    enum {
        none = 0, generic = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5,
        badClass = 6, badSchema = 7
    };
    CArchiveException(int cause = none, const char* fileName = nullptr)
        : m_cause(cause), m_strFileName(fileName) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "CArchiveException"; }

    int m_cause;
    CString m_strFileName;
};

// A failed OLE call: the status code, with the system's text for it as the message.
class COleException : public CException {
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "COleException"; }
    static SCODE Process(const CException* e);

    SCODE m_sc;
};

// An exception raised inside an automation server (DISP_E_EXCEPTION).
class COleDispatchException : public CException {
public:
    COleDispatchException(const char* description, UINT helpId, WORD code)
        : m_wCode(code), m_strDescription(description), m_dwHelpContext(helpId) {}
    // The message is the description; FALSE when the server gave none.
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "COleDispatchException"; }

    WORD m_wCode;
    SCODE m_scError = 0;
    CString m_strSource;
    CString m_strDescription;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* fileName = nullptr);
[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowOleDispatchException(WORD code, const char* description, UINT helpId = 0);

// Runs `body`, turning a std::bad_alloc into the framework's memory exception.
template <class F>
decltype(auto) AfxCatchBadAlloc(F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
