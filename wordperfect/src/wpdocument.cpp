// The document model: citations as the paired style "[Citation]" followed by a data code, the
// settings as a data code inside the "[RefList]" style, and the selection kept whole around them.
#include "wpdocument.h"

#include "addinapp.h"
#include "citation.h"
#include "helpers.h"
#include "styledtext.h"
#include "wpdatacode.h"
#include "wphandler.h"
#include "wpres.h"
#include "wpsavers.h"
#include "wpsettings.h"

#include <afxarch.h>
#include <afxfile.h>

#include <cstring>

CWPDocument theWPDocument;

CString UnreadableCitationsText(int count)
{
    CString text;
    text.Format(LoadResString(IDS_WP_UNREADABLE_CITATIONS), count);
    return text;
}

namespace {
const WPCHAR kFindDataCode[] = {WP_FIND_DATA_CODE, 0};
const WPCHAR kFindStyleEnd[] = {WP_FIND_STYLE_END, 0};

// The free bytes a walk needs on the temporary folder's drive before it changes a citation.
constexpr DWORD kTempSpaceNeeded = 32767;

// The attributes that InsertStyledText carries, with their setters, in the order they are set.
struct Attribute {
    WORD bit;
    void (CWPAPI::*set)(int);
};
const Attribute kAttributes[] = {
    {STYLE_BOLD, &CWPAPI::SetBold},
    {STYLE_ITALIC, &CWPAPI::SetItalic},
    {STYLE_UNDERLINE, &CWPAPI::SetUnderline},
    {STYLE_SUPERSCRIPT, &CWPAPI::SetSuperscript},
    {STYLE_SUBSCRIPT, &CWPAPI::SetSubscript},
};

// The selection holds exactly `codes` codes besides its characters: the selection length counts
// each code as one, the selected text only the characters.
BOOL SelectionHoldsCodes(long codes)
{
    return theWPAPI.GetSelectionLength() == theWPAPI.GetSelectedText().GetLength() + codes;
}

void SetAttributes(WORD wanted, WORD current)
{
    for (const Attribute& a : kAttributes) {
        if ((wanted & a.bit) != (current & a.bit))
            (theWPAPI.*a.set)(wanted & a.bit);
    }
}
}  // namespace

// ---- CCodeWalkScope

CCodeWalkScope::~CCodeWalkScope()
{
    if (!m_on)
        return;
    try {
        theWPAPI.SetCodeWalk(0);
    } catch (CException* e) {
        e->Delete();
    }
}

void CCodeWalkScope::End()
{
    if (!m_on)
        return;
    m_on = false;
    theWPAPI.SetCodeWalk(0);
}

// ---- Styles and lists

void CWPDocument::CreatePrivateStyle(const char* name, const char* description)
{
    if (!theWPAPI.CreateStyle(name, 2))
        return;
    CWPStyleEditScope edit;
    edit.styleOpen = TRUE;  // creating a style begins its edit
    theWPAPI.EditStyle(name, 0);
    theWPAPI.SetStyleDescription(description);
    theWPAPI.SetStyleOption(4);
    edit.Close(TRUE);
}

void CWPDocument::CreateCitationStyle() { CreatePrivateStyle(WP_STYLE_CITATION, "Lorvane - Intext Citation"); }
void CWPDocument::CreateRefListStyle() { CreatePrivateStyle(WP_STYLE_REFLIST, "Lorvane - Reference List"); }

BOOL CWPDocument::ListHolds(int kind, const char* name)
{
    const long count = theWPAPI.GetListCount(kind);
    for (long index = 1; index <= count; ++index) {
        if (theWPAPI.GetListItem(kind, int(index)).CompareNoCase(name) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CWPDocument::StyleExists(const char* name) { return ListHolds(WP_LIST_STYLES, name); }
BOOL CWPDocument::BookmarkExists(const char* name) { return ListHolds(WP_LIST_BOOKMARKS, name); }

BOOL CWPDocument::IsInCitation()
{
    if (theWPAPI.GetStyleName() == WP_STYLE_CITATION)
        return TRUE;
    return theWPAPI.GetCodeLeft() == WP_CODE_STYLE_END && theWPAPI.GetCodeRight() == WP_CODE_DATA;
}

BOOL CWPDocument::IsInRefList() { return theWPAPI.GetStyleName() == WP_STYLE_REFLIST; }

// ---- Writing citations

void CWPDocument::InsertStyledText(const CStyledText& text)
{
    if (text.IsEmpty())
        return;
    const CString face0 = theWPAPI.GetFontFace();
    const long size0 = theWPAPI.GetFontSize();
    WORD attributes0 = 0;
    if (theWPAPI.IsBold())
        attributes0 |= STYLE_BOLD;
    if (theWPAPI.IsItalic())
        attributes0 |= STYLE_ITALIC;
    if (theWPAPI.IsUnderline())
        attributes0 |= STYLE_UNDERLINE;
    if (theWPAPI.IsSuperscript())
        attributes0 |= STYLE_SUPERSCRIPT;
    if (theWPAPI.IsSubscript())
        attributes0 |= STYLE_SUBSCRIPT;

    CString face = face0;
    long size = size0;
    WORD attributes = attributes0;
    const CString& chars = text.GetText();
    const CStyleRunArray& runs = text.GetRuns();
    int offset = 0;
    for (int i = 0; i < runs.GetSize(); ++i) {
        const CStyleRun& run = runs[i];
        const CString runFace = run.face[0] ? CString(run.face) : face0;
        if (runFace != face) {
            theWPAPI.SetFontFace(runFace);
            face = runFace;
        }
        const long runSize = run.pointSize == 0 ? size0 : long(run.pointSize) * 50 / 3;
        if (runSize != size) {
            theWPAPI.SetFontSize(runSize);
            size = runSize;
        }
        const WORD wanted = WORD((run.style & STYLE_ALL) | attributes0);
        SetAttributes(wanted, attributes);
        attributes = wanted;
        // A run never reaches past the text, whatever the archive claimed.
        const int available = chars.GetLength() - offset;
        const int length = run.length < 0 ? 0 : (run.length > available ? available : run.length);
        if (length > 0)
            theWPAPI.TypeText(chars.Mid(offset, length));
        offset += length;
    }
    if (face != face0)
        theWPAPI.SetFontFace(face0);
    if (size != size0)
        theWPAPI.SetFontSize(size0);
    SetAttributes(attributes0, attributes);
}

void CWPDocument::WriteCitation(const CCitation& citation)
{
    if (!StyleExists(WP_STYLE_CITATION))
        CreateCitationStyle();
    ReplaceSelectionWithCitation(citation);
}

void CWPDocument::ReplaceSelectionWithCitation(const CCitation& citation)
{
    // What is replaced is kept until the new citation is whole, so that a failing product
    // command leaves the old one, not half of the new: plain text as its characters, anything
    // holding codes (an old citation) on the clipboard, which the walks use anyway.
    const long length = theWPAPI.GetSelectionLength();
    const CString replaced = length != 0 ? theWPAPI.GetSelectedText() : CString();
    const BOOL copied = length != 0 && replaced.GetLength() != length;
    if (copied)
        theWPAPI.CopySelection();
    theWPAPI.DeleteSelection();
    BOOL styled = FALSE;
    try {
        if (!citation.m_formattedText.IsEmpty()) {
            theWPAPI.ApplyStyle(WP_STYLE_CITATION);
            styled = TRUE;
            InsertStyledText(citation.m_formattedText);
            MovePastCitationStyle();
        }
        CCitation archived(citation);
        WriteDataObject(WP_DATA_KIND_CITATION, archived);
    } catch (CException*) {
        // The data code is written last: without it the new style and its text go.
        try {
            if (styled)
                DeleteUnfinishedCitation();
            if (copied)
                theWPAPI.Paste();
            else if (!replaced.IsEmpty())
                theWPAPI.TypeText(replaced);
        } catch (CException* e) {
            e->Delete();
        }
        throw;
    }
}

void CWPDocument::DeleteUnfinishedCitation()
{
    theWPAPI.CollapseSelection();
    theWPAPI.BeginFindCodes();
    theWPAPI.ApplyStyle(WP_STYLE_CITATION);
    theWPAPI.EndFindCodes();
    theWPAPI.SetFindSelect();
    theWPAPI.SetFindOption(FALSE);
    if (!theWPAPI.FindPrevious())
        return;
    theWPAPI.GoToSelectionStart();
    theWPAPI.CollapseSelection();
    theWPAPI.SetFindText(kFindStyleEnd);
    theWPAPI.SetFindExtend();
    if (theWPAPI.FindNext())
        theWPAPI.DeleteSelection();
}

void CWPDocument::MovePastCitationStyle()
{
    theWPAPI.SetFindText(kFindStyleEnd);
    theWPAPI.SetFindPast();
    theWPAPI.SetFindOption(FALSE);
    theWPAPI.FindNext();
    if (theWPAPI.GetCodeLeft() == WP_CODE_STYLE_END)
        return;
    theWPAPI.SetCodeWalk(1);
    theWPAPI.StepRight();
    theWPAPI.SetCodeWalk(0);
}

// ---- Finding and selecting

// Selects the data code just left of the insertion point.
BOOL CWPDocument::SelectPreviousDataCode()
{
    theWPAPI.SetFindText(kFindDataCode);
    theWPAPI.SetFindSelect();
    return theWPAPI.FindPrevious();
}

BOOL CWPDocument::SelectCitationText(const CString& visible)
{
    theWPAPI.CollapseSelection();
    if (!SelectPreviousDataCode())
        return FALSE;
    if (theWPAPI.GetCodeLeft() != WP_CODE_STYLE_END)
        return TRUE;  // a citation without visible text: the data code alone
    theWPAPI.BeginFindCodes();
    theWPAPI.ApplyStyle(WP_STYLE_CITATION);
    theWPAPI.EndFindCodes();
    theWPAPI.SetFindExtend();
    // Its own opening code, styled text, closing code and data code, and nothing more: an
    // opening code further back would take in the writer's text or another citation.
    if (theWPAPI.FindPrevious() && SelectionHoldsCodes(3))
        return TRUE;
    ReselectDataCode();
    if (visible.IsEmpty())
        return TRUE;
    // Its opening code is gone: the closing code and the text before it are its own only when
    // that text is exactly its visible text, outside any other style.
    theWPAPI.SetFindText(WPChars(AnsiToWPString(visible)));
    theWPAPI.SetFindExtend();
    if (theWPAPI.FindPrevious() && SelectionHoldsCodes(2) && theWPAPI.GetSelectedText() == visible &&
        theWPAPI.GetStyleName().IsEmpty())
        return TRUE;
    ReselectDataCode();
    return TRUE;
}

void CWPDocument::ReselectDataCode()
{
    theWPAPI.GoToSelectionEnd();
    theWPAPI.CollapseSelection();
    SelectPreviousDataCode();
}

BOOL CWPDocument::FindText(const char* text, BOOL extend)
{
    const CString wp = AnsiToWPString(text);
    theWPAPI.SetFindText(WPChars(wp));
    if (extend)
        theWPAPI.SetFindExtend();
    else
        theWPAPI.SetFindSelect();
    theWPAPI.SetFindOption(FALSE);
    return theWPAPI.FindNext() && theWPAPI.GetSelectionLength() > 0;
}

BOOL CWPDocument::SelectDataCode()
{
    theWPAPI.SetFindText(kFindDataCode);
    theWPAPI.SetFindSelect();
    theWPAPI.SetFindOption(FALSE);
    return theWPAPI.FindNext();
}

// ---- Data objects

BOOL CWPDocument::ReadDataObject(WORD kind, CObject& object)
{
    // A code of another kind (settings pasted into the body, a kind changed) is no object of
    // this kind: the search goes on after it, so that one such code hides nothing behind it.
    for (;;) {
        CMemFile file(1024);
        if (!theWPAPI.ReadDataCode(WP_DATA_CODE_TAG, file))
            return FALSE;
        CArchive ar(&file, CArchive::load);
        if (ar.BytesRemaining() < sizeof(WORD))
            AfxThrowArchiveException(CArchiveException::endOfFile);  // ours, cut short
        WORD found = 0;
        ar >> found;
        if (found != kind)
            continue;
        object.Serialize(ar);
        return TRUE;
    }
}

BOOL CWPDocument::ReadNextCitation(CCitation& citation, int& unreadable)
{
    for (;;) {
        try {
            return ReadDataObject(WP_DATA_KIND_CITATION, citation);
        } catch (CArchiveException* e) {
            // The code that did not read is selected: the next search starts after it.
            e->Delete();
            citation = CCitation();
            ++unreadable;
        }
    }
}

void CWPDocument::WriteDataObject(WORD kind, CObject& object)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store);
        ar << DWORD(0) << kind;
        object.Serialize(ar);
        ar.Close();
    }
    const DWORD length = file.GetLength() - 4;
    file.SeekToBegin();
    file.Write(&length, sizeof length);
    theWPAPI.WriteDataCode(WP_DATA_CODE_TAG, file.GetBuffer());
}

// ---- Settings inside the "[RefList]" style

void CWPDocument::RestoreTempBookmark()
{
    if (!BookmarkExists(WP_BOOKMARK_TEMP))
        return;
    theWPAPI.SelectBookmark(WP_BOOKMARK_TEMP);
    theWPAPI.DeleteBookmark(WP_BOOKMARK_TEMP);
}

namespace {
// Puts the user's selection back on every way out; a failure is dropped while an exception is
// passing, as the destructor must not throw.
class CTempBookmarkGuard {
public:
    explicit CTempBookmarkGuard(CWPDocument& doc) : m_doc(doc)
    {
        if (theWPAPI.GetSelectionLength() == 0)
            return;
        // One left behind by a command that never ended marks nothing of the user's.
        if (doc.BookmarkExists(WP_BOOKMARK_TEMP))
            theWPAPI.DeleteBookmark(WP_BOOKMARK_TEMP);
        theWPAPI.CreateBookmark(WP_BOOKMARK_TEMP);
        m_made = true;
    }
    ~CTempBookmarkGuard()
    {
        if (m_done || !m_made)
            return;
        try {
            m_doc.RestoreTempBookmark();
        } catch (CException* e) {
            e->Delete();
        }
    }
    // Only a bookmark that this guard made is the user's selection.
    void Restore()
    {
        m_done = true;
        if (m_made)
            m_doc.RestoreTempBookmark();
    }

private:
    CWPDocument& m_doc;
    bool m_made = false;
    bool m_done = false;
};
}  // namespace

BOOL CWPDocument::ReadDocumentSettings(CWPDocumentSettings& settings)
{
    CTempBookmarkGuard selection(*this);
    if (StyleExists(WP_STYLE_REFLIST)) {
        CWPStyleEditScope edit;
        edit.Open(WP_STYLE_REFLIST);
        edit.OpenEditor();
        const BOOL read = theWPAPI.GetCodeRight() != 0 && ReadDataObject(WP_DATA_KIND_SETTINGS, settings);
        edit.Close(FALSE);
        if (read) {
            selection.Restore();
            return TRUE;
        }
    }
    selection.Restore();
    return FALSE;
}

void CWPDocument::WriteDocumentSettings(CWPDocumentSettings& settings)
{
    CTempBookmarkGuard selection(*this);
    if (!StyleExists(WP_STYLE_REFLIST))
        CreateRefListStyle();
    CWPStyleEditScope edit;
    edit.Open(WP_STYLE_REFLIST);
    edit.OpenEditor();
    if (theWPAPI.GetCodeRight() != 0)
        SelectDataCode();
    WriteDataObject(WP_DATA_KIND_SETTINGS, settings);
    edit.Close(TRUE);
    selection.Restore();
}

// ---- Keeping citations whole

BOOL CWPDocument::StepStartOverStyleCode()
{
    theWPAPI.GoToSelectionStart();
    if (theWPAPI.GetCodeRight() == WP_CODE_STYLE_START_AHEAD) {
        theWPAPI.StepRightOverCode();
        if (theWPAPI.GetCodeRight() == WP_CODE_DATA)
            theWPAPI.StepRightOverCode();
        return TRUE;
    }
    if (theWPAPI.GetCodeLeft() == WP_CODE_STYLE_START_BEHIND) {
        theWPAPI.StepLeft();
        return TRUE;
    }
    return FALSE;
}

void CWPDocument::MoveOutOfCitation()
{
    if (theWPAPI.GetSelectionLength() == 0)
        return;
    if (!IsInCitation() && theWPAPI.GetCodeLeft() != WP_CODE_DATA && theWPAPI.GetCodeRight() != WP_CODE_DATA)
        return;
    CCodeWalkScope walk;
    StepStartOverStyleCode();
    if (IsInCitation()) {
        theWPAPI.BeginFindCodes();
        theWPAPI.ApplyStyle(WP_STYLE_CITATION);
        theWPAPI.EndFindCodes();
        theWPAPI.SetFindExtend();
        theWPAPI.FindPrevious();
    }
    theWPAPI.GoToSelectionEnd();
    if (IsInCitation()) {
        theWPAPI.SetFindText(kFindStyleEnd);
        theWPAPI.SetFindExtend();
        theWPAPI.FindNext();
    }
    while (theWPAPI.GetCodeRight() == WP_CODE_DATA)
        theWPAPI.StepRightOverCode();
    walk.End();
}

void CWPDocument::AdjustSelectionForEdit()
{
    if (theWPAPI.GetSelectionLength() == 0)
        return;
    if (!IsInCitation() && theWPAPI.GetCodeRight() != WP_CODE_DATA)
        return;
    CCodeWalkScope walk;
    if (!StepStartOverStyleCode()) {
        walk.End();
        return;
    }
    theWPAPI.GoToSelectionEnd();
    if (theWPAPI.GetCodeRight() == WP_CODE_STYLE_START_AHEAD)
        theWPAPI.StepRightOverCode();
    while (theWPAPI.GetCodeRight() == WP_CODE_DATA)
        theWPAPI.StepRightOverCode();
    walk.End();
}

// ---- Moving, pasting, space

void CWPDocument::MoveToDocumentStart()
{
    if (theWPAPI.IsInStyleContents())
        theWPAPI.CloseStyleContents();
    theWPAPI.GoToDocumentStart();
}

void CWPDocument::MoveToDocumentEnd()
{
    if (theWPAPI.IsInStyleContents())
        theWPAPI.CloseStyleContents();
    theWPAPI.GoToDocumentEnd();
}

void CWPDocument::PasteRtfFile(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return;
    const DWORD length = file.GetLength();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length ? length : 1);
    if (!memory)
        AfxThrowMemoryException();
    BOOL handedOver = FALSE;
    try {
        void* bytes = GlobalLock(memory);
        if (!bytes)
            AfxThrowMemoryException();
        file.Read(bytes, UINT(length));  // a short read leaves the rest zero
        GlobalUnlock(memory);
        file.Close();
        CClipboard clipboard;
        clipboard.Open();
        clipboard.Empty();
        clipboard.SetData(LOWORD(SharedCode().ClipboardFormatRtf()), memory);
        handedOver = TRUE;
        clipboard.Close();
    } catch (CException*) {
        if (!handedOver)
            GlobalFree(memory);
        throw;
    }
    theWPAPI.Paste();
    CClipboard clipboard;
    clipboard.Open();
    clipboard.Empty();
    clipboard.Close();
}

BOOL CWPDocument::CheckTempSpace()
{
    char path[256];
    const DWORD got = GetTempPathA(sizeof path, path);
    if (got == 0 || got >= sizeof path)
        return TRUE;
    if (GetDiskFreeBytes(path) >= kTempSpaceNeeded)
        return TRUE;
    AfxMessageBox(IDS_WP_TEMP_SPACE, MB_OK | MB_ICONSTOP);
    return FALSE;
}
