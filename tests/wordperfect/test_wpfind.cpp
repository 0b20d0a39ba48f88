// Find Previous / Next Unlinked Citation run by their command ids through the library, as the
// user runs them.
#include "wp_library.h"

#include "dialogdriver.h"
#include "regfixture.h"
#include "wpres.h"

namespace {

const char kPrevious[] = "Lorvane5.PrevUnlinked";
const char kNext[] = "Lorvane5.NextUnlinked";

class FindUnlinked : public LibraryWPTest {
protected:
    void SetUp() override
    {
        lq5test::DeleteRegSection("Quillset");
        LibraryWPTest::SetUp();
    }
    lq5test::RegistrySnapshot m_saved{std::string(lq5test::kProfileKey) + "\\Quillset"};
};

TEST_F(FindUnlinked, FindUnlinkedSelectsDelimitedTextThatIsNoCitation)
{
    struct Case {
        const char* name;
        const char* document;
        const char* command;
        const char* selected;  // "" when nothing is left selected
    };
    // The documents write the delimiters "{" and "}" as "(" and ")" (braces are data codes in
    // the notation).
    const Case cases[] = {
        {"previous: the nearest", "(Smith) text (Jones) ", kPrevious, "{Jones}"},
        {"previous: a citation's text is passed over", "(A) x [[Citation]>(B)<]{EAF6:2} y", kPrevious, "{A}"},
        {"previous: a right delimiter alone", "Smith) text ", kPrevious, "}"},
        {"next: the nearest", "(Smith) text (Jones)", kNext, "{Smith}"},
        {"next: the reference list is passed over", "[[RefList]>(R)<] (N)", kNext, "{N}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc().Load(c.document);
        for (simwp::Element& e : doc().items) {
            if (e.kind == simwp::Element::Char && (e.ch == '(' || e.ch == ')'))
                e.ch = e.ch == '(' ? '{' : '}';
        }
        doc().pos = c.command == std::string(kPrevious) ? doc().items.size() : 0;
        EXPECT_EQ(Run(c.command), 1u);
        EXPECT_EQ(doc().Text(doc().SelStart(), doc().SelEnd()), c.selected);
        EXPECT_TRUE(doc().screenUpdate);
    }
}

TEST_F(FindUnlinked, FindUnlinkedUsesTheDocumentsDelimitersAndReportsAFailure)
{
    lq5test::SetRegString("Quillset", "Left Delimiter", "<<");
    lq5test::SetRegString("Quillset", "Right Delimiter", ">>");
    doc().Load("(no) ((stored)) <<registry>> ");
    doc().pos = doc().items.size();
    Run(kPrevious);
    EXPECT_EQ(doc().Text(doc().SelStart(), doc().SelEnd()), "<<registry>>");

    // Delimiters stored in the document win over the registry's.
    StoreSettings({"", "((", "))", "", ""});
    doc().anchor = -1;
    doc().pos = doc().items.size();
    Run(kPrevious);
    EXPECT_EQ(doc().Text(doc().SelStart(), doc().SelEnd()), "((stored))");

    lq5test::DialogDriver driver;
    driver.Expect(lq5test::Box(IDS_WP_INVALID_PARAMETER).Press(IDOK));
    host.Inject(33186, 1, -95);
    Run(kPrevious);  // reported, never thrown to WordPerfect
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_TRUE(doc().screenUpdate);
}

}  // namespace
