// What the walk tests share: the simulated Word as this process, the simulated citation
// manager registered in it over the sample databases, the add-in's registry section emptied,
// the fixture documents of data/, and the citations a walk left read back from the document.
#pragma once

#include <gtest/gtest.h>

#include "citation.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "simword.h"
#include "support.h"

#include <memory>
#include <string>
#include <vector>

namespace walktest {

class WalkTest : public lq5test::RegistryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    simword::Host& host = simword::Host::Get();
    simword::Document& doc() { return host.doc; }

    // Opens data/<name> as the document.
    void Open(const char* name);
    std::string Text(int story = simword::kMain) const { return host.doc.Render(story); }
    // Selects the n-th (from 0) occurrence of the visible text in the current story.
    void Select(const std::string& text, int n = 0);
    // The insertion point just after the visible text.
    void PlaceAfter(const std::string& text);
    std::string Saved() const { return host.doc.SaveRtf(); }

    // Every readable citation of a story in document order, decoded from its ADDIN field.
    std::vector<CCitation> Citations(int story = simword::kMain);
    std::string Database(const char* name) const { return m_manager->Database(name); }

    std::unique_ptr<ManagerSession> m_manager;
    lq5test::DialogDriver driver;
};

// The fixture documents' folder as a Windows path.
std::string DataFolder();
// Presses Esc for the thread's focus window as the keyboard would (a key-down in the queue).
void PostEscape();

}  // namespace walktest
