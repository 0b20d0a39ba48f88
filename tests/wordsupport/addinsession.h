// The built add-in library as Word holds it in this process (which links the simulated Word):
// loaded with LoadLibrary, started with wdAutoOpen, its commands run by the export names Word
// uses. Every call into it goes through the simulated Word's stack-checked __stdcall call, so a
// convention mismatch is a host violation that the fixtures report.
#pragma once

#include <gtest/gtest.h>

#include "simword.h"

#include <string>

namespace wordtest {

class AddinSession {
public:
    // Loads the library (FALSE when it does not load).
    bool Load() { return m_library.Load(Path()); }
    // Loads the library and runs wdAutoOpen with `documentId`: a Word session begins.
    void Start(short documentId = 0);
    // wdAutoRemove and unload: the session ends.
    void Stop();
    // wdAutoOpen again (the result it answers), as a Word of another version would start it.
    short Open(short documentId = 0);
    // Runs a command export; a missing export fails the test.
    void Run(const char* command);
    HMODULE Module() const { return m_library.Module(); }

    // The build's Lq5wd32.wll.
    static std::string Path();

private:
    simword::AddinLibrary m_library;
};

}  // namespace wordtest
