// The simulated citation manager. The same objects serve in-process (tests register the class
// objects in their own process) and from the local server Lq5CiteMgr.exe.
//
// Control members for tests, on the search object (not part of the manager's interface):
//   1000 SimSetFault(BSTR member, BSTR kind)  the next call of member fails as kind says
//   1001 SimSetMarked(BSTR records)           "Name.lqd#12;Other.lqd#3": the marked records
//   1002 SimReset()                           no faults, no marked records, an empty call log,
//                                             only the database folder's databases open
//   1003 SimLiveObjects() -> I4               objects alive in the manager
//   1004 SimCallLog() -> BSTR                 "Format.Initialize;Format.AddCitation;...": every
//                                             call since the reset, creation not included
//   1005 SimFailCall(I4 n, BSTR kind)         the n-th call or creation from now fails as kind
//                                             says ("disconnected": the server goes away)
//   1006 SimCallCount() -> I4                 calls and creations since the reset
//   1007 SimTakeViolations() -> BSTR          TakeViolations() of the manager's process, one a
//                                             line
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace citemgr {

// Where the manager finds its databases (every .lqd opened at start) and styles. Without a
// call, the folders come from "Application Pathname" in the registry: the folders Database\ and
// Styles\ beside it.
void Configure(const char* databaseFolder, const char* stylesFolder);

// Registers the three class objects for this process (REGCLS_MULTIPLEUSE).
HRESULT RegisterClassObjects(DWORD context);
void RevokeClassObjects();

// For the local server: called when the last object or lock goes.
void SetServerExitCallback(void (*onLastRelease)());

// Faults, as the control member sets them. Members are "Search.Create", "Search.Initialize",
// "Search.Search", "Format.GetBibliography", "FieldList.GetHeaderSet", ...; kinds are
// "fail" and "activate" (creation), "false", "dispexc", "dispexc-nodesc", "dispexc-deferred", "efail", "eoom",
// "empty", "wrongtype", "zero", "truncated", "padded", "lbound1", "shortblock", "nullbstr" and
// "throw"; "Search.Release", "Format.Release", ... take "throw" alone, at an object's last
// Release, and so does "Error.FillDeferred", in the fill-in of a deferred error.
void SetFault(const std::string& member, const std::string& kind);
// The n-th call or object creation from now on (whatever its member) fails: "efail", "eoom",
// "dispexc..." as for SetFault, or "disconnected", which ends the server that answered: the call
// answers RPC_E_DISCONNECTED, and so does every later call of an object it served (a creation
// answers E_FAIL, E_OUTOFMEMORY or, disconnected, CO_E_SERVER_EXEC_FAILURE). Control members
// are not counted.
void FailCall(long nth, const std::string& kind);
void ResetState();
long LiveObjects();
// The exceptions that reached an entry of the manager's objects since the last call: each was
// answered with an automation error instead (kind "throw" of SetFault and FailCall injects one).
std::vector<std::string> TakeViolations();

}  // namespace citemgr
