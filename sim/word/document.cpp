// The document model: stories of characters and field marks, selection, bookmarks.
#include "simword.h"

#include <algorithm>
#include <cstring>

namespace simword {

Document::Document() = default;

namespace {
bool IsQuoteWord(const std::string& word)
{
    static const char* const words[] = {"QUOTE", "CITAT", "CITAAT", "LAINAUS", "CITER", "ANGEBEN",
                                        "SZ\xD6VEG", "TESTUALE", "SITAT", "CYTUJ", "CITA\xC7\xC3O",
                                        "CITA", "G\xD6STER"};
    std::string upper = word;
    for (char& ch : upper)
        ch = char(toupper(static_cast<unsigned char>(ch)));
    for (const char* w : words)
        if (upper == w)
            return true;
    return false;
}
}  // namespace

std::vector<FieldSpan> Document::Fields(int story) const
{
    const auto& chars = stories[story].chars;
    std::vector<FieldSpan> out;
    std::vector<size_t> open;
    for (long i = 0; i < long(chars.size()); ++i) {
        switch (chars[i].kind) {
        case kFieldBegin:
            open.push_back(out.size());
            out.push_back({i, -1, -1});
            break;
        case kFieldSep:
            if (!open.empty() && out[open.back()].sep < 0)
                out[open.back()].sep = i;
            break;
        case kFieldEnd:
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
    std::vector<bool> visible(chars.size(), true);
    // For each open field: true while in its code part.
    std::vector<bool> inCode;
    auto allVisible = [&] {
        for (bool code : inCode)
            if (code != fieldCodesShown)
                return false;
        return true;
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        switch (chars[i].kind) {
        case kFieldBegin:
            visible[i] = fieldCodesShown && allVisible();
            inCode.push_back(true);
            break;
        case kFieldSep:
            visible[i] = false;
            if (!inCode.empty())
                inCode.back() = false;
            break;
        case kFieldEnd:
            if (!inCode.empty())
                inCode.pop_back();
            visible[i] = fieldCodesShown && allVisible();
            break;
        default:
            visible[i] = allVisible();
            break;
        }
    }
    return visible;
}

std::string Document::VisibleText(int story, long from, long to) const
{
    const auto& chars = stories[story].chars;
    const auto visible = Visibility(story);
    std::string out;
    for (long i = std::max(0L, from); i < std::min(to, long(chars.size())); ++i)
        if (visible[i])
            out += chars[i].ch;
    return out;
}

void Document::Replace(int story, long from, long to, const std::vector<Char>& with)
{
    Story& s = stories[story];
    from = std::clamp(from, 0L, s.Length());
    to = std::clamp(to, from, s.Length());
    const long removed = to - from;
    const long added = long(with.size());
    s.chars.erase(s.chars.begin() + from, s.chars.begin() + to);
    s.chars.insert(s.chars.begin() + from, with.begin(), with.end());
    // Positions after the replaced range move with it; positions inside it go to its start
    // (a range's end to the end of the new text). Text inserted at a bookmark's start goes
    // before it, at its end after it.
    auto move = [&](long& pos, bool isEnd) {
        if (pos > to || (pos == to && (removed > 0 || !isEnd)))
            pos += added - removed;
        else if (pos > from)
            pos = isEnd ? from + added : from;
    };
    for (auto& [name, bm] : bookmarks) {
        if (bm.story != story)
            continue;
        const bool empty = bm.start == bm.end;
        move(bm.start, false);
        move(bm.end, !empty);
        if (bm.start > bm.end)
            bm.start = bm.end;
    }
    move(s.anchor, s.anchor > s.active);
    move(s.active, s.active >= s.anchor);
}

Format Document::FormatAtInsertion() const { return insertFormat; }

void Document::InsertChars(const std::vector<Char>& chars)
{
    Story& s = Cur();
    const long start = s.SelStart(), end = s.SelEnd();
    Replace(current, start, end, chars);
    s.anchor = s.active = start + long(chars.size());
    UpdateQuoteResults(current);
}

void Document::InsertText(const std::string& text)
{
    std::vector<Char> chars;
    for (char ch : text) {
        Char c;
        c.ch = ch == '\n' ? '\r' : ch;
        c.fmt = insertFormat;
        chars.push_back(c);
    }
    InsertChars(chars);
}

void Document::InsertField(const std::string& code, const std::string& data)
{
    std::vector<Char> chars;
    Char mark;
    mark.fmt = insertFormat;
    mark.kind = kFieldBegin;
    mark.ch = kBeginChar;
    mark.data = data;
    chars.push_back(mark);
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
    InsertChars(chars);
}

void Document::DeleteSelection()
{
    Story& s = Cur();
    long start = s.SelStart(), end = s.SelEnd();
    if (start == end)
        return;
    // A deletion that cuts a field takes the whole field.
    for (const FieldSpan& f : Fields(current)) {
        const bool beginIn = f.begin >= start && f.begin < end;
        const bool endIn = f.end >= start && f.end < end;
        if (beginIn != endIn) {
            start = std::min(start, f.begin);
            end = std::max(end, f.end + 1);
        }
    }
    Replace(current, start, end, {});
    s.anchor = s.active = start;
    insertFormat = start > 0 ? s.chars[start - 1].fmt : insertFormat;
    UpdateQuoteResults(current);
}

void Document::Select(long start, long end)
{
    Story& s = Cur();
    s.anchor = std::clamp(start, 0L, s.Length());
    s.active = std::clamp(end, 0L, s.Length());
    const long at = s.SelStart();
    if (at > 0 && at <= s.Length())
        insertFormat = s.chars[at - 1].fmt;
    else if (s.Length() > 0)
        insertFormat = s.chars[0].fmt;
}

void Document::MoveBy(int count, bool right, bool extend)
{
    Story& s = Cur();
    const auto visible = Visibility(current);
    long pos;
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
            while (p < s.Length() && !visible[p])
                ++p;
            if (p >= s.Length())
                break;
            pos = p + 1;
        } else {
            long p = pos - 1;
            while (p >= 0 && !visible[p])
                --p;
            if (p < 0)
                break;
            pos = p;
        }
    }
    if (extend) {
        s.active = pos;
    } else {
        s.anchor = s.active = pos;
        if (pos > 0)
            insertFormat = s.chars[pos - 1].fmt;
    }
}

void Document::ApplyFormat(const std::function<void(Format&)>& change)
{
    change(insertFormat);
    Story& s = Cur();
    for (long i = s.SelStart(); i < s.SelEnd(); ++i)
        change(s.chars[i].fmt);
}

void Document::UpdateQuoteResults(int story)
{
    // Innermost fields last in the list: walk from the end so that earlier spans stay valid.
    // The spans are found again only after a result was rewritten, which moves them.
    auto fields = Fields(story);
    bool moved = false;
    for (size_t n = fields.size(); n-- > 0;) {
        if (moved) {
            fields = Fields(story);
            moved = false;
        }
        if (n >= fields.size())
            continue;
        const FieldSpan f = fields[n];
        auto& chars = stories[story].chars;
        // The code: top-level characters between the begin mark and the separator or end.
        const long codeEnd = f.sep >= 0 ? f.sep : f.end;
        std::vector<const Char*> code;
        int depth = 0;
        for (long i = f.begin + 1; i < codeEnd; ++i) {
            if (chars[i].kind == kFieldBegin)
                ++depth;
            else if (chars[i].kind == kFieldEnd)
                --depth;
            else if (depth == 0 && chars[i].kind == kText)
                code.push_back(&chars[i]);
        }
        size_t p = 0;
        while (p < code.size() && code[p]->ch == ' ')
            ++p;
        std::string word;
        while (p < code.size() && code[p]->ch != ' ')
            word += code[p++]->ch;
        if (!IsQuoteWord(word))
            continue;
        while (p < code.size() && code[p]->ch == ' ')
            ++p;
        std::vector<Char> result;
        if (p < code.size() && code[p]->ch == '"') {
            for (++p; p < code.size() && code[p]->ch != '"'; ++p) {
                if (code[p]->ch == '\\' && p + 1 < code.size())
                    ++p;
                Char c = *code[p];
                c.data.clear();
                result.push_back(c);
            }
        } else {
            for (; p < code.size(); ++p)
                result.push_back(*code[p]);
        }
        // Compare with the present result.
        std::vector<Char> present;
        if (f.sep >= 0)
            present.assign(chars.begin() + f.sep + 1, chars.begin() + f.end);
        bool same = f.sep >= 0 && present.size() == result.size();
        for (size_t i = 0; same && i < result.size(); ++i)
            same = present[i].ch == result[i].ch && present[i].fmt == result[i].fmt &&
                   present[i].kind == kText;
        if (same)
            continue;
        if (f.sep < 0) {
            Char sep;
            sep.kind = kFieldSep;
            sep.ch = kSepChar;
            sep.fmt = chars[f.end].fmt;
            result.insert(result.begin(), sep);
            Replace(story, f.end, f.end, result);
        } else {
            Replace(story, f.sep + 1, f.end, result);
        }
        moved = true;
    }
}

std::string Document::Render(int story) const
{
    std::string out;
    const auto& chars = stories[story].chars;
    const auto visible = Visibility(story);
    for (size_t i = 0; i < chars.size(); ++i) {
        if (!visible[i])
            continue;
        switch (chars[i].kind) {
        case kFieldBegin: out += '{'; break;
        case kFieldEnd: out += '}'; break;
        default: out += chars[i].ch == '\r' ? '\n' : chars[i].ch; break;
        }
    }
    return out;
}

void Document::SetText(int story, const std::string& text)
{
    Story& s = stories[story];
    s.chars.clear();
    s.anchor = s.active = 0;
    for (auto it = bookmarks.begin(); it != bookmarks.end();)
        it = it->second.story == story ? bookmarks.erase(it) : std::next(it);
    std::vector<std::pair<std::string, long>> openMarks;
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
            const size_t colon = text.find(':', i);
            openMarks.push_back({text.substr(i + 2, colon - i - 2), s.Length()});
            i = colon;
            if (i + 1 < text.size() && text[i + 1] == ' ')
                ++i;
            continue;
        } else if (ch == ']' && i + 1 < text.size() && text[i + 1] == ']' && !openMarks.empty()) {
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
    if (a.start == b.start && a.end == b.end)
        return 0;
    if (a.start > b.end)
        return 1;
    if (a.end < b.start)
        return 2;
    if (a.start == b.end)
        return 3;
    if (a.end == b.start)
        return 11;
    if (a.start >= b.start && a.end <= b.end)
        return a.start == b.start ? 4 : a.end == b.end ? 5 : 6;
    if (b.start >= a.start && b.end <= a.end)
        return b.start == a.start ? 7 : b.end == a.end ? 8 : 9;
    return 10;
}

}  // namespace simword
