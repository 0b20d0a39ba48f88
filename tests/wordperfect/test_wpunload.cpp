// The library loaded, started, used and unloaded by the simulated WordPerfect hundreds of times
// in one process, as a long WordPerfect session that turns the add-in off and on does: each
// unload takes away everything the load made.
#include "wp_fixture.h"

#include "regfixture.h"
#include "unloadcheck.h"
#include "ugctrl.h"

#include <string>

namespace {

using lq5test::kUnloadCycles;
using lq5test::kUnloadWarmUp;

class Unload : public WPTest {
protected:
    lq5test::RegistrySnapshot m_registry{lq5test::kProfileKey};
};

TEST_F(Unload, EveryUnloadTakesAwayWhatTheLoadMade)
{
    lq5test::DeleteRegSection("Quillset");
    const std::string path = WinePath(LQ5WP32_PATH);
    lq5test::UnloadFootprint early;
    for (int cycle = 0; cycle < kUnloadCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        HMODULE module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << "LoadLibrary: error " << GetLastError();
        const simwp::Handler handler = simwp::Handler::FromModule(module);
        ASSERT_TRUE(handler.Complete());
        host.Start(10);
        host.Reset();
        doc().Load("x (a) y");
        for (simwp::Element& e : doc().items)
            if (e.kind == simwp::Element::Char && (e.ch == '(' || e.ch == ')'))
                e.ch = e.ch == '(' ? '{' : '}';
        doc().pos = 0;
        ASSERT_EQ(host.Connect(handler), 1u);
        char atomName[MAX_PATH] = {};
        GlobalGetAtomNameA(host.senderAtom, atomName, MAX_PATH);
        if (cycle == 0) {
            EXPECT_FALSE(lq5test::AltDigitReachesAWindow()) << "the library's keyboard hook takes Alt+1";
        }
        ASSERT_EQ(host.Notify(host.CommandId("Lorvane5.NextUnlinked")), 1u);
        EXPECT_EQ(doc().Text(doc().SelStart(), doc().SelEnd()), "{a}");
        ASSERT_EQ(host.Disconnect(), 1u);
        ASSERT_TRUE(FreeLibrary(module));

        ASSERT_EQ(GetModuleHandleA("Lq5wp32.dll"), nullptr) << "the library is still loaded";
        EXPECT_EQ(GlobalFindAtomA(atomName), 0) << "the atom " << atomName << " is left";
        lq5test::ExpectNoClassOf(module, {UG_WINDOW_CLASS, "paige"});
        if (cycle + 1 == kUnloadWarmUp)
            early = lq5test::MeasureFootprint();
    }
    lq5test::ExpectNoGrowth(early, lq5test::MeasureFootprint(), kUnloadCycles - kUnloadWarmUp);
    EXPECT_TRUE(lq5test::AltDigitReachesAWindow()) << "a keyboard hook is left";
    // WordPerfect 8 has no string library: once WordPerfect lets go of version 10's shared
    // code, nothing of the add-in holds it.
    host.Start(8);
    EXPECT_EQ(GetModuleHandleA("pfit100.dll"), nullptr) << "the shared-code library is held";
    EXPECT_EQ(GetModuleHandleA("wstr10.dll"), nullptr) << "the string library is held";
}

}  // namespace
