// What the insert-command tests share: the simulated Word as this process, the simulated citation
// manager (in this process or as its installed local server), the add-in's own registry section
// emptied, and the citations a command wrote read back from the document.
#pragma once

#include "citemgrdispatch.h"
#include "wordfixture.h"

#include <string>
#include <vector>

namespace inserttest {

// One citation as the document holds it: the raw archive bytes and what they read as.
struct WrittenCitation {
    std::vector<BYTE> archive;
    CCitation citation;
};

class InsertTest : public wordtest::WordTest {
protected:
    explicit InsertTest(Server server = Server::InProcess) : WordTest(server) {}
    void SetUp() override;

    // The main text as plain text; Word's paragraph marks as "\n".
    void SetText(const std::string& text) { doc().SetText(simword::kMain, text); }
    // Selects the n-th (from 0) occurrence of the visible text.
    void Select(const std::string& text, int n = 0)
    {
        wordtest::SelectShown(doc(), simword::kMain, text, n);
    }
    void SelectRange(long start, long end) { doc().Select(start, end); }

    // Every citation of the main text in document order, decoded from its ADDIN field.
    std::vector<WrittenCitation> Written();
    // The citation that the manager makes of the record for the text (m_citationFormat, the
    // temporary text from format 0).
    CCitation Expected(const CRecordKey& key, const char* text);
    // The default citation format the add-in was started with.
    int m_citationFormat = 0;
    // Checks each written citation against the manager's, record by record: a version-2 archive
    // whose record, formatted text and temporary text are the manager's.
    void ExpectCitations(const std::vector<std::pair<CRecordKey, std::string>>& records);

    // No faults and no marked records in the manager.
    void ResetManager();
    // Recall Last Search shows the stored search (its text and number of records) without
    // searching again; the dialog is cancelled, the manager reset.
    void ExpectLastSearch(const char* text, int records);

    CRecordKey Key(const char* database, long id) const { return CRecordKey(id, Database(database).c_str()); }
    // The database of 600 generated records (opened only when named).
    std::string LargeDatabase() const;
};

using wordtest::FindGrid;
using wordtest::PressKey;
using wordtest::Pump;

}  // namespace inserttest
