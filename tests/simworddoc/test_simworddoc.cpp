// The simulated Word's document, called as the add-in calls it: through wdCommandDispatch's
// operands, checked against the catalogue. What its edits, moves and finds cost, and where a
// QUOTE field's result is computed.
#include <gtest/gtest.h>

#include "simword.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using simword::Operand;

Operand Number(int type, long value, int field = 0)
{
    Operand op{};
    if (type == 1)
        op.value.s = short(value);
    else
        op.value.l = value;
    op.flags = uint16_t(type | (field ? 0x20 : 0));
    op.fieldId = uint16_t(field);
    return op;
}
Operand Short(long value, int field = 0) { return Number(1, value, field); }
Operand Long(long value) { return Number(2, value); }
Operand Text(const char* text, int field = 0)
{
    Operand op{};
    op.value.psz = const_cast<char*>(text);
    op.flags = uint16_t(4 | (field ? 0x20 : 0));
    op.fieldId = uint16_t(field);
    return op;
}

// The calls as the add-in makes them.
struct Word {
    short Call(int id, std::vector<Operand> args = {}, Operand* result = nullptr, short option = 0)
    {
        return host.Dispatch(short(id), option, short(args.size()), args.empty() ? nullptr : args.data(), result);
    }
    void Select(long start, long end) { Call(0x8171, {Long(start), Long(end)}); }
    void Insert(const char* text) { Call(0x8012, {Text(text)}); }
    void Move(bool right, int count, bool extend) { Call(right ? 0xC001 : 0xC000, {Short(count), Short(extend)}); }
    void Delete() { Call(0xC012); }
    void InsertField(const char* code) { Call(0x00A6, {Text(code, 148)}, nullptr, 2); }
    void UpdateFields() { Call(0x0020); }
    void ShowCodes(bool on) { Call(0x806D, {Short(on)}); }
    long Position(int id)
    {
        Operand result = Number(2, 0);
        Call(id, {}, &result);
        return result.value.l;
    }
    std::string String(int id, int size)
    {
        std::vector<char> buffer(size_t(size), 0);
        Operand result{};
        result.value.psz = buffer.data();
        result.flags = 4;
        result.bufferSize = uint16_t(size);
        Call(id, {}, &result);
        return buffer.data();
    }
    // A Find with the option fields in the add-in's order, each 0 unless given; with `search`
    // it runs, without it only puts the settings back. Answers Word's error.
    short FindWith(const char* text, std::map<int, short> fields, bool search = true)
    {
        std::vector<Operand> args{Text(text, 404)};
        for (int field : {217, 206, 207, 755, 753, 203, 381, 1058, 1087})
            args.push_back(Short(fields[field], field));
        Operand run{};
        return Call(0x0070, args, search ? &run : nullptr, 2);
    }
    bool Find(const char* text, bool backwards)
    {
        FindWith(text, {{217, short(backwards)}});
        Operand found = Number(1, 0);
        Call(0x80D7, {}, &found);
        return found.value.s == -1;
    }
    // A dialog command's option field: read back (its value) or set (Word's error).
    short ReadOption(int id, int field)
    {
        Operand op = Short(0, field);
        op.flags = 1 | 0x40;
        host.Dispatch(short(id), 0, 1, &op, nullptr);
        return op.value.s;
    }
    short SetOption(int id, int field, short value) { return Call(id, {Short(value, field)}, nullptr, 2); }
    short AddBookmark(const char* name) { return Call(0x00A8, {Text(name, 1), Short(1, 152)}, nullptr, 2); }
    short InfoShort(int id, std::vector<Operand> args = {})
    {
        Operand result = Number(1, 0);
        Call(id, args, &result);
        return result.value.s;
    }

    simword::Host& host = simword::Host::Get();
};

class Document : public ::testing::Test {
protected:
    void SetUp() override { host.Reset(); }
    void TearDown() override
    {
        for (const std::string& v : host.violations)
            ADD_FAILURE() << v;
    }
    simword::Host& host = simword::Host::Get();
    Word word;
};

// ---- what the calls cost

// A draft of that many paragraphs, each with a citation's pair of fields.
void MakeDraft(simword::Document& doc, int paragraphs)
{
    std::string text;
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) +
                " says something plain {QUOTE \"Smith, 1990\" {ADDIN LORVANE 0123456789ABCDEF}|Smith, 1990}"
                " and goes on.\n";
    doc.SetText(simword::kMain, text);
}

// A writer's or a walk's calls near one place, each round leaving the text four characters
// longer: edits, moves, the selected text, finds of text and of fields both ways, a field
// inserted, updated, its data read, found and deleted again.
void WorkAt(Word& d, int rounds, long at)
{
    for (int i = 0; i < rounds; ++i) {
        d.Select(at, at);
        d.Insert("new words ");
        d.Move(true, 60, false);
        d.Move(false, 60, false);
        d.Move(false, 6, true);
        EXPECT_EQ(d.String(0x8015, 1024), "words ");
        d.Delete();
        EXPECT_TRUE(d.Find("Paragraph", false));
        EXPECT_TRUE(d.Find("Paragraph", true));
        EXPECT_TRUE(d.Find("^d QUOTE", false));
        EXPECT_TRUE(d.Find("^d ADDIN", true));
        d.Select(at, at);
        d.InsertField("QUOTE \"x\"");
        d.Move(false, 1, false);
        d.UpdateFields();
        d.String(0x8155, 2048);
        EXPECT_TRUE(d.Find("^d QUOTE", true));
        EXPECT_EQ(d.host.doc.Cur().SelStart(), at);
        d.Delete();
    }
}

struct Cost {
    uint64_t work;
    double seconds;
};

Cost CostOfWork(Word& d, int paragraphs)
{
    simword::Host& host = d.host;
    host.Reset();
    MakeDraft(host.doc, paragraphs);
    // At the start of the middle paragraph; the first round brings the gap there.
    EXPECT_TRUE(d.Find(("Paragraph " + std::to_string(paragraphs / 2) + " says").c_str(), false));
    const long at = host.doc.Cur().SelStart();
    WorkAt(d, 1, at);
    const uint64_t before = host.doc.CharactersTouched();
    const auto start = std::chrono::steady_clock::now();
    WorkAt(d, 60, at);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {host.doc.CharactersTouched() - before, took.count()};
}

// Some 1200 calls near one place cost the same in a draft ten times as long: an edit costs
// what it changes, a move what it passes, a find the way to its match.
TEST_F(Document, CallsNearTheSelectionCostTheSameInALongerDocument)
{
    const Cost small = CostOfWork(word, 200);
    const Cost large = CostOfWork(word, 2000);
    printf("characters touched: %llu in 200 paragraphs (%.3f s), %llu in 2000 (%.3f s)\n",
           (unsigned long long)small.work, small.seconds, (unsigned long long)large.work, large.seconds);
    EXPECT_GT(host.doc.Cur().Length(), 200000);
    EXPECT_LT(double(large.work), 1.2 * double(small.work));
}

// A long story, worked on at one place and then cut down, holds a few bytes a character: the
// formats and field data of its characters are not copied into each, and a gap left by what was
// deleted is given back.
TEST_F(Document, AStoryHoldsAFewBytesACharacterAfterEditsAndGivesBackWhatWasDeleted)
{
    MakeDraft(host.doc, 2000);
    ASSERT_TRUE(word.Find("Paragraph 1000 says", false));
    WorkAt(word, 20, host.doc.Cur().SelStart());
    const simword::CharBuffer& chars = host.doc.stories[simword::kMain].chars;
    EXPECT_LE(chars.BytesHeld(), 16 * chars.size());
    word.Select(1000, host.doc.Cur().Length() - 1);
    word.Delete();
    EXPECT_LT(chars.size(), 1100u);
    EXPECT_LE(chars.BytesHeld(), 16 * 1100u);
}

// ---- when a QUOTE field's result is computed

TEST_F(Document, AQuoteResultIsComputedWhenTheFieldIsInsertedOrUpdatedOnly)
{
    struct Case {
        const char* name;
        std::function<void(Word&)> steps;
        const char* shown;
    };
    const Case cases[] = {
        {"as loaded", [](Word&) {}, "Before Jones after."},
        {"an edit elsewhere", [](Word& d) { d.Select(0, 0); d.Insert("See: "); }, "See: Before Jones after."},
        {"a writer's edit of the shown text",
         [](Word& d) {
             ASSERT_TRUE(d.Find("Jones", false));
             d.Insert("Brown");
             d.Select(0, 0);
             d.Insert("See: ");
         },
         "See: Before Brown after."},
        {"an edit of the code",
         [](Word& d) {
             d.ShowCodes(true);
             ASSERT_TRUE(d.Find("Smith", false));
             d.Insert("Adams");
             d.ShowCodes(false);
         },
         "Before Jones after."},
        {"updated there",
         [](Word& d) {
             ASSERT_TRUE(d.Find("Jones", false));
             d.UpdateFields();
         },
         "Before Smith after."},
        {"the code edited, then updated with the insertion point inside",
         [](Word& d) {
             d.ShowCodes(true);
             ASSERT_TRUE(d.Find("Smith", false));
             d.Insert("Adams");
             d.UpdateFields();
             d.ShowCodes(false);
         },
         "Before Adams after."},
        {"updated elsewhere", [](Word& d) { d.Select(0, 3); d.UpdateFields(); }, "Before Jones after."},
        {"a field inserted",
         [](Word& d) {
             d.Select(0, 0);
             d.InsertField("QUOTE \"New\"");
         },
         "NewBefore Jones after."},
    };
    // A document saved with a result that its code would not give.
    simword::Document saved;
    saved.SetText(simword::kMain, "Before {QUOTE \"Smith\"|Jones} after.");
    const std::string rtf = saved.SaveRtf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        ASSERT_TRUE(host.doc.LoadRtf(rtf));
        c.steps(word);
        EXPECT_EQ(host.doc.Render(simword::kMain), c.shown);
    }
}

// ---- the values Word checks

// The violations recorded since the last look, cleared.
std::vector<std::string> Breaches(simword::Host& host)
{
    std::vector<std::string> out;
    out.swap(host.violations);
    return out;
}

TEST_F(Document, AFindSearchesWithTheOptionsWordTakes)
{
    struct Case {
        const char* name;
        std::map<int, short> fields;
        bool search, breach;
    };
    const Case cases[] = {
        {"a search", {}, true, false},
        {"backwards, for a pattern", {{217, 1}, {755, 1}}, true, false},
        {"a pattern search with 381 = 2", {{755, 1}, {381, 2}}, true, false},
        {"backwards, with 381 = 2", {{217, 1}, {755, 1}, {381, 2}}, true, false},
        {"381 = 2 in a search for a field", {{381, 2}}, true, false},
        {"381 = 1", {{755, 1}, {381, 1}}, true, true},
        {"381 = 3", {{381, 3}}, true, true},
        {"direction 2", {{217, 2}}, true, true},
        {"pattern 2", {{755, 2}}, true, true},
        {"206", {{206, 1}}, true, true},
        {"207", {{207, 1}}, true, true},
        {"753", {{753, 1}}, true, true},
        {"203", {{203, 1}}, true, true},
        {"1058", {{1058, 1}}, true, true},
        {"1087", {{1087, 1}}, true, true},
        {"the user's settings put back", {{217, 1}, {206, 1}, {207, 1}, {755, 1}, {753, 1}, {381, 2}, {1058, 1}, {1087, 1}},
         false, false},
        {"settings put back with 203", {{203, 1}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        host.doc.SetText(simword::kMain, "Some text.\n");
        EXPECT_EQ(word.FindWith("text", c.fields, c.search), c.breach ? simword::errBadCall : 0);
        EXPECT_EQ(Breaches(host).size(), c.breach ? 1u : 0u);
        // A refused call is not run: Word keeps the settings it had.
        EXPECT_EQ(host.findText, c.breach ? "" : "text");
    }
}

TEST_F(Document, TheEndOfAStoryIsGoneToWithOrWithoutExtending)
{
    for (short extend : {0, 1, 2, -1}) {
        SCOPED_TRACE(extend);
        host.Reset();
        host.doc.SetText(simword::kMain, "Some text.\n");
        word.Select(2, 4);
        const bool taken = extend == 0 || extend == 1;
        EXPECT_EQ(word.Call(0xC011, {Short(extend)}), taken ? 0 : simword::errBadCall);
        EXPECT_EQ(Breaches(host).size(), taken ? 0u : 1u);
        EXPECT_EQ(host.doc.Cur().SelStart(), extend == 0 ? 11 : 2);
        EXPECT_EQ(host.doc.Cur().SelEnd(), taken ? 11 : 4);
    }
}

// The option fields are the user's: after a read the add-in may change one once, to the value
// it works with, and then put back what the read answered; reads nest. Word takes any value:
// anything else is recorded against the add-in, and the value is set all the same.
TEST_F(Document, AnOptionIsChangedOnlyToItsWorkingValueAndPutBackAsRead)
{
    struct Option {
        int id, field;
        short working;
    };
    const Option options[] = {{0x00E0, 657, 0}, {0x00E0, 304, 1}, {0x00C5, 208, 0}, {0x00C5, 673, 0},
                              {0x00CB, 54, 0},  {0x00CC, 39, 1},  {0x00D1, 342, 0}};
    constexpr short R = -32768;  // a read; every other step sets that value
    struct Case {
        const char* name;
        short user;
        std::vector<short> steps;  // W: the working value, U: the user's
        bool breach;               // at the last step
    };
    constexpr short W = -32767, U = -32766;
    const Case cases[] = {
        {"read, changed, put back", 5, {R, W, U}, false},
        {"the user's value is the working one", W, {R, W, W}, false},
        {"nested", 5, {R, W, R, W, W, U}, false},
        {"changed without a read", 5, {W}, true},
        {"put back unchanged (the change failed)", 5, {R, U}, false},
        {"changed to the user's value, then put back", 5, {R, U, U}, true},
        {"changed to another value", 5, {R, 7}, true},
        {"put back as another value", 5, {R, W, 7}, true},
        {"put back twice", 5, {R, W, U, U}, true},
        {"changed twice", 5, {R, W, W}, true},
    };
    for (const Option& o : options)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << o.id << "/" << std::dec << o.field << ": " << c.name);
            host.Reset();
            const short user = c.user == W ? o.working : c.user;
            host.dialogFields[{o.id, o.field}] = user;
            short last = 0, before = 0;
            for (short step : c.steps) {
                before = host.dialogFields[{o.id, o.field}];
                if (step == R) {
                    EXPECT_EQ(word.ReadOption(o.id, o.field), before);
                    continue;
                }
                last = word.SetOption(o.id, o.field, step == W ? o.working : step == U ? user : step);
            }
            EXPECT_EQ(last, 0);
            EXPECT_EQ(Breaches(host).size(), c.breach ? 1u : 0u);
            const short set = c.steps.back() == W ? o.working : c.steps.back() == U ? user : c.steps.back();
            EXPECT_EQ((host.dialogFields[{o.id, o.field}]), set);
        }
}

TEST_F(Document, ABookmarkIsNamedWithALetterThenLettersDigitsAndUnderscoresUpTo40)
{
    const std::string forty = "L" + std::string(39, '_');
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"LQRefList", true}, {"LQRefList_Chapter__2__final_", true}, {"a", true}, {"Z9_x", true},
        {forty, true}, {forty + "x", false}, {"", false}, {"9lives", false}, {"_under", false},
        {"a-b", false}, {"a b", false}, {"caf\xe9", false}, {"\\Sel", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        host.doc.SetText(simword::kMain, "Some text.\n");
        word.Select(0, 4);
        EXPECT_EQ(word.AddBookmark(c.name.c_str()) == 0, c.taken);
        EXPECT_EQ(host.doc.bookmarks.count(c.name), c.taken ? 1u : 0u);
    }
}

TEST_F(Document, GoingToTheNextNoteMovesTheSelectionAndIsRefusedWithoutNotes)
{
    const struct {
        const char* name;
        int id, notes;
        short kind;  // selection information 32 afterwards; 0: refused
    } cases[] = {
        {"to a footnote", 0x0198, simword::kFootnotes, 1},
        {"to an endnote", 0x019A, simword::kEndnotes, 2},
        {"to a footnote, with endnotes only", 0x0198, simword::kEndnotes, 0},
        {"to an endnote, with footnotes only", 0x019A, simword::kFootnotes, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Reset();
        host.doc.SetText(simword::kMain, "Some text.\n");
        host.doc.SetText(c.notes, "A note.");
        word.Select(2, 4);
        EXPECT_EQ(word.Call(c.id) != 0, c.kind == 0);
        EXPECT_EQ(word.InfoShort(0x80B6, {Short(32)}), c.kind);
        EXPECT_EQ(host.doc.Cur().SelStart(), c.kind ? 11 : 2);
        EXPECT_EQ(host.doc.Cur().SelEnd(), c.kind ? 11 : 4);
    }
}

// ---- nothing Word's own code throws leaves an entry the add-in calls

TEST_F(Document, AFailureInsideWordIsAnsweredAsWordAnswersAnError)
{
    using Dispatch = short(__stdcall*)(short, short, short, Operand*, Operand*);
    using GetApp = IUnknown*(__stdcall*)();
    const auto dispatch = reinterpret_cast<Dispatch>(GetProcAddress(GetModuleHandleA(nullptr), "wdCommandDispatch"));
    const auto getApp = reinterpret_cast<GetApp>(GetProcAddress(GetModuleHandleA(nullptr), "wdGetApplicationObject"));
    ASSERT_TRUE(dispatch && getApp);
    auto invoke = [&](DISPID member, WORD flags, EXCEPINFO* info) {
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        auto* app = static_cast<IDispatch*>(host.ApplicationObject());
        const HRESULT hr = app->Invoke(member, IID_NULL, 0, flags, &none, &result, info, nullptr);
        VariantClear(&result);
        return long(hr);
    };
    struct Case {
        const char* entry;
        std::function<long()> call;
        long answer;
    };
    EXCEPINFO info{};
    const Case cases[] = {
        {"wdCommandDispatch",
         [&] {
             Operand result = Number(2, 0);
             return long(dispatch(short(0x816F), 0, 0, nullptr, &result));
         },
         simword::errInternal},
        {"wdGetApplicationObject", [&] { return long(reinterpret_cast<LONG_PTR>(getApp())); }, 0},
        {"QueryInterface",
         [&] {
             void* out = &info;
             const HRESULT hr = host.ApplicationObject()->QueryInterface(IID_IDispatch, &out);
             EXPECT_EQ(out, nullptr);
             return long(hr);
         },
         E_UNEXPECTED},
        {"GetIDsOfNames",
         [&] {
             LPOLESTR name = const_cast<LPOLESTR>(L"Options");
             DISPID id = 0;
             auto* app = static_cast<IDispatch*>(host.ApplicationObject());
             return long(app->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
         },
         E_UNEXPECTED},
        {"Invoke", [&] { return invoke(2, DISPATCH_PROPERTYGET, &info); }, DISP_E_EXCEPTION},
        {"Invoke", [&] { return invoke(2, DISPATCH_PROPERTYGET, nullptr); }, E_UNEXPECTED},
    };
    const std::function<void()> throws[] = {[] { throw std::bad_alloc(); }, [] { throw 42; }};
    for (const Case& c : cases)
        for (const auto& fail : throws) {
            SCOPED_TRACE(c.entry);
            host.Reset();
            const std::string entry = c.entry;
            host.onCall = [&](const simword::LoggedCall&) { fail(); };
            host.onEntry = [&](const char* name) {
                if (name == entry)
                    fail();
            };
            info = EXCEPINFO{};
            EXPECT_EQ(c.call(), c.answer);
            const std::vector<std::string> breaches = Breaches(host);
            ASSERT_EQ(breaches.size(), 1u);
            EXPECT_NE(breaches[0].find(entry), std::string::npos) << breaches[0];
            if (info.bstrDescription) {
                EXPECT_GT(SysStringLen(info.bstrDescription), 0u) << "the user is told";
            }
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            info = EXCEPINFO{};
        }
    host.Reset();
    EXPECT_NE(getApp(), nullptr) << "the entries work again";
}

}  // namespace
