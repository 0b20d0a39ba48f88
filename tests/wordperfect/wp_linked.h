// The add-in's objects linked into the test process and connected to the simulated WordPerfect
// as WordPerfect connects a handler, fresh for every test.
#pragma once

#include "wp_fixture.h"

#include "wphandler.h"

inline simwp::Handler LinkedHandler()
{
    simwp::Handler h;
    h.module = GetModuleHandleA(nullptr);
    h.Version = &TPHVersion;
    h.Compatibility = &TPHCompatibility;
    h.TimeStamp = &TPHTimeStamp;
    h.Entry = &TPHEntry;
    h.Exit = &TPHExit;
    h.HandleTokenValReturn = &TPHHandleTokenValReturn;
    h.ValidateToken = &TPHValidateToken;
    return h;
}

class LinkedWPTest : public WPTest {
protected:
    void SetUp() override
    {
        WPTest::SetUp();
        Reconnect();
    }
    void TearDown() override
    {
        host.Disconnect();
        WPTest::TearDown();
    }
    // After a Reset(): connects again and marks the log.
    void Reconnect()
    {
        ASSERT_EQ(host.Connect(LinkedHandler()), 1u);
        host.Notify(226);
        Mark();
    }
};
