// Shared by the dispatch tests and the benchmark: where the manager's samples are, and a
// control connection to the manager in either of its two forms.
#pragma once

#include "afxdisp.h"

#include <stdexcept>
#include <string>
#include <vector>

enum class Server { InProcess, OutOfProcess };

// The samples of the source tree as a Windows path ("Z:\...\samples\").
std::string SamplesFolder();

// The manager for one test: in-process it is registered in this process over the source tree's
// samples; out-of-process it is the installed local server, kept running by the control
// connection for as long as this object lives.
class ManagerSession {
public:
    explicit ManagerSession(Server server);
    ~ManagerSession();

    // The database and style folders the manager reads, with a trailing backslash.
    std::string DatabaseFolder() const { return m_databases; }
    std::string StylesFolder() const { return m_styles; }
    std::string Database(const char* name) const { return m_databases + name; }
    std::string Style(const char* name) const { return m_styles + name; }

    // No faults, no marked records, an empty call log, only the folder's databases open.
    void Reset();
    void SetFault(const char* member, const char* kind);
    void SetMarked(const char* records);
    long LiveObjects();
    // The manager's calls since the session began, "Object.Member;...".
    std::string CallLog();
    // Calls and object creations since the session began, and a fault at the n-th from now.
    long CallCount();
    void FailCall(long nth, const char* kind);
    // The exceptions that the manager's process caught and answered with an error since the
    // last take, from the local server as from this process.
    std::vector<std::string> TakeViolations();

    Server m_server;
    COleDispatchDriver m_control;

private:
    std::string m_databases, m_styles;
};
