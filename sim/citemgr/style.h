// Output styles of the simulated manager (.lqs, see README.md) and the formatting they drive.
#pragma once

#include "bibsetup.h"
#include "database.h"
#include "styledtext.h"

#include <map>
#include <string>
#include <vector>

namespace citemgr {

struct Style {
    std::string path;
    std::string name;
    bool numbered = false;
    // In-text citations.
    std::string prefix = "(", suffix = ")", separator = ";";
    int inTextOrder = 0;
    int etAlAfter = 2;       // more authors than this: the first one and "et al."
    bool etAlItalic = false;
    bool superscript = false;
    // Reference list.
    std::string listTitle = "References";
    int listOrder = 2;
    bool numberReferences = false;
    int startNumber = 1;
    std::string numberPrefix, numberSuffix = ". ";
    int numberAlignment = 1, firstLineIndent = 0, hangingIndent = 0, lineSpacing = 0, spaceAfter = 1;
    // Reference templates by record type ("Default" for any other).
    std::map<std::string, std::string> templates;
};

bool LoadStyle(const std::string& path, Style& style, std::string& error);
void ToSettings(const Style& style, CReferenceListSettings& list, CCitationFormatSettings& format);

// A piece of formatted text.
struct Piece {
    std::string text;
    WORD style = 0;
};
using Pieces = std::vector<Piece>;

CStyledText ToStyledText(const Pieces& pieces);
std::string RtfEscape(const std::string& text);
std::string ToRtf(const Pieces& pieces);

// "Turing", "Watson & Crick", "Lamport et al." (et al. italic when the style says so).
Pieces ShortAuthors(const Record& record, const Style& style);
// The reference in the style's template for its type; `yearSuffix` follows the year.
Pieces FormatReference(const Record& record, const Style& style, const std::string& yearSuffix);

// One citation handed to the formatting object.
struct CitationEntry {
    std::string databasePath;
    long recordId = -1;
    std::string temporaryText;
    bool adjacent = false;
};

// Formats every citation and the reference list: the in-text citations in order, and the
// reference list written as a rich-text file at `rtfPath`.
bool FormatDocument(const std::vector<CitationEntry>& citations, const std::vector<Database>& databases,
                    const CBibliographySetup& setup, const Style& style, const std::string& rtfPath,
                    std::vector<CStyledText>& formatted, std::string& error);

}  // namespace citemgr
