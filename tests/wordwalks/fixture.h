// What the walk tests share: the simulated Word as this process, the simulated citation
// manager registered in it over the sample databases, the add-in's registry section emptied,
// the fixture documents of data/, and the citations a walk left read back from the document.
#pragma once

#include "wordfixture.h"

#include <string>
#include <vector>

namespace walktest {

class WalkTest : public wordtest::WordTest {
protected:
    void SetUp() override;

    // Opens data/<name> as the document.
    void Open(const char* name);
    // Selects the n-th (from 0) occurrence of the visible text in the current story.
    void Select(const std::string& text, int n = 0)
    {
        wordtest::SelectShown(doc(), doc().current, text, n);
    }
    // The insertion point just after the visible text.
    void PlaceAfter(const std::string& text);

    // Every readable citation of a story in document order, decoded from its ADDIN field.
    std::vector<CCitation> Citations(int story = simword::kMain)
    {
        return wordtest::ReadCitations(doc(), story);
    }
};

// The fixture documents' folder as a Windows path.
inline std::string DataFolder() { return wordtest::DataFolder("wordwalks"); }
// Presses Esc for the thread's focus window as the keyboard would (a key-down in the queue).
void PostEscape();

}  // namespace walktest
