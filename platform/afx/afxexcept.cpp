/*
 * Turns exceptions into message text and throws them. Each type with a message overrides
 * GetErrorMessage; GetErrorText calls it with a local buffer, and ReportError shows the outcome or
 * a fallback string. Texts come from the system's message table, the string resources or the
 * automation server's description. The AfxThrow functions allocate the exception on the heap, so
 * whoever catches it must call Delete().
 */
#include "afxexcept.h"

#include "afxapp.h"
#include "afxres.h"

#include <new>

BOOL CException::CopyMessage(const CString& text, LPSTR buffer, UINT maxChars)
{
    // With no room even for the NUL nothing is written. Otherwise the copy is cut to fit and still
    // counts as success: maxChars 4 turns "abcdef" into "abc".
    if (!buffer || maxChars == 0)
        return FALSE;
    lstrcpynA(buffer, text, int(maxChars));
    return TRUE;
}

// The answer for types without a message. The outputs are still set, so a caller that ignores
// FALSE reads an empty string and help context 0.
BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    if (buffer && maxChars)
        *buffer = '\0';
    return FALSE;
}

CString CException::GetErrorText() const
{
    // Messages are short; a message longer than this is cut, as the framework's are.
    char buffer[1024];
    if (!GetErrorMessage(buffer, sizeof buffer, nullptr))
        return CString();
    return CString(buffer);
}

int CException::ReportError(UINT type, UINT fallbackId) const
{
    CString text = GetErrorText();
    // An empty text covers both a FALSE answer and a blank message. A CUserException would
    // therefore show the fallback, which is why AfxInitDialogWindow does not report it.
    if (text.IsEmpty())
        text.LoadString(fallbackId ? fallbackId : AFX_IDS_UNKNOWN_ERROR);
    return AfxMessageBox(text, type);
}

BOOL CMemoryException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    CString text;
    text.LoadString(AFX_IDS_MEMORY_EXCEPTION);
    return CopyMessage(text, buffer, maxChars);
}

namespace {
CString FileNameOrUnnamed(const CString& name)
{
    if (!name.IsEmpty())
        return name;
    CString unnamed;
    unnamed.LoadString(AFX_IDS_UNNAMED_FILE);
    return unnamed;
}
}  // namespace

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    CString text;
    // The default of -1 and ERROR_SUCCESS carry no system text, so they go straight to the generic
    // message with the file name. The text never depends on m_cause.
    if (m_lOsError > 0) {
        char* system = nullptr;
        // The system allocates the buffer and stores its address in `system`, hence the cast and
        // the LocalFree. Inserts are ignored because some system texts contain %1 and no arguments
        // are supplied.
        if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, DWORD(m_lOsError), 0, reinterpret_cast<LPSTR>(&system), 0, nullptr)) {
            text = system;
            LocalFree(system);
            // System messages end in a line break, which would show in the message box.
            text.TrimRight();
        }
    }
    if (text.IsEmpty())
        AfxFormatString1(text, AFX_IDP_FILE_GENERIC, FileNameOrUnnamed(m_strFileName));
    return CopyMessage(text, buffer, maxChars);
}

// Folds system codes into the causes of CFileException; several may share one, as ERROR_DISK_FULL
// and ERROR_HANDLE_DISK_FULL both give diskFull (13). Anything unlisted, including the default -1,
// becomes generic. directoryFull and hardIO are never answered.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return generic;
    }
}

BOOL CArchiveException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    UINT id = 0;
    switch (m_cause) {
    case endOfFile: id = AFX_IDP_ARCH_ENDOFFILE; break;
    case badClass: id = AFX_IDP_ARCH_BADCLASS; break;
    case badSchema: id = AFX_IDP_ARCH_BADSCHEMA; break;
    // Causes without a text of their own, such as readOnly or badIndex, share the generic file
    // message.
    default: id = AFX_IDP_FILE_GENERIC; break;
    }
    CString text;
    AfxFormatString1(text, id, FileNameOrUnnamed(m_strFileName));
    return CopyMessage(text, buffer, maxChars);
}

BOOL COleException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    if (helpContext)
        *helpContext = 0;
    char* system = nullptr;
    if (!FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                            FORMAT_MESSAGE_IGNORE_INSERTS,
                        nullptr, DWORD(m_sc), 0, reinterpret_cast<LPSTR>(&system), 0, nullptr)) {
        // The system has no text for this status; the base version empties the buffer and answers
        // FALSE, so ReportError uses its fallback.
        return CException::GetErrorMessage(buffer, maxChars, helpContext);
    }
    CString text(system);
    LocalFree(system);
    text.TrimRight();
    return CopyMessage(text, buffer, maxChars);
}

// Maps an exception to the status a COM caller can receive. The dispatch types are siblings, not
// derived from each other, so the order of the tests does not matter. A null pointer fails every
// cast and gives E_UNEXPECTED.
SCODE COleException::Process(const CException* e)
{
    if (auto ole = dynamic_cast<const COleException*>(e))
        return ole->m_sc;
    if (dynamic_cast<const CMemoryException*>(e))
        return E_OUTOFMEMORY;
    if (dynamic_cast<const COleDispatchException*>(e))
        return DISP_E_EXCEPTION;
    return E_UNEXPECTED;
}

BOOL COleDispatchException::GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext) const
{
    // Set before the description is checked, so the help context is delivered even when the answer
    // is FALSE.
    if (helpContext)
        *helpContext = m_dwHelpContext;
    if (m_strDescription.IsEmpty()) {
        if (buffer && maxChars)
            *buffer = '\0';
        return FALSE;
    }
    return CopyMessage(m_strDescription, buffer, maxChars);
}

void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
// The cause is not derived from osError here; a caller holding only a system code can get it from
// OsErrorToException.
void AfxThrowFileException(int cause, LONG osError, const char* fileName)
{
    throw new CFileException(cause, osError, fileName);
}
void AfxThrowArchiveException(int cause, const char* fileName) { throw new CArchiveException(cause, fileName); }
void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
void AfxThrowOleDispatchException(WORD code, const char* description, UINT helpId)
{
    // The constructor takes its arguments in another order than this function. Source and help
    // file stay empty and m_scError stays 0.
    throw new COleDispatchException(description, helpId, code);
}
