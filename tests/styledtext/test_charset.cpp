// Charset face names, the keyboard's charset and the switch of the insertion style as a user
// types.
#include <gtest/gtest.h>

#include <chrono>

#include "paige_fixture.h"

using namespace paigetest;

namespace {

std::string Face(const STCFONT& font)
{
    char face[64];
    StcGetFaceName(font.face, face, sizeof face);
    return face;
}

// With several bits set, the earlier table entry wins: 0xC holds 0x4 (204) and 0x8 (161) and gives
// 204, while 0x80000008 gives 161 because 0x80000000 comes last. Bits outside the table, such as
// 0x200, find nothing.
TEST(CharsetFromCodePageBits, FirstBitInTableOrderDecides)
{
    struct Case {
        DWORD bits;
        BOOL found;
        BYTE charset;
    };
    const Case cases[] = {
        {0x1, TRUE, 0},         {0x2, TRUE, 238},      {0x4, TRUE, 204},       {0x8, TRUE, 161},
        {0x10, TRUE, 162},      {0x20, TRUE, 177},     {0x40, TRUE, 178},      {0x80, TRUE, 186},
        {0x100, TRUE, 163},     {0x10000, TRUE, 222},  {0x20000, TRUE, 128},   {0x40000, TRUE, 134},
        {0x80000, TRUE, 129},   {0x100000, TRUE, 136}, {0x200000, TRUE, 130},  {0x80000000, TRUE, 2},
        {0x3, TRUE, 0},         {0xC, TRUE, 204},      {0x80000008, TRUE, 161}, {0x20000 | 0x200000, TRUE, 128},
        {0, FALSE, 99},         {0x200, FALSE, 99},    {0xFE00, FALSE, 99},    {0x7FC00000, FALSE, 99},
    };
    for (const Case& c : cases) {
        // 99 is no result in the table, so a failed look-up can be seen to leave the output as it
        // was.
        BYTE charset = 99;
        EXPECT_EQ(CharsetFromCodePageBits(c.bits, charset), c.found) << std::hex << c.bits;
        EXPECT_EQ(charset, c.charset) << std::hex << c.bits;
    }
}

// Each pair is added by hand under a made-up face name, so the outcome does not depend on the
// fonts installed. A charset without a suffix, here 0 and 200, must not produce a name even after
// it was added.
TEST(CharsetFaceNames, AddedPairsMapBothWays)
{
    struct Case {
        BYTE charset;
        const char* name;  // nullptr: the charset has no suffix
    };
    const Case cases[] = {
        {177, "Lq5 Face (Hebrew)"}, {178, "Lq5 Face (Arabic)"}, {161, "Lq5 Face Greek"}, {162, "Lq5 Face Tur"},
        {238, "Lq5 Face CE"},       {204, "Lq5 Face Cyr"},      {77, "Lq5 Face Mac"},    {186, "Lq5 Face Baltic"},
        {128, "Lq5 Face JIS"},      {129, "Lq5 Face Hangul"},   {134, "Lq5 Face GB2312"}, {136, "Lq5 Face Chinese"},
        {130, "Lq5 Face Korean"},   {163, "Lq5 Face Viet"},     {222, "Lq5 Face Thai"},  {0, nullptr},
        {200, nullptr},
    };
    BuildCharsetFaceMaps();
    for (const Case& c : cases) {
        AddCharsetFaceName("Lq5 Face", c.charset);
        // The marker text shows that a failed look-up writes nothing to its output.
        CString out("untouched");
        if (!c.name) {
            EXPECT_FALSE(FindCharsetFaceName(out, "Lq5 Face", c.charset)) << int(c.charset);
            EXPECT_EQ(out, "untouched");
            continue;
        }
        ASSERT_TRUE(FindCharsetFaceName(out, "Lq5 Face", c.charset)) << int(c.charset);
        EXPECT_EQ(out, c.name);
        // A charset face name is accepted in place of its base face.
        EXPECT_TRUE(FindCharsetFaceName(out, c.name, c.charset));
        EXPECT_EQ(out, c.name);
        CString base;
        EXPECT_TRUE(GetBaseFaceName(base, c.name));
        EXPECT_EQ(base, "Lq5 Face");
    }
    // Case-sensitive names; no look-up at all for the ANSI, default and symbol charsets.
    CString out("untouched");
    // Unlike FindCharsetFaceName, which leaves its output alone on failure, GetBaseFaceName
    // returns FALSE and still hands back the name it was asked about.
    EXPECT_FALSE(GetBaseFaceName(out, "lq5 face ce"));
    EXPECT_EQ(out, "lq5 face ce");
    for (BYTE charset : {0, 1, 2}) {
        AddCharsetFaceName("Lq5 Face", charset);
        out = "untouched";
        EXPECT_FALSE(FindCharsetFaceName(out, "Lq5 Face", charset));
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_FALSE(FindCharsetFaceName(out, "lq5 face", 238));
}

TEST(CharsetFaceNames, InstalledFontsEnterOnlyWithTrueTypeVariants)
{
    const auto start = std::chrono::steady_clock::now();
    BuildCharsetFaceMaps();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The time is only printed; no limit is checked, as it depends on the fonts of the machine.
    printf("building the charset face maps took %lld ms\n", (long long)ms.count());

    const std::string face = TrueTypeFaceIn(EASTEUROPE_CHARSET);
    // Without a suitable font this part is passed over, and the checks below it still run.
    if (!face.empty()) {
        CString out;
        ASSERT_TRUE(FindCharsetFaceName(out, face.c_str(), EASTEUROPE_CHARSET));
        EXPECT_EQ(std::string(out.c_str()), face + " CE");
        EXPECT_TRUE(FaceExistsInCharset(face.c_str(), EASTEUROPE_CHARSET));
    }
    // The dialogs' bitmap font has no TrueType variants: its names pass through.
    CString out("untouched");
    EXPECT_FALSE(FindCharsetFaceName(out, "MS Sans Serif", EASTEUROPE_CHARSET));
    EXPECT_FALSE(GetBaseFaceName(out, "MS Sans Serif CE"));
    EXPECT_EQ(out, "MS Sans Serif CE");
    EXPECT_FALSE(FaceExistsInCharset("MS Sans Serif", ANSI_CHARSET));
    EXPECT_FALSE(FaceExistsInCharset("No Such Face Anywhere", ANSI_CHARSET));
    // The default charset is answered with TRUE even for a face that does not exist, so a TRUE
    // there says nothing about an installed font.
    EXPECT_TRUE(FaceExistsInCharset("No Such Face Anywhere", DEFAULT_CHARSET));
}

// Works out the expected charset separately, from the locale data of the active layout's language,
// and compares it with what GetKeyboardCharset reports.
TEST(KeyboardCharset, FollowsTheLayoutsLanguage)
{
    BYTE charset = 99;
    ASSERT_TRUE(GetKeyboardCharset(charset));
    LOCALESIGNATURE signature = {};
    const LANGID language = LOWORD(UINT_PTR(GetKeyboardLayout(0)));
    // LOCALE_FONTSIGNATURE fills the buffer with a binary structure instead of text. The size is
    // counted in WCHARs: 16 of them are the 32 bytes of a LOCALESIGNATURE.
    ASSERT_GT(GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_FONTSIGNATURE,
                             reinterpret_cast<LPWSTR>(&signature), 16), 0);
    BYTE expected = 99;
    ASSERT_TRUE(CharsetFromCodePageBits(signature.lsCsbDefault[0], expected));
    EXPECT_EQ(charset, expected);
    BYTE again = 99;
    EXPECT_TRUE(GetKeyboardCharset(again));
    EXPECT_EQ(again, charset);
}

// Typing goes through the keyboard's charset first.
class Typing : public testing::Test {
protected:
    // The tests below need a font with a Greek variant and a keyboard in the ANSI charset, because
    // they expect typed text to come out in charset 0. GTEST_SKIP leaves SetUp at once, and the
    // test body is then not run, so a null m_control is not used.
    void SetUp() override
    {
        m_face = TrueTypeFaceIn(GREEK_CHARSET);
        if (m_face.empty())
            GTEST_SKIP() << "no TrueType font with a Greek variant";
        BYTE keyboard = 99;
        ASSERT_TRUE(GetKeyboardCharset(keyboard));
        if (keyboard != ANSI_CHARSET)
            GTEST_SKIP() << "the keyboard is not a Western one";
        m_control = m_host.Make();
    }
    void Type(const char* text)
    {
        // End moves the caret behind the existing text, so the typed characters take over the
        // style of the last run.
        SendMessageA(m_control, WM_KEYDOWN, VK_END, 0);
        // The cast to BYTE keeps characters from 0x80 up from being sign-extended into a huge
        // WPARAM.
        for (const char* p = text; *p; ++p)
            SendMessageA(m_control, WM_CHAR, WPARAM(BYTE(*p)), 1);
    }
    CStyledText Read()
    {
        CStyledText text;
        GetPaigeStyledText(m_control, text);
        return text;
    }

    Host m_host;
    HWND m_control = nullptr;
    std::string m_face;
};

TEST_F(Typing, InABaseFaceInAnotherCharsetSwitchesToTheKeyboards)
{
    // A run that names the base face in the Greek charset.
    SetPaigeStyledText(m_control, CStyledText("ab"));
    STCDOC doc = StcGetDocument(m_control);
    STCFONT font = {};
    StcSetFaceName(font.face, m_face.c_str());
    font.charset = GREEK_CHARSET;
    const STCRANGE all = {0, 2};
    // Setting the font directly keeps the plain face name beside the Greek charset, whereas
    // SetPaigeStyledText would store the "<face> Greek" name, as the next test shows.
    StcSetFont(doc, &all, font, STCFONT_ALL, FALSE);
    Type("c");
    // The two old characters keep their charset; only the typed one becomes a run of its own in
    // charset 0.
    EXPECT_EQ(Runs(Read()), Runs({{2, 0, 0, m_face.c_str(), GREEK_CHARSET}, {1, 0, 0, m_face.c_str(), 0}}));
}

TEST_F(Typing, InACharsetFaceNameStaysWhenThatNameIsNoInstalledFace)
{
    // The check is made on the face as the control holds it ("<face> Greek"), which is no
    // installed face of its own.
    SetPaigeStyledText(m_control, Styled("ab", {{2, 0, 0, m_face.c_str(), GREEK_CHARSET}}));
    STCFONT stored;
    const STCRANGE all = {0, 2};
    StcGetFont(StcGetDocument(m_control), &all, stored);
    EXPECT_EQ(Face(stored), m_face + " Greek");
    Type("c");
    EXPECT_EQ(Runs(Read()), Runs({{3, 0, 0, m_face.c_str(), GREEK_CHARSET}}));
}

TEST_F(Typing, InASymbolRunNeverSwitches)
{
    SetPaigeStyledText(m_control, Styled("ab", {{2, 0, 0, "Symbol", SYMBOL_CHARSET}}));
    Type("c");
    EXPECT_EQ(Runs(Read()), Runs({{3, 0, 0, "Symbol", SYMBOL_CHARSET}}));
}

// With no switch to make, the typed characters join the bold run: 2 + 2 gives one run of 4.
TEST_F(Typing, InTheKeyboardsCharsetChangesNothing)
{
    SetPaigeStyledText(m_control, Styled("ab", {{2, STYLE_BOLD, 0, m_face.c_str(), 0}}));
    Type("cd");
    EXPECT_EQ(Runs(Read()), Runs({{4, STYLE_BOLD, 0, m_face.c_str(), 0}}));
}

TEST_F(Typing, AGreekKeyboardMovesTheInsertionStyleToTheGreekFace)
{
    // What typing does under a Greek layout, asked of the switch directly.
    SetPaigeStyledText(m_control, Styled("ab", {{2, STYLE_ITALIC, 11, m_face.c_str(), 0}}));
    STCDOC doc = StcGetDocument(m_control);
    // An empty selection at 2 is a caret behind "ab", so the switch applies to the insertion style
    // and not to selected text.
    StcSetSelection(doc, 2, 2, FALSE);
    SwitchFontToKeyboardCharset(m_control, GREEK_CHARSET);
    STCFONT insertion;
    // Without a range, StcGetFont reports the insertion style, the one the next typed character
    // gets.
    StcGetFont(doc, nullptr, insertion);
    EXPECT_EQ(Face(insertion), m_face + " Greek");
    EXPECT_EQ(insertion.charset, GREEK_CHARSET);
    // A face without that variant stays as it is.
    SetPaigeStyledText(m_control, Styled("ab", {{2, 0, 0, "MS Sans Serif", 0}}));
    StcSetSelection(doc, 2, 2, FALSE);
    SwitchFontToKeyboardCharset(m_control, GREEK_CHARSET);
    StcGetFont(doc, nullptr, insertion);
    EXPECT_EQ(Face(insertion), "MS Sans Serif");
    EXPECT_EQ(insertion.charset, 0);
    // Symbols stay symbols, also in a face that has the variant.
    SetPaigeStyledText(m_control, Styled("ab", {{2, 0, 0, m_face.c_str(), SYMBOL_CHARSET}}));
    StcSetSelection(doc, 2, 2, FALSE);
    SwitchFontToKeyboardCharset(m_control, GREEK_CHARSET);
    StcGetFont(doc, nullptr, insertion);
    EXPECT_EQ(Face(insertion), m_face);
    EXPECT_EQ(insertion.charset, SYMBOL_CHARSET);
}

TEST_F(Typing, UnderAGreekLayout)
{
    HKL greek = LoadKeyboardLayoutA("00000408", KLF_ACTIVATE);
    // A returned handle alone does not prove that Greek is active, so the language in the low word
    // of the current layout is checked as well.
    if (!greek || LOWORD(UINT_PTR(GetKeyboardLayout(0))) != 0x0408) {
        if (greek)
            UnloadKeyboardLayout(greek);
        GTEST_SKIP() << "no Greek keyboard layout here";
    }
    SetPaigeStyledText(m_control, Styled("ab", {{2, 0, 0, m_face.c_str(), 0}}));
    Type("c");
    // Leaves the Greek layout before unloading it, and before the check, so that the following
    // tests do not type under it.
    ActivateKeyboardLayout(HKL(HKL_PREV), 0);
    UnloadKeyboardLayout(greek);
    EXPECT_EQ(Runs(Read()), Runs({{2, 0, 0, m_face.c_str(), 0}, {1, 0, 0, m_face.c_str(), GREEK_CHARSET}}));
}

}  // namespace
