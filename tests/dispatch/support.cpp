/*
 * Builds the Windows path of the samples and gives tests a control connection to the manager. The
 * session's constructor picks the folders, creates one dispatch object and resets the manager. The
 * other methods send numbered control calls, 1000 to 1007, through that same object, so they work
 * only while it is connected. The destructor resets again, releases the object and, in-process,
 * withdraws the class registration last.
 */
#include "support.h"

#include "citemgr.h"
#include "citemgrclsid.h"

#include <cstdio>

std::string SamplesFolder()
{
    // A source folder /src/lq gives Z:\src\lq\samples\, because the loop turns the slashes of the
    // added suffix as well.
    std::string path = std::string("Z:") + LQ5_SOURCE_DIR + "/samples/";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

ManagerSession::ManagerSession(Server server) : m_server(server)
{
    if (server == Server::InProcess) {
        m_databases = SamplesFolder() + "databases\\";
        m_styles = SamplesFolder() + "styles\\";
        // Configuration and registration come before CreateDispatch below, which can reach the
        // in-process manager only once its class object is registered.
        citemgr::Configure(m_databases.c_str(), m_styles.c_str());
        citemgr::RegisterClassObjects(CLSCTX_INPROC_SERVER);
    } else {
        m_databases = "C:\\Program Files\\Lorvane 5\\Database\\";
        m_styles = "C:\\Program Files\\Lorvane 5\\Styles\\";
    }
    COleException error;
    if (!m_control.CreateDispatch(CLSID_CiteMgrSearch, &error))
    {
        char code[16];
        snprintf(code, sizeof code, "0x%08lX", error.m_sc);
        throw std::runtime_error(std::string("the citation manager cannot be created: ") + code + " " +
                                 error.GetErrorText().str());
    }
    // A local server can outlive the session before this one, so the faults, marks and call log it
    // may still hold are cleared first.
    Reset();
}

ManagerSession::~ManagerSession()
{
    // An exception that left a destructor would end the program, so a manager that no longer
    // answers the reset is ignored here.
    try {
        Reset();
    } catch (CException* e) {
        e->Delete();
    }
    m_control.ReleaseDispatch();
    if (m_server == Server::InProcess)
        citemgr::RevokeClassObjects();
}

void ManagerSession::Reset()
{
    m_control.InvokeHelper(1002, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void ManagerSession::SetFault(const char* member, const char* kind)
{
    m_control.InvokeHelper(1000, DISPATCH_METHOD, VT_EMPTY, nullptr,
                           reinterpret_cast<const BYTE*>(VTS_BSTR VTS_BSTR), member, kind);
}

void ManagerSession::SetMarked(const char* records)
{
    m_control.InvokeHelper(1001, DISPATCH_METHOD, VT_EMPTY, nullptr, reinterpret_cast<const BYTE*>(VTS_BSTR),
                           records);
}

long ManagerSession::LiveObjects()
{
    long live = 0;
    m_control.InvokeHelper(1003, DISPATCH_METHOD, VT_I4, &live, reinterpret_cast<const BYTE*>(VTS_NONE));
    return live;
}

std::string ManagerSession::CallLog()
{
    CString log;
    m_control.InvokeHelper(1004, DISPATCH_METHOD, VT_BSTR, &log, reinterpret_cast<const BYTE*>(VTS_NONE));
    return log.str();
}

long ManagerSession::CallCount()
{
    long count = 0;
    m_control.InvokeHelper(1006, DISPATCH_METHOD, VT_I4, &count, reinterpret_cast<const BYTE*>(VTS_NONE));
    return count;
}

void ManagerSession::FailCall(long nth, const char* kind)
{
    m_control.InvokeHelper(1005, DISPATCH_METHOD, VT_EMPTY, nullptr,
                           reinterpret_cast<const BYTE*>(VTS_I4 VTS_BSTR), nth, kind);
}

std::vector<std::string> ManagerSession::TakeViolations()
{
    CString lines;
    m_control.InvokeHelper(1007, DISPATCH_METHOD, VT_BSTR, &lines, reinterpret_cast<const BYTE*>(VTS_NONE));
    std::vector<std::string> out;
    const std::string text = lines.str();
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
    }
    return out;
}
