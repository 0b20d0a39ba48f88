// The Word commands and functions the add-in uses, one method each, and their composites.
#include "wordapi.h"

#include "wordfreeze.h"
#include "wordres.h"

#include <cstdlib>

namespace {
// The largest string buffer an operand can describe.
constexpr int kMaxStringBuffer = 0xFFFF;
}

// ---- selection and movement

long CWordAPI::GetSelStart() { return LongResult(short(0x816F)); }
long CWordAPI::GetSelEnd() { return LongResult(short(0x8170)); }

// Positions count from the start of the story that holds the selection, as the story scan in
// wordbib.cpp relies on, so a saved pair is good only while that story is active.
void CWordAPI::GetSelection(long& start, long& end)
{
    end = GetSelEnd();
    start = GetSelStart();
}

// Word can refuse an end position with wdErrEndRefused. The range is then built by hand: a caret
// at start, extended to the end of the story, and accepted only if that end is the one asked for.
// With SetSelection(40, 100) refused, an extension that stops at 100 succeeds, while one that
// stops at 101 throws.
void CWordAPI::SetSelection(long start, long end)
{
    Init(wdTypeNone);
    AddLong(start);
    AddLong(end);
    // CallDirect hands the error back, so the refusal can be told from a real failure before
    // anything is thrown.
    const short error = CallDirect(short(0x8171), 0, nullptr);
    if (error == 0)
        return;
    if (error == wdErrEndRefused) {
        Init(wdTypeNone);
        AddLong(start);
        AddLong(start);
        Dispatch(short(0x8171));
        EndOfStory(1);
        if (GetSelEnd() == end)
            return;
        throw new WDWordAPIException(wdErrEndRefused);
    }
    ThrowWordAPIException(error);
}

void CWordAPI::MoveLeft(short count, short extend)
{
    Init(wdTypeNone);
    AddShort(count);
    AddShort(extend);
    Dispatch(short(0xC000));
}

void CWordAPI::MoveRight(short count, short extend)
{
    Init(wdTypeNone);
    AddShort(count);
    AddShort(extend);
    Dispatch(short(0xC001));
}

// With extend 0 the selection collapses to a caret at the story's end; with 1 its start stays
// where it was, which the fallback in SetSelection needs.
void CWordAPI::EndOfStory(short extend) { ShortCommand(short(0xC011), extend); }
void CWordAPI::WordCommandC010(short value) { ShortCommand(short(0xC010), value); }

void CWordAPI::DeleteSelection()
{
    Init(wdTypeNone);
    Dispatch(short(0xC012));
}

CString CWordAPI::GetSelectedText()
{
    long start, end;
    GetSelection(start, end);
    CString text;
    // A caret has no text to fetch, so Word is not asked.
    if (start == end)
        return text;
    // A text too long for the usual buffer is read again with one that holds the whole
    // selection (its characters and the NUL), as large as an operand can describe.
    const long whole = end - start + 1;
    // A selection from 10 to 3010 gives whole = 3001, which becomes the retry size. Spans up to
    // 2047 retry with 2048 bytes, and spans of 65534 or more are held at 65535, because bufferSize
    // has only 16 bits.
    DispatchString(short(0x8015), text, 1024, whole <= 2048 ? 2048 : whole >= kMaxStringBuffer ? kMaxStringBuffer : int(whole));
    return text;
}

// The result lands in m_buffer, which the next command reuses, so the value is copied out before
// returning. The other getters here that build their own command do the same.
short CWordAPI::GetSelectionInfo(short n)
{
    Init(wdTypeShort);
    AddShort(n);
    Dispatch(short(0x80B6), 0, &m_buffer.result);
    return m_buffer.result.value.s;
}

// Going to Word's predefined bookmark for the current selection scrolls it into view, but the
// selection can come back one position short. If it ended at 20 and now ends at 19, one extending
// step to the right restores it; any other difference is left alone.
void CWordAPI::ShowSelection()
{
    const long end = GetSelEnd();
    GoToBookmark("\\Sel");
    if (GetSelEnd() == end - 1)
        MoveRight(1, 1);
}

// ---- text, formatting and fields

void CWordAPI::InsertText(const char* text) { StringCommand(short(0x8012), text); }

CString CWordAPI::GetFontName()
{
    CString face;
    DispatchString(short(0x807A), face, 256);
    return face;
}

void CWordAPI::SetFontName(const char* face) { StringCommand(short(0x807C), face); }

// The id is the same as in SetFontSize. A result type and no operand make it a query, while an
// operand and no result type make it a command.
double CWordAPI::GetFontSize()
{
    Init(wdTypeDouble);
    Dispatch(short(0x807D), 0, &m_buffer.result);
    return m_buffer.result.value.d;
}

void CWordAPI::SetFontSize(double size)
{
    Init(wdTypeNone);
    AddDouble(size);
    Dispatch(short(0x807D));
}

// Each pair below shares one id in the same way: ShortResult asks for the state and ShortCommand
// sets it.
short CWordAPI::GetBold() { return ShortResult(short(0x8048)); }
void CWordAPI::SetBold(short on) { ShortCommand(short(0x8048), on); }
short CWordAPI::GetItalic() { return ShortResult(short(0x8049)); }
void CWordAPI::SetItalic(short on) { ShortCommand(short(0x8049), on); }
short CWordAPI::GetUnderline() { return ShortResult(short(0x804E)); }
void CWordAPI::SetUnderline(short on) { ShortCommand(short(0x804E), on); }
short CWordAPI::GetSuperscript() { return ShortResult(short(0x8051)); }
void CWordAPI::SetSuperscript(short on) { ShortCommand(short(0x8051), on); }
short CWordAPI::GetSubscript() { return ShortResult(short(0x8052)); }
void CWordAPI::SetSubscript(short on) { ShortCommand(short(0x8052), on); }

// The formatting is set before the text goes in, so that the run takes it on. Every attribute is
// sent explicitly, off as well as on, so that bold or italic from the preceding run does not carry
// over.
void CWordAPI::InsertRun(const char* text, const char* face, double size, BOOL bold, BOOL italic,
                         BOOL underline, BOOL superscript, BOOL subscript)
{
    SetFontName(face);
    SetFontSize(size);
    SetBold(bold ? 1 : 0);
    SetItalic(italic ? 1 : 0);
    SetUnderline(underline ? 1 : 0);
    // Only one of the two position commands is sent, and superscript wins when both flags are set.
    if (superscript)
        SetSuperscript(1);
    else
        SetSubscript(subscript ? 1 : 0);
    InsertText(text);
}

void CWordAPI::WordCommand804D(short value) { ShortCommand(short(0x804D), value); }

void CWordAPI::InsertField(const char* fieldText)
{
    Init(wdTypeNone);
    // The cast is needed because the same builder also serves fields that Word writes back. In set
    // mode with size 0 the operand offers no buffer to write to.
    AddStringDlgField(const_cast<char*>(fieldText), 148, wdFieldSet, 0);
    Dispatch(0x00A6, 2);
}

void CWordAPI::WordCommand0020()
{
    Init(wdTypeNone);
    Dispatch(0x0020);
}

CString CWordAPI::GetFieldData()
{
    CString data;
    // No retry size is given, so data that does not fit in 2048 bytes is asked for once more with
    // 4096.
    DispatchString(short(0x8155), data, 2048);
    return data;
}

void CWordAPI::ShowFieldCodes(short show) { ShortCommand(short(0x806D), show ? 1 : 0); }
// Word answers -1 for shown, although the setter above sends 1, so the result must not be compared
// with TRUE.
BOOL CWordAPI::AreFieldCodesShown() { return ShortResult(short(0x806D)) == -1; }

// The reference-list code reads GetSelEnd straight after this call and takes it as the end of the
// inserted text, so nothing may move the selection in between.
void CWordAPI::InsertFile(const char* path)
{
    Init(wdTypeNone);
    AddString(path);
    AddString("");
    AddShort(0);
    AddShort(0);
    Dispatch(0x00A4, 2);
}

// ---- search

void CWordAPI::Find(const char* text, short direction, short f206, short f207, short pattern,
                    short f753, short f203, short f381, short f1058)
{
    // Whether anything was found is not reported here; callers ask FindFound before they use the
    // selection.
    Init(wdTypeNone);
    AddStringDlgField(const_cast<char*>(text), 404, wdFieldSet, 0);
    // The citation scan passes 0 to go on toward the end of the story, and RefListHoldsCitation
    // passes 1 to look back.
    AddShortDlgField(direction, 217, wdFieldSet);
    AddShortDlgField(f206, 206, wdFieldSet);
    AddShortDlgField(f207, 207, wdFieldSet);
    AddShortDlgField(pattern, 755, wdFieldSet);
    AddShortDlgField(f753, 753, wdFieldSet);
    AddShortDlgField(f203, 203, wdFieldSet);
    AddShortDlgField(f381, 381, wdFieldSet);
    AddShortDlgField(f1058, 1058, wdFieldSet);
    if (IsWordAfter7)
        AddShortDlgField(0, 1087, wdFieldSet);
    Dispatch(0x0070, 2, &m_buffer.result);
}

BOOL CWordAPI::FindFound() { return ShortResult(short(0x80D7)) == -1; }

void CWordAPI::SaveFindSettings(WORDFINDSETTINGS& saved)
{
    const int size = 1024;
    char* text = saved.text.GetBuffer(size);
    // The buffer starts as an empty string, so it reads as empty if Word writes nothing into it.
    text[0] = '\0';
    Init(wdTypeNone);
    // Word writes straight into the storage of saved.text during the dispatch, so the string must
    // not be used or released until the call is over. This operand is args[0], which is why the
    // short fields start at index 1.
    AddStringDlgField(text, 404, wdFieldRead, size);
    const int first = 1;
    // The order must match the op[] indexes read below. Field 1087 stands last so that leaving it
    // out on older Word versions moves none of the others.
    const short fields[] = {217, 206, 207, 755, 753, 203, 381, 1058, 1087};
    const int count = IsWordAfter7 ? 9 : 8;
    for (int i = 0; i < count; ++i)
        AddShortDlgField(0, fields[i], wdFieldRead);
    try {
        Dispatch(0x0070, 0);
    } catch (...) {
        // The string has to be released on failure too; length 0 leaves it empty but usable while
        // the exception goes on.
        saved.text.ReleaseBuffer(0);
        throw;
    }
    // ReleaseBuffer looks for the terminating NUL, and this one stops it inside the buffer even if
    // Word filled every byte.
    text[size - 1] = '\0';
    saved.text.ReleaseBuffer();
    const WORDOPERAND* op = m_buffer.args + first;
    saved.direction = op[0].value.s;
    saved.f206 = op[1].value.s;
    saved.f207 = op[2].value.s;
    saved.pattern = op[3].value.s;
    saved.f753 = op[4].value.s;
    saved.f203 = op[5].value.s;
    saved.f381 = op[6].value.s;
    saved.f1058 = op[7].value.s;
    // On older versions no ninth short field was sent, so op[8] would hold whatever was there
    // before.
    saved.f1087 = IsWordAfter7 ? op[8].value.s : 0;
}

// This is the same command with the same option as Find, so callers should not count on the
// selection staying where it was.
void CWordAPI::RestoreFindSettings(const WORDFINDSETTINGS& saved)
{
    Init(wdTypeNone);
    AddStringDlgField(const_cast<char*>(saved.text.c_str()), 404, wdFieldSet, 0);
    AddShortDlgField(saved.direction, 217, wdFieldSet);
    AddShortDlgField(saved.f206, 206, wdFieldSet);
    AddShortDlgField(saved.f207, 207, wdFieldSet);
    AddShortDlgField(saved.pattern, 755, wdFieldSet);
    AddShortDlgField(saved.f753, 753, wdFieldSet);
    AddShortDlgField(0, 203, wdFieldSet);
    AddShortDlgField(saved.f381, 381, wdFieldSet);
    AddShortDlgField(saved.f1058, 1058, wdFieldSet);
    if (IsWordAfter7)
        AddShortDlgField(saved.f1087, 1087, wdFieldSet);
    Dispatch(0x0070, 2);
}

// ---- bookmarks and document variables

void CWordAPI::AddBookmark(const char* name)
{
    Init(wdTypeNone);
    AddStringDlgField(const_cast<char*>(name), 1, wdFieldSet, 0);
    // The bookmark is laid over the current selection, so callers select the range first. Field
    // 152 makes the command add, while field 645 in GoToBookmark makes the same command jump.
    AddShortDlgField(1, 152, wdFieldSet);
    Dispatch(0x00A8, 2);
}

// The bookmark's whole range is left selected, which is how callers learn its start and end
// through GetSelection.
void CWordAPI::GoToBookmark(const char* name)
{
    Init(wdTypeNone);
    AddStringDlgField(const_cast<char*>(name), 1, wdFieldSet, 0);
    AddShortDlgField(1, 645, wdFieldSet);
    Dispatch(0x00A8, 2);
}

short CWordAPI::BookmarkExists(const char* name)
{
    Init(wdTypeShort);
    AddString(name);
    Dispatch(short(0x801B), 0, &m_buffer.result);
    return m_buffer.result.value.s;
}

short CWordAPI::CompareBookmarks(const char* first, const char* second)
{
    Init(wdTypeShort);
    AddString(first);
    AddString(second);
    Dispatch(short(0x8017), 0, &m_buffer.result);
    return m_buffer.result.value.s;
}

BOOL CWordAPI::BookmarksOverlap(const char* first, const char* second)
{
    // Only these six answers count as apart. Any other, 0 included, is treated as an overlap.
    switch (CompareBookmarks(first, second)) {
    case 1: case 2: case 3: case 11: case 12: case 13:
        return FALSE;
    default:
        return TRUE;
    }
}

CString CWordAPI::GetDocumentVariable(const char* name)
{
    // A value longer than the usual buffer is fetched again with the largest one an operand
    // can describe, so that nothing the add-in stored is ever unreadable.
    CString value;
    int size = 32000;
    // The loop runs at most twice. A value of 40000 characters fails at 32000 bytes and is read at
    // 65535; if that is too small as well, the error is turned into wdErrIgnored and the result is
    // empty.
    for (;;) {
        // The command is rebuilt on each round because enlarging the string can move its buffer,
        // and the operand must point to the new one.
        Init(wdTypeString, value.GetBuffer(size), size);
        AddString(name);
        short error = CallDirect(short(0x814D), 0, &m_buffer.result);
        if (error == wdErrBufferTooSmall && size < kMaxStringBuffer) {
            size = kMaxStringBuffer;
            continue;
        }
        // Longer than any buffer can bring back: nothing the add-in stored (it refuses to store
        // such a value), so it reads as absent, as a missing variable does.
        if (error == wdErrBufferTooSmall)
            error = wdErrIgnored;
        if (error != 0 && error != wdErrIgnored) {
            value.ReleaseBuffer(0);
            ThrowWordAPIException(error);
            // Reached when a WDWordAPIException is already alive, since ThrowWordAPIException then
            // returns without throwing; the caller gets an empty string.
            return value;
        }
        if (error == wdErrIgnored)
            value.GetBuffer(size)[0] = '\0';
        value.GetBuffer(size)[size - 1] = '\0';
        value.ReleaseBuffer();
        return value;
    }
}

void CWordAPI::SetDocumentVariable(const char* name, const char* value)
{
    const size_t length = strlen(value);
    // Reading back needs one byte more than the length for the NUL, so 65534 characters is the
    // longest value accepted. The check comes before any call to Word, so a refused value leaves
    // the stored variable as it was.
    if (length >= size_t(kMaxStringBuffer)) {
        CString format, text;
        format.LoadString(IDS_WORD_TEXT_TOO_LONG);
        text.Format(format, int(length));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        // The user has just been told why, so the exception only has to end the command.
        AfxThrowUserException();
    }
    Init(wdTypeNone);
    AddString(name);
    AddString(value);
    Dispatch(short(0x814C));
}

// ---- notes and panes

short CWordAPI::IsFootnotePaneShown() { return ShortResult(short(0x81A1)); }
void CWordAPI::ShowFootnotePane(short show) { ShortCommand(short(0x81A1), show); }
short CWordAPI::IsEndnotePaneShown() { return ShortResult(short(0x8124)); }
void CWordAPI::ShowEndnotePane(short show) { ShortCommand(short(0x8124), show); }
BOOL CWordAPI::IsAnnotationPaneShown() { return ShortResult(short(0x806C)) == -1; }

void CWordAPI::ShowAnnotationPane(short show)
{
    ActivateMainText();
    ShortCommand(short(0x806C), show);
}

void CWordAPI::WordCommand0198() { Init(wdTypeNone); Dispatch(0x0198); }
void CWordAPI::WordCommand019A() { Init(wdTypeNone); Dispatch(0x019A); }
BOOL CWordAPI::WordFunction8073() { return ShortResult(short(0x8073)) == -1; }
short CWordAPI::WordFunction803C() { return ShortResult(short(0x803C)); }
void CWordAPI::WordCommand0015() { Init(wdTypeNone); Dispatch(0x0015); }

namespace {
// Only Word's refusal to go to a note says there is none; any other failure is the command's
// (answering "none" would leave the notes' citations out of the list without a word).
BOOL HasNotes(CWordAPI& api, bool endnotes)
{
    long start = 0, end = 0;
    api.GetSelection(start, end);
    BOOL result = FALSE;
    try {
        // The probe starts from the top, so that the answer does not depend on where the user's
        // caret was.
        api.SetSelection(0, 0);
        BOOL moved = TRUE;
        try {
            if (endnotes)
                api.WordCommand019A();
            else
                api.WordCommand0198();
        } catch (WDWordAPIException* e) {
            // The exception must be destroyed here: while it is alive, ThrowWordAPIException would
            // raise nothing for a later failure.
            e->Delete();
            moved = FALSE;
        }
        // A successful jump is not enough. Word must also answer 1 for a footnote or 2 for an
        // endnote, so landing at the other kind does not count.
        result = moved && api.GetSelectionInfo(32) == (endnotes ? 2 : 1);
    } catch (...) {
        RestoreDropping([&] { api.SetSelection(start, end); });
        throw;
    }
    // This stands outside the try block, so that a failure to restore goes to the caller and is
    // not followed by a second attempt.
    api.SetSelection(start, end);
    return result;
}
}  // namespace

BOOL CWordAPI::HasFootnotes() { return HasNotes(*this, false); }
BOOL CWordAPI::HasEndnotes() { return HasNotes(*this, true); }

// WordCommand0015 is also what EnterNotesPane sends, there on the answer 1 and here on 3. The test
// therefore decides which way the switch goes, and calling this twice does not switch back.
void CWordAPI::ActivateMainText()
{
    if (WordFunction8073())
        WordCommandC010(0);
    else if (WordFunction803C() == 3)
        WordCommand0015();
}

void CWordAPI::EnterNotesPane()
{
    if (WordFunction803C() == 1)
        WordCommand0015();
}

// ---- application, document and window

void CWordAPI::RegisterCommand(short documentId, const char* name, const char* description)
{
    Init(wdTypeNone);
    AddShort(documentId);
    AddString(name);
    // Without a description the command goes out with two operands, not with an empty third one.
    if (description)
        AddString(description);
    Dispatch(short(0x8176));
}

CString CWordAPI::GetAppInfo(short n)
{
    CString text;
    const int size = 256;
    Init(wdTypeString, text.GetBuffer(size), size);
    AddShort(n);
    try {
        Dispatch(short(0x80B5), 0, &m_buffer.result);
    } catch (...) {
        text.ReleaseBuffer(0);
        throw;
    }
    text.GetBuffer(size)[size - 1] = '\0';
    text.ReleaseBuffer();
    return text;
}

// Only the leading whole number counts: " 11.0" gives 11 and "8.0b" gives 8, because reading stops
// at the first character that is not a digit.
int GetWordVersion()
{
    const CString info = theWordAPI.GetAppInfo(2);
    const char* p = info.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    int version = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        version = version * 10 + (*p - '0');
    return version;
}

short CWordAPI::IsDocumentWindowActive() { return ShortResult(short(0x803E)); }

CString CWordAPI::GetDocumentFileName(short n)
{
    CString path;
    const int size = 1024;
    Init(wdTypeString, path.GetBuffer(size), size);
    AddShort(n);
    try {
        Dispatch(short(0x8025), 0, &m_buffer.result);
    } catch (...) {
        path.ReleaseBuffer(0);
        throw;
    }
    path.GetBuffer(size)[size - 1] = '\0';
    path.ReleaseBuffer();
    return path;
}

void CWordAPI::SaveDocument()
{
    // The user's setting is read before it is changed, so a failure here leaves it untouched. It
    // is zero only during the save and is put back on both ways out.
    const short saved = GetDialogField(0x00D1, 342);
    SetDialogField(0x00D1, 342, 0);
    try {
        Init(wdTypeNone);
        Dispatch(0x0053);
    } catch (...) {
        SetDialogField(0x00D1, 342, saved);
        throw;
    }
    SetDialogField(0x00D1, 342, saved);
}

long CWordAPI::GetMainWindow() { return LongResult(short(0x81E1)); }
void CWordAPI::SetWaitCursor(short on) { ShortCommand(short(0x80EF), on); }
void CWordAPI::SetStatusBarText(const char* text) { StringCommand(short(0x81AA), text); }
short CWordAPI::GetScreenUpdating() { return ShortResult(short(0x8111)); }

void CWordAPI::SetScreenUpdating(short value)
{
    // Let drawing catch up before it is switched off: the application's pump takes one waiting
    // message at a time and stops at WM_QUIT, which it leaves posted.
    if (value == 0) {
        MSG msg;
        CWinApp* app = AfxGetApp();
        while (app && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!app->PumpMessage())
                break;
    }
    // Pumped messages can run handlers that use this same command buffer, so the command is built
    // only after the loop has finished.
    ShortCommand(short(0x8111), value);
}

void CWordAPI::WordCommand0280() { Init(wdTypeNone); Dispatch(0x0280); }
void CWordAPI::WordCommand0299() { Init(wdTypeNone); Dispatch(0x0299); }

short CWordAPI::GetDialogField(short command, short field)
{
    Init(wdTypeNone);
    // The 0 is a placeholder that Word overwrites with the field's current value. Option 0 in the
    // dispatch only reads the fields, while option 2 in SetDialogField applies them.
    AddShortDlgField(0, field, wdFieldRead);
    Dispatch(command, 0);
    return m_buffer.args[0].value.s;
}

void CWordAPI::SetDialogField(short command, short field, short value)
{
    Init(wdTypeNone);
    AddShortDlgField(value, field, wdFieldSet);
    Dispatch(command, 2);
}
