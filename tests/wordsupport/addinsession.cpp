/*
 * Drives one load of the add-in library through the simulated Word: Start loads and opens it, Run
 * calls an export, and Stop unloads it, then asks Windows whether the module has really gone.
 */
#include "addinsession.h"

#include "winepath.h"

namespace wordtest {

std::string AddinSession::Path() { return lq5test::WinePath(LQ5WD32_PATH); }

void AddinSession::Start(short documentId)
{
    // A failed load leaves Start here, so wdAutoOpen is not called without a library.
    ASSERT_TRUE(Load()) << "LoadLibrary " << Path() << ": error " << GetLastError();
    EXPECT_EQ(Open(documentId), 1) << "wdAutoOpen";
}

void AddinSession::Stop()
{
    if (!m_library.Module())
        return;
    m_library.Unload();
    // What the library keeps between commands lives as long as it is loaded.
    EXPECT_EQ(GetModuleHandleA("Lq5wd32.wll"), nullptr) << "the library is still loaded";
}

short AddinSession::Open(short documentId)
{
    EXPECT_NE(m_library.Module(), nullptr) << "the library is not loaded";
    return m_library.Open(documentId);
}

void AddinSession::Run(const char* command)
{
    EXPECT_TRUE(m_library.Run(command)) << "the add-in has no export " << command;
}

}  // namespace wordtest
