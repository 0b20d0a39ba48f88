// A dialog test's host: the add-in's settings section emptied, no recent databases, the default
// citation format read anew, and a visible top-level window that the application object gives
// as its main window from SetUp to TearDown. Needs core_app and core_settings.
#pragma once

#include <gtest/gtest.h>

#include "addinapp.h"
#include "afxwin.h"
#include "settings.h"

namespace lq5test {

class AppWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        theApp.WriteProfileString(LQ5_SECTION_QUILLSET, nullptr, nullptr);
        for (int i = 0; i < theRecentDatabases.GetSize(); ++i)
            theRecentDatabases[i].Empty();
        theDefaultCitationFormat = CProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 0);
        ASSERT_TRUE(m_main.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(0, 0, 500, 400), nullptr, 0));
        theApp.m_pMainWnd = &m_main;
    }
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
    }

    CWnd m_main;
};

}  // namespace lq5test
