// Documents as RTF, so that what the add-in wrote can be opened in any word processor.
#include "simword.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace simword {

namespace {

// Writes text so that no byte of it acts as RTF. Backslash and braces get a backslash, and bytes
// outside 0x20 to 0x7F become hex: 0xE9 turns into \'e9. The unsigned copy matters, because a
// negative char would fail the range test and index hex out of bounds.
void AppendEscaped(std::string& out, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    for (char c : text) {
        const unsigned char ch = static_cast<unsigned char>(c);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += c;
        } else if (ch < 0x20 || ch >= 0x80) {
            out += "\\'";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += c;
        }
    }
}

// Gives a run's control words. Just the switches that are on are written, which works because
// Story puts each run in a group of its own. Every face must already be in the font map, or at()
// throws.
std::string FormatWords(const Format& f, const std::map<std::string, int>& fonts)
{
    std::string out = "\\f" + std::to_string(fonts.at(f.face));
    // RTF counts sizes in half points, and the added 0.5 rounds: 10.5 gives 21.5, cut to 21.
    out += "\\fs" + std::to_string(int(f.size * 2 + 0.5));
    if (f.bold) out += "\\b";
    if (f.italic) out += "\\i";
    if (f.underline) out += "\\ul";
    if (f.superscript) out += "\\super";
    if (f.subscript) out += "\\sub";
    if (f.hidden) out += "\\v";
    // The closing space ends the last control word; without it a text starting with a letter or
    // digit would be read as part of that word.
    return out + " ";
}

// Holds references to the document and the font map, so both must outlive it.
class Writer {
public:
    Writer(const Document& doc, std::map<std::string, int>& fonts) : m_doc(doc), m_fonts(fonts) {}

    // Walks a story once, writing field marks as groups and text as runs of one format, with
    // bookmark edges in between.
    std::string Story(int story) const
    {
        const auto& chars = m_doc.stories[story].chars;
        // Several bookmarks may begin or end at one position, so positions may repeat here.
        std::multimap<long, std::string> starts, ends;
        for (const auto& [name, bm] : m_doc.bookmarks) {
            if (bm.story != story)
                continue;
            starts.insert({bm.start, name});
            ends.insert({bm.end, name});
        }
        std::string out;
        std::vector<bool> hasSep;  // per open field
        // At a shared position ends are written before starts, so a bookmark closes before its
        // neighbour opens.
        auto marks = [&](long at) {
            for (auto [it, last] = ends.equal_range(at); it != last; ++it) {
                out += "{\\*\\bkmkend ";
                AppendEscaped(out, it->second);
                out += "}";
            }
            for (auto [it, last] = starts.equal_range(at); it != last; ++it) {
                out += "{\\*\\bkmkstart ";
                AppendEscaped(out, it->second);
                out += "}";
            }
        };
        size_t i = 0;
        while (i < chars.size()) {
            // Each run stops at the next bookmark edge, so every edge inside the story falls on a
            // pass of this loop.
            marks(long(i));
            const CharRef c = chars[i];
            switch (c.kind) {
            case kFieldBegin:
                // Opens two groups, the field and its instruction. A separator later closes the
                // instruction and opens the result, so two are open either way, and the end mark
                // can close two with or without a separator.
                out += "{\\field{\\*\\fldinst ";
                // The field's data goes out as hex, two digits a byte, so 0x1F is written as 1f.
                // It stands right after the field's start, before the instruction text.
                if (!c.data.empty()) {
                    out += "{\\*\\datafield ";
                    static const char hex[] = "0123456789abcdef";
                    for (unsigned char b : c.data) {
                        out += hex[b >> 4];
                        out += hex[b & 15];
                    }
                    out += "}";
                }
                hasSep.push_back(false);
                ++i;
                continue;
            case kFieldSep:
                out += "}{\\fldrslt ";
                if (!hasSep.empty())
                    hasSep.back() = true;
                ++i;
                continue;
            case kFieldEnd:
                out += "}}";
                if (!hasSep.empty())
                    hasSep.pop_back();
                ++i;
                continue;
            default:
                break;
            }
            // A run of text of one format, up to the next mark or bookmark edge.
            size_t j = i;
            std::string text;
            // The first character is taken even on a bookmark edge, since marks has already
            // written that edge; without the j == i test the run would be empty and the loop would
            // not advance.
            while (j < chars.size() && chars.Kind(j) == kText && chars.FormatOf(j) == c.fmt &&
                   (j == i || (!starts.count(long(j)) && !ends.count(long(j))))) {
                text += chars.Ch(j);
                ++j;
            }
            // The run's own group keeps its format from reaching the next run.
            out += "{" + FormatWords(c.fmt, m_fonts);
            size_t from = 0;
            // Runs one past the last character so that the tail is written too: "ab", a mark and
            // "c" give ab\par c. The space after \par is a delimiter, not text.
            for (size_t k = 0; k <= text.size(); ++k) {
                if (k == text.size() || text[k] == '\r') {
                    AppendEscaped(out, text.substr(from, k - from));
                    if (k < text.size())
                        out += "\\par ";
                    from = k + 1;
                }
            }
            out += "}";
            i = j;
        }
        // Edges at the very end lie past the last character, where the loop does not come.
        marks(long(chars.size()));
        // Fields still open at the end are closed, so that the file stays balanced.
        while (!hasSep.empty()) {
            out += "}}";
            hasSep.pop_back();
        }
        return out;
    }

private:
    const Document& m_doc;
    std::map<std::string, int>& m_fonts;
};

// Where a group's text goes: into the document, into a collecting string, or nowhere. A dDocVar
// group drops its own text; its child groups hold the parts.
enum Dest { dText, dFontTable, dSkip, dDataField, dBkmkStart, dBkmkEnd, dDocVar, dDocVarPart };

// What a group holds for itself. Reader::Run copies it at an opening brace and restores it at the
// closing one, which ends formatting, destination and story together.
struct State {
    Dest dest = dText;
    int story = kMain;
    Format fmt;
    // True in the group that holds the \field word itself, whose closing writes the field's end
    // mark.
    bool fieldGroup = false;
    int fontNumber = -1;
};

// Reads RTF in one pass, straight into the document. After a failure the document is half filled,
// and LoadRtf throws it away. The text is held by reference and must outlive the reader.
class Reader {
public:
    Reader(Document& doc, const std::string& rtf) : m_doc(doc), m_rtf(rtf) {}

    bool Run(std::string& error)
    {
        if (m_rtf.compare(0, 5, "{\\rtf") != 0) {
            error = "not RTF";
            return false;
        }
        std::vector<State> stack;
        State state;
        while (m_pos < m_rtf.size()) {
            const char ch = m_rtf[m_pos++];
            if (ch == '{') {
                stack.push_back(state);
                // A child group inherits the rest of the state but not this; otherwise the
                // instruction and result groups would each write an end mark as well.
                state.fieldGroup = false;
                // Each group inside a docvar is one part: the first becomes the variable's name,
                // the second its value.
                if (state.dest == dDocVar) {
                    state.dest = dDocVarPart;
                    m_docvarParts.emplace_back();
                }
                if (state.dest == dFontTable)
                    state.fontNumber = -1;
                // All groups share one collecting string, so text gathered before a nested group
                // is dropped when that group opens.
                m_collect.clear();
                continue;
            }
            if (ch == '}') {
                if (stack.empty()) {
                    error = "unbalanced group";
                    return false;
                }
                // Has to come before the state is restored, as it needs the destination and story
                // of the group being closed.
                EndGroup(state);
                state = stack.back();
                stack.pop_back();
                // The outermost group ends the document; whatever follows it is not read.
                if (stack.empty())
                    break;
                continue;
            }
            if (ch == '\\') {
                ControlWord(state);
                continue;
            }
            // Bare line breaks just lay out the file; a paragraph mark comes from \par, \line or
            // an escaped line break.
            if (ch == '\r' || ch == '\n')
                continue;
            Text(state, ch);
        }
        if (!stack.empty()) {
            error = "document ends inside a group";
            return false;
        }
        return true;
    }

private:
    // Sends one character where the current group's text belongs. Escaped characters come through
    // here too, so they also work in names and variables; skipped groups fall to the default and
    // are dropped.
    void Text(State& state, char ch)
    {
        switch (state.dest) {
        case dText: {
            Char c;
            c.ch = ch;
            c.fmt = state.fmt;
            m_doc.stories[state.story].chars.push_back(c);
            break;
        }
        case dFontTable:
            // A semicolon ends a font's name. The name is kept under the number the last \f gave,
            // or dropped when there was none.
            if (ch == ';') {
                if (state.fontNumber >= 0)
                    m_fontNames[state.fontNumber] = m_collect;
                m_collect.clear();
            } else {
                m_collect += ch;
            }
            break;
        case dDocVarPart:
            m_docvarParts.back() += ch;
            break;
        case dDataField: case dBkmkStart: case dBkmkEnd:
            m_collect += ch;
            break;
        default:
            break;
        }
    }

    void Mark(State& state, CharKind kind, char ch)
    {
        Char c;
        c.kind = kind;
        c.ch = ch;
        c.fmt = state.fmt;
        auto& chars = m_doc.stories[state.story].chars;
        // Remembered for each story, because a \datafield comes after its field's start and has to
        // find it again.
        if (kind == kFieldBegin)
            m_lastBegin[state.story] = long(chars.size());
        chars.push_back(c);
    }

    // Finishes what a group collected and writes the end mark of a field. The string is cleared
    // afterwards so that nothing reaches the enclosing group.
    void EndGroup(State& state)
    {
        auto& chars = m_doc.stories[state.story].chars;
        switch (state.dest) {
        case dDataField: {
            std::string bytes;
            // Setting bit 0x20 makes a letter lower case, so B and b both give 11.
            auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
            // Takes digits in pairs, so 1f becomes 1 << 4 | 15 = 31; an odd digit at the end is
            // left out.
            for (size_t i = 0; i + 1 < m_collect.size(); i += 2)
                bytes += char(value(m_collect[i]) << 4 | value(m_collect[i + 1]));
            // The data goes to the field begun last in this story; -1 means none has begun, and
            // the data is dropped.
            if (m_lastBegin[state.story] >= 0)
                chars.SetData(size_t(m_lastBegin[state.story]), bytes);
            break;
        }
        // Both edges are set here, so a bookmark stays empty until its end is read. Story writes
        // an empty one's end before its start; that end finds no bookmark, and the start alone
        // restores it.
        case dBkmkStart:
            m_doc.bookmarks[m_collect] = {state.story, long(chars.size()), long(chars.size())};
            break;
        case dBkmkEnd: {
            // An end without a matching start in the same story is ignored.
            auto it = m_doc.bookmarks.find(m_collect);
            if (it != m_doc.bookmarks.end() && it->second.story == state.story)
                it->second.end = long(chars.size());
            break;
        }
        // A variable needs both parts; with fewer nothing is stored, and parts past the second are
        // ignored.
        case dDocVar:
            if (m_docvarParts.size() >= 2)
                m_doc.variables[m_docvarParts[0]] = m_docvarParts[1];
            m_docvarParts.clear();
            break;
        default:
            break;
        }
        if (state.fieldGroup)
            Mark(state, kFieldEnd, kEndChar);
        m_collect.clear();
    }

    // Reads what follows a backslash, either one sign or a word with an optional number and one
    // delimiting space, and changes the state or writes text accordingly. Words not known here are
    // passed over, so their groups' text is kept unless a star marked them.
    void ControlWord(State& state)
    {
        if (m_pos >= m_rtf.size())
            return;
        const char first = m_rtf[m_pos];
        if (!isalpha(static_cast<unsigned char>(first))) {
            ++m_pos;
            switch (first) {
            case '\'': {
                // Two hex digits make one byte: \'e9 gives 14 << 4 | 9 = 233. With fewer than two
                // characters left nothing is written.
                auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
                if (m_pos + 1 < m_rtf.size()) {
                    Text(state, char(value(m_rtf[m_pos]) << 4 | value(m_rtf[m_pos + 1])));
                    m_pos += 2;
                }
                return;
            }
            // Holds until the next control word, which is skipped with its group if it is not
            // known here.
            case '*':
                m_ignorable = true;
                return;
            case '~': Text(state, ' '); return;
            case '\r': case '\n': Text(state, '\r'); return;
            default: Text(state, first); return;
            }
        }
        std::string word;
        while (m_pos < m_rtf.size() && isalpha(static_cast<unsigned char>(m_rtf[m_pos])))
            word += m_rtf[m_pos++];
        // Tells a missing number from a zero, which matters for switches.
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_rtf.size() && isdigit(static_cast<unsigned char>(m_rtf[m_pos]))) {
            hasParam = true;
            param = param * 10 + (m_rtf[m_pos++] - '0');
        }
        if (negative)
            param = -param;
        // One space belongs to the word; a second one is text.
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos;
        // Taken and cleared before the skip test, so a star inside a skipped group does not reach
        // a later word.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        // Child groups inherit dSkip, so everything nested in a skipped group is skipped with it,
        // and no word inside can turn text back on.
        if (state.dest == dSkip)
            return;
        Format& f = state.fmt;
        // A bare \b and \b1 turn bold on, \b0 turns it off.
        const bool on = !hasParam || param != 0;
        if (word == "b") f.bold = on;
        else if (word == "i") f.italic = on;
        else if (word == "ul") f.underline = on;
        else if (word == "ulnone") f.underline = false;
        else if (word == "super") { f.superscript = true; f.subscript = false; }
        else if (word == "sub") { f.subscript = true; f.superscript = false; }
        else if (word == "nosupersub") f.superscript = f.subscript = false;
        else if (word == "v") f.hidden = on;
        else if (word == "plain") f = Format();
        else if (word == "f") {
            // Inside the font table \f names the entry being defined; elsewhere it picks a face. A
            // number the table did not define leaves the face as it was.
            if (state.dest == dFontTable) {
                state.fontNumber = int(param);
                m_collect.clear();
            } else if (m_fontNames.count(int(param))) {
                f.face = m_fontNames[int(param)];
            }
        } else if (word == "fs") {
            // Half points again: \fs21 is 10.5. Zero or a negative size is ignored.
            if (param > 0)
                f.size = param / 2.0;
        } else if (word == "par" || word == "line") Text(state, '\r');
        else if (word == "tab") Text(state, '\t');
        else if (word == "u") Text(state, '?');
        else if (word == "fonttbl") state.dest = dFontTable;
        else if (word == "field") {
            // The start mark goes in at once, before any \datafield can look for it, and the flag
            // makes this group's closing brace write the end mark.
            Mark(state, kFieldBegin, kBeginChar);
            state.fieldGroup = true;
        } else if (word == "fldinst") state.dest = dText;
        else if (word == "fldrslt") Mark(state, kFieldSep, kSepChar);
        else if (word == "datafield") { state.dest = dDataField; m_collect.clear(); }
        else if (word == "bkmkstart") { state.dest = dBkmkStart; m_collect.clear(); }
        else if (word == "bkmkend") { state.dest = dBkmkEnd; m_collect.clear(); }
        else if (word == "docvar") { state.dest = dDocVar; m_docvarParts.clear(); }
        else if (word == "footnote") { state.story = kFootnotes; state.dest = dText; }
        else if (word == "ftnalt") state.story = kEndnotes;
        else if (word == "header") { state.story = kHeader; state.dest = dText; }
        else if (word == "footer") { state.story = kFooter; state.dest = dText; }
        else if (word == "chftn") {}
        else if (word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
                 word == "object" || word == "listtable" || word == "listoverridetable")
            state.dest = dSkip;
        else if (ignorable)
            state.dest = dSkip;
    }

    Document& m_doc;
    const std::string& m_rtf;
    size_t m_pos = 0;
    bool m_ignorable = false;
    // Text of a font name, bookmark name or data field while its group is open.
    std::string m_collect;
    std::vector<std::string> m_docvarParts;
    std::map<int, std::string> m_fontNames;
    long m_lastBegin[kStoryCount] = {-1, -1, -1, -1, -1};  // the field the data belongs to
};

}  // namespace

// Writes the font table first, since runs refer to it by number, then variables, header and
// footer, main text and notes. LoadRtf reads the same layout back.
std::string Document::SaveRtf() const
{
    std::map<std::string, int> fonts;
    // A face gets the next free number the first time it is met; emplace leaves a known face
    // alone.
    auto addFont = [&](const Format& f) { fonts.emplace(f.face, int(fonts.size())); };
    // Added first, so that the default face is number 0, the one \deff0 names.
    addFont(Format());
    for (const Story& s : stories)
        for (size_t i = 0; i < s.chars.size(); ++i)
            addFont(s.chars.FormatOf(i));
    // The writer needs the complete map, so it is used after every story's faces are in.
    Writer writer(*this, fonts);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    // Goes by face name, so numbers may come out of order; each entry states its own.
    for (const auto& [face, number] : fonts) {
        out += "{\\f" + std::to_string(number) + " ";
        AppendEscaped(out, face);
        out += ";}";
    }
    out += "}\n";
    // Name and value each get a group of their own, which is how the reader tells them apart.
    for (const auto& [name, value] : variables) {
        out += "{\\*\\docvar {";
        AppendEscaped(out, name);
        out += "}{";
        AppendEscaped(out, value);
        out += "}}\n";
    }
    if (stories[kHeader].Length())
        out += "{\\header " + writer.Story(kHeader) + "}\n";
    if (stories[kFooter].Length())
        out += "{\\footer " + writer.Story(kFooter) + "}\n";
    out += writer.Story(kMain);
    // All footnotes go into a single note after the main text. The reference before it adds no
    // text when read back, as the reader does nothing for \chftn.
    if (stories[kFootnotes].Length())
        out += "{\\super\\chftn}{\\footnote " + writer.Story(kFootnotes) + "}";
    // \ftnalt has to follow \footnote: the reader sets the footnote story at the first word and
    // moves to the endnotes at the second.
    if (stories[kEndnotes].Length())
        out += "{\\super\\chftn}{\\footnote\\ftnalt " + writer.Story(kEndnotes) + "}";
    out += "\n}\n";
    return out;
}

// Replaces the whole document, its file name included. Broken RTF leaves it empty rather than half
// read, with the reason in error if the caller gave one.
bool Document::LoadRtf(const std::string& rtf, std::string* error)
{
    *this = Document();
    std::string problem;
    Reader reader(*this, rtf);
    const bool ok = reader.Run(problem);
    if (!ok) {
        *this = Document();
        if (error)
            *error = problem;
    }
    return ok;
}

bool Document::SaveRtfFile(const std::string& path) const
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::string rtf = SaveRtf();
    // The result is kept rather than returned at once, so the file is closed after a short write
    // too.
    const bool ok = fwrite(rtf.data(), 1, rtf.size(), file) == rtf.size();
    // Closing comes first in the test so that it happens in any case, and it counts because
    // buffered data may fail to reach the disk just then.
    return fclose(file) == 0 && ok;
}

// A file that cannot be opened leaves the document as it was, while one that cannot be parsed
// empties it.
bool Document::LoadRtfFile(const std::string& path, std::string* error)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    // The name is set after loading, as LoadRtf starts by replacing the whole document and would
    // wipe it.
    const bool ok = LoadRtf(text, error);
    if (ok)
        fileName = path;
    return ok;
}

}  // namespace simword
