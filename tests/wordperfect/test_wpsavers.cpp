// The environment savers and the style-edit scope through the simulated WordPerfect, on the
// normal way out and when a command fails in the middle.
#include "wp_linked.h"

#include "dialogdriver.h"

#include "wpapi.h"
#include "wpsavers.h"

namespace {

// Query token, setter token, in the savers' order.
const std::pair<int, int> kRows[] = {
    {16843, 889}, {16704, 623}, {16846, 891}, {16847, 892}, {16848, 893}, {16851, 896}, {16852, 897},
    {16927, 999}, {16924, 996}, {16904, 982}, {16925, 997}, {16926, 998}, {16850, 895}, {16849, 894},
};

class Savers : public LinkedWPTest {
protected:
    // The user's settings: every one on, 889 and 897 with the value 5, 655 as given.
    void UserSettings(long setting655)
    {
        for (const auto& [query, setter] : kRows)
            doc().settings[setter] = 1;
        // These two must come after the loop, which would otherwise set them back to 1.
        doc().settings[889] = 5;
        doc().settings[897] = 5;
        doc().settings[655] = setting655;
    }
    void ExpectUserSettingsBack(long setting655)
    {
        for (const auto& [query, setter] : kRows) {
            SCOPED_TRACE(setter);
            // 889 went in as 5 and is expected back as 1, so it is saved as on or off only; 897
            // comes back with its number, 5.
            EXPECT_EQ(doc().settings[setter], setter == 897 ? 5 : 1);
        }
        EXPECT_EQ(doc().settings[655], setting655);
        EXPECT_TRUE(doc().screenUpdate);
    }
};

TEST_F(Savers, SettingsAreSwitchedOffAndPutBackInTheSameOrder)
{
    UserSettings(0);  // 655 off: WordPerfect's query answers 1, the add-in keeps 0
    std::vector<std::string> expected = {"49193", "33150 I1", "33150 I0"};
    // Each setting is read immediately before it is switched off, so queries and setters
    // interleave: 3 opening calls, 14 pairs and the two for 655 make 33 in all.
    for (const auto& [query, setter] : kRows) {
        expected.push_back(std::to_string(query));
        expected.push_back(std::to_string(setter) + " I0");
    }
    expected.insert(expected.end(), {"49229", "655 I1"});
    {
        CWPOperationEnvironmentSaver saver;
        EXPECT_EQ(CallsSinceMark(), expected);
        EXPECT_FALSE(doc().screenUpdate);
        EXPECT_EQ(doc().settings[889], 0);
        EXPECT_EQ(doc().settings[655], 1);
        Mark();
    }
    // The way out starts with 655, the last one changed, then runs through the fourteen in the
    // order they were saved, and turns screen updates on at the very end. 889 goes back as I1
    // although the user had 5.
    expected = {"655 I0"};
    for (const auto& [query, setter] : kRows)
        expected.push_back(std::to_string(setter) + (setter == 889 ? " I1" : setter == 897 ? " I5" : " I1"));
    expected.push_back("33150 I1");
    EXPECT_EQ(CallsSinceMark(), expected);
    ExpectUserSettingsBack(0);
}

TEST_F(Savers, Setting655IsOnWhileTheOperationRunsAndThenAsTheUserHadIt)
{
    for (long user : {0L, 1L}) {
        SCOPED_TRACE(user);
        UserSettings(user);
        {
            CWPOperationEnvironmentSaver saver;
            EXPECT_EQ(doc().settings[655], 1);
        }
        ExpectUserSettingsBack(user);
    }
}

TEST_F(Savers, WithScreenUpdatesKeptOnlyTheEndTurnsThemOn)
{
    // With 1 as the answer to 49193 the saver sends neither of the two opening 33150 commands, so
    // the first settings query is already the second call. The destructor still ends with 33150
    // I1.
    doc().token49193 = 1;
    {
        CWPEnvironmentSaver saver;
        const std::vector<std::string> calls = CallsSinceMark();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], "49193");
        EXPECT_EQ(calls[1], "16843");
        Mark();
    }
    EXPECT_EQ(CallsSinceMark().back(), "33150 I1");
}

TEST_F(Savers, AFailedCommandStillPutsEverySettingBack)
{
    UserSettings(0);
    try {
        CWPOperationEnvironmentSaver saver;
        // Both faults are armed after the constructor has run, since it sends 889 itself: the
        // count of 1 then means the restore, not the switching off.
        host.Inject(889, 1, -95);  // the first restore fails while the command's error passes
        host.Inject(2, 1, -95);
        theWPAPI.TypeText("x");
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* e) {
        EXPECT_EQ(e->m_status, -95);
        e->Delete();
    }
    // A throw from the destructor during unwinding would end the program, so the restore's error
    // has to be swallowed there and its exception object deleted too.
    EXPECT_FALSE(WPAPIException::IsAlive());
    // Only the first 889 call was set to fail, so a second try would have put 1 back. The 0 shows
    // that nothing is retried while an exception passes, unlike on a normal end.
    EXPECT_EQ(doc().settings[889], 0) << "its restore failed";
    doc().settings[889] = 1;
    ExpectUserSettingsBack(0);
}

TEST_F(Savers, ARestoreThatFailsOnANormalEndIsTriedOnceMoreThenReportedOnce)
{
    struct Case {
        int failures;  // of the first setting's restore
        size_t boxes;
    };
    // One failure: the retry succeeds, no box is shown and 889 is 1 again. Two failures: the retry
    // fails as well, one box reports it and 889 stays 0.
    for (const Case c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.failures);
        UserSettings(0);
        lq5test::DialogDriver driver;
        if (c.boxes)
            driver.Expect(lq5test::AnyBox().Press(IDOK));
        {
            CWPOperationEnvironmentSaver saver;
            for (int n = 1; n <= c.failures; ++n)
                host.Inject(889, n, -95);
        }
        EXPECT_TRUE(driver.AllSeen());
        EXPECT_EQ(driver.MessageBoxes().size(), c.boxes);
        EXPECT_FALSE(WPAPIException::IsAlive());
        if (c.boxes)
            doc().settings[889] = 1;  // its restore failed
        ExpectUserSettingsBack(0);
    }
}

TEST_F(Savers, AFailureWhileSavingPutsBackWhatWasSwitched)
{
    UserSettings(1);
    // Three settings, 889, 623 and 891, are off by now. C++ runs no destructor for an object whose
    // constructor throws, so the constructor itself, or its members, has to put them back.
    host.Inject(16847, 1, -95);  // the fourth query
    try {
        CWPEnvironmentSaver saver;
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* e) {
        e->Delete();
    }
    ExpectUserSettingsBack(1);

    host.Inject(655, 1, -95);  // the operation saver's own setting: the base's fourteen go back
    try {
        CWPOperationEnvironmentSaver saver;
        ADD_FAILURE() << "no exception";
    } catch (WPAPIException* e) {
        e->Delete();
    }
    ExpectUserSettingsBack(1);
}

class StyleEdit : public LinkedWPTest {
protected:
    void SetUp() override
    {
        LinkedWPTest::SetUp();
        doc().Load("body");
        doc().styles = {"[RefList]"};
        doc().styleContents["[RefList]"] = {};
    }
    void TypeIntoContents(CWPStyleEditScope& scope)
    {
        scope.Open("[RefList]");
        scope.OpenEditor();
        theWPAPI.TypeText("kept");
        Mark();
    }
};

TEST_F(StyleEdit, TheEditorWindowIsClosedWithOkOrCancel)
{
    for (BOOL save : {TRUE, FALSE}) {
        SCOPED_TRACE(save);
        // Without this reset the text kept in the first pass would still be there in the second,
        // where the cancelled edit must leave nothing.
        doc().styleContents["[RefList]"] = {};
        {
            CWPStyleEditScope scope;
            TypeIntoContents(scope);
            EXPECT_NE(scope.editorWnd.GetSafeHwnd(), nullptr);
            scope.Close(save);
            EXPECT_TRUE(CallsSinceMark().empty()) << "the editor's own button ends the edit";
            EXPECT_EQ(scope.editorWnd.GetSafeHwnd(), nullptr);
        }
        EXPECT_TRUE(CallsSinceMark().empty()) << "nothing more after Close";
        EXPECT_EQ(doc().RenderContents("[RefList]"), save ? "kept" : "");
        EXPECT_EQ(doc().Render(), "|body");
        EXPECT_TRUE(doc().editingStyle.empty());
    }
}

TEST_F(StyleEdit, WithoutAnEditorWindowTheContentsAreClosedByCommand)
{
    host.styleEditorWindow = false;
    {
        CWPStyleEditScope scope;
        TypeIntoContents(scope);
        EXPECT_EQ(scope.editorWnd.GetSafeHwnd(), nullptr);
        scope.Close(TRUE);
        // The number after 227 carries the choice: E1 keeps the contents, while E0, sent by the
        // destructor below, drops them.
        EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"259", "227 E1"}));
    }
    EXPECT_EQ(doc().RenderContents("[RefList]"), "kept");
    Mark();
    {
        CWPStyleEditScope scope;
        TypeIntoContents(scope);
    }  // the destructor discards
    EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"259", "227 E0"}));
    // The second edit typed "kept" again, so a single one shows that only the first edit was
    // stored.
    EXPECT_EQ(doc().RenderContents("[RefList]"), "kept");
}

}  // namespace
