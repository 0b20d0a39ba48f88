// The styled-text control as the program sees it: content written and read back as runs, its
// data exchange in a real dialog, the Ctrl shortcuts as key messages, the clipboard and undo.
#include <gtest/gtest.h>

#include "dialogdriver.h"
#include <richedit.h>

#include "paige_fixture.h"

using namespace paigetest;

namespace {

const UINT IDD_STYLED_FIELDS = 29501;
const int IDC_TITLE = 1025;   // multi-line
const int IDC_NUMBER = 1041;  // single line
const int IDC_PREFIX = 7021;  // single line
const int IDC_PLAIN = 1050;   // an ordinary edit control

// The text starts out as "stale", so a read that failed to replace the old content would show up
// in the comparison.
CStyledText Read(HWND control)
{
    CStyledText text("stale");
    GetPaigeStyledText(control, text);
    return text;
}

// Built from a view with its own length and not from a C string, so zero bytes inside the text are
// kept.
std::string Bytes(const CStyledText& text) { return std::string(text.GetText().view()); }

// One row: the runs handed to the control and the runs expected back, which differ where the
// control merges, cuts or normalises them. A copy of a row copies only the list handles and not
// the runs behind them. Those arrays live as long as kRoundTrips, so rows have to come from such a
// static table.
struct RoundTrip {
    const char* name;
    const char* text;
    std::initializer_list<RunSpec> written;
    std::initializer_list<RunSpec> read;
};

// Face "MS Sans Serif" and size 8 are the defaults and come back as "" and 0, but only in that
// exact spelling. Neighbours with equal attributes come back merged, 2 + 2 as 4. In the last row,
// runs of 1 + 5 over a text of two characters are cut to 1 + 1. The row with line breaks counts
// each CR and each LF as one character, which makes 8.
const RoundTrip kRoundTrips[] = {
    {"plain", "Hello", {{5, 0, 0, "", 0}}, {{5, 0, 0, "", 0}}},
    {"styles and sizes", "abcdefgh",
     {{2, 0, 0, "", 0}, {2, STYLE_BOLD, 0, "", 0}, {2, STYLE_ITALIC | STYLE_UNDERLINE, 12, "", 0}, {2, 0, 20, "", 0}},
     {{2, 0, 0, "", 0}, {2, STYLE_BOLD, 0, "", 0}, {2, STYLE_ITALIC | STYLE_UNDERLINE, 12, "", 0}, {2, 0, 20, "", 0}}},
    {"superscript and subscript", "x2y3",
     {{1, 0, 0, "", 0}, {1, STYLE_SUPERSCRIPT, 0, "", 0}, {1, 0, 0, "", 0}, {1, STYLE_SUBSCRIPT, 0, "", 0}},
     {{1, 0, 0, "", 0}, {1, STYLE_SUPERSCRIPT, 0, "", 0}, {1, 0, 0, "", 0}, {1, STYLE_SUBSCRIPT, 0, "", 0}}},
    {"default face and size are held empty", "abc", {{3, 0, 8, "MS Sans Serif", 0}}, {{3, 0, 0, "", 0}}},
    {"the default face only as written exactly", "abc", {{3, 0, 0, "ms sans serif", 0}}, {{3, 0, 0, "ms sans serif", 0}}},
    {"another face", "abcd", {{2, 0, 10, "Tahoma", 0}, {2, STYLE_BOLD, 0, "", 0}},
     {{2, 0, 10, "Tahoma", 0}, {2, STYLE_BOLD, 0, "", 0}}},
    {"equal neighbours are one run in the control", "abcd", {{2, STYLE_BOLD, 0, "", 0}, {2, STYLE_BOLD, 0, "", 0}},
     {{4, STYLE_BOLD, 0, "", 0}}},
    {"line and paragraph breaks", "a\rb\nc\r\nd", {{8, 0, 0, "", 0}}, {{8, 0, 0, "", 0}}},
    {"runs longer than the text are cut", "ab", {{1, STYLE_BOLD, 0, "", 0}, {5, 0, 0, "", 0}},
     {{1, STYLE_BOLD, 0, "", 0}, {1, 0, 0, "", 0}}},
};

class PaigeRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PaigeRoundTrip, ReadsBackWhatWasWritten)
{
    Host host;
    HWND control = host.Make();
    const RoundTrip& c = GetParam();
    SetPaigeStyledText(control, Styled(c.text, c.written));
    const CStyledText back = Read(control);
    EXPECT_EQ(Bytes(back), c.text);
    EXPECT_EQ(Runs(back), Runs(c.read));
}

INSTANTIATE_TEST_SUITE_P(Cases, PaigeRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             // Googletest accepts only letters, digits and underscores here, so
                             // "styles and sizes" becomes "styles_and_sizes". The results must
                             // also be unique: two names that differ only in punctuation would
                             // clash.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Writing an empty text must also clear what the earlier content left behind: the modified flag,
// the undo history, the selection and the insertion font.
TEST(PaigeControl, AnEmptyTextLeavesAFreshControl)
{
    Host host;
    HWND control = host.Make();
    SetPaigeStyledText(control, Styled("some bold text", {{4, STYLE_BOLD, 14, "Tahoma", 0}, {10, 0, 0, "", 0}}));
    // The flag is set by hand so that the later check proves the write has cleared it.
    SendMessageA(control, EM_SETMODIFY, TRUE, 0);
    SetPaigeStyledText(control, CStyledText());

    EXPECT_EQ(SendMessageA(control, STCM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_FALSE(SendMessageA(control, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(SendMessageA(control, STCM_CANUNDO, 0, 0), 0);
    STCDOC doc = StcGetDocument(control);
    // Starting from -1 shows that the call really fills in both positions.
    long begin = -1, end = -1;
    StcGetSelection(doc, begin, end);
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 0);
    STCFONT font;
    StcGetFont(doc, nullptr, font);
    char face[64];
    StcGetFaceName(font.face, face, sizeof face);
    EXPECT_STREQ(face, "MS Sans Serif");

    const CStyledText back = Read(control);
    EXPECT_EQ(back.GetLength(), 0);
    // Even an empty control reads back with one run, of length 0 and default style; a window that
    // is no styled-text control gives no runs at all.
    ASSERT_EQ(back.GetRuns().GetSize(), 1);
    EXPECT_EQ(back.GetRuns()[0].length, 0);
    EXPECT_EQ(back.GetRuns()[0].style, 0);
    EXPECT_EQ(back.GetRuns()[0].pointSize, 0);
    EXPECT_STREQ(back.GetRuns()[0].face, "");
}

// Follows a face through both directions: writing turns base face and charset into the variant's
// own name, and reading splits that name into base face and charset again.
TEST(PaigeControl, ACharsetFaceNameReadsBackAsBaseFaceAndCharset)
{
    const std::string face = TrueTypeFaceIn(EASTEUROPE_CHARSET);
    if (face.empty())
        GTEST_SKIP() << "no TrueType font with a Central European variant";
    Host host;
    HWND control = host.Make();
    SetPaigeStyledText(control, Styled("zolw", {{4, 0, 0, face.c_str(), EASTEUROPE_CHARSET}}));

    // The control holds the variant's name.
    STCFONT font;
    const STCRANGE all = {0, 4};
    StcGetFont(StcGetDocument(control), &all, font);
    char stored[64];
    StcGetFaceName(font.face, stored, sizeof stored);
    EXPECT_EQ(std::string(stored), face + " CE");
    EXPECT_EQ(font.charset, EASTEUROPE_CHARSET);

    EXPECT_EQ(Runs(Read(control)), Runs({{4, 0, 0, face.c_str(), EASTEUROPE_CHARSET}}));
}

TEST(PaigeControl, BytesShowAsTheLettersOfTheirRunsCharset)
{
    Host host;
    HWND control = host.Make();
    // "a", Greek alpha beta (0xE1 0xE2 in the Greek code page), "b", then the same two bytes
    // in a Central European run (a-acute, a-circumflex there).
    const CStyledText text = Styled("a\xE1\xE2" "b\xE1\xE2", {{1, 0, 0, "", 0}, {2, 0, 0, "", GREEK_CHARSET},
                                                        {1, 0, 0, "", 0}, {2, STYLE_BOLD, 0, "", EASTEUROPE_CHARSET}});
    SetPaigeStyledText(control, text);
    WCHAR shown[16] = {};
    // 1200 is the code page number of UTF-16, and the first member counts bytes, not characters:
    // 32 bytes hold 15 characters and the terminator.
    GETTEXTEX request = {sizeof shown, GT_DEFAULT, 1200, nullptr, nullptr};
    SendMessageA(control, EM_GETTEXTEX, WPARAM(&request), LPARAM(shown));
    // The literal is split in front of "b" because a hex escape takes in every hex digit that
    // follows, and "b" is one.
    EXPECT_EQ(std::wstring(shown), std::wstring(L"a\x03B1\x03B2" L"b\x00E1\x00E2"));
    const CStyledText back = Read(control);
    EXPECT_EQ(Bytes(back), Bytes(text));
    EXPECT_EQ(Runs(back), Runs(text));

    // A later change of charset keeps the bytes.
    STCDOC doc = StcGetDocument(control);
    STCFONT cyrillic = {};
    cyrillic.charset = RUSSIAN_CHARSET;
    // The end is exclusive: 1 to 3 covers the two bytes of the Greek run.
    const STCRANGE greek = {1, 3};
    // The mask limits the change to the charset, so the empty face and zero size in the structure
    // are not applied.
    StcSetFont(doc, &greek, cyrillic, STCFONT_CHARSET, FALSE);
    SendMessageA(control, EM_GETTEXTEX, WPARAM(&request), LPARAM(shown));
    EXPECT_EQ(shown[1], 0x0431);  // 0xE1 in the Cyrillic code page
    EXPECT_EQ(Bytes(Read(control)), Bytes(text));
}

TEST(PaigeControl, StandardEditMessages)
{
    Host host;
    // Style 0 leaves out ES_MULTILINE, so these messages are tried on a single-line control.
    HWND control = host.Make(0);
    SetPaigeStyledText(control, Styled("abcdef", {{6, 0, 0, "", 0}}));
    EXPECT_EQ(SendMessageA(control, STCM_CANCUT, 0, 0), 0);  // a caret
    // 0 and -1 select the whole text, which turns the caret into a selection that can be cut.
    SendMessageA(control, EM_SETSEL, 0, -1);
    STCDOC doc = StcGetDocument(control);
    EXPECT_EQ(StcSelectionCount(doc), 1);
    EXPECT_EQ(SendMessageA(control, STCM_CANCUT, 0, 0), 1);
    SendMessageA(control, WM_CLEAR, 0, 0);
    EXPECT_EQ(SendMessageA(control, STCM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_GT(SendMessageA(control, STCM_CANUNDO, 0, 0), 0);
    // The cleared text comes back through undo, so WM_CLEAR has to be recorded as an undoable
    // step.
    SendMessageA(control, WM_UNDO, 0, 0);
    EXPECT_EQ(Bytes(Read(control)), "abcdef");

    // The length limit stops typing.
    SetPaigeStyledText(control, CStyledText());
    SendMessageA(control, EM_LIMITTEXT, 3, 0);
    for (char ch : std::string("abcde"))
        SendMessageA(control, WM_CHAR, WPARAM(ch), 1);
    // With a limit of 3, "d" and "e" are refused and the first three characters stay.
    EXPECT_EQ(Bytes(Read(control)), "abc");
    EXPECT_TRUE(SendMessageA(control, EM_GETMODIFY, 0, 0));

    // A read-only control has nothing to cut.
    SendMessageA(control, EM_SETREADONLY, TRUE, 0);
    // Everything is selected first, so that the 0 below comes from the read-only state and not
    // from a missing selection.
    SendMessageA(control, STCM_SELECTALL, TRUE, 0);
    EXPECT_EQ(SendMessageA(control, STCM_CANCUT, 0, 0), 0);

    // STCM_GETTEXT copies a part and counts what it copied.
    char buffer[8] = {};
    // Asks for positions 1 to 5 of "abc"; the end is cut to the text's length, so two bytes are
    // copied.
    STCTEXTREQUEST request = {1, 5, buffer};
    EXPECT_EQ(SendMessageA(control, STCM_GETTEXT, 0, LPARAM(&request)), 2);
    // Compares by the returned count and does not rely on a terminator in the buffer.
    EXPECT_EQ(std::string(buffer, 2), "bc");
}

// A control takes the default font at the moment it is made. The default is put back before
// anything is typed, so a control that looked it up later would not read as Tahoma 10. Putting it
// back also matters to the other tests, which expect "MS Sans Serif" at 8 points.
TEST(PaigeControl, NewControlsStartInTheEnginesDefaultFont)
{
    auto setDefault = [](const char* face, int points) {
        STCFONT font = {};
        StcSetFaceName(font.face, face);
        HDC screen = GetDC(nullptr);
        // A negative height asks for the character height without internal leading. At 96 dots per
        // inch, 10 points give MulDiv(10, 96, 72) = 13, so -13 is passed.
        HFONT handle = CreateFontA(-MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                   DEFAULT_CHARSET, 0, 0, 0, 0, face);
        ReleaseDC(nullptr, screen);
        StcSetDefaultFont(font, handle);
        // The handle belongs to this function and is deleted as soon as the default has been set.
        DeleteObject(handle);
    };
    Host host;
    setDefault("Tahoma", 10);
    HWND control = host.Make();
    setDefault("MS Sans Serif", 8);
    for (char ch : std::string("ab"))
        SendMessageA(control, WM_CHAR, WPARAM(ch), 1);
    const CStyledText typed = Read(control);
    ASSERT_EQ(typed.GetRuns().GetSize(), 1);
    EXPECT_STREQ(typed.GetRuns()[0].face, "Tahoma");
    EXPECT_EQ(typed.GetRuns()[0].pointSize, 10);
    // Made after the default was put back, so its face reads as the empty default name. The
    // different id keeps the two children apart.
    EXPECT_STREQ(Read(host.Make(ES_MULTILINE, 101)).GetRuns()[0].face, "");
}

// The read and write functions have to cope with a window of another class: reading empties the
// text and its runs, and writing changes nothing in the window.
TEST(PaigeControl, OtherWindowsHaveNoEngineDocument)
{
    Host host;
    HWND edit = CreateWindowExA(0, "Edit", "text", WS_CHILD, 0, 0, 50, 20, host.hwnd(), nullptr, nullptr, nullptr);
    EXPECT_EQ(StcGetDocument(edit), nullptr);
    CStyledText text("stale");
    GetPaigeStyledText(edit, text);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(text.GetRuns().GetSize(), 0);
    SetPaigeStyledText(edit, CStyledText("new"));  // leaves it alone
    char shown[8] = {};
    GetWindowTextA(edit, shown, sizeof shown);
    EXPECT_STREQ(shown, "text");
}

// RTF source must be taken literally on both ways in, the styled write and the plain WM_SETTEXT,
// and not be parsed into bold text.
TEST(PaigeControl, TextThatLooksLikeRichTextStaysText)
{
    Host host;
    HWND control = host.Make();
    const char* text = "{\\rtf1 {\\b bold}}";
    SetPaigeStyledText(control, CStyledText(text));
    EXPECT_EQ(Bytes(Read(control)), text);
    SetWindowTextA(control, text);
    EXPECT_EQ(Bytes(Read(control)), text);
}

TEST(PaigeControl, ClipboardCarriesRichTextAndPlainText)
{
    Host host;
    HWND from = host.Make(ES_MULTILINE, 100);
    HWND to = host.Make(ES_MULTILINE, 101);
    // The runs 4 + 5 + 3 cover the 12 characters, with " and " as the middle one in 12 points.
    SetPaigeStyledText(from, Styled("Bold and sub", {{4, STYLE_BOLD, 0, "", 0}, {5, 0, 12, "", 0}, {3, STYLE_SUBSCRIPT, 0, "", 0}}));
    SendMessageA(from, STCM_SELECTALL, TRUE, 0);
    // The clipboard is emptied first, so that STCM_CANPASTE has a known reason to answer 0; what
    // other programs left there could otherwise be pasted.
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(SendMessageA(to, STCM_CANPASTE, 0, 0), 0);

    SendMessageA(from, WM_COPY, 0, 0);
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("Rich Text Format")));
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    // The clipboard keeps ownership of this handle, so it is locked and unlocked but not freed.
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "Bold and sub");
    GlobalUnlock(data);
    // Closed before the paste below, because the control has to open the clipboard itself.
    CloseClipboard();

    EXPECT_EQ(SendMessageA(to, STCM_CANPASTE, 0, 0), 1);
    SendMessageA(to, WM_PASTE, 0, 0);
    const CStyledText pasted = Read(to);
    EXPECT_EQ(Bytes(pasted), "Bold and sub");
    // The styles can only have come through the rich text format, since CF_TEXT carries none.
    EXPECT_EQ(Runs(pasted), Runs({{4, STYLE_BOLD, 0, "", 0}, {5, 0, 12, "", 0}, {3, STYLE_SUBSCRIPT, 0, "", 0}}));

    // Everything is still selected from before the copy, so the cut empties the control.
    SendMessageA(from, WM_CUT, 0, 0);
    EXPECT_EQ(SendMessageA(from, STCM_GETTEXTLENGTH, 0, 0), 0);
}

// `dropped` is set from the start, but the control asks its parent only after the notification is
// switched on. So the first "q" goes in, the second is refused, and "aq" plus "b" gives "aqb".
TEST(PaigeControl, TheParentFiltersTypedCharactersOnlyWhenAsked)
{
    Host host;
    HWND control = host.Make();
    host.dropped = "q";
    for (char ch : std::string("aq"))
        SendMessageA(control, WM_CHAR, WPARAM(ch), 1);
    EXPECT_EQ(host.filtered, "");
    EXPECT_EQ(Bytes(Read(control)), "aq");

    StcSetNotifications(StcGetDocument(control), STCNOTIFY_CHARFILTER);
    for (char ch : std::string("qb"))
        SendMessageA(control, WM_CHAR, WPARAM(ch), 1);
    EXPECT_EQ(host.filtered, "qb");
    EXPECT_EQ(Bytes(Read(control)), "aqb");
}

// --- CPaigeEdit ---

class CRefusingEdit : public CPaigeEdit {
public:
    // A non-zero result refuses the character, the same convention that the host's window
    // procedure follows.
    LRESULT OnFilterCharacter(UINT ch) override { return ch == 'x'; }
};

TEST(PaigeEdit, EditCommandsAndTheirStates)
{
    Host host;
    CWnd* parent = CWnd::FromHandle(host.hwnd());
    auto edit = std::make_unique<CRefusingEdit>();
    ASSERT_TRUE(edit->Create(WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 200, 40}, parent, 300));
    // Kept apart from the object, because the handle is needed once more after the object is gone.
    HWND hwnd = edit->m_hWnd;
    EXPECT_TRUE(IsPaigeControl(hwnd));

    // The command's state as a menu or toolbar asks for it, through the control's update
    // handlers; ID_EDIT_REPEAT has none and keeps whatever state it had.
    BOOL enabled = TRUE;
    // The state starts as the opposite of `enabled`, which callers set to the opposite of what
    // they expect. The start value is therefore already the expected one, and it is
    // m_bEnableChanged that proves a handler set the state. The result is true only when the
    // command was handled and the state was set.
    auto update = [&](UINT id) {
        CCmdUI state(id);
        state.m_bEnabled = !enabled;
        const BOOL handled = state.DoUpdate(edit.get());
        enabled = state.m_bEnabled;
        return handled && state.m_bEnableChanged;
    };
    // In a fresh, empty control there is nothing to undo, cut, copy, clear, select or find, so
    // each of these has to be disabled.
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_FIND}) {
        enabled = TRUE;
        ASSERT_TRUE(update(id)) << id;
        EXPECT_FALSE(enabled) << id;
    }
    EXPECT_FALSE(update(ID_EDIT_REPEAT));

    SetPaigeStyledText(hwnd, CStyledText("words"));
    // The command goes to the control's own window, which handles the edit commands itself without
    // help from the parent.
    edit->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL, ID_EDIT_REPLACE}) {
        enabled = FALSE;
        ASSERT_TRUE(update(id)) << id;
        EXPECT_TRUE(enabled) << id;
    }
    edit->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    enabled = FALSE;
    ASSERT_TRUE(update(ID_EDIT_PASTE));
    EXPECT_TRUE(enabled);
    edit->SendMessage(WM_COMMAND, ID_EDIT_CUT);
    EXPECT_EQ(edit->SendMessage(STCM_GETTEXTLENGTH), 0);
    enabled = FALSE;
    ASSERT_TRUE(update(ID_EDIT_UNDO));
    EXPECT_TRUE(enabled);
    edit->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ(Bytes(Read(hwnd)), "words");
    // The caret goes behind the five characters of "words", so the paste appends to them and does
    // not replace a selection. The clipboard still holds the text that was cut.
    StcSetSelection(StcGetDocument(hwnd), 5, 5, TRUE);
    edit->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(Bytes(Read(hwnd)), "wordswords");
    edit->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL);
    edit->SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
    EXPECT_EQ(edit->SendMessage(STCM_GETTEXTLENGTH), 0);

    // Sends the notification straight to the control, with its id 300 and the character, to show
    // that it ends in OnFilterCharacter and that the result is passed back.
    EXPECT_EQ(edit->SendMessage(STCN_CHARFILTER, 300, 'x'), 1);
    EXPECT_EQ(edit->SendMessage(STCN_CHARFILTER, 300, 'y'), 0);

    // Deleting the object has to destroy its window too, which the saved handle then confirms.
    edit.reset();
    EXPECT_FALSE(IsWindow(hwnd));
}

// The control is made from its run-time class, as a dialog or view makes the ones it names.
TEST(PaigeEdit, MadeFromItsRunTimeClass)
{
    const CRuntimeClass* type = RUNTIME_CLASS(CPaigeEdit);
    EXPECT_STREQ(type->m_lpszClassName, "CPaigeEdit");
    EXPECT_TRUE(type->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
    // CreateObject hands ownership to the caller; `edit` below is only a second view of the same
    // object.
    std::unique_ptr<CObject> made(type->CreateObject());
    auto* edit = dynamic_cast<CPaigeEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_EQ(edit->GetRuntimeClass(), type);
    // Declared after `made` and so destroyed before it: the window disappears together with its
    // parent first, and the control object follows.
    Host host;
    ASSERT_TRUE(edit->Create(WS_VISIBLE, RECT{0, 0, 100, 20}, CWnd::FromHandle(host.hwnd()), 301));
    EXPECT_TRUE(IsPaigeControl(edit->m_hWnd));
    // CWnd carries run-time class information but cannot be created from it, so a null pointer
    // comes back.
    EXPECT_EQ(RUNTIME_CLASS(CWnd)->CreateObject(), nullptr);
}

// Zero bytes of the text reach the control and come back, with the runs over them.
TEST(PaigeControl, ZeroBytesAreKept)
{
    Host host;
    HWND control = host.Make();
    CStyleRunArray runs;
    CStyleRun bold = CStyleRun::Plain(2);
    bold.style = STYLE_BOLD;
    runs.Add(bold);
    runs.Add(CStyleRun::Plain(3));
    // The explicit length 5 is needed, since a plain C string would end at the first zero byte.
    // The bold run covers "a" and a zero byte, the plain one the other three.
    SetPaigeStyledText(control, CStyledText(CString("a\0b\0c", 5), runs));
    EXPECT_EQ(SendMessageA(control, STCM_GETTEXTLENGTH, 0, 0), 5);
    const CStyledText back = Read(control);
    EXPECT_EQ(Bytes(back), std::string("a\0b\0c", 5));
    EXPECT_EQ(Runs(back), Runs({{2, STYLE_BOLD, 0, "", 0}, {3, 0, 0, "", 0}}));
}

// --- data exchange and shortcuts in a dialog ---

class CStyledFieldsDlg : public CDialog {
public:
    CStyledFieldsDlg() : CDialog(IDD_STYLED_FIELDS) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        // The title is multi-line, so its line breaks are exchanged as they are; the single-line
        // prefix gets carets for them.
        DDX_PaigeText(dx, IDC_TITLE, m_title);
        DDX_PaigeNumber(dx, IDC_NUMBER, m_number, m_numberRun);
        DDX_PaigeText(dx, IDC_PREFIX, m_prefix);
        // Has to follow the exchange of the prefix directly, because MFC ties a failed check to
        // the control that was exchanged last.
        DDV_MaxChars(dx, m_prefix.GetText(), 63);
        DDX_Text(dx, IDC_PLAIN, m_plain);
    }
    CStyledText m_title;
    int m_number = 0;
    CStyleRun m_numberRun = CStyleRun::Plain(0);
    CStyledText m_prefix;
    CString m_plain;
};

class PaigeDialog : public testing::Test {
protected:
    // Runs the dialog; `script` acts in it once it is up, then OK is pressed.
    INT_PTR Run(CStyledFieldsDlg& dlg, std::function<void(lq5test::DialogHandle)> script)
    {
        lq5test::DialogDriver driver;
        // The expectation is set up before DoModal, which does not return until the dialog has
        // closed; the script therefore runs inside that call.
        driver.Expect(lq5test::Dialog(IDD_STYLED_FIELDS).Then([&](lq5test::DialogHandle d) {
            script(d);
            // A script may close the dialog itself, and then OK is not pressed.
            if (d.IsOpen())
                d.Ok();
        }));
        const INT_PTR result = dlg.DoModal();
        // Fails when the dialog did not appear, in which case the script has not run either.
        EXPECT_TRUE(driver.AllSeen());
        return result;
    }
};

TEST_F(PaigeDialog, SingleLineFieldsShowControlCharactersAsCarets)
{
    CStyledFieldsDlg dlg;
    // On the way in, tab becomes ^t, line feed ^l and carriage return ^p, so the field shows
    // "a^tb^lc^pd".
    dlg.m_prefix = CStyledText("a\tb\nc\rd");
    dlg.m_title = Styled("line\rnext\nend", {{4, STYLE_BOLD, 0, "", 0}, {9, 0, 0, "", 0}});
    std::string shownPrefix, shownTitle;
    ASSERT_EQ(Run(dlg, [&](lq5test::DialogHandle d) {
                  shownPrefix = Bytes(Read(d.Item(IDC_PREFIX)));
                  shownTitle = Bytes(Read(d.Item(IDC_TITLE)));
                  // On the way out, each caret pair turns into one character again. The italic run
                  // shrinks along with the text: 7 characters with two pairs leave 5.
                  SetPaigeStyledText(d.Item(IDC_PREFIX), Styled("x^py^tz", {{7, STYLE_ITALIC, 0, "", 0}}));
              }),
              IDOK);
    EXPECT_EQ(shownPrefix, "a^tb^lc^pd");
    EXPECT_EQ(shownTitle, "line\rnext\nend");
    EXPECT_EQ(Bytes(dlg.m_prefix), "x\ry\tz");
    EXPECT_EQ(dlg.m_prefix.GetRuns().TotalLength(), 5);
    EXPECT_EQ(Bytes(dlg.m_title), "line\rnext\nend");
    EXPECT_EQ(Runs(dlg.m_title), Runs({{4, STYLE_BOLD, 0, "", 0}, {9, 0, 0, "", 0}}));
}

// The limit is in force while the dialog is up and before OK is pressed, so it is set when the
// data goes into the fields and not only checked on leaving.
TEST_F(PaigeDialog, ALengthCheckAlsoLimitsTypingInTheField)
{
    CStyledFieldsDlg dlg;
    LRESULT limit = 0;
    ASSERT_EQ(Run(dlg, [&](lq5test::DialogHandle d) {
                  limit = SendMessageA(d.Item(IDC_PREFIX), EM_GETLIMITTEXT, 0, 0);
              }),
              IDOK);
    EXPECT_EQ(limit, 63);
}

TEST_F(PaigeDialog, NumberFieldExchangesTheNumberAndTheStyleOfItsDigits)
{
    struct Case {
        const char* typed;
        int number;
    };
    // Leading digits count and the rest is ignored, so "12a" gives 12; a text without a number
    // gives 0 and does not keep the old 345.
    for (const Case& c : {Case{"12a", 12}, Case{"-7", -7}, Case{"abc", 0}, Case{"", 0}}) {
        CStyledFieldsDlg dlg;
        dlg.m_number = 345;
        // The length is passed as 0, and the field still shows a run of 3, so the exchange takes
        // the length from the digits of 345.
        dlg.m_numberRun.Set(STYLE_BOLD, 10, "", 0, 0, RUNKIND_WINDOWS);
        std::string shown;
        std::string shownRuns;
        ASSERT_EQ(Run(dlg, [&](lq5test::DialogHandle d) {
                      const CStyledText text = Read(d.Item(IDC_NUMBER));
                      shown = Bytes(text);
                      shownRuns = Runs(text);
                      const int length = int(strlen(c.typed));
                      SetPaigeStyledText(d.Item(IDC_NUMBER),
                                         length ? Styled(c.typed, {{length, STYLE_ITALIC, 0, "", 0}}) : CStyledText());
                  }),
                  IDOK);
        EXPECT_EQ(shown, "345");
        EXPECT_EQ(shownRuns, Runs({{3, STYLE_BOLD, 10, "", 0}}));
        EXPECT_EQ(dlg.m_number, c.number) << c.typed;
        // The run covers all that was typed, not just the digits: "12a" gives 3. An empty field
        // gives length 0 and plain style, although the run was bold before.
        EXPECT_EQ(dlg.m_numberRun.length, int(strlen(c.typed))) << c.typed;
        EXPECT_EQ(dlg.m_numberRun.style, *c.typed ? STYLE_ITALIC : 0) << c.typed;
    }
}

// Does without the Run helper, since that would press OK again after the script, while this dialog
// has to be left with Cancel.
TEST_F(PaigeDialog, AFailedValidationSelectsTheWholeField)
{
    CStyledFieldsDlg dlg;
    lq5test::DialogDriver driver;
    std::string message = lq5test::LoadText(61716);
    // The message text has a placeholder for the limit; filling it in gives the wording the box is
    // expected to show.
    message.replace(message.find("%1"), 2, "63");
    driver.Expect(lq5test::Dialog(IDD_STYLED_FIELDS).Then([](lq5test::DialogHandle d) {
        // 64 characters are one more than allowed. Written as content and not typed, they get past
        // the typing limit, so the check on OK has something to refuse.
        SetPaigeStyledText(d.Item(IDC_PREFIX), CStyledText(std::string(64, 'p').c_str()));
        d.Ok();
        // The refused OK has to leave the dialog open, with the focus in the field and all of it
        // selected from 0 to 64.
        ASSERT_TRUE(d.IsOpen());
        EXPECT_EQ(d.FocusId(), IDC_PREFIX);
        long begin = -1, end = -1;
        StcGetSelection(StcGetDocument(d.Item(IDC_PREFIX)), begin, end);
        EXPECT_EQ(begin, 0);
        EXPECT_EQ(end, 64);
        d.Cancel();
    }));
    // Answers the message box that appears while the OK above is still being handled, so it must
    // be registered before DoModal.
    driver.Expect(lq5test::Box(message).Icon(MB_ICONEXCLAMATION).Press(IDOK));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(driver.AllSeen());
}

// One key press on the six characters "abcdef": the runs before it, the selected range with an
// exclusive end, and the runs after it.
struct Shortcut {
    const char* name;
    std::initializer_list<RunSpec> before;
    long selBegin, selEnd;
    UINT vk;
    bool shift;
    std::initializer_list<RunSpec> after;
};

// A style is removed only when the whole selection has it already; otherwise it is added
// throughout. That is why 2 bold and 4 plain characters become 6 bold ones, while 4 bold ones
// become plain. Superscript and subscript exclude each other, so setting one clears the other. The
// runs in each row add up to 6.
const Shortcut kShortcuts[] = {
    {"Ctrl+B on a partly bold selection makes all of it bold", {{2, STYLE_BOLD, 0, "", 0}, {4, 0, 0, "", 0}}, 0, 6, 'B', false,
     {{6, STYLE_BOLD, 0, "", 0}}},
    {"Ctrl+B on an all bold selection clears it", {{2, 0, 0, "", 0}, {4, STYLE_BOLD, 0, "", 0}}, 2, 6, 'B', false,
     {{6, 0, 0, "", 0}}},
    {"Ctrl+I", {{6, 0, 0, "", 0}}, 1, 3, 'I', false, {{1, 0, 0, "", 0}, {2, STYLE_ITALIC, 0, "", 0}, {3, 0, 0, "", 0}}},
    {"Ctrl+U keeps the other styles", {{6, STYLE_BOLD, 0, "", 0}}, 0, 3, 'U', false,
     {{3, STYLE_BOLD | STYLE_UNDERLINE, 0, "", 0}, {3, STYLE_BOLD, 0, "", 0}}},
    {"Ctrl+Shift+= turns subscript into superscript", {{6, STYLE_SUBSCRIPT, 0, "", 0}}, 0, 6, VK_OEM_PLUS, true,
     {{6, STYLE_SUPERSCRIPT, 0, "", 0}}},
    {"Ctrl+= on all subscript clears both", {{6, STYLE_SUBSCRIPT, 0, "", 0}}, 0, 6, VK_OEM_PLUS, false,
     {{6, 0, 0, "", 0}}},
    {"Ctrl+= on partly subscript makes all of it subscript", {{3, STYLE_SUBSCRIPT, 0, "", 0}, {3, STYLE_SUPERSCRIPT, 0, "", 0}}, 0, 6,
     VK_OEM_PLUS, false, {{6, STYLE_SUBSCRIPT, 0, "", 0}}},
    {"Ctrl+T clears every style but keeps face and size",
     {{3, STYLE_BOLD | STYLE_ITALIC | STYLE_SUPERSCRIPT, 12, "Tahoma", 0}, {3, STYLE_UNDERLINE, 0, "", 0}}, 0, 6, 'T', false,
     {{3, 0, 12, "Tahoma", 0}, {3, 0, 0, "", 0}}},
};

// Takes the Run helper from the dialog fixture and adds only the parameter access, since a second
// base derived from testing::Test would be ambiguous.
class PaigeShortcut : public PaigeDialog, public testing::WithParamInterface<Shortcut> {};

TEST_P(PaigeShortcut, ChangesTheSelection)
{
    const Shortcut& c = GetParam();
    CStyledFieldsDlg dlg;
    dlg.m_title = Styled("abcdef", c.before);
    // The hook is in place before the dialog's message loop starts and is taken out after it ends,
    // so that other tests run without it.
    InstallPaigeShortcutHook();
    Run(dlg, [&](lq5test::DialogHandle d) {
        HWND title = d.Item(IDC_TITLE);
        SetFocus(title);
        StcSetSelection(StcGetDocument(title), c.selBegin, c.selEnd, TRUE);
        // The last argument adds Shift, which tells superscript from subscript on the same key.
        PressKey(d.hwnd(), title, c.vk, true, c.shift);
    });
    RemovePaigeShortcutHook();
    // The runs are read from the dialog's member, so the change has also passed through the data
    // exchange on OK.
    EXPECT_EQ(Runs(dlg.m_title), Runs(c.after));
}

INSTANTIATE_TEST_SUITE_P(Keys, PaigeShortcut, testing::ValuesIn(kShortcuts),
                         [](const testing::TestParamInfo<Shortcut>& info) {
                             // The same name rule as for the round trips: "Ctrl+I" becomes
                             // "Ctrl_I".
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Each step builds on the one before: the selection made by Ctrl+A is still there for Ctrl+B,
// Ctrl+C and, after the visit to the other field, for Ctrl+X.
TEST_F(PaigeDialog, ShortcutsForSelectionClipboardAndUndo)
{
    CStyledFieldsDlg dlg;
    dlg.m_title = CStyledText("first");
    dlg.m_prefix = CStyledText("");
    InstallPaigeShortcutHook();
    std::string afterUndo;
    Run(dlg, [&](lq5test::DialogHandle d) {
        HWND title = d.Item(IDC_TITLE);
        HWND prefix = d.Item(IDC_PREFIX);
        SetFocus(title);
        StcSetSelection(StcGetDocument(title), 0, 0, TRUE);
        PressKey(d.hwnd(), title, 'A', true);     // all of "first"
        PressKey(d.hwnd(), title, 'B', true);     // bold
        PressKey(d.hwnd(), title, 'C', true);
        SetFocus(prefix);
        PressKey(d.hwnd(), prefix, 'V', true);    // "first", bold
        SetFocus(title);
        PressKey(d.hwnd(), title, 'X', true);     // the title empty
        PressKey(d.hwnd(), title, 'Z', true);     // and back
        // Read while the dialog is still open, directly after the undo.
        afterUndo = Bytes(Read(title));
    });
    RemovePaigeShortcutHook();
    EXPECT_EQ(afterUndo, "first");
    EXPECT_EQ(Runs(dlg.m_prefix), Runs({{5, STYLE_BOLD, 0, "", 0}}));
}

TEST_F(PaigeDialog, CtrlBAtTheCaretMakesWhatIsTypedNextBold)
{
    CStyledFieldsDlg dlg;
    dlg.m_title = CStyledText("ab");
    InstallPaigeShortcutHook();
    Run(dlg, [&](lq5test::DialogHandle d) {
        HWND title = d.Item(IDC_TITLE);
        SetFocus(title);
        // The caret stands between "a" and "b" with nothing selected, so Ctrl+B can only change
        // the insertion style.
        StcSetSelection(StcGetDocument(title), 1, 1, TRUE);
        PressKey(d.hwnd(), title, 'B', true);
        PressKey(d.hwnd(), title, 'X', false);
        PressKey(d.hwnd(), title, 'Y', false);
        PressKey(d.hwnd(), title, 'B', true);
        PressKey(d.hwnd(), title, 'Z', false);
    });
    RemovePaigeShortcutHook();
    EXPECT_EQ(Bytes(dlg.m_title), "axyzb");
    // "a" stays plain, "xy" is typed in bold, and the second Ctrl+B switches back, so "z" joins
    // the plain "b" in a run of 2.
    EXPECT_EQ(Runs(dlg.m_title), Runs({{1, 0, 0, "", 0}, {2, STYLE_BOLD, 0, "", 0}, {2, 0, 0, "", 0}}));
}

TEST_F(PaigeDialog, KeysThatAreNotShortcuts)
{
    CStyledFieldsDlg dlg;
    dlg.m_title = CStyledText("abcdef");
    dlg.m_plain = "plain";
    InstallPaigeShortcutHook();
    std::string plainAfter;
    Run(dlg, [&](lq5test::DialogHandle d) {
        HWND title = d.Item(IDC_TITLE);
        SetFocus(title);
        SendMessageA(title, STCM_SELECTALL, TRUE, 0);
        PressKey(d.hwnd(), title, 'B', true, false, true);   // AltGr+B
        PressKey(d.hwnd(), title, 'B', false);               // B alone types a "b"
        SetFocus(d.Item(IDC_PLAIN));
        PressKey(d.hwnd(), d.Item(IDC_PLAIN), 'B', true);
        plainAfter = d.GetText(IDC_PLAIN);
    });
    RemovePaigeShortcutHook();
    // Only the missing styles matter here. The length is taken from the text itself, because what
    // AltGr+B types depends on the keyboard layout.
    EXPECT_EQ(Runs(dlg.m_title), Runs({{int(dlg.m_title.GetLength()), 0, 0, "", 0}}));
    EXPECT_EQ(plainAfter, "plain");

    // Outside a dialog box's loop (a menu loop) the hook leaves Ctrl+B alone.
    Host host;
    HWND control = host.Make();
    SetPaigeStyledText(control, CStyledText("abc"));
    SendMessageA(control, STCM_SELECTALL, TRUE, 0);
    BYTE keys[256];
    GetKeyboardState(keys);
    BYTE ctrl[256];
    memcpy(ctrl, keys, sizeof keys);
    ctrl[VK_CONTROL] = 0x80;
    // The handler gets a message built by hand, which does not say whether Ctrl is down, so the
    // thread's keyboard state has to supply it.
    SetKeyboardState(ctrl);
    MSG key = {control, WM_KEYDOWN, 'B', 1, 0, {0, 0}};
    EXPECT_FALSE(HandlePaigeShortcut(MSGF_MENU, &key));
    EXPECT_TRUE(HandlePaigeShortcut(MSGF_DIALOGBOX, &key));
    key.message = WM_KEYUP;
    EXPECT_FALSE(HandlePaigeShortcut(MSGF_DIALOGBOX, &key));
    SetKeyboardState(keys);
    // Exactly one of the three calls may act: a second toggle on the all-bold selection would have
    // cleared the style again.
    EXPECT_EQ(Runs(Read(control)), Runs({{3, STYLE_BOLD, 0, "", 0}}));
}

}  // namespace
