/*
 * Turns a short text notation into the elements of a simulated document and back, so that a test
 * can write and compare whole documents as strings. Open parses the notation through Elements,
 * which builds each citation's data code with Citation, and Shown walks the body and uses
 * ReadCitationCode to name the record in each code. Open replaces the document, so bookmarks,
 * style contents and a selection have to be set after it.
 */
#include "damage_fixture.h"

#include "storedsetup.h"

#include <afxarch.h>

using namespace lq5test;

namespace {
constexpr uint16_t kTag = 0xEAF6;
constexpr WORD kCitationKind = 0x8000;
}  // namespace

bool ReadCitationCode(const simwp::Element& code, CCitation& out)
{
    if (code.kind != simwp::Element::DataCode || code.Tag() != kTag)
        return false;
    try {
        // The memory file works on this copy, which is declared first so that it outlives both the
        // file and the archive.
        std::vector<uint8_t> copy = code.Payload();
        CMemFile file(copy.data(), UINT(copy.size()));
        CArchive ar(&file, CArchive::load);
        WORD kind = 0;
        ar >> kind;
        // The kind is the first two payload bytes, low byte first: 01 80 reads as 0x8001 and is
        // refused before anything is written to `out`.
        if (kind != kCitationKind)
            return false;
        out.Serialize(ar);
        return true;
    } catch (CException* x) {
        // A payload that ends too early makes the archive throw; MFC exceptions caught by pointer
        // are freed with Delete. `out` may be partly filled by then.
        x->Delete();
        return false;
    }
}

std::string DamageTest::Temporary(long id)
{
    static const char* const kTexts[] = {"",           "Turing, 1936 #1", "Turing, 1950 #2", "Shannon, 1948 #3",
                                         "Codd, 1970 #4", "Dijkstra, 1968 #5", "Dijkstra #6", "Knuth #7",
                                         "Knuth #8",    "Knuth #9"};
    return id >= 1 && id <= 9 ? kTexts[id] : "#" + std::to_string(id);
}

CCitation DamageTest::Citation(long id, const std::string& visible) const
{
    return CCitation(CStyledText(visible.c_str()), CRecordKey(id, Database("Computing.lqd").c_str()),
                     CStyledText(Temporary(id).c_str()));
}

std::vector<simwp::Element> DamageTest::Elements(const std::string& notation) const
{
    std::vector<simwp::Element> out;
    for (size_t i = 0; i < notation.size(); ++i) {
        simwp::Element e;
        if (notation.compare(i, 2, "[[") == 0) {
            const size_t close = notation.find("]>", i);
            e.kind = simwp::Element::StyleOn;
            // The style name keeps its own brackets: for "[[Citation]>" at 0, `close` is 10 and
            // the ten characters from 1 are "[Citation]".
            e.SetStyle(notation.substr(i + 1, close - i));
            i = close + 1;
        } else if (notation.compare(i, 2, "<]") == 0) {
            e.kind = simwp::Element::StyleOff;
            ++i;
        } else if (notation.compare(i, 3, "{?}") == 0) {
            e.kind = simwp::Element::DataCode;
            e.SetTag(kTag);
            // These bytes read as kind 0x1234, so Shown gives "{?}" back.
            e.Payload() = {0x34, 0x12};
            i += 2;
        } else if (notation.compare(i, 2, "{#") == 0) {
            const size_t close = notation.find('}', i);
            const std::string code = notation.substr(i + 2, close - i - 2);
            const size_t equals = code.find('=');
            const long id = std::stol(code.substr(0, equals));
            // "4" stores "{Codd, 1970 #4}", "4=(C)" stores "(C)", and "5=" stores empty text. The
            // text can't contain "}", which ends the code.
            const std::string visible = equals == std::string::npos ? "{" + Temporary(id) + "}" : code.substr(equals + 1);
            e.kind = simwp::Element::DataCode;
            e.SetTag(kTag);
            e.Payload() = CitationPayload(Citation(id, visible));
            i = close;
        } else {
            e.ch = notation[i];
        }
        out.push_back(e);
    }
    return out;
}

void DamageTest::Open(const std::string& notation)
{
    simwp::Document fresh;
    // Only the settings carry over from the previous document.
    fresh.settings = doc().settings;
    doc() = fresh;
    const std::vector<simwp::Element> elements = Elements(notation);
    doc().AddStylesOf(elements);
    if (!doc().HasStyle("[Citation]"))
        doc().styles.push_back("[Citation]");
    doc().Insert(0, elements);
    doc().pos = 0;
    doc().anchor = -1;
}

std::string DamageTest::Shown() const
{
    std::string out;
    for (const simwp::Element& e : host.doc.items) {
        switch (e.kind) {
        case simwp::Element::Char: out += e.ch; break;
        case simwp::Element::StyleOn: out += "[" + e.Style() + ">"; break;
        case simwp::Element::StyleOff: out += "<]"; break;
        case simwp::Element::DataCode: {
            CCitation c;
            // The stored visible text is left out, so "{#5=}" comes back as "{#5}".
            const std::string code = ReadCitationCode(e, c) ? "{#" + std::to_string(c.m_record.m_recordId) + "}" : "{?}";
            out += code;
            break;
        }
        }
    }
    return out;
}

void DamageTest::UseAuthorDate() { StoreBibliographySetup(manager->Style("Author-Date.lqs")); }

void DamageTest::AnswerSetUp(DialogDriver& driver)
{
    driver.OnDialog(kBusyDialog, [](DialogHandle d) { d.KeepOpen(); });
    driver.OnDialog(kScanDlg, [](DialogHandle d) { d.Ok(); });
    driver.OnDialog(kUnformatDlg, [](DialogHandle d) {
        d.SelectCombo(1038, 0);
        d.Ok();
    });
    driver.OnDialog(kRevertDlg, [](DialogHandle d) { d.Ok(); });
    driver.OnDialog(std::string(kSheet), [](DialogHandle d) { d.Ok(); });
}
