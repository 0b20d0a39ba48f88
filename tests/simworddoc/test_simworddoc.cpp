// The simulated Word's document, called as the add-in calls it: through wdCommandDispatch's
// operands, checked against the catalogue. What its edits, moves and finds cost, and where a
// QUOTE field's result is computed.
#include <gtest/gtest.h>

#include "simword.h"

#include <chrono>
#include <cstdio>
#include <functional>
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
    bool Find(const char* text, bool backwards)
    {
        Operand run{};
        Call(0x0070,
             {Text(text, 404), Short(backwards, 217), Short(0, 206), Short(0, 207), Short(0, 755), Short(0, 753),
              Short(0, 203), Short(0, 381), Short(0, 1058), Short(0, 1087)},
             &run, 2);
        Operand found = Number(1, 0);
        Call(0x80D7, {}, &found);
        return found.value.s == -1;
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

}  // namespace
