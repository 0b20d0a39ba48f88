// The document model: stories of characters and field marks, selection, bookmarks.
#include "simword.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace simword {

Document::Document() = default;

namespace {
// Compares the whole word without regard to case: "quote" passes, "QUOTES" does not. The accented
// names are single bytes such as \xD6.
bool IsQuoteWord(const std::string& word)
{
    static const char* const words[] = {"QUOTE", "CITAT", "CITAAT", "LAINAUS", "CITER", "ANGEBEN",
                                        "SZ\xD6VEG", "TESTUALE", "SITAT", "CYTUJ", "CITA\xC7\xC3O",
                                        "CITA", "G\xD6STER"};
    std::string upper = word;
    // The cast matters: toupper is undefined for negative values, which bytes above 0x7F are where
    // char is signed.
    for (char& ch : upper)
        ch = char(toupper(static_cast<unsigned char>(ch)));
    for (const char* w : words)
        if (upper == w)
            return true;
    return false;
}
}  // namespace

// Spans come out in the order of their begin marks, outer before inner, while `open` is a stack of
// indexes into `out`. For "{a{b}c}" the result is 0 to 6, then 2 to 4, both with separator -1.
std::vector<FieldSpan> Document::Fields(int story) const
{
    const auto& chars = stories[story].chars;
    std::vector<FieldSpan> out;
    std::vector<size_t> open;
    for (long i = 0; i < long(chars.size()); ++i) {
        switch (chars.Kind(i)) {
        case kFieldBegin:
            open.push_back(out.size());
            out.push_back({i, -1, -1});
            break;
        case kFieldSep:
            // A separator belongs to the innermost open field, and the first one counts. One
            // outside a field is ignored.
            if (!open.empty() && out[open.back()].sep < 0)
                out[open.back()].sep = i;
            break;
        case kFieldEnd:
            // An end mark with no field open is plain noise here and closes nothing.
            if (!open.empty()) {
                out[open.back()].end = i;
                open.pop_back();
            }
            break;
        default:
            break;
        }
    }
    // Unclosed fields end with the story.
    for (size_t index : open)
        out[index].end = long(chars.size()) - 1;
    return out;
}

std::vector<bool> Document::Visibility(int story) const
{
    const auto& chars = stories[story].chars;
    std::vector<bool> visible(chars.size());
    for (size_t i = 0; i < chars.size(); ++i)
        visible[i] = chars.Visible(i, fieldCodesShown);
    return visible;
}

std::string Document::VisibleText(int story, long from, long to) const
{
    const auto& chars = stories[story].chars;
    std::string out;
    // Both bounds are cut to the story, and a range that is reversed or outside it gives an empty
    // string.
    for (long i = std::max(0L, from); i < std::min(to, long(chars.size())); ++i)
        if (chars.Visible(size_t(i), fieldCodesShown))
            out += chars.Ch(size_t(i));
    return out;
}

// `begin` must be the index of a begin mark, which brings the depth to 1. The matching end is
// where the depth returns to 0, so ends of nested fields are passed over.
long Document::FieldEnd(int story, long begin) const
{
    const auto& chars = stories[story].chars;
    int depth = 0;
    for (long i = begin; i < long(chars.size()); ++i) {
        const CharKind kind = chars.Kind(size_t(i));
        if (kind == kFieldBegin)
            ++depth;
        else if (kind == kFieldEnd && --depth == 0)
            return i;
    }
    // For a field never closed this is the story's last character, the same rule as in Fields.
    return long(chars.size()) - 1;
}

std::vector<long> Document::OpenFieldMarks(int story, long pos, int count, bool begins) const
{
    // Going back, end marks open nested fields and begin marks close them; going on, the
    // reverse. A closing mark with nothing nested open belongs to a field open at `pos`.
    const auto& chars = stories[story].chars;
    // Marks are collected from the innermost field outwards, so back() of the result is the
    // outermost one. In "{a{b}c}" from position 3, going back gives 2 then 0, and going on gives 4
    // then 6.
    const CharKind nests = begins ? kFieldEnd : kFieldBegin, closes = begins ? kFieldBegin : kFieldEnd;
    const long step = begins ? -1 : 1;
    std::vector<long> out;
    // Going back starts before `pos` and going on starts at it, because a position lies between
    // two characters. The walk stops once `count` marks are found, which spares a long story a
    // full scan.
    for (long i = begins ? pos - 1 : pos, nested = 0;
         i >= 0 && i < long(chars.size()) && int(out.size()) < count; i += step) {
        const CharKind kind = chars.Kind(size_t(i));
        if (kind == nests)
            ++nested;
        else if (kind == closes && nested > 0)
            --nested;
        else if (kind == closes)
            out.push_back(i);
    }
    return out;
}

long Document::FieldSeparator(int story, long begin, long end) const
{
    const auto& chars = stories[story].chars;
    int depth = 0;
    for (long i = begin; i <= end && i < long(chars.size()); ++i) {
        switch (chars.Kind(size_t(i))) {
        case kFieldBegin: ++depth; break;
        case kFieldEnd: --depth; break;
        case kFieldSep:
            // Depth 1 is the field itself. A separator of a nested field is met at depth 2 or more
            // and passed over.
            if (depth == 1)
                return i;
            break;
        default: break;
        }
    }
    return -1;
}

// Insertion, deletion and field results go through here, which keeps bookmarks and selection in
// step with the text. Code that changes the characters directly has to care for both itself.
void Document::Replace(int story, long from, long to, const std::vector<Char>& with)
{
    Story& s = stories[story];
    // `to` is held at or above the clamped `from`, so a reversed range becomes an insertion at
    // `from`.
    from = std::clamp(from, 0L, s.Length());
    to = std::clamp(to, from, s.Length());
    const long removed = to - from;
    const long added = long(with.size());
    s.chars.Replace(size_t(from), size_t(to), with.data(), with.size());
    // Positions after the replaced range move with it; positions inside it go to its start
    // (a range's end to the end of the new text). Text inserted at a bookmark's start goes
    // before it, at its end after it.
    auto move = [&](long& pos, bool isEnd) {
        // Replacing 3 to 6 by one character turns a bookmark 4 to 8 into 3 to 6: its start lay
        // inside and goes to 3, its end lay behind and loses two. An insertion at 5 pushes a start
        // at 5 along but leaves an end at 5 in place.
        if (pos > to || (pos == to && (removed > 0 || !isEnd)))
            pos += added - removed;
        else if (pos > from)
            pos = isEnd ? from + added : from;
    };
    for (auto& [name, bm] : bookmarks) {
        if (bm.story != story)
            continue;
        // Both ends of an empty bookmark move by the rule for starts, so it stays empty and lands
        // behind text inserted at its position.
        const bool empty = bm.start == bm.end;
        move(bm.start, false);
        move(bm.end, !empty);
        if (bm.start > bm.end)
            bm.start = bm.end;
    }
    // The second call reads the anchor already moved. With a caret at 5 and three characters
    // inserted there, the anchor goes to 8, the active end then lies before it and is treated as a
    // start, and it goes to 8 too. UpdateQuoteField relies on this shift, whereas InsertChars and
    // DeleteSelection set the selection again afterwards.
    move(s.anchor, s.anchor > s.active);
    move(s.active, s.active >= s.anchor);
}

Format Document::FormatAtInsertion() const { return insertFormat; }

void Document::InsertChars(const std::vector<Char>& chars)
{
    Story& s = Cur();
    // The selection is read before Replace, which moves it. Afterwards the caret stands behind the
    // new text: two characters put over 3 to 7 leave it at 5.
    const long start = s.SelStart(), end = s.SelEnd();
    Replace(current, start, end, chars);
    s.anchor = s.active = start + long(chars.size());
}

void Document::InsertText(const std::string& text)
{
    std::vector<Char> chars;
    for (char ch : text) {
        Char c;
        // A line feed is stored as the paragraph mark '\r'. The translation goes byte by byte, so
        // a "\r\n" pair would become two marks.
        c.ch = ch == '\n' ? '\r' : ch;
        c.fmt = insertFormat;
        chars.push_back(c);
    }
    InsertChars(chars);
}

// Builds a field as begin mark, code between two blanks, end mark, with no separator. The
// separator and result come from UpdateQuoteField, and a code it does not handle stays without
// them.
void Document::InsertField(const std::string& code, const std::string& data)
{
    std::vector<Char> chars;
    Char mark;
    mark.fmt = insertFormat;
    mark.kind = kFieldBegin;
    mark.ch = kBeginChar;
    mark.data = data;
    chars.push_back(mark);
    // The same Char serves for the end mark below. The data belongs to the begin mark alone, where
    // FieldDataInSelection looks for it.
    mark.data.clear();
    std::string padded = " " + code + " ";
    for (char ch : padded) {
        Char c;
        c.ch = ch;
        c.fmt = insertFormat;
        chars.push_back(c);
    }
    mark.kind = kFieldEnd;
    mark.ch = kEndChar;
    chars.push_back(mark);
    // Taken before the insertion, since the caret is behind the field afterwards. The begin mark
    // lands exactly at the old selection start.
    const long begin = Cur().SelStart();
    InsertChars(chars);
    // Word computes a field's result when it inserts the field.
    UpdateQuoteField(current, begin);
}

void Document::DeleteSelection()
{
    Story& s = Cur();
    const auto& chars = s.chars;
    long start = s.SelStart(), end = s.SelEnd();
    // With a caret there is nothing to delete: no neighbouring character is taken.
    if (start == end)
        return;
    const long length = s.Length();
    // Noted before `end` is widened, as it concerns the selection the caller made.
    const bool toTheEnd = end == length;
    // A deletion that cuts a field takes the whole field: back to the begin of each field it
    // ends, on to the end of each field it begins.
    int endsOfEarlier = 0, unended = 0;
    // Begin and end marks inside the range are paired off. What is left are ends whose begin lies
    // before the range and begins whose end lies after it. In "{a{b}c}" the range 4 to 6 has one
    // such end, so the deletion starts at 2 and takes "{b}c".
    for (long i = start; i < end; ++i) {
        const CharKind kind = chars.Kind(size_t(i));
        if (kind == kFieldBegin)
            ++unended;
        else if (kind == kFieldEnd && unended > 0)
            --unended;
        else if (kind == kFieldEnd)
            ++endsOfEarlier;
    }
    const std::vector<long> begins = OpenFieldMarks(current, start, endsOfEarlier, true);
    // Of the begins found, the last is the outermost, so the whole nest is covered.
    if (!begins.empty())
        start = begins.back();
    // A field never closed ends with the story's last character: a deletion that begins it
    // runs to the end, one that ends there takes it.
    const std::vector<long> ends = OpenFieldMarks(current, end, unended, false);
    // Fewer end marks than open begins means that one of the fields is never closed, so the
    // deletion runs to the story's end. Otherwise it ends just behind the outermost end mark: in
    // "{a{b}c}" the range 1 to 3 grows to 1 to 5.
    if (unended > 0)
        end = int(ends.size()) < unended ? length : ends.back() + 1;
    if (toTheEnd) {
        // A field still open at the story's length has no end mark. The minimum is needed because
        // the step above may already have moved the start further back.
        const std::vector<long> open = OpenFieldMarks(current, length, chars.OpenFields(size_t(length)), true);
        if (!open.empty())
            start = std::min(start, open.back());
    }
    // One Replace after the range is complete: the positions found above refer to the text before
    // the change.
    Replace(current, start, end, {});
    s.anchor = s.active = start;
    // Text typed next takes the format of the character before the caret. At the story's start
    // there is none, and the present format is kept.
    insertFormat = start > 0 ? s.chars.FormatOf(size_t(start - 1)) : insertFormat;
}

void Document::Select(long start, long end)
{
    Story& s = Cur();
    // Both positions are clamped but not swapped, so a start behind the end keeps its direction,
    // with the active end first.
    s.anchor = std::clamp(start, 0L, s.Length());
    s.active = std::clamp(end, 0L, s.Length());
    const long at = s.SelStart();
    // New text continues the format of the character before the selection, or of the first
    // character at the story's start. An empty story leaves the format as it was.
    if (at > 0 && at <= s.Length())
        insertFormat = s.chars.FormatOf(at - 1);
    else if (s.Length() > 0)
        insertFormat = s.chars.FormatOf(0);
}

void Document::MoveBy(int count, bool right, bool extend)
{
    Story& s = Cur();
    auto visible = [&](long p) { return s.chars.Visible(size_t(p), fieldCodesShown); };
    long pos;
    // With 3 to 6 selected, two steps to the right go first to 6 and then over one visible
    // character. A count of 0 does not take this branch: the selection then collapses onto its
    // active end.
    if (!extend && s.anchor != s.active && count > 0) {
        // Collapsing a selection is the first step.
        pos = right ? s.SelEnd() : s.SelStart();
        --count;
    } else {
        pos = s.active;
    }
    for (int i = 0; i < count; ++i) {
        if (right) {
            long p = pos;
            // Hidden characters are skipped without costing a step, and the caret stops directly
            // behind the visible one. If nothing visible follows, it stays where it was instead of
            // entering the hidden tail.
            while (p < s.Length() && !visible(p))
                ++p;
            if (p >= s.Length())
                break;
            pos = p + 1;
        } else {
            long p = pos - 1;
            while (p >= 0 && !visible(p))
                --p;
            if (p < 0)
                break;
            // Going left the caret lands in front of the visible character, at its own index.
            pos = p;
        }
    }
    // Extending moves the active end alone and leaves the format for new text untouched.
    if (extend) {
        s.active = pos;
    } else {
        s.anchor = s.active = pos;
        if (pos > 0)
            insertFormat = s.chars.FormatOf(pos - 1);
    }
}

// The change is applied to each character's own format, so attributes it does not touch survive in
// mixed text. Field marks and hidden characters in the range are changed as well.
void Document::ApplyFormat(const std::function<void(Format&)>& change)
{
    // With a caret the loop below does nothing, and this line alone carries the change into the
    // text inserted next.
    change(insertFormat);
    Story& s = Cur();
    for (long i = s.SelStart(); i < s.SelEnd(); ++i) {
        Format f = s.chars.FormatOf(size_t(i));
        change(f);
        s.chars.SetFormat(size_t(i), f);
    }
}

void Document::UpdateQuoteField(int story, long begin)
{
    const auto& chars = stories[story].chars;
    // `begin` must be the index of a begin mark: the end and separator found here delimit both the
    // code read and the result replaced.
    const long end = FieldEnd(story, begin);
    const long sep = FieldSeparator(story, begin, end);
    // The code: top-level characters between the begin mark and the separator or end.
    const long codeEnd = sep >= 0 ? sep : end;
    // Only what the code's text needs is kept: each character's letter and format.
    std::vector<Char> code;
    // Text of nested fields, code and result alike, does not count towards this field's code. The
    // scan starts behind the field's own begin mark, so its top level is depth 0 here, not 1 as in
    // FieldSeparator.
    int depth = 0;
    for (long i = begin + 1; i < codeEnd; ++i) {
        const CharKind kind = chars.Kind(size_t(i));
        if (kind == kFieldBegin)
            ++depth;
        else if (kind == kFieldEnd)
            --depth;
        else if (depth == 0 && kind == kText)
            code.push_back({chars.Ch(size_t(i)), kText, chars.FormatOf(size_t(i))});
    }
    size_t p = 0;
    while (p < code.size() && code[p].ch == ' ')
        ++p;
    std::string word;
    while (p < code.size() && code[p].ch != ' ')
        word += code[p++].ch;
    // A field of another kind is left exactly as it is, result included.
    if (!IsQuoteWord(word))
        return;
    while (p < code.size() && code[p].ch == ' ')
        ++p;
    std::vector<Char> result;
    // A quoted argument ends at the next plain quote, or at the end of the code if there is none.
    // A backslash takes the following character literally, so "a\"b" gives a"b. The characters
    // keep the formats they have in the code.
    if (p < code.size() && code[p].ch == '"') {
        for (++p; p < code.size() && code[p].ch != '"'; ++p) {
            if (code[p].ch == '\\' && p + 1 < code.size())
                ++p;
            result.push_back(code[p]);
        }
    } else {
        // Without a quote the rest of the code is the result, trailing blank included: the code "
        // QUOTE ab " gives "ab ".
        for (; p < code.size(); ++p)
            result.push_back(code[p]);
    }
    // A result that is already the one computed stays as it is.
    bool same = sep >= 0 && end - sep - 1 == long(result.size());
    // Letters, formats and kinds must agree, so a nested field in the present result or a changed
    // format forces a rewrite. Skipping an equal result also spares bookmarks inside it, which
    // Replace would push to its edges.
    for (size_t i = 0; same && i < result.size(); ++i) {
        const CharRef present = chars[size_t(sep + 1) + i];
        same = present.ch == result[i].ch && present.fmt == result[i].fmt && present.kind == kText;
    }
    if (same)
        return;
    // A first result goes in together with its separator, just before the end mark. The separator
    // takes the end mark's format.
    if (sep < 0) {
        Char mark;
        mark.kind = kFieldSep;
        mark.ch = kSepChar;
        mark.fmt = chars.FormatOf(size_t(end));
        result.insert(result.begin(), mark);
        Replace(story, end, end, result);
    } else {
        // A later result replaces what lies between separator and end mark, and both marks stay.
        Replace(story, sep + 1, end, result);
    }
}

void Document::UpdateFields()
{
    const Story& s = Cur();
    const auto& chars = s.chars;
    const long start = s.SelStart(), end = s.SelEnd();
    // The fields open at the selection's start, then those that begin inside it.
    std::vector<long> begins = OpenFieldMarks(current, start, chars.OpenFields(size_t(start)), true);
    // These are indexes into the present text, gathered in full before the first update changes
    // it.
    for (long i = start; i < end; ++i)
        if (chars.Kind(size_t(i)) == kFieldBegin)
            begins.push_back(i);
    // From the last: a field's update moves only what follows its begin.
    std::sort(begins.begin(), begins.end(), std::greater<>());
    // With fields at 0 and 9, updating 0 first could shift the other away from 9. Starting with 9
    // leaves 0 valid.
    for (long begin : begins)
        UpdateQuoteField(current, begin);
}

std::string Document::FieldDataInSelection() const
{
    const Story& s = Cur();
    const long start = s.SelStart();
    // A caret is treated as covering the character after it, so standing directly before a field
    // is enough. At the story's end the range is empty.
    const long stop = std::min(std::max(s.SelEnd(), start + 1), s.Length());
    for (long i = start; i < stop; ++i)
        if (s.chars.Kind(size_t(i)) == kFieldBegin)
            return s.chars[size_t(i)].data;
    // An empty answer may mean no field or a field without data.
    return std::string();
}

namespace {
// The visible characters from a position on, read only as far as a match looks.
class VisibleRun {
public:
    // The run keeps a reference to the buffer, which must outlive it and stay unchanged while
    // positions are in use.
    VisibleRun(const CharBuffer& chars, bool codesShown) : m_chars(chars), m_codesShown(codesShown) {}
    // Index 0 is from now on the first visible character at or after `at`. If characters 3 and 4
    // are hidden, a run started at 2 has index 0 at 2 and index 1 at 5.
    void Start(long at)
    {
        m_at.clear();
        m_next = at;
    }
    // Reads on until index k is known or the story ends. At and Position do not check their index,
    // so Has must have answered true for it first.
    bool Has(size_t k)
    {
        while (m_at.size() <= k && m_next < long(m_chars.size())) {
            if (m_chars.Visible(size_t(m_next), m_codesShown))
                m_at.push_back(m_next);
            ++m_next;
        }
        return m_at.size() > k;
    }
    char At(size_t k) const { return m_chars.Ch(size_t(m_at[k])); }
    long Position(size_t k) const { return m_at[k]; }

private:
    const CharBuffer& m_chars;
    bool m_codesShown;
    std::vector<long> m_at;
    // The next character not yet examined: going on from here means that none is tested twice
    // within one run.
    long m_next = 0;
};

// Word's wildcards, as far as the add-in uses them: \x literal, * any run (shortest), ? one
// character, ( ) grouping. Answers the length matched at `at`, or -1.
long MatchPattern(const std::string& pattern, size_t pi, VisibleRun& text, size_t at)
{
    // `ti` counts visible characters of the run, so a match may stretch across hidden ones.
    size_t ti = at;
    while (pi < pattern.size()) {
        const char p = pattern[pi];
        // A parenthesis takes up no text and captures nothing.
        if (p == '(' || p == ')') {
            ++pi;
        } else if (p == '*') {
            // The rest of the pattern is tried after 0, 1, 2 characters and so on, which makes the
            // run the shortest possible. For "a*c" on "abcc" it fails at index 1 and succeeds at
            // 2, giving 2 + 1 = 3. The try comes before Has, so a final * can also match at the
            // very end of the text.
            for (size_t n = ti;; ++n) {
                const long rest = MatchPattern(pattern, pi + 1, text, n);
                if (rest >= 0)
                    return long(n - at) + rest;
                if (!text.Has(n))
                    return -1;
            }
        } else if (p == '?') {
            if (!text.Has(ti))
                return -1;
            ++ti;
            ++pi;
        } else {
            char literal = p;
            // A backslash as the last character of the pattern has nothing to escape and stands
            // for itself.
            if (p == '\\' && pi + 1 < pattern.size())
                literal = pattern[++pi];
            if (!text.Has(ti) || text.At(ti) != literal)
                return -1;
            ++ti;
            ++pi;
        }
    }
    return long(ti - at);
}

long MatchAt(const std::string& text, bool pattern, VisibleRun& run, size_t at)
{
    if (pattern)
        return MatchPattern(text, 0, run, at);
    // Plain text is compared byte for byte, case included. An empty text gives length 0, which
    // FindVisibleText does not accept.
    for (size_t j = 0; j < text.size(); ++j)
        if (!run.Has(at + j) || run.At(at + j) != text[j])
            return -1;
    return long(text.size());
}
}  // namespace

bool Document::FindVisibleText(const std::string& text, bool pattern, bool backwards, long& from,
                               long& to) const
{
    const Story& s = Cur();
    const long selStart = s.SelStart(), selEnd = s.SelEnd();
    VisibleRun run(s.chars, fieldCodesShown);
    auto accept = [&](size_t at, long length) {
        // An empty match is refused, as it would select nothing.
        if (length <= 0)
            return false;
        from = run.Position(at);
        // Taken from the last matched character, so hidden characters between the matched ones are
        // included and those behind are not. Matches at 4, 7 and 8 give the range 4 to 9.
        to = run.Position(at + size_t(length) - 1) + 1;
        // The range already selected does not count, so repeating a search moves on. `from` and
        // `to` are overwritten even then and hold a match only if the answer is true.
        return from != selStart || to != selEnd;
    };
    if (!backwards) {
        // Matches that start at or after the selection's start, the first of them.
        run.Start(selStart);
        // The search starts at the selection's start, not its end, so overlapping matches are
        // found: in "aaa" with the first "aa" selected, the next is 1 to 3. One run serves the
        // whole loop, and characters already read are reused.
        for (size_t k = 0; run.Has(k); ++k)
            if (accept(k, MatchAt(text, pattern, run, k)))
                return true;
        return false;
    }
    // Matches that start before the selection's end, the last of them.
    for (long p = std::min(selEnd, s.Length()) - 1; p >= 0; --p) {
        if (!s.chars.Visible(size_t(p), fieldCodesShown))
            continue;
        // The run is restarted at each visible start, so index 0 is the candidate. The match
        // itself may reach beyond the selection's end.
        run.Start(p);
        if (accept(0, MatchAt(text, pattern, run, 0)))
            return true;
    }
    return false;
}

bool Document::FindFieldCode(const std::string& word, bool backwards, long& from, long& to) const
{
    const Story& s = Cur();
    const auto& chars = s.chars;
    const long length = s.Length();
    // Answers the first word of a field's code and the index where reading stopped. A mark ends
    // the word just as a blank does, and `bound` is not read.
    auto firstWord = [&](long begin, long bound) {
        std::string out;
        long i = begin + 1;
        while (i < bound && chars.Kind(size_t(i)) == kText && chars.Ch(size_t(i)) == ' ')
            ++i;
        for (; i < bound && chars.Kind(size_t(i)) == kText && chars.Ch(size_t(i)) != ' '; ++i)
            out += chars.Ch(size_t(i));
        return std::pair(out, i);
    };
    auto matches = [&](long begin) {
        auto [first, stop] = firstWord(begin, length);
        long end = -1;
        // The code ends at the field's end; only a field never closed ends on a character
        // that the word could take.
        if (stop == length) {
            end = FieldEnd(current, begin);
            first = firstWord(begin, end).first;
        }
        // The comparison ignores case and covers the length of `word` alone, so "quo" finds a
        // QUOTE field. An empty word accepts a field of whatever kind.
        if (!word.empty() && _strnicmp(first.c_str(), word.c_str(), word.size()) != 0)
            return false;
        from = begin;
        to = (end >= 0 ? end : FieldEnd(current, begin)) + 1;
        return from != s.SelStart() || to != s.SelEnd();
    };
    // While Word shows field codes it finds only the fields it shows: one inside another
    // field's result is out of its sight.
    auto candidate = [&](long i) {
        // With codes hidden, nested fields are candidates too, and the match may lie wholly in
        // hidden text.
        return chars.Kind(size_t(i)) == kFieldBegin && (!fieldCodesShown || chars.Visible(size_t(i), true)) &&
               matches(i);
    };
    if (!backwards) {
        for (long i = s.SelStart(); i < length; ++i)
            if (candidate(i))
                return true;
        return false;
    }
    // As in a text search, a field counts if it begins before the selection's end.
    for (long i = std::min(s.SelEnd(), length) - 1; i >= 0; --i)
        if (candidate(i))
            return true;
    return false;
}

bool Document::Find(const std::string& text, bool pattern, bool backwards)
{
    long from = 0, to = 0;
    bool found;
    // ^d (or ^c) and a word: a field whose code starts with that word, the whole field.
    if (text.size() >= 2 && text[0] == '^' && (text[1] == 'd' || text[1] == 'c')) {
        std::string word = text.substr(2);
        // If only blanks follow the ^d, find_first_not_of answers npos, the whole word is erased,
        // and the search is for the next field of whatever kind.
        word.erase(0, word.find_first_not_of(' '));
        found = FindFieldCode(word, backwards, from, to);
    } else {
        found = FindVisibleText(text, pattern, backwards, from, to);
    }
    // Without a match the selection and the insertion format stay as they were.
    if (found)
        Select(from, to);
    return found;
}

uint64_t Document::CharactersTouched() const
{
    uint64_t total = 0;
    for (const Story& s : stories)
        total += s.chars.Touched();
    return total;
}

std::string Document::Render(int story) const
{
    std::string out;
    const auto& chars = stories[story].chars;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (!chars.Visible(i, fieldCodesShown))
            continue;
        // Begin and end marks are written as braces, and '\r' turns back into '\n', as SetText
        // reads them. A visible separator falls to the default and comes out as its stored
        // character. Bookmarks leave no trace.
        switch (chars.Kind(i)) {
        case kFieldBegin: out += '{'; break;
        case kFieldEnd: out += '}'; break;
        default: out += chars.Ch(i) == '\r' ? '\n' : chars.Ch(i); break;
        }
    }
    return out;
}

void Document::SetText(int story, const std::string& text)
{
    Story& s = stories[story];
    // The story is filled directly, not through Replace, so its selection is reset and its
    // bookmarks are dropped here. Those of other stories remain.
    s.chars.clear();
    s.anchor = s.active = 0;
    for (auto it = bookmarks.begin(); it != bookmarks.end();)
        it = it->second.story == story ? bookmarks.erase(it) : std::next(it);
    std::vector<std::pair<std::string, long>> openMarks;
    // One entry per open field, true once its separator was read. A second '|' in the same field,
    // or a '|' or '}' outside a field, is therefore ordinary text.
    std::vector<bool> inResult;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        Char c;
        c.fmt = insertFormat;
        if (ch == '{') {
            c.kind = kFieldBegin;
            c.ch = kBeginChar;
            inResult.push_back(false);
        } else if (ch == '|' && !inResult.empty() && !inResult.back()) {
            c.kind = kFieldSep;
            c.ch = kSepChar;
            inResult.back() = true;
        } else if (ch == '}' && !inResult.empty()) {
            c.kind = kFieldEnd;
            c.ch = kEndChar;
            inResult.pop_back();
        } else if (ch == '[' && i + 1 < text.size() && text[i + 1] == '[') {
            // The name ends at the first colon, and one blank after it is dropped. "a[[m: bc]]"
            // gives the text "abc" and a bookmark m from 1 to 3, since positions count stored
            // characters, not those of the notation.
            const size_t colon = text.find(':', i);
            openMarks.push_back({text.substr(i + 2, colon - i - 2), s.Length()});
            i = colon;
            if (i + 1 < text.size() && text[i + 1] == ' ')
                ++i;
            continue;
        } else if (ch == ']' && i + 1 < text.size() && text[i + 1] == ']' && !openMarks.empty()) {
            // The bookmark opened last closes first, so they can nest. A name used again replaces
            // the earlier bookmark.
            bookmarks[openMarks.back().first] = {story, openMarks.back().second, s.Length()};
            openMarks.pop_back();
            ++i;
            continue;
        } else {
            c.ch = ch == '\n' ? '\r' : ch;
        }
        s.chars.push_back(c);
    }
}

bool Document::GetBookmark(const std::string& name, Bookmark& out) const
{
    // This name stands for the selection of the current story, so callers can compare or read it
    // like a stored bookmark. For an unknown name `out` is left unchanged.
    if (name == "\\Sel") {
        out = {current, Cur().SelStart(), Cur().SelEnd()};
        return true;
    }
    auto it = bookmarks.find(name);
    if (it == bookmarks.end())
        return false;
    out = it->second;
    return true;
}

// The relation of the first bookmark to the second (README lists the codes).
int Document::CompareBookmarks(const std::string& first, const std::string& second) const
{
    Bookmark a, b;
    if (!GetBookmark(first, a) || !GetBookmark(second, b) || a.story != b.story)
        return 13;
    // The tests run from special to general, and their order decides. Equal ranges must go first,
    // as they would also pass as contained.
    if (a.start == b.start && a.end == b.end)
        return 0;
    // The strict comparisons mean a gap of at least one character. Ranges that merely touch go on
    // to the next two tests: 2 to 5 against 5 to 9 gives 11, and the reverse gives 3.
    if (a.start > b.end)
        return 1;
    if (a.end < b.start)
        return 2;
    if (a.start == b.end)
        return 3;
    if (a.end == b.start)
        return 11;
    // Touching was tested before containment, so an empty bookmark at 5 against 5 to 9 gives 11,
    // not 4. Within 2 to 6, the range 2 to 4 gives 4, 4 to 6 gives 5 and 3 to 4 gives 6.
    if (a.start >= b.start && a.end <= b.end)
        return a.start == b.start ? 4 : a.end == b.end ? 5 : 6;
    if (b.start >= a.start && b.end <= a.end)
        return b.start == a.start ? 7 : b.end == a.end ? 8 : 9;
    // What remains is a partial overlap, such as 2 to 5 with 4 to 8, whichever of the two comes
    // first.
    return 10;
}

}  // namespace simword
