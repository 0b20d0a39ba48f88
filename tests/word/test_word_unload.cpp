// The library loaded, started, used and unloaded by the simulated Word hundreds of times in one
// process, as Word does when the writer turns the add-in off and on: each unload takes away
// everything the load made.
#include "word_fixture.h"

#include "addinsession.h"
#include "regfixture.h"
#include "unloadcheck.h"
#include "ugctrl.h"

namespace {

using lq5test::kUnloadCycles;
using lq5test::kUnloadWarmUp;

class Unload : public WordTest {
protected:
    lq5test::RegistrySnapshot m_registry{lq5test::kProfileKey};
};

TEST_F(Unload, EveryUnloadTakesAwayWhatTheLoadMade)
{
    lq5test::DeleteRegSection("Quillset");
    lq5test::UnloadFootprint early;
    for (int cycle = 0; cycle < kUnloadCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        wordtest::AddinSession session;
        session.Start(3);
        const HMODULE module = session.Module();
        ASSERT_NE(module, nullptr);
        doc().SetText(simword::kMain, "x [a] y\n");
        session.Run("LQ5FindNextUnlinkedCitation");
        const auto& s = host.doc.Cur();
        EXPECT_EQ(host.doc.VisibleText(host.doc.current, s.SelStart(), s.SelEnd()), "[a]");
        session.Stop();  // also: the module is gone
        ASSERT_EQ(GetModuleHandleA("Lq5wd32.wll"), nullptr);
        lq5test::ExpectNoClassOf(module, {UG_WINDOW_CLASS, "paige"});
        host.registrations.clear();
        host.log.clear();
        if (cycle + 1 == kUnloadWarmUp)
            early = lq5test::MeasureFootprint();
    }
    lq5test::ExpectNoGrowth(early, lq5test::MeasureFootprint(), kUnloadCycles - kUnloadWarmUp);
}

}  // namespace
