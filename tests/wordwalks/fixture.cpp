/*
 * Starts the host, then the manager, then the add-in before each test, and gives the tests their
 * steps to open a document, place the insertion point and queue an Esc.
 */
#include "fixture.h"

#include "settings.h"

namespace walktest {

void WalkTest::SetUp()
{
    StartHost();
    StartManager();
    StartAddin();
}

void WalkTest::Open(const char* name)
{
    std::string error;
    ASSERT_TRUE(doc().LoadRtfFile(DataFolder() + name, &error)) << name << ": " << error;
}

void WalkTest::PlaceAfter(const std::string& text)
{
    Select(text);
    const long end = doc().Cur().SelEnd();
    doc().Select(end, end);
}

void PostEscape()
{
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
}

}  // namespace walktest
