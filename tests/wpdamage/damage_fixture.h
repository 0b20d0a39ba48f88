// Documents in a notation of the tests' own, with citations by record: "[[Citation]>" and "<]"
// a paired style's codes, "{#4}" the data code of a citation of record 4 whose stored visible
// text is its temporary text in braces, "{#4=text}" one storing "text" ("{#4=}" none), "{?}" any
// other data code; everything else is characters.
#pragma once

#include "wp_commands_fixture.h"

#include <string>
#include <vector>

// A data code of ours read as a citation; false for another kind or one that does not read.
bool ReadCitationCode(const simwp::Element& code, CCitation& out);

class DamageTest : public WPCommandTest {
protected:
    static constexpr UINT kScanDlg = 21003, kConfirmRevertDlg = 21011, kUnformatDlg = 21016, kRevertDlg = 21017;
    static constexpr UINT kFinishedSelection = 60, kFinishedDocument = 61, kCitationEdited = 22015;
    static constexpr const char* kSheet = "Bibliography Setup";

    // The temporary text of each record the documents cite (the sample database's 1 to 9).
    static std::string Temporary(long id);
    CCitation Citation(long id, const std::string& visible) const;
    std::vector<simwp::Element> Elements(const std::string& notation) const;
    // A fresh document in the notation, the insertion point at its start.
    void Open(const std::string& notation);
    // The body in the notation.
    std::string Shown() const;
    // The set-up of the registry's "Bibliography Setup", with the author-date style.
    void UseAuthorDate();
    // The dialogs every command shows answered as a writer goes on: set-up dialogs and sheets OK,
    // the busy dialog left open.
    void AnswerSetUp(lq5test::DialogDriver& driver);
};
