// The add-in's commands run in the simulated WordPerfect against the simulated citation manager
// in this process, with the add-ins' registry settings put back after each test.
#pragma once

#include "wp_linked.h"

#include "../dispatch/support.h"

#include "addinapp.h"
#include "citation.h"
#include "dialogdriver.h"
#include "matchingrecord.h"
#include "regfixture.h"
#include "settings.h"
#include "wpdatacode.h"
#include "wpdocument.h"

#include <memory>
#include <string>
#include <vector>

class WPCommandTest : public LinkedWPTest {
protected:
    static constexpr UINT kProgressDialog = 21007;
    static constexpr UINT kBusyDialog = 21015;

    // As the add-in's load does: the grid class, the rich edit library, the styled-text engine.
    static void SetUpTestSuite() { ASSERT_TRUE(theApp.InitInstance()); }
    static void TearDownTestSuite() { theApp.ExitInstance(); }

    void SetUp() override
    {
        LinkedWPTest::SetUp();
        theApp.SetRegistryKey("Ombrelle");
        theApp.SetProfileName("Lorvane 5");
        lq5test::DeleteRegSection("Quillset");
        theApp.WriteProfileString(LQ5_SECTION_RECENT_SEARCHES, nullptr, nullptr);
        for (int i = 0; i < theRecentSearches.GetSize(); ++i)
            theRecentSearches[i].Empty();
        for (int i = 0; i < theRecentDatabases.GetSize(); ++i)
            theRecentDatabases[i].Empty();
        theDefaultCitationFormat = CProfileInt(LQ5_SECTION_QUILLSET, "Default Citation Format", 0);
        theLastSearch.m_database.Empty();
        theLastSearch.m_text.Empty();
        theLastSearch.m_results.RemoveAll();
        manager = std::make_unique<ManagerSession>(Server::InProcess);
    }
    void TearDown() override
    {
        manager.reset();
        LinkedWPTest::TearDown();
    }

    // The citations of the body in document order.
    std::vector<CCitation> Citations()
    {
        std::vector<CCitation> out;
        theWPDocument.MoveToDocumentStart();
        theWPAPI.SetFindInSelection(FALSE);
        CCitation citation;
        while (theWPDocument.ReadDataObject(WP_DATA_KIND_CITATION, citation)) {
            out.push_back(citation);
            citation = CCitation();
        }
        return out;
    }
    std::string Database(const char* name) const { return manager->Database(name); }

    lq5test::RegistrySnapshot m_saved{std::string(lq5test::kProfileKey) + "\\Quillset"};
    lq5test::RegistrySnapshot m_savedDatabases{std::string(lq5test::kProfileKey) + "\\" LQ5_SECTION_RECENT_DATABASES};
    std::unique_ptr<ManagerSession> manager;
};
