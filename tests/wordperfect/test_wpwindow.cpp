// The private-style guard, the toolbar import and the prompt bracket through the simulated
// WordPerfect.
#include "wp_linked.h"

#include "addinapp.h"
#include "busydlg.h"
#include "dialogdriver.h"
#include "regfixture.h"
#include "wpdocument.h"
#include "wpsettings.h"
#include "wpres.h"
#include "wpwindow.h"

#include <cstdio>

namespace {

class Window : public LinkedWPTest {
protected:
    void SetUp() override
    {
        LinkedWPTest::SetUp();
        theApp.SetRegistryKey("Ombrelle");
        theApp.SetProfileName("Lorvane 5");
        lq5test::DeleteRegSection("Quillset");
    }
    // Notification 218 naming a style, as WordPerfect sends it.
    DWORD DeleteStyle(const char* name)
    {
        // Only the address of the text goes into the notification, so the string must live until
        // Notify returns. The cast to 32 bits holds the address because the process is a 32-bit
        // one. Widening char by char is enough for the ASCII names used here.
        const std::u16string wp(name, name + strlen(name));
        return host.Notify(218, {{'Q', uint32_t(uintptr_t(wp.c_str()))}});
    }
    // Builds the whole message the guard shows: the first resource text with its "%s" replaced by
    // the style's name, then the second text appended. The name appears as the caller spells it,
    // so "[reflist]" stays in lower case.
    static std::string GuardText(const std::string& style)
    {
        std::string first = lq5test::LoadText(IDS_WP_PRIVATE_STYLE);
        first.replace(first.find("%s"), 2, style);
        return first + lq5test::LoadText(IDS_WP_PRIVATE_STYLE_DELETE);
    }
    // Taken while the fixture is being constructed, hence before SetUp deletes the section.
    lq5test::RegistrySnapshot m_saved{std::string(lq5test::kProfileKey) + "\\Quillset"};
};

// The notification's result decides the deletion: 1 keeps the style, 0 lets WordPerfect go on.
// Names match in any case but only as a whole, so "[reflist]" asks and "[RefList] old" does not.
// The two boxes counted at the end prove that the last three notifications opened none.
TEST_F(Window, DeletingAPrivateStyleAsksFirstWithCancelTheDefault)
{
    lq5test::DialogDriver driver;
    driver.Expect(lq5test::Box(GuardText("[reflist]")).Buttons(MB_OKCANCEL).Press(IDCANCEL));
    EXPECT_EQ(DeleteStyle("[reflist]"), 1u) << "kept";
    driver.Expect(lq5test::Box(GuardText("[Citation]")).Press(IDOK));
    EXPECT_EQ(DeleteStyle("[Citation]"), 0u) << "WordPerfect deletes it";
    EXPECT_EQ(DeleteStyle("[RefList] old"), 0u);
    EXPECT_EQ(host.Notify(218), 0u) << "no parameter";
    EXPECT_EQ(host.Notify(218, {{'I', 5}}), 0u) << "not a name";
    EXPECT_TRUE(driver.AllSeen());
    ASSERT_EQ(driver.Shown().size(), 2u);
    EXPECT_EQ(driver.Shown()[0].focusId, IDCANCEL);
}

TEST_F(Window, TheToolbarTemplateIsImportedOncePerVersionWithNoWindowMade)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The end pointer lies one past the last backslash, so the folder keeps its separator:
    // "C:\t\a.exe" gives "C:\t\".
    std::string folder(exe, strrchr(exe, '\\') + 1);
    const std::string template10 = folder + "lq5wp10.wpt";
    FILE* f = fopen(template10.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("toolbar", f);
    fclose(f);
    lq5test::SetRegDword("Quillset\\WordPerfect", "ToolbarLoaded_9", 1);

    bool windowRefused = false;
    // The attempt is made inside the import command itself, the one moment at which window
    // creation has to be refused; the same call after the import must succeed again.
    host.onCall = [&](const simwp::LoggedCall& call) {
        if (call.token == 33396)
            windowRefused = !CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    };
    ImportToolbarTemplate();
    EXPECT_EQ(CallsSinceMark(), std::vector<std::string>{"33396 N\"" + template10 + "\" E1 Q\"Lorvane 5\""});
    EXPECT_TRUE(windowRefused);
    HWND after = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(after, nullptr) << "windows can be made again";
    DestroyWindow(after);
    EXPECT_EQ(lq5test::GetReg("Quillset\\WordPerfect", "ToolbarLoaded_10"), "1");
    Mark();
    ImportToolbarTemplate();
    EXPECT_TRUE(CallsSinceMark().empty()) << "imported already";

    // Version 9 has its entry; version 8 has no template beside the library.
    for (int version : {9, 8}) {
        SCOPED_TRACE(version);
        host.Disconnect();
        host.Start(version);
        Reconnect();
        ImportToolbarTemplate();
        EXPECT_TRUE(CallsSinceMark().empty());
    }
    EXPECT_EQ(lq5test::GetReg("Quillset\\WordPerfect", "ToolbarLoaded_8"), "<absent>");
    DeleteFileA(template10.c_str());
    host.Disconnect();
    host.Start(10);
    Reconnect();
}

// ToolbarExists has to select a toolbar to learn whether version 7 has it, so the checks after the
// first answer make sure that the user's own toolbar is current and shown again.
TEST_F(Window, WordPerfect7ReportsItsToolbarsBySelectingThem)
{
    host.Disconnect();
    host.Start(7);
    Reconnect();
    doc().toolbars = {"WordPerfect 7", "Lorvane 5"};
    doc().currentToolbar = "WordPerfect 7";
    EXPECT_TRUE(ToolbarExists("Lorvane 5"));
    EXPECT_EQ(doc().currentToolbar, "WordPerfect 7");
    EXPECT_TRUE(doc().toolbarShown);
    doc().toolbars = {"WordPerfect 7"};
    EXPECT_FALSE(ToolbarExists("Lorvane 5"));
    host.Inject(49199, 1, -95);
    EXPECT_FALSE(ToolbarExists("Lorvane 5")) << "a failure answers FALSE";
    host.Disconnect();
    host.Start(10);
    Reconnect();
    EXPECT_FALSE(ToolbarExists("Lorvane 5")) << "later versions report their toolbars themselves";
}

TEST_F(Window, APromptShowsTheScreenAndTakesTheBusyDialogsRoomAway)
{
    lq5test::DialogDriver driver;
    driver.OnDialog(IDD_WP_BUSY, [](lq5test::DialogHandle d) { d.KeepOpen(); });
    CBusyDlg busy;
    ASSERT_TRUE(busy.Create());
    RECT before;
    GetWindowRect(busy.GetSafeHwnd(), &before);
    Mark();
    {
        // The bracket narrows the dialog to zero width at its middle, so a dialog from 100 to 300
        // has both edges at 200. Leaving the scope restores the rectangle and turns the screen
        // update off again, which is why the log holds I1 and then I0.
        CPromptBracket bracket(&busy);
        RECT during;
        GetWindowRect(busy.GetSafeHwnd(), &during);
        EXPECT_EQ(during.right - during.left, 0);
        EXPECT_EQ(during.left, (before.left + before.right) / 2);
        EXPECT_TRUE(doc().screenUpdate);
    }
    RECT after;
    GetWindowRect(busy.GetSafeHwnd(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(CallsSinceMark(), (std::vector<std::string>{"33150 I1", "33150 I0"}));

    CWnd none;
    CCollapseWindowGuard nothing(&none);  // no window: nothing happens
    nothing.Restore();
}

}  // namespace

namespace {

// Types each combination into a real edit control and checks both ends: what g_pendingHotKey
// holds, and whether the digit came through the message queue.
TEST_F(Window, AltWithOneToThreeIsKeptForTheNextNotificationAndReachesNoWindow)
{
    HWND target = CreateWindowA("EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(target, nullptr);
    SetForegroundWindow(target);
    SetFocus(target);
    struct Case {
        WORD key;
        bool alt, ctrl;
        int pending;
    };
    const Case cases[] = {{'2', true, false, '2'}, {'3', true, false, '3'}, {'4', true, false, 0}, {'1', false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        // A digit kept from the previous case would otherwise pass for this one's result.
        g_pendingHotKey = 0;
        std::vector<INPUT> inputs;
        auto key = [&](WORD vk, bool up) {
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.wVk = vk;
            in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
            inputs.push_back(in);
        };
        const WORD modifier = c.alt ? VK_MENU : VK_CONTROL;
        // The modifier goes down first and comes up last, so that the digit is pressed and
        // released while it is held.
        key(modifier, false);
        key(c.key, false);
        key(c.key, true);
        key(modifier, true);
        SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
        int digits = 0;
        MSG msg;
        // SendInput returns before the keys have reached the queue, so it is emptied several times
        // with short waits between.
        for (int round = 0; round < 5; ++round) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // With Alt held a key arrives as WM_SYSKEYDOWN, with Ctrl as WM_KEYDOWN; both
                // count. The virtual key code of a digit equals its character, so '2' can be
                // compared directly.
                if ((msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYDOWN) && msg.wParam == c.key)
                    ++digits;
                DispatchMessageA(&msg);
            }
            Sleep(10);
        }
        EXPECT_EQ(g_pendingHotKey, c.pending);
        EXPECT_EQ(digits, c.pending ? 0 : 1) << "the digit reaches the window";
    }
    DestroyWindow(target);
    // The variable is global and would carry the last case into later tests.
    g_pendingHotKey = 0;
}

}  // namespace
