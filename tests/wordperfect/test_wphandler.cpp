// The add-in library itself, loaded with LoadLibrary by the simulated WordPerfect: the seven
// handler exports, the hand-shake, the shared code of each version, command registration, the
// menu, notification routing, the enable answers and the clean-up.
#include "wp_fixture.h"

#include "dialogdriver.h"
#include "helpengine.h"
#include "regfixture.h"

#include <cstdio>
#include <cstring>

#ifndef LQ5_WP_SHARED_SET
// The value names a folder under LQ5SIM_WP_SHARED_ROOT that holds the simulated shared-code
// libraries. A build can define another set, and "standard" is the fallback.
#define LQ5_WP_SHARED_SET "standard"
#endif

namespace {

// Not every build of this file reads a name back.
[[maybe_unused]] std::string Text(const uint16_t* text) { return FromWP(text); }

// Loads the library once for the whole suite and gives each test a fresh hand-shake through
// Connect. Because the module stays loaded between tests, whatever it keeps in its globals carries
// over from one test to the next. TearDown sends the exit while m_connected is set, so a test that
// disconnects by itself has to clear the flag or the library would get a second TPHExit.
class Handler : public WPTest {
protected:
    static void SetUpTestSuite()
    {
        // The library reads and writes the profile at load and unload: leave it as found.
        s_registry = new lq5test::RegistrySnapshot(lq5test::kProfileKey);
        // A failed load is not reported here. It leaves s_module null, and the ASSERT in SetUp
        // then stops each test before it can use a handler without exports.
        s_module = LoadLibraryA(WinePath(LQ5WP32_PATH).c_str());
    }
    static void TearDownTestSuite()
    {
        // The library must be freed before the snapshot is deleted, since it writes the profile
        // while unloading and those writes have to be undone too.
        if (s_module)
            FreeLibrary(s_module);
        delete s_registry;
    }
    void SetUp() override
    {
        WPTest::SetUp();
        ASSERT_NE(s_module, nullptr) << "LoadLibrary failed";
        handler = simwp::Handler::FromModule(s_module);
        ASSERT_TRUE(handler.Complete());
    }
    // Becomes WordPerfect `version` and connects the add-in.
    DWORD Connect(int version, ATOM caller = 0, bool loadShared = true)
    {
        // Start comes first because it chooses the version and the shared code that the hand-shake
        // will find. With caller left at 0 the hand-shake is served as WordPerfect's own. Tests
        // that must arm a failure between these steps write them out instead of calling this
        // method.
        host.Start(version, LQ5_WP_SHARED_SET, loadShared);
        host.Reset();
        // Set before the answer is known, because a refused hand-shake is also followed by
        // TPHExit.
        m_connected = true;
        return host.Connect(handler, caller);
    }
    void TearDown() override
    {
        // The exit has to answer 1 whether the hand-shake was accepted or refused.
        if (m_connected) {
            EXPECT_EQ(host.Disconnect(), 1u);
        }
        WPTest::TearDown();
    }
    // Gives 0 for a name that has no registered command, so tests compare with 0 to tell whether a
    // command exists.
    uint16_t Id(const char* name) const { return host.CommandId(name); }

    static HMODULE s_module;
    static lq5test::RegistrySnapshot* s_registry;
    simwp::Handler handler;
    lq5test::DialogDriver driver;
    bool m_connected = false;
};
HMODULE Handler::s_module = nullptr;
lq5test::RegistrySnapshot* Handler::s_registry = nullptr;

using lq5test::HelpEngine;

#ifndef LQ5_WP_MISSING_FUNCTION

TEST_F(Handler, VersionAndTimeStampAnswers)
{
    // Exported by their plain names only.
    for (const char* decorated : {"TPHVersion@0", "_TPHVersion@0", "TPHHandleTokenValReturn@12"})
        EXPECT_EQ(GetProcAddress(s_module, decorated), nullptr) << decorated;
    // The low word is 1 and the high word is the low 16 bits of the module handle. Windows loads
    // modules on 64 KB boundaries, so a handle such as 0x10000000 contributes 0 and the whole
    // answer is 1.
    EXPECT_EQ(handler.Version(), DWORD(MAKELONG(1, LOWORD(reinterpret_cast<uintptr_t>(s_module)))));
    EXPECT_EQ(handler.TimeStamp(), 0u);
}

TEST_F(Handler, TheLibrarysAtomLivesFromEntryToExit)
{
    ASSERT_EQ(Connect(10), 1u);
    EXPECT_NE(host.senderAtom, 0) << "TPHEntry adds an atom named after the library's file";
    // The name is read while the library is connected, since the atom no longer leads to it after
    // the exit. It is kept for the lookup below.
    char name[64] = {};
    GlobalGetAtomNameA(host.senderAtom, name, sizeof name);
    // rfind with position 0 can match only at the very start, so this is a prefix test that leaves
    // the rest of the file name open.
    EXPECT_EQ(std::string(name).rfind("Lq5wp32", 0), 0u) << name;
    EXPECT_EQ(host.Disconnect(), 1u);
    m_connected = false;
    // GlobalFindAtomA gives 0 only when no reference to the name is left, so an atom added twice
    // and deleted once would fail here.
    EXPECT_EQ(GlobalFindAtomA(name), 0) << "TPHExit deletes it";
    // The whole log is compared, which fixes the order as well: the entry comes before the three
    // questions, and the exit is called exactly once.
    EXPECT_EQ(host.handlerLog, (std::vector<std::string>{"TPHEntry", "TPHCompatibility", "TPHVersion",
                                                         "TPHTimeStamp", "TPHExit"}));
}

struct CallerRow {
    const char* atomName;
    DWORD result;
};

TEST_F(Handler, OnlyACallerNamedWordPerfectIsServed)
{
    const CallerRow rows[] = {
        {"WordPerfect", 1}, {"wordperfect", 1}, {"WORDPERFECT", 1},
        {"WordPerfectX", 0}, {"WordPerfect 10", 0}, {"Word", 0},
    };
    for (const CallerRow& row : rows) {
        SCOPED_TRACE(row.atomName);
        // Windows matches atom names without regard to case, so a row that differs only in case
        // can receive an atom that already exists. Each row gives its own reference back at the
        // end of the round.
        const ATOM caller = GlobalAddAtomA(row.atomName);
        EXPECT_EQ(Connect(10, caller), row.result);
        if (row.result)
            EXPECT_NE(Id("Lorvane5.Help"), 0);
        else
            EXPECT_EQ(host.shared->logCount, 0) << "a refused caller binds and registers nothing";
        EXPECT_EQ(host.Disconnect(), 1u);
        GlobalDeleteAtom(caller);
    }
    // Every round has disconnected already, while the last Connect left the flag set.
    m_connected = false;
    EXPECT_TRUE(driver.Shown().empty());
}

// A null strings field means that no separate string library is looked for in that version.
struct VersionRow {
    int version;
    const char* shared;
    const char* strings;
};

TEST_F(Handler, TheSharedCodeOfEachVersionIsBound)
{
    // Version 9's string library exports only the decorated names.
    const VersionRow rows[] = {
        {11, "pfit100.dll", "wstr10.dll"}, {10, "pfit100.dll", "wstr10.dll"},
        {9, "pfit90.dll", "wstr9.dll"}, {8, "pfit80.dll", nullptr}, {7, "shwin70.dll", nullptr},
        {0x0A09, "pfit90.dll", "wstr9.dll"},  // only the low byte chooses
    };
    // The last row is 0x0A09: its low byte is 9 and its high byte is 10, so reading the wrong byte
    // would bind pfit100.dll instead of pfit90.dll.
    for (const VersionRow& row : rows) {
        SCOPED_TRACE(row.version);
        ASSERT_EQ(Connect(row.version), 1u);
        ASSERT_NE(host.shared, nullptr);
        EXPECT_STREQ(host.shared->library, row.shared);
        if (row.strings) {
            EXPECT_NE(GetModuleHandleA(row.strings), nullptr);
        }
        // The texts went through the bound string conversion.
        const uint16_t id = Id("Lorvane5.Help");
        // Temporary ids lie from 0xD000 to 0xD3FF. The id handed out for a failed registration,
        // 0xD408, lies above that range, so the upper bound also proves that the registration
        // succeeded.
        EXPECT_GE(id, 0xD000);
        EXPECT_LE(id, 0xD3FF);
        // The menu notification carries a null record here, and it must still be answered with 0
        // under each version.
        EXPECT_EQ(host.Notify(61196, {{'I', 0}}), 0u);
        EXPECT_EQ(host.Disconnect(), 1u);
    }
    m_connected = false;
}

struct CommandTexts {
    const char* name;
    const char* menuText;
    const char* shortText;
    const char* description;
};

// Registration order; the popup first.
const CommandTexts kRegistered[] = {
    {"Lorvane5.Qset", "&Lorvane 5", "&Lorvane 5", "Manage in-text citations and reference lists"},
    {"Lorvane5.InsertCitation", "&Insert Citation", "Insert Citation",
     "Inserts an in-text citation at the current cursor position"},
    {"Lorvane5.RecallLastSearch", "Recall &Last Search", "Recall Last Search", "Display the last search results"},
    {"Lorvane5.InsertMarked", "Insert &Marked Records", "Insert Marked Records",
     "Inserts an in-text citation for each marked record"},
    {"Lorvane5.ScanDocument", "&Scan Document", "Scan Document",
     "Scan the active document, converting delimited text to in-text citations"},
    {"Lorvane5.GenerateBibliography", "&Generate Bibliography", "Generate Bibliography",
     "Adds a bibliography to the end of the document and updates each in-text citation accordingly"},
    // Each find command is described by its own direction's text.
    {"Lorvane5.PrevUnlinked", "Find &Previous Unlinked Citation", "Find Previous Unlinked Citation",
     "Find the previous unlinked citation"},
    {"Lorvane5.NextUnlinked", "Find &Next Unlinked Citation", "Find Next Unlinked Citation",
     "Find the next unlinked citation"},
    {"Lorvane5.UnformatCitations", "&Unformat Citations", "Unformat Citations",
     "Displays all in-text citations as unformatted text"},
    {"Lorvane5.ReverttoOriginalText", "&Revert to Original Text", "Revert to Original Text",
     "Converts in-text citations to plain text"},
    {"Lorvane5.Help", "&Help", "Help", "Displays the online documentation."},
};
// Eleven commands, so the expected ids run from 0xD000 for the popup to 0xD00A for Help. Other
// tests use the table's index as the registration index, so reordering the rows changes what they
// expect.
constexpr int kRegisteredCount = int(sizeof kRegistered / sizeof kRegistered[0]);

TEST_F(Handler, CommandsAreRegisteredUnderWordPerfectsAtomAndGetTemporaryIds)
{
    ASSERT_EQ(Connect(10), 1u);
    const simwp::SharedState& s = *host.shared;
    // The counts are asserted first so that the loop below cannot read entries that were never
    // filled.
    ASSERT_EQ(s.entryCount, kRegisteredCount);
    ASSERT_EQ(s.thetaCount, kRegisteredCount);
    for (int i = 0; i < kRegisteredCount; ++i) {
        const CommandTexts& row = kRegistered[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(s.entries[i].name), row.name);
        // Commands belong to WordPerfect's atom, not to the one the library adds for itself in
        // TPHEntry.
        EXPECT_EQ(s.entries[i].atom, DWORD(host.atom));
        EXPECT_EQ(s.entries[i].id, 0xD000 + i);
        EXPECT_EQ(Id(row.name), 0xD000 + i);
        const simwp::SharedTheta& theta = s.thetas[i];
        EXPECT_EQ(Text(theta.menuText), row.menuText);
        EXPECT_EQ(Text(theta.shortText), row.shortText);
        EXPECT_EQ(Text(theta.description), row.description);
        // Only the popup, in row 0, is made with style 0 and without a bitmap.
        EXPECT_EQ(theta.style, i == 0 ? 0u : 6u);
        if (i == 0)
            EXPECT_EQ(theta.bitmap, nullptr) << "the popup has no bitmap";
        else
            EXPECT_NE(theta.bitmap, nullptr) << "the command's bitmap of the library";
        EXPECT_EQ(theta.otherArgs, 0u);
        EXPECT_TRUE(theta.destroyed) << "WordPerfect keeps its own copy once it has an id";
    }
    const std::string atom = std::to_string(host.atom);
    std::vector<std::string> expected;
    // Each command makes four calls in a row: create, add, ask for the id, destroy. The destroy
    // has to come after the id is known, and one command is finished before the next begins, so
    // the log holds 44 lines for the eleven commands.
    for (int i = 0; i < kRegisteredCount; ++i) {
        char id[8];
        // The index is written as three hexadecimal digits after the D, so row 10 gives "D00A",
        // which fits the eight bytes with its terminator.
        snprintf(id, sizeof id, "D%03X", i);
        expected.insert(expected.end(), {i == 0 ? "WpidThetaCreate style=0 bitmap=0" : "WpidThetaCreate style=6 bitmap=1",
                                         "WpidDynaThetaAdd atom=" + atom,
                                         "WpidDynaThetaListGetTempID atom=" + atom + " -> " + id,
                                         "WpidThetaDestroy"});
    }
    EXPECT_EQ(SharedLog(&s), expected);
}

TEST_F(Handler, AFailedRegistrationKeepsItsIdAndItsCommandObject)
{
    host.Start(10);
    // The failure can be armed only after Start has provided the shared state and must be in place
    // before the hand-shake registers anything. Connect offers no point between the two.
    strcpy(host.shared->failName, "Lorvane5.Help");
    host.Reset();
    m_connected = true;
    ASSERT_EQ(host.Connect(handler), 1u);
    ASSERT_EQ(host.shared->entryCount, kRegisteredCount);
    EXPECT_EQ(Text(host.shared->entries[10].name), "Lorvane5.Help");
    // Help is the last row, index 10. A normal registration would have given it 0xD00A. The
    // hand-shake still answers 1, so one failed command does not refuse the add-in.
    EXPECT_EQ(host.shared->entries[10].id, 0xD408);
    // The command object is destroyed only after a usable id was received. Here it stays alive,
    // while the ten before it are gone.
    EXPECT_FALSE(host.shared->thetas[10].destroyed);
    EXPECT_EQ(Id("Lorvane5.Help"), 0xD408);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(host.shared->thetas[i].destroyed) << kRegistered[i].name;
    EXPECT_TRUE(driver.Shown().empty()) << "not reported";
}

TEST_F(Handler, ACommandObjectThatCannotBeMadeIsNotAdded)
{
    host.Start(10);
    // Calls are counted from 1, so this fails the creation of the popup, which is registered
    // first.
    host.shared->failCreateAt = 1;
    host.Reset();
    m_connected = true;
    ASSERT_EQ(host.Connect(handler), 1u);
    ASSERT_EQ(host.shared->entryCount, kRegisteredCount - 1) << "all but the popup were added";
    // Without the popup everything moves up by one: entry 0 is Insert Citation, row 1 of the
    // table, and entry 9 is Help, row 10.
    for (int i = 0; i < kRegisteredCount - 1; ++i)
        EXPECT_EQ(Text(host.shared->entries[i].name), kRegistered[i + 1].name);
}

TEST_F(Handler, AnExceptionInsideTheSharedCodeIsThatFunctionsFailureAndShowsNothing)
{
    struct Case {
        const char* function;
        int call;
        int entries, menuCalls;  // registered commands; menu calls after the menu notification
        const char* unregistered;
    };
    // The second creation belongs to Insert Citation, so ten commands remain, yet the menu still
    // makes all 15 calls. In the other row the third item insertion throws and is not counted,
    // which leaves 14. In both rows the work after the exception goes on.
    const Case cases[] = {
        {"WpidThetaCreate", 2, kRegisteredCount - 1, 15, "Lorvane5.InsertCitation"},
        {"WpidMenuItemInsert", 3, kRegisteredCount, 14, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        host.Start(10);
        host.Reset();
        strcpy(host.shared->throwIn, c.function);
        host.shared->throwAtCall = c.call;
        EXPECT_EQ(host.Connect(handler), 1u);
        // An all-zero record does not carry the flag that forbids the popup, so the menu is built.
        BYTE record[16] = {};
        EXPECT_EQ(host.Notify(61196, {{'I', uint32_t(uintptr_t(record))}}), 0u);
        EXPECT_EQ(host.shared->entryCount, c.entries);
        EXPECT_EQ(host.shared->menuCount, c.menuCalls);
        if (c.unregistered) {
            EXPECT_EQ(Id(c.unregistered), 0) << "its command object was not made";
        }
        EXPECT_NE(Id("Lorvane5.Help"), 0);
        EXPECT_EQ(host.violations, std::vector<std::string>{std::string(c.function) +
                                                            ": an exception inside the shared code"});
        // The simulated host records the exception as a violation. It is expected here, and
        // clearing the list lets the next round compare with exactly one entry.
        host.violations.clear();
        EXPECT_EQ(host.Disconnect(), 1u);
    }
    EXPECT_TRUE(driver.Shown().empty()) << "a failed registration or menu item is not reported";
}

TEST_F(Handler, MissingSharedCodeIsReportedAndNothingIsRegistered)
{
    // WordPerfect 8 without its shared-code library anywhere the loader looks.
    driver.Expect(lq5test::Box(22025).Press(IDOK));
    // With loadShared false the host does not bring in the shared code itself, so the library's
    // own search has to fail. The refusal comes with one message box and the answer 0.
    EXPECT_EQ(Connect(8, 0, false), 0u);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(GetModuleHandleA("pfit80.dll"), nullptr);
}

TEST_F(Handler, TheMenuNotificationBuildsThePopupOnce)
{
    ASSERT_EQ(Connect(10), 1u);
    BYTE record[16] = {};
    EXPECT_EQ(host.Notify(61196, {{'I', uint32_t(uintptr_t(record))}}), 0u);
    const simwp::SharedState& s = *host.shared;
    const DWORD popup = Id("Lorvane5.Qset");
    // One call creates the popup and 14 insert items: twelve into the popup and two into the menu
    // 0xA612.
    ASSERT_EQ(s.menuCount, 15);
    EXPECT_TRUE(s.menu[0].createPopup);
    EXPECT_EQ(s.menu[0].popupId, popup);
    EXPECT_EQ(s.menu[0].flags, 0x10u);
    struct Item {
        DWORD popupId, flags, position, commandId;
    };
    // Positions count every entry of the popup, including the two with flags 0xC00, which carry no
    // command. The order is not that of registration: Insert Marked Records comes before Recall
    // Last Search. The last two rows place the finished popup at position 0 of 0xA612, with
    // another 0xC00 entry after it.
    const Item items[] = {
        {popup, 0x400, 0, Id("Lorvane5.InsertCitation")},
        {popup, 0x400, 1, Id("Lorvane5.InsertMarked")},
        {popup, 0x400, 2, Id("Lorvane5.RecallLastSearch")},
        {popup, 0x400, 3, Id("Lorvane5.ScanDocument")},
        {popup, 0x400, 4, Id("Lorvane5.GenerateBibliography")},
        {popup, 0xC00, 5, 0},
        {popup, 0x400, 6, Id("Lorvane5.PrevUnlinked")},
        {popup, 0x400, 7, Id("Lorvane5.NextUnlinked")},
        {popup, 0x400, 8, Id("Lorvane5.UnformatCitations")},
        {popup, 0x400, 9, Id("Lorvane5.ReverttoOriginalText")},
        {popup, 0xC00, 10, 0},
        {popup, 0x400, 11, Id("Lorvane5.Help")},
        {0xA612, 0x410, 0, popup},
        {0xA612, 0xC00, 1, 0},
    };
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        // Call 0 created the popup, so item i is found at i + 1.
        const simwp::SharedMenuCall& call = s.menu[i + 1];
        EXPECT_FALSE(call.createPopup);
        // The record's address from the notification must reach each insertion unchanged.
        EXPECT_EQ(call.menu, record);
        EXPECT_EQ(call.popupId, items[i].popupId);
        EXPECT_EQ(call.flags, items[i].flags);
        EXPECT_EQ(call.position, items[i].position);
        EXPECT_EQ(call.commandId, items[i].commandId);
        EXPECT_EQ(call.otherArgs, 0u);
    }

    // A menu record that says no popup gets none.
    const uint32_t noPopup = 0x20000000;
    // The flag is read from the four bytes at offset 8. In little-endian order 0x20000000 sets
    // only byte 11, to 0x20.
    memcpy(record + 8, &noPopup, 4);
    EXPECT_EQ(host.Notify(61196, {{'I', uint32_t(uintptr_t(record))}}), 0u);
    // The count stands at 15 from the first notification, so the second made no call at all.
    EXPECT_EQ(s.menuCount, 15);
}

struct RouteRow {
    const char* name;
    uint16_t token;  // 0: the Help command's id
    DWORD result;
};

TEST_F(Handler, NotificationsAreRoutedByToken)
{
    ASSERT_EQ(Connect(10), 1u);
    HelpEngine engine;
    EXPECT_EQ(host.Notify(Id("Lorvane5.Help")), 1u);
    EXPECT_EQ(HelpEngine::command, UINT(HELP_FINDER));
    // Help has just run and left its command here. Clearing it lets the check after the loop
    // notice a command started by any of the rows.
    HelpEngine::command = 0;
    // The order of the rows matters: token 33394 is sent twice, and the library may treat the
    // first arrival differently from a later one.
    const RouteRow rows[] = {
        {"the popup's id", Id("Lorvane5.Qset"), 0},
        {"an id nobody has", 0xD3FF, 0},
        {"a user's Copy without a selection", 12, 0},
        {"a style deletion", 218, 0},
        {"a style edit", 226, 0},
        {"the first toolbar notification", 33394, 0},
        {"a later one without a hot key", 33394, 0},
        {"another token", 4711, 0},
    };
    for (const RouteRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(host.Notify(row.token), row.result);
    }
    EXPECT_EQ(HelpEngine::command, 0u) << "no command ran";
    // The user's Copy asks whether there is a selection to keep whole; nothing else is sent.
    EXPECT_EQ(host.log.size(), 1u);
    // The guard keeps an empty log from being indexed; 0 then fails the comparison in the ordinary
    // way.
    EXPECT_EQ(host.log.empty() ? 0 : host.log[0].token, 49206);
}

TEST_F(Handler, TheToolbarNameNotificationIsReadAndAnswersZero)
{
    ASSERT_EQ(Connect(10), 1u);
    const std::u16string name = u"lorvane 5";
    BYTE record[8] = {};
    const uint32_t address = uint32_t(uintptr_t(name.c_str()));
    // The name's address sits at offset 2 of the record, which is not aligned for a 32-bit value,
    // so it is copied bytewise.
    memcpy(record + 2, &address, 4);
    EXPECT_EQ(host.Notify(61194, {{'I', uint32_t(uintptr_t(record))}}), 0u);
    // A record without a name is ignored.
    BYTE empty[8] = {};
    EXPECT_EQ(host.Notify(61194, {{'I', uint32_t(uintptr_t(empty))}}), 0u);
}

TEST_F(Handler, EnableAnswers)
{
    ASSERT_EQ(Connect(10), 1u);
    EXPECT_EQ(host.Validate(Id("Lorvane5.Help")), 1u);
    EXPECT_EQ(host.Validate(Id("Lorvane5.Qset")), 0u);
    EXPECT_EQ(host.Validate(4711), 0u);
    // Validate answers 1 for a command that can be used. The popup and an unknown id both get 0,
    // and none of the three causes a question to WordPerfect.
    EXPECT_TRUE(host.log.empty()) << "Help is enabled without asking WordPerfect";
}

// One state of WordPerfect with the answers expected from it. An answer of 1 enables the command
// and 0x20000 disables it. The ask lists hold the tokens in the order they must be sent.
struct EnableRow {
    long token49203, token49193, token49194;
    DWORD insert;  // Insert Citation, Insert Marked Records
    std::vector<uint16_t> insertAsks;
    DWORD document;  // Scan, Generate Bibliography, Unformat, Revert
    std::vector<uint16_t> documentAsks;
};

TEST_F(Handler, TheDocumentCommandsAreEnabledByWordPerfectsState)
{
    ASSERT_EQ(Connect(10), 1u);
    // The questions stop at the first unfavourable answer. Both groups need 49203 to be 0 and
    // 49194 to be 1, and the document commands also need 49193 to be 0. In the third row, 0/1/1,
    // the insert commands never ask 49193 and get 1, while the document commands stop at it with
    // 0x20000.
    const EnableRow rows[] = {
        {0, 0, 1, 1, {49203, 49194}, 1, {49203, 49193, 49194}},
        {1, 0, 1, 0x20000, {49203}, 0x20000, {49203}},
        {0, 1, 1, 1, {49203, 49194}, 0x20000, {49203, 49193}},
        {0, 0, 0, 0x20000, {49203, 49194}, 0x20000, {49203, 49193, 49194}},
        {1, 1, 0, 0x20000, {49203}, 0x20000, {49203}},
    };
    const char* const insertCommands[] = {"Lorvane5.InsertCitation", "Lorvane5.InsertMarked"};
    const char* const documentCommands[] = {"Lorvane5.ScanDocument", "Lorvane5.GenerateBibliography",
                                            "Lorvane5.UnformatCitations", "Lorvane5.ReverttoOriginalText"};
    // Returns the tokens sent since the last call and empties the log, so each command is judged
    // by its own questions only.
    auto asked = [this] {
        std::vector<uint16_t> tokens;
        for (const auto& call : host.log)
            tokens.push_back(call.token);
        host.log.clear();
        return tokens;
    };
    for (const EnableRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.token49203 << "/" << row.token49193 << "/" << row.token49194);
        host.doc.token49203 = row.token49203;
        host.doc.token49193 = row.token49193;
        host.doc.token49194 = row.token49194;
        host.log.clear();
        for (const char* name : insertCommands) {
            SCOPED_TRACE(name);
            EXPECT_EQ(host.Validate(Id(name)), row.insert);
            EXPECT_EQ(asked(), row.insertAsks);
        }
        for (const char* name : documentCommands) {
            SCOPED_TRACE(name);
            EXPECT_EQ(host.Validate(Id(name)), row.document);
            EXPECT_EQ(asked(), row.documentAsks);
        }
        // No answer for these, whatever WordPerfect's state.
        for (const char* name : {"Lorvane5.RecallLastSearch", "Lorvane5.PrevUnlinked", "Lorvane5.NextUnlinked"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(host.Validate(Id(name)), 0u);
            EXPECT_TRUE(asked().empty());
        }
        EXPECT_EQ(host.Validate(Id("Lorvane5.Help")), 1u);
        EXPECT_TRUE(asked().empty());
    }
}

TEST_F(Handler, SeveralHandShakesKeepNoBitmapAndOneReferenceToTheStringLibrary)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The host is not started again between rounds, so the records of earlier rounds stay and
        // the count grows by eleven each time. Each round looks only at its own part.
        const int first = host.shared ? host.shared->thetaCount : 0;
        ASSERT_EQ(host.Connect(handler), 1u);
        m_connected = true;
        const simwp::SharedState& s = *host.shared;
        ASSERT_EQ(s.thetaCount - first, kRegisteredCount);
        // Starts one past the round's first record, because that is the popup and it has no
        // bitmap.
        for (int i = first + 1; i < s.thetaCount; ++i) {
            // GetObjectType gives 0 for a handle that no longer names a GDI object, which shows
            // that the bitmap passed in was deleted while the copy remains.
            EXPECT_EQ(GetObjectType(s.thetas[i].given), 0u) << "the add-in's bitmap is freed";
            EXPECT_EQ(GetObjectType(s.thetas[i].bitmap), DWORD(OBJ_BITMAP)) << "WordPerfect's copy lives";
        }
        EXPECT_EQ(host.Disconnect(), 1u);
        m_connected = false;
    }
    // The host lets go of its own references; the add-in keeps exactly one.
    host.Start(9);
    HMODULE strings = GetModuleHandleA("wstr10.dll");
    ASSERT_NE(strings, nullptr);
    // Releases the add-in's single reference on purpose. Had three hand-shakes taken three
    // references, the module would still be found on the next line.
    FreeLibrary(strings);
    EXPECT_EQ(GetModuleHandleA("wstr10.dll"), nullptr);
    // Given back, for the add-in's handle of it.
    const std::string path = std::string(LQ5SIM_WP_SHARED_ROOT) + "\\" LQ5_WP_SHARED_SET "\\wstr10.dll";
    // The add-in still holds the old handle, so the library has to come back at the same address
    // for that handle to be valid again.
    EXPECT_EQ(LoadLibraryA(path.c_str()), strings);
    host.Start(10);
}

TEST_F(Handler, NoCommandRunsByAnIdOfAnEarlierHandShake)
{
    ASSERT_EQ(Connect(10), 1u);
    const uint16_t help = Id("Lorvane5.Help");
    HelpEngine engine;
    // After TPHExit, and after a second hand-shake that was refused.
    EXPECT_EQ(host.Disconnect(), 1u);
    EXPECT_EQ(host.Notify(help), 0u);
    const ATOM other = GlobalAddAtomA("Word");
    // This refused hand-shake must not bring the first one's ids back to life. It also sets
    // m_connected again, so TearDown sends its exit.
    EXPECT_EQ(Connect(10, other), 0u);
    GlobalDeleteAtom(other);
    EXPECT_EQ(host.Notify(help), 0u);
    EXPECT_EQ(HelpEngine::command, 0u) << "no command ran";
}

TEST_F(Handler, ExitFreesTheSharedCodeAndKeepsTheStringLibrary)
{
    ASSERT_EQ(Connect(10), 1u);
    EXPECT_EQ(host.Disconnect(), 1u);
    m_connected = false;
    // Without this step the host's own references would keep both libraries loaded, and neither
    // check below would say anything about the add-in.
    host.Start(9);  // the host lets go of its own references to version 10's libraries
    EXPECT_EQ(GetModuleHandleA("pfit100.dll"), nullptr);
    EXPECT_NE(GetModuleHandleA("wstr10.dll"), nullptr);
}

#else

// Built only when the shared set lacks a function the add-in needs. The library is found but its
// binding is incomplete, and it must be refused as a whole before anything in it is called.
TEST_F(Handler, AMissingFunctionRefusesTheBindingCleanly)
{
    driver.Expect(lq5test::Box(22025).Press(IDOK));
    EXPECT_EQ(Connect(10), 0u);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(host.shared->logCount, 0) << "no shared-code function was called";
    // Notifications after the refusal touch nothing.
    BYTE record[16] = {};
    EXPECT_EQ(host.Notify(61196, {{'I', uint32_t(uintptr_t(record))}}), 0u);
    HelpEngine engine;
    // Token 0 matters because a command that was never registered has no id, and an empty id must
    // not match it. The others are the first two temporary ids and the id of a failed
    // registration.
    for (uint16_t token : {0, 0xD000, 0xD001, 0xD408})
        EXPECT_EQ(host.Notify(token), 0u) << token;
    EXPECT_EQ(HelpEngine::command, 0u) << "no command runs";
    EXPECT_EQ(host.Validate(0), 0u);
    EXPECT_EQ(host.shared->logCount, 0);
}

#endif

}  // namespace
