// The objects that change one thing in Word and put it back, on the normal way out and when
// an exception passes.
#include "word_fixture.h"

#include "wordapi.h"
#include "wordentry.h"
#include "wordfreeze.h"
#include "wordstory.h"

#include "dialogdriver.h"

namespace {

// The tests here put a saver in a block of its own over the simulated Word, look at the host while
// it lives, and look again once its destructor has run. WordTest resets the host before each test
// and reports its violations afterwards, so a test that provokes one must clear it. DocumentProc
// serves only for comparison: a different procedure means the document window is subclassed, an
// equal one that the subclass is gone.
class Freeze : public WordTest {
protected:
    WNDPROC DocumentProc() const
    {
        return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(host.documentWindow, GWLP_WNDPROC));
    }
};

TEST_F(Freeze, ModeZeroStopsUpdatingAndDrawingAndPutsBothBack)
{
    SetFocus(host.documentWindow);
    const WNDPROC original = DocumentProc();
    {
        CScreenFreeze freeze(0);
        EXPECT_EQ(host.screenUpdating, 0);
        EXPECT_NE(DocumentProc(), original) << "the document window is subclassed";
        // The subclass answers the erase itself.
        HDC dc = GetDC(host.documentWindow);
        // A nonzero answer to WM_ERASEBKGND tells Windows that the background needs no more
        // erasing.
        EXPECT_EQ(SendMessageA(host.documentWindow, WM_ERASEBKGND, WPARAM(dc), 0), TRUE);
        ReleaseDC(host.documentWindow, dc);
    }
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_EQ(DocumentProc(), original);
}

TEST_F(Freeze, PendingMessagesRunBeforeUpdatingStops)
{
    // Starts true, so the test also fails if the hook never meets the call it waits for. Being
    // static, it can be written by a lambda that captures nothing.
    static bool s_pending = true;
    PostMessageA(host.documentWindow, WM_NULL, 0, 0);
    host.onCall = [](const simword::LoggedCall& call) {
        MSG msg;
        // Picks out the call that turns updating off, one argument of 0, and looks at the queue at
        // that moment. PM_NOREMOVE leaves a waiting message where it is, so the look itself
        // empties nothing.
        if (call.id == 0x8111 && call.args.size() == 1 && call.args[0].number == 0)
            s_pending = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
    };
    theWordAPI.SetScreenUpdating(0);
    host.onCall = nullptr;
    EXPECT_FALSE(s_pending);
    EXPECT_EQ(host.screenUpdating, 0);
}

TEST_F(Freeze, PromptInsideAFreezeUnfreezesAndRefreezes)
{
    SetFocus(host.documentWindow);
    const WNDPROC original = DocumentProc();
    {
        CScreenFreeze freeze(0);
        {
            // Mode 1 works the other way round: updating goes from 0 to -1 with one refresh, and
            // its end brings back the 0 of the outer freeze, not the -1 from before both.
            CScreenFreeze prompt(1);
            EXPECT_EQ(host.screenUpdating, -1);
            EXPECT_EQ(host.refreshes, 1);
        }
        EXPECT_EQ(host.screenUpdating, 0);
    }
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_EQ(DocumentProc(), original);
}

TEST_F(Freeze, FreezeWhenAlreadyOffLeavesItOff)
{
    // Off before the freeze means off after it: the saver puts back the value it found, not a
    // fixed -1.
    host.screenUpdating = 0;
    SetFocus(host.documentWindow);
    const WNDPROC original = DocumentProc();
    { CScreenFreeze freeze(0); }
    EXPECT_EQ(host.screenUpdating, 0);
    EXPECT_EQ(DocumentProc(), original);
}

TEST_F(Freeze, EverySaverRestoresWordWhenAnErrorPasses)
{
    SetFocus(host.documentWindow);
    const WNDPROC original = DocumentProc();
    // Each starting value differs from what its saver will set (false to TRUE, 3 to 1, true to
    // false), so a missing restore shows.
    doc().fieldCodesShown = false;
    host.dialogFields[{0x00CC, 39}] = 3;
    host.option25 = true;
    host.Inject(0x8012, 1, 4242);
    const short error = ErrorOf([] {
        CScreenFreeze freeze(0);
        SuspendWordOption option;
        CDialogFieldSwitch field(1);
        CFieldCodeSwitch codes(TRUE);
        EXPECT_TRUE(simword::Host::Get().doc.fieldCodesShown);
        EXPECT_EQ((simword::Host::Get().dialogFields[{0x00CC, 39}]), 1);
        EXPECT_FALSE(simword::Host::Get().option25);
        // The injected 4242 is raised here. Unwinding destroys codes, field, option and freeze in
        // that order, before CaughtWordError catches the exception, reads its number and deletes
        // it.
        theWordAPI.InsertText("x");
    });
    EXPECT_EQ(error, 4242);
    EXPECT_FALSE(doc().fieldCodesShown);
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_EQ((host.dialogFields[{0x00CC, 39}]), 3);
    EXPECT_TRUE(host.option25);
    EXPECT_EQ(host.screenUpdating, -1);
    EXPECT_EQ(DocumentProc(), original);
    EXPECT_EQ(host.liveAutomationObjects, 0) << "every automation object released";
}

TEST_F(Freeze, TheOptionIsPutAsABoolOnly)
{
    // Property 2, item 1, property 25 walked by hand: a put of a number is refused.
    COleDispatchDriver holder, item;
    LPDISPATCH object = nullptr;
    CWordApplication.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_DISPATCH, &object,
                                  reinterpret_cast<const BYTE*>(VTS_NONE));
    // AttachDispatch hands the reference to the driver, which releases it when destroyed; the same
    // variable can then receive the next object.
    holder.AttachDispatch(object);
    COleVariant index;
    index.vt = VT_I2;
    index.iVal = 1;
    holder.InvokeHelper(DISPID_VALUE, DISPATCH_METHOD, VT_DISPATCH, &object,
                        reinterpret_cast<const BYTE*>(VTS_PVARIANT), &index);
    item.AttachDispatch(object);
    host.option25 = true;
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 0;
    DISPID named = DISPID_PROPERTYPUT;
    // A property put passes its new value as an argument named DISPID_PROPERTYPUT, hence one
    // argument and one name.
    DISPPARAMS params{&value, &named, 1, 1};
    // Invoke is called directly because InvokeHelper would turn the refusal into an exception
    // instead of returning the code.
    EXPECT_EQ(item.m_lpDispatch->Invoke(25, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr,
                                        nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_TRUE(host.option25);
    EXPECT_EQ(host.violations.size(), 1u);
    // The refusal was logged as a violation, and TearDown fails the test for any still listed.
    host.violations.clear();
}

TEST_F(Freeze, RestoresThatFailWhileAnErrorPassesDoNotReplaceIt)
{
    // The number in the middle counts calls of that id, so the savers' earlier calls go through
    // and only the putting back fails.
    host.Inject(0x8111, 3, 5001);  // the freeze's restore
    host.Inject(0x00CC, 3, 5002);  // the dialog field's restore
    host.Inject(0x8012, 1, 5003);
    doc().fieldCodesShown = true;
    const short error = ErrorOf([] {
        CScreenFreeze freeze(0);
        CDialogFieldSwitch field(1);
        CFieldCodeSwitch codes(FALSE);
        // An exception that left a destructor during this unwinding would end the process, so the
        // savers must keep their own failures in.
        theWordAPI.InsertText("x");
    });
    EXPECT_EQ(error, 5003);
    EXPECT_TRUE(doc().fieldCodesShown) << "the later restores still ran";
}

TEST_F(Freeze, RestoreThatFailsOnTheNormalWayOutEndsTheCommandAndIsReportedOnce)
{
    // Held, not shown: the command's next Word call raises it, and that call is not made.
    host.Inject(0x806D, 3, 5004);
    short error = 0;
    try {
        { CFieldCodeSwitch codes(TRUE); }
        theWordAPI.InsertText("x");
    } catch (const WordHeldFailure& held) {
        // An exception of another kind leaves the error at 0, which the check below rejects.
        if (auto* word = dynamic_cast<WDWordAPIException*>(held.e))
            error = word->m_nError;
        // Whoever catches the held failure owns the exception in it; left undeleted, it would fail
        // TearDown's IsAlive check.
        held.e->Delete();
    }
    EXPECT_EQ(error, 5004);
    EXPECT_EQ(doc().Render(simword::kMain), "");

    // After the command's last call, its entry point reports it.
    lq5test::DialogDriver driver;
    // The answer is lined up first, because the box waits for a button before RunWordCommand can
    // return.
    driver.Expect(lq5test::Box("Word API Error: ID = 5004.").Press(IDOK));
    // The first injection is used up, so this one counts three calls afresh.
    host.Inject(0x806D, 3, 5004);
    RunWordCommand(FALSE, [] { CFieldCodeSwitch codes(TRUE); });
    EXPECT_TRUE(driver.AllSeen());
    EXPECT_FALSE(WDWordAPIException::IsAlive());
}

TEST_F(Freeze, OptionAlreadyOffIsNotTouched)
{
    host.option25 = false;
    Mark();
    { SuspendWordOption option; }
    EXPECT_FALSE(host.option25);
    EXPECT_EQ(host.liveAutomationObjects, 0);
}

TEST_F(Freeze, WindowHiderShrinksToTheCentreAndRestores)
{
    HWND window = CreateWindowExA(0, "STATIC", "progress", WS_POPUP | WS_VISIBLE, 100, 50, 301, 121,
                                  host.mainWindow, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        CWindowHider hider(window);
        RECT r;
        GetWindowRect(window, &r);
        // The centre in whole numbers: 100 + 301 / 2 = 250 across and 50 + 121 / 2 = 110 down.
        EXPECT_EQ(r.left, 250);
        EXPECT_EQ(r.top, 110);
        EXPECT_EQ(r.right - r.left, 0);
        EXPECT_EQ(r.bottom - r.top, 0);
    }
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 301);
    EXPECT_EQ(r.bottom - r.top, 121);
    // The handle value outlives the window, so the last hider below gets one that names nothing.
    // Those three blocks only have to come through construction and destruction.
    DestroyWindow(window);
    { CWindowHider none(static_cast<CWnd*>(nullptr)); }
    { CWindowHider noWindow(static_cast<HWND>(nullptr)); }
    { CWindowHider gone(window); }
}

TEST_F(Freeze, StoryLengthsMeasureWithCodesShownAndRestorePanes)
{
    doc().SetText(simword::kMain, "Text {QUOTE \"a\"|a} end\n");
    doc().SetText(simword::kFootnotes, "note one\n");
    long main = 0, foot = 0, end = 0, notes = 0;
    theWordAPI.GetStoryLengths(main, foot, end, notes);
    // The story's length counts the field's code as well as its result, so measuring with codes
    // hidden would fall short.
    EXPECT_EQ(main, doc().stories[simword::kMain].Length());
    // Eight characters of text and the paragraph mark.
    EXPECT_EQ(foot, 9);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(notes, 0);
    EXPECT_FALSE(doc().footnotePane) << "no pane was shown before";
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_EQ(doc().current, simword::kMain);

    // The same call with the pane already open: it must stay open, so closing it regardless would
    // fail here.
    doc().footnotePane = true;
    theWordAPI.GetStoryLengths(main, foot, end, notes);
    EXPECT_TRUE(doc().footnotePane);
}

TEST_F(Freeze, StoryLengthsRestoreWhenAnErrorPasses)
{
    doc().SetText(simword::kMain, "Text\n");
    doc().SetText(simword::kFootnotes, "note\n");
    host.Inject(0xC011, 2, 6001);  // measuring the footnotes
    EXPECT_EQ(ErrorOf([] {
                  // Left unset, since the call throws and nothing reads them.
                  long a, b, c, d;
                  theWordAPI.GetStoryLengths(a, b, c, d);
              }),
              6001);
    EXPECT_FALSE(doc().fieldCodesShown);
    EXPECT_EQ((host.dialogFields[{0x00CC, 39}]), 0);
    EXPECT_FALSE(doc().footnotePane);
}

}  // namespace
