// The toolbar import and the hot keys through the library, as WordPerfect notifies it. The
// import is tried at most once per process, so each program holds one story: built as is, an
// import that fails is tried again and a pending Alt+1 waits for a later notification; built
// with LQ5_WP_TOOLBAR_SEEN, WordPerfect reports the toolbar by name first.
#include "wp_commands_fixture.h"

#include <cstdio>
#include <cstring>

using namespace lq5test;

namespace {

class Toolbar : public WPCommandTest {
protected:
    void SetUp() override
    {
        WPCommandTest::SetUp();
        // The template beside the library, for WordPerfect 10.
        std::string library = WinePath(LQ5WP32_PATH);
        m_template = library.substr(0, library.rfind('\\') + 1) + "lq5wp10.wpt";
        FILE* f = fopen(m_template.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("toolbar", f);
        fclose(f);
    }
    void TearDown() override
    {
        DeleteFileA(m_template.c_str());
        WPCommandTest::TearDown();
    }
    int Imports() const
    {
        int n = 0;
        for (const simwp::LoggedCall& call : host.log)
            n += call.token == 33396;
        return n;
    }
    std::string Loaded() const { return GetReg("Quillset\\WordPerfect", "ToolbarLoaded_10"); }

    std::string m_template;
};

#ifndef LQ5_WP_TOOLBAR_SEEN

// Alt with a digit, typed into a window of this thread, where the library's keyboard hook is.
void PressAlt(char digit)
{
    HWND target = CreateWindowA("EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(target);
    SetFocus(target);
    std::vector<INPUT> inputs;
    for (const auto& [vk, up] : std::vector<std::pair<WORD, bool>>{
             {VK_MENU, false}, {WORD(digit), false}, {WORD(digit), true}, {VK_MENU, true}}) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    MSG msg;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
    DestroyWindow(target);
}

TEST_F(Toolbar, AFailedImportIsTriedAgainAndAPendingHotKeyWaitsForALaterNotification)
{
    doc().Load("Turing 1950");
    doc().anchor = 0;
    doc().pos = 11;
    PressAlt('1');
    host.Inject(33396, 1, -95);
    DialogDriver driver;
    EXPECT_EQ(host.Notify(33394), 0u) << "the first notification imports, and runs no hot key";
    EXPECT_EQ(Imports(), 1);
    EXPECT_EQ(Loaded(), "<absent>") << "the import failed";
    EXPECT_EQ(host.Notify(33394), 0u) << "tried again";
    EXPECT_EQ(Imports(), 2);
    EXPECT_EQ(Loaded(), "1");
    EXPECT_TRUE(Citations().empty());
    EXPECT_EQ(host.Notify(33394), 1u) << "Alt+1 runs Insert Citation";
    ASSERT_EQ(Citations().size(), 1u);
    EXPECT_EQ(Citations()[0].m_record.m_recordId, 2);
    EXPECT_EQ(host.Notify(33394), 0u) << "nothing pending";
    EXPECT_EQ(Imports(), 2);
    EXPECT_TRUE(driver.Shown().empty());

    // Alt+2 inserts the marked records; Alt+3 generates the bibliography (its sheet opens).
    doc().Load("");
    manager->SetMarked("Computing.lqd#3");
    driver.OnDialog(kProgressDialog, [](DialogHandle d) { d.KeepOpen(); });
    PressAlt('2');
    EXPECT_EQ(host.Notify(33394), 1u);
    ASSERT_EQ(Citations().size(), 1u);
    EXPECT_EQ(Citations()[0].m_record.m_recordId, 3);
    driver.Expect(Dialog(std::string("Bibliography Setup")).Then([](DialogHandle d) { d.Cancel(); }));
    PressAlt('3');
    EXPECT_EQ(host.Notify(33394), 1u);
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_EQ(Citations().size(), 1u);
}

#else

TEST_F(Toolbar, AToolbarWordPerfectReportsByItsNameIsNotImported)
{
    const std::u16string name = u"Lorvane 5";
    BYTE record[8] = {};
    const uint32_t address = uint32_t(uintptr_t(name.c_str()));
    memcpy(record + 2, &address, 4);
    EXPECT_EQ(host.Notify(61194, {{'I', uint32_t(uintptr_t(record))}}), 0u);
    EXPECT_EQ(host.Notify(33394), 0u);
    EXPECT_EQ(Imports(), 0);
    EXPECT_EQ(Loaded(), "<absent>");
}

#endif

}  // namespace
