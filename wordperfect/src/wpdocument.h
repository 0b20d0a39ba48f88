// CWPDocument: how citations, the reference list and the document's settings lie in a
// WordPerfect document (two private paired styles, bookmarks and hidden data codes), as
// sequences of product commands. No data; the one object is theWPDocument.
#pragma once

#include <afx.h>

#include "wpapi.h"

class CCitation;
class CStyledText;
class CWPDocumentSettings;

#define WP_STYLE_CITATION "[Citation]"
#define WP_STYLE_REFLIST "[RefList]"
#define WP_BOOKMARK_TEMP "[Lorvane Temp]"

// Code types the model relies on.
constexpr long WP_CODE_STYLE_END = 989;       // a paired style's closing code
constexpr long WP_CODE_DATA = 3041;           // a data code
constexpr long WP_CODE_STYLE_START_AHEAD = 733;   // a style's opening code right of the point
constexpr long WP_CODE_STYLE_START_BEHIND = 477;  // the same, left of the point

// One-character find strings of a data code and of a paired style's closing code.
constexpr WPCHAR WP_FIND_DATA_CODE = 0xFC65;
constexpr WPCHAR WP_FIND_STYLE_END = 0xFC87;

// List kinds of GetListCount / GetListItem.
constexpr int WP_LIST_BOOKMARKS = 4;
constexpr int WP_LIST_STYLES = 8;

class CWPDocument {
public:
    void CreateCitationStyle();
    void CreateRefListStyle();
    BOOL StyleExists(const char* name);
    BOOL BookmarkExists(const char* name);
    BOOL IsInCitation();
    BOOL IsInRefList();

    void InsertStyledText(const CStyledText& text);
    void WriteCitation(const CCitation& citation);
    void ReplaceSelectionWithCitation(const CCitation& citation);
    void MovePastCitationStyle();
    // Deletes the "[Citation]" style at or before the insertion point, with what it holds.
    void DeleteUnfinishedCitation();
    // Selects the citation whose data code is left of the insertion point: its style, text
    // and data code, or the data code alone (with the closing code and `visible`, its stored
    // visible text, when those lie bare before it). FALSE, nothing selected, without one.
    BOOL SelectCitationText(const CString& visible);
    BOOL FindText(const char* text, BOOL extend);
    BOOL SelectDataCode();

    // The next data code of the add-in of `kind` after the insertion point, read into `object`;
    // codes of other kinds are passed over. One too short for its kind, or whose object does not
    // read, throws the archive exception with that code selected. Kinds: WP_DATA_KIND_CITATION,
    // WP_DATA_KIND_SETTINGS.
    BOOL ReadDataObject(WORD kind, CObject& object);
    // The next citation after the insertion point, FALSE when there is none. A citation code
    // that does not read stays as it is, counted in `unreadable`; the search goes on after it.
    BOOL ReadNextCitation(CCitation& citation, int& unreadable);
    void WriteDataObject(WORD kind, CObject& object);
    BOOL ReadDocumentSettings(CWPDocumentSettings& settings);
    void WriteDocumentSettings(CWPDocumentSettings& settings);
    void RestoreTempBookmark();

    void MoveOutOfCitation();
    void AdjustSelectionForEdit();
    void MoveToDocumentStart();
    void MoveToDocumentEnd();
    void PasteRtfFile(const char* path);
    BOOL CheckTempSpace();

private:
    void CreatePrivateStyle(const char* name, const char* description);
    BOOL ListHolds(int kind, const char* name);
    // Steps a selection's start over a citation's opening code (and a data code right after
    // it); FALSE when neither code is there.
    BOOL StepStartOverStyleCode();
    BOOL SelectPreviousDataCode();
    // Back to the data code alone, after a selection that ended with it.
    void ReselectDataCode();
};

extern CWPDocument theWPDocument;

// What a command says of the citations whose data codes it could not read.
CString UnreadableCitationsText(int count);

// Sends SetCodeWalk(0) on every way out of the scope; a failure there is dropped while an
// exception is already passing.
class CCodeWalkScope {
public:
    CCodeWalkScope() { theWPAPI.SetCodeWalk(1); }
    ~CCodeWalkScope();
    void End();
    CCodeWalkScope(const CCodeWalkScope&) = delete;
    CCodeWalkScope& operator=(const CCodeWalkScope&) = delete;

private:
    bool m_on = true;
};
