/*
 * Reads an output style from a text file of sections and "Name=value" lines, and uses it to format
 * citations and a reference list. LoadStyle fills a Style and ToSettings copies part of it into
 * the settings objects; FormatDocument then needs both, taking enclosing texts, order and
 * numbering from the setup, and author rules and templates from the Style. Formatted text travels
 * as Pieces, runs of text with one style each, which end as CStyledText for the document or as RTF
 * for the list file. No state is kept between calls.
 */
#include "style.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace citemgr {

namespace {

// A value may be written in double quotes to keep blanks at its ends.
std::string Unquoted(const std::string& value)
{
    // The size test keeps a lone quote as it is. A value of "; " in quotes comes back as a
    // semicolon and a blank.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

CStyledText Plain(const std::string& text)
{
    CStyledText styled;
    styled.SetText(text.c_str());
    return styled;
}

}  // namespace

// Answers false with a message in `error` on the first problem. If the file can't be opened,
// `style` is left as it was; after a later failure it holds whatever was read up to then.
bool LoadStyle(const std::string& path, Style& style, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "The output style \"" + path + "\" could not be opened.";
        return false;
    }
    // Starting from a fresh Style gives every setting the file leaves out its default, with
    // nothing carried over from an earlier load.
    style = Style();
    style.path = path;
    std::string section, line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so that the number in an error message matches the
        // one an editor shows.
        ++lineNumber;
        line = Trimmed(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign divides the line, so a value may contain more of them, such
        // as a template with a web address in it.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + "(" + std::to_string(lineNumber) + "): expected \"Name=value\"";
            return false;
        }
        const std::string key = Trimmed(line.substr(0, eq));
        // Trimming comes before unquoting; the other way round, blanks kept by the quotes would be
        // lost.
        const std::string value = Unquoted(Trimmed(line.substr(eq + 1)));
        // Worked out for every value but used only by the numeric settings. Text without leading
        // digits gives 0, so an on/off setting needs 1, not "yes".
        const int number = atoi(value.c_str());
        // Keys here are record types, so any name is accepted and none can be reported as unknown.
        // A repeated type replaces the earlier template.
        if (section == "Templates") {
            style.templates[key] = value;
            continue;
        }
        // Section and key are matched together and with case. A setting ahead of the first section
        // gets a key such as ".Name" and is refused as unknown.
        const std::string k = section + "." + key;
        if (k == "Style.Name") style.name = value;
        else if (k == "Style.Kind") style.numbered = value == "numbered";
        else if (k == "Citation.Prefix") style.prefix = value;
        else if (k == "Citation.Suffix") style.suffix = value;
        else if (k == "Citation.Separator") style.separator = value;
        else if (k == "Citation.Order") style.inTextOrder = number;
        else if (k == "Citation.EtAlAfter") style.etAlAfter = number;
        else if (k == "Citation.EtAlItalic") style.etAlItalic = number != 0;
        else if (k == "Citation.Superscript") style.superscript = number != 0;
        else if (k == "Reference List.Title") style.listTitle = value;
        else if (k == "Reference List.Order") style.listOrder = number;
        else if (k == "Reference List.Numbered") style.numberReferences = number != 0;
        else if (k == "Reference List.StartNumber") style.startNumber = number;
        else if (k == "Reference List.NumberPrefix") style.numberPrefix = value;
        else if (k == "Reference List.NumberSuffix") style.numberSuffix = value;
        else if (k == "Reference List.Alignment") style.numberAlignment = number;
        else if (k == "Reference List.FirstLineIndent") style.firstLineIndent = number;
        else if (k == "Reference List.HangingIndent") style.hangingIndent = number;
        else if (k == "Reference List.LineSpacing") style.lineSpacing = number;
        else if (k == "Reference List.SpaceAfter") style.spaceAfter = number;
        else {
            // A misspelt setting stops the load rather than leaving a default in place unnoticed.
            error = path + "(" + std::to_string(lineNumber) + "): unknown setting \"" + k + "\"";
            return false;
        }
    }
    // Checked after the whole file is read, so the template may stand anywhere in it.
    // FormatReference relies on its being there.
    if (style.templates.find("Default") == style.templates.end()) {
        error = path + ": the style has no \"Default\" template";
        return false;
    }
    return true;
}

// Copies only what these two objects hold. Templates, the et al. rules, superscript and the
// numbered flag stay in the Style, so FormatDocument must be given the Style that belongs to these
// settings.
void ToSettings(const Style& style, CReferenceListSettings& list, CCitationFormatSettings& format)
{
    list.m_title = Plain(style.listTitle);
    list.m_listOrder = style.listOrder;
    list.m_userEdited = 0;
    list.m_numberReferences = style.numberReferences;
    list.m_startNumber = style.startNumber;
    list.m_prefix = Plain(style.numberPrefix);
    list.m_suffix = Plain(style.numberSuffix);
    list.m_numberAlignment = style.numberAlignment;
    list.m_firstLineIndent = style.firstLineIndent;
    list.m_hangingIndent = style.hangingIndent;
    list.m_lineSpacing = style.lineSpacing;
    list.m_spaceAfter = style.spaceAfter;
    format.m_inTextOrder = style.inTextOrder;
    format.m_prefix = Plain(style.prefix);
    format.m_suffix = Plain(style.suffix);
    format.m_separator = Plain(style.separator);
}

// Each non-empty piece becomes a text with a single run built from its byte count, and the texts
// are joined in order. Empty pieces are skipped, so they leave no empty runs.
CStyledText ToStyledText(const Pieces& pieces)
{
    CStyledText result;
    for (const Piece& p : pieces) {
        if (p.text.empty())
            continue;
        CStyleRunArray runs;
        CStyleRun run;
        run.Set(p.style, 0, "", LONG(p.text.size()), 0, RUNKIND_WINDOWS);
        runs.Add(run);
        result = result + CStyledText(CString(p.text.c_str()), runs);
    }
    return result;
}

std::string RtfEscape(const std::string& text)
{
    std::string out;
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and the range
    // tests would go wrong. Byte 0xE9 becomes \'e9, which the reader takes in the code page named
    // in the RTF header.
    for (unsigned char c : text) {
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x80 || c < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string ToRtf(const Pieces& pieces)
{
    std::string out;
    for (const Piece& p : pieces) {
        if (p.text.empty())
            continue;
        std::string on, off;
        if (p.style & STYLE_BOLD) on += "\\b", off += "\\b0";
        if (p.style & STYLE_ITALIC) on += "\\i", off += "\\i0";
        if (p.style & STYLE_UNDERLINE) on += "\\ul", off += "\\ulnone";
        if (p.style & STYLE_SUPERSCRIPT) on += "\\super", off += "\\nosupersub";
        if (p.style & STYLE_SUBSCRIPT) on += "\\sub", off += "\\nosupersub";
        // A styled piece gets a group of its own, so its formatting ends at the closing brace:
        // bold italic gives {\b\i text}. The blank ends the last control word and is not part of
        // the text.
        if (!on.empty())
            out += "{" + on + " " + RtfEscape(p.text) + "}";
        else
            out += RtfEscape(p.text);
    }
    return out;
}

Pieces ShortAuthors(const Record& record, const Style& style)
{
    const auto& a = record.authors;
    // A record without authors is cited by its title.
    if (a.empty())
        return {{record.title}};
    if (a.size() == 1)
        return {{a[0].surname}};
    // With etAlAfter at 2, two authors are both named and three become the first one and "et al.".
    // That is a separate piece so that italics touch it alone. A single author has already
    // returned above, whatever the limit.
    if (int(a.size()) > style.etAlAfter)
        return {{a[0].surname + " "}, {"et al.", WORD(style.etAlItalic ? STYLE_ITALIC : 0)}};
    std::string names;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i)
            names += i + 1 == a.size() ? " & " : ", ";
        names += a[i].surname;
    }
    return {{names}};
}

namespace {

// Joins names as "A, & B" or "A, B, & C", with a comma before the ampersand, unlike the in-text
// form in ShortAuthors. No authors give an empty string, which Render treats as a missing field.
std::string AuthorList(const std::vector<Author>& authors)
{
    std::string out;
    for (size_t i = 0; i < authors.size(); ++i) {
        if (i)
            out += i + 1 == authors.size() ? ", & " : ", ";
        out += authors[i].Inverted();
    }
    return out;
}

// An unknown field name gives an empty string, just as a missing value does, so it also drops an
// optional group around it. The suffix appears only when there is a year for it to follow.
std::string FieldValue(const Record& r, const std::string& name, const std::string& yearSuffix)
{
    if (name == "Authors") return AuthorList(r.authors);
    if (name == "Editors") return AuthorList(r.editors);
    if (name == "Year") return r.year.empty() ? std::string() : r.year + yearSuffix;
    if (name == "Date") return r.date;
    if (name == "Title") return r.title;
    if (name == "Journal") return r.journal;
    if (name == "BookTitle") return r.bookTitle;
    if (name == "Volume") return r.volume;
    if (name == "Issue") return r.issue;
    if (name == "Pages") return r.pages;
    if (name == "Publisher") return r.publisher;
    if (name == "Place") return r.place;
    if (name == "URL") return r.url;
    return std::string();
}

// Renders a template: {Field} inserts a field, *...* is italic, ^...^ superscript, and [...]
// is left out whole when a field inside it is empty.
Pieces Render(const std::string& tpl, const Record& r, const std::string& yearSuffix)
{
    Pieces out;
    WORD style = 0;
    // Text in the same style as the last piece is added to it, so a template read character by
    // character still yields few pieces. The current `style` is read at the time of the call.
    auto emit = [&](Pieces& into, std::string text) {
        // A field that ends in a full stop takes the place of the template's own.
        if (!text.empty() && text[0] == '.' && !into.empty() && !into.back().text.empty() &&
            into.back().text.back() == '.')
            text.erase(0, 1);
        if (text.empty())
            return;
        if (!into.empty() && into.back().style == style)
            into.back().text += text;
        else
            into.push_back({text, style});
    };
    // Groups may nest. Text goes to the innermost open group and reaches `out` only once the
    // groups around it are closed, so text after an unclosed bracket is dropped.
    std::vector<std::pair<Pieces, bool>> groups;  // open optional groups: pieces, all fields present
    auto target = [&]() -> Pieces& { return groups.empty() ? out : groups.back().first; };
    for (size_t i = 0; i < tpl.size(); ++i) {
        const char c = tpl[i];
        if (c == '{') {
            const size_t end = tpl.find('}', i);
            if (end == std::string::npos)
                break;
            const std::string value = FieldValue(r, tpl.substr(i + 1, end - i - 1), yearSuffix);
            // Only the innermost group is marked. In "[{Volume}[({Issue})]]" a missing issue drops
            // the parentheses and keeps the volume.
            if (value.empty() && !groups.empty())
                groups.back().second = false;
            emit(target(), value);
            i = end;
        } else if (c == '*') {
            // The marks are toggles and act even inside a group that is later dropped, so a mark
            // opened within a group has to be closed within it.
            style ^= STYLE_ITALIC;
        } else if (c == '^') {
            style ^= STYLE_SUPERSCRIPT;
        } else if (c == '[') {
            groups.push_back({Pieces(), true});
        } else if (c == ']' && !groups.empty()) {
            auto group = std::move(groups.back());
            groups.pop_back();
            if (group.second)
                for (const Piece& p : group.first) {
                    // The pieces carry the styles they were given inside the group, so `style` is
                    // switched for each and then put back. Going through emit again applies the
                    // full stop rule at the join.
                    const WORD saved = style;
                    style = p.style;
                    emit(target(), p.text);
                    style = saved;
                }
        } else {
            emit(target(), std::string(1, c));
        }
    }
    return out;
}

// Authors lead in both orders; `titleFirst` only puts the title ahead of the year. The control
// characters sort below letters, so a work by Smith alone comes before one by Smith and Jones. One
// leading article is left out of the title.
std::string SortKey(const Record& r, bool titleFirst)
{
    std::string authors;
    for (const Author& a : r.authors)
        authors += a.Inverted() + "\x01";
    std::string title = Folded(r.title);
    for (const char* article : {"THE ", "A ", "AN "})
        if (title.rfind(article, 0) == 0) {
            title = title.substr(strlen(article));
            break;
        }
    return titleFirst ? Folded(authors) + "\x02" + title + "\x02" + r.year
                      : Folded(authors) + "\x02" + r.year + "\x02" + title;
}

}  // namespace

Pieces FormatReference(const Record& record, const Style& style, const std::string& yearSuffix)
{
    auto it = style.templates.find(record.type);
    if (it == style.templates.end())
        it = style.templates.find("Default");
    return Render(it->second, record, yearSuffix);
}

// The order of steps matters: records are looked up, then sorted, and only then given year letters
// and numbers, since both follow the final list order. `formatted` gets one text per citation and
// is complete before the file is opened, so it stays filled even when writing fails.
bool FormatDocument(const std::vector<CitationEntry>& citations, const std::vector<Database>& databases,
                    const CBibliographySetup& setup, const Style& style, const std::string& rtfPath,
                    std::vector<CStyledText>& formatted, std::string& error)
{
    // The cited records, each once, in order of first citation.
    std::vector<const Record*> cited(citations.size(), nullptr);
    std::vector<const Record*> entries;
    // Records are told apart by address, so `databases` must not change during the call. A
    // citation whose database or record is not found stays null and has no entry in the list.
    for (size_t i = 0; i < citations.size(); ++i) {
        for (const Database& db : databases)
            if (lstrcmpiA(db.path.c_str(), citations[i].databasePath.c_str()) == 0)
                cited[i] = db.Find(citations[i].recordId);
        if (cited[i] && std::find(entries.begin(), entries.end(), cited[i]) == entries.end())
            entries.push_back(cited[i]);
    }
    const int order = setup.m_referenceList.m_listOrder;
    // Order 0 keeps the order of first citation. The sort is stable, so records with equal keys
    // keep that order among themselves.
    if (order != 0) {
        const bool titleFirst = order == 1 || order == 3 || order == 4 || order == 6;
        std::stable_sort(entries.begin(), entries.end(), [&](const Record* a, const Record* b) {
            return SortKey(*a, titleFirst) < SortKey(*b, titleFirst);
        });
    }

    // Works of the same authors in the same year are told apart by a letter after the year.
    std::map<const Record*, std::string> yearSuffix;
    if (!style.numbered) {
        // The key is all surnames in order plus the year; initials play no part. Two 1950 works by
        // Turing become 1950a and 1950b, in list order. Numbered styles need no letters.
        std::map<std::string, std::vector<const Record*>> sameYear;
        for (const Record* r : entries) {
            std::string key;
            for (const Author& a : r->authors)
                key += Folded(a.surname) + "\x01";
            sameYear[key + r->year].push_back(r);
        }
        for (auto& [key, group] : sameYear)
            if (group.size() > 1)
                for (size_t i = 0; i < group.size(); ++i)
                    yearSuffix[group[i]] = std::string(1, char('a' + i % 26));
    }
    const int start = setup.m_referenceList.m_startNumber;
    // Gives the same number as the list below, start plus position: with a start of 1, the third
    // entry is 3. It is called only for records that were found, which are all in `entries`.
    auto numberOf = [&](const Record* r) {
        return start + int(std::find(entries.begin(), entries.end(), r) - entries.begin());
    };

    // In-text citations: adjacent ones share one pair of enclosing texts.
    const CCitationFormatSettings& cf = setup.m_citationFormat;
    const WORD citeStyle = style.superscript ? STYLE_SUPERSCRIPT : 0;
    formatted.clear();
    for (size_t i = 0; i < citations.size(); ++i) {
        // The first citation can't join anything, even when marked adjacent. Two joined ones in
        // the default style read "(Turing 1950; Watson & Crick 1953)": the prefix from the first,
        // the separator and blank from the second, then the suffix.
        const bool joinsPrevious = citations[i].adjacent && i > 0;
        const bool joinedByNext = i + 1 < citations.size() && citations[i + 1].adjacent;
        Pieces body;
        // A citation without a record shows its temporary text, still inside the enclosing texts.
        if (!cited[i])
            body.push_back({citations[i].temporaryText});
        else if (style.numbered)
            body.push_back({std::to_string(numberOf(cited[i]))});
        else {
            body = ShortAuthors(*cited[i], style);
            body.push_back({" " + cited[i]->year + yearSuffix[cited[i]]});
        }
        for (Piece& p : body)
            p.style |= citeStyle;
        // The enclosing texts take the citation's own style too, so that their runs join.
        auto styled = [citeStyle](CStyledText t) {
            for (int r = 0; r < t.m_runs.GetSize(); ++r)
                t.m_runs[r].style |= citeStyle;
            return t;
        };
        CStyledText text;
        if (joinsPrevious)
            text = styled(cf.m_separator) + ToStyledText({{style.numbered ? "" : " ", citeStyle}});
        else
            text = styled(cf.m_prefix);
        text = text + ToStyledText(body);
        if (!joinedByNext)
            text = text + styled(cf.m_suffix);
        formatted.push_back(text);
    }

    // The reference list as rich text.
    FILE* f = fopen(rtfPath.c_str(), "wb");
    if (!f) {
        error = "The reference list file \"" + rtfPath + "\" could not be written.";
        return false;
    }
    const CReferenceListSettings& rl = setup.m_referenceList;
    // RTF counts font sizes in half points, so the fallback of 10 is written as \fs20.
    const int size = setup.m_fontSize > 0 ? setup.m_fontSize : 10;
    // Space in twips, 240 being 12 points. The last choice adds none because a page break parts
    // the entries instead.
    const int spaceAfter[] = {0, 240, 360, 480, 0};
    const int lineSpacing[] = {240, 360, 480};
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman " +
                      RtfEscape(setup.m_fontFace.c_str()) + ";}}\\f0\\fs" + std::to_string(size * 2) + "\n";
    if (!rl.m_title.IsEmpty())
        rtf += "\\pard\\qc " + RtfEscape(rl.m_title.GetText().c_str()) + "\\par\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        // RTF measures the first line from the left indent, so the hanging indent is taken off: a
        // first line of 0 and a hanging indent of 720 give \fi-720\li720. The clamps keep settings
        // outside the range from indexing past the tables.
        rtf += "\\pard\\fi" + std::to_string(rl.m_firstLineIndent - rl.m_hangingIndent) + "\\li" +
               std::to_string(rl.m_hangingIndent) + "\\sl" +
               std::to_string(lineSpacing[std::clamp(rl.m_lineSpacing, 0, 2)]) + "\\sa" +
               std::to_string(spaceAfter[std::clamp(rl.m_spaceAfter, 0, 4)]) + " ";
        if (rl.m_numberReferences)
            rtf += RtfEscape(rl.m_prefix.GetText().c_str()) + std::to_string(start + int(i)) +
                   RtfEscape(rl.m_suffix.GetText().c_str());
        rtf += ToRtf(FormatReference(*entries[i], style, yearSuffix[entries[i]]));
        // The last entry ends with a plain paragraph, so no empty page follows the list.
        rtf += rl.m_spaceAfter == 4 && i + 1 < entries.size() ? "\\page\n" : "\\par\n";
    }
    rtf += "}\n";
    const bool written = fwrite(rtf.data(), 1, rtf.size(), f) == rtf.size();
    // fclose comes first in the test so that the file is closed even after a short write. It also
    // flushes, so a full disk may show up only here.
    if (fclose(f) != 0 || !written) {
        error = "The reference list file \"" + rtfPath + "\" could not be written.";
        return false;
    }
    return true;
}

}  // namespace citemgr
