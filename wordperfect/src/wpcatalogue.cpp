// CWPAPI: each product command with its fixed token, parameter types and answer.
#include "wpapi.h"

#include "wphandler.h"

#include <cstring>

// Sends WordPerfect its product commands, one numbered token per call, through the shared object
// theWPAPI. A method builds a CWPTokenCall for a fixed number of parameters, fills the slots with
// a type letter and a value, sends the token and, for a query, reads the answer from that same
// call object. A few small helpers carry the common shapes, and commands with other parameters
// build their call themselves. The commands act on WordPerfect's own state, such as the selection
// and the find settings, so callers must keep the order: find text and options first, then the
// search, then whatever uses the selection.
CWPAPI theWPAPI;

namespace {
// Any nonzero value becomes exactly 1, so a BOOL holding 4 or -1 still reaches WordPerfect as 1.
DWORD Flag(long value) { return value ? 1 : 0; }
}  // namespace

// ---- Shapes shared by many commands

void CWPAPI::Command(uint16_t token)
{
    CWPTokenCall call(0);
    call.Send(token);
}

void CWPAPI::FlagCommand(uint16_t token, BOOL flag) { ValueCommand(token, 'I', long(Flag(flag))); }

// The caller names the type letter because the tokens differ in it: 'I', 'E', 'X' and 'W' all come
// through here. A negative value keeps its bit pattern, so -1 goes out as 0xFFFFFFFF.
void CWPAPI::ValueCommand(uint16_t token, char type, long value)
{
    CWPTokenCall call(1);
    call.SetParam(0, type, 0, DWORD(value));
    call.Send(token);
}

void CWPAPI::TextCommand(uint16_t token, const char* text)
{
    // Held in a named local so that the converted string is still alive when Send runs.
    const CString wp = AnsiToWPString(text);
    CWPTokenCall call(1);
    call.SetParam(0, 'Q', 0, WPChars(wp));
    call.Send(token);
}

long CWPAPI::Number(uint16_t token)
{
    // The answer belongs to this call object, so it has to be read after Send and before the
    // object goes out of scope.
    CWPTokenCall call(0);
    call.Send(token);
    return call.ReplyNumber();
}

CString CWPAPI::Text(uint16_t token)
{
    CWPTokenCall call(0);
    call.Send(token);
    return call.ReplyText();
}

// ---- Editing and selection

void CWPAPI::TypeText(const char* text) { TextCommand(2, text); }
void CWPAPI::CollapseSelection() { Command(5); }
void CWPAPI::CopySelection() { Command(12); }
void CWPAPI::Paste() { Command(19); }
void CWPAPI::DeleteSelection() { Command(23); }
void CWPAPI::GoToSelectionStart() { Command(46); }
void CWPAPI::GoToSelectionEnd() { Command(47); }
void CWPAPI::StepLeft() { Command(33190); }
void CWPAPI::StepRight() { Command(33196); }
void CWPAPI::StepRightOverCode() { Command(33197); }
void CWPAPI::SetCodeWalk(int value) { ValueCommand(823, 'I', value); }
void CWPAPI::GoToDocumentEnd() { Command(33236); }
void CWPAPI::GoToDocumentStart() { Command(33262); }
long CWPAPI::GetCodeLeft() { return Number(16386); }
long CWPAPI::GetCodeRight() { return Number(16387); }
CString CWPAPI::GetSelectedText() { return Text(16665); }
long CWPAPI::GetSelectionLength() { return Number(49206); }

// ---- Find

void CWPAPI::SetFindText(const WPCHAR* text)
{
    // Already a WordPerfect string: code strings reach WordPerfect unchanged.
    CWPTokenCall call(1);
    call.SetParam(0, 'Q', 0, text);
    call.Send(549);
}
void CWPAPI::BeginFindCodes() { Command(551); }
void CWPAPI::EndFindCodes() { Command(554); }
void CWPAPI::SetFindOption(BOOL flag) { FlagCommand(561, flag); }
// StartWalk sends this for both kinds of walk, TRUE for a selection and FALSE for the whole
// document, so a limit left by an earlier walk does not carry over.
void CWPAPI::SetFindInSelection(BOOL flag) { FlagCommand(566, flag); }
void CWPAPI::SetFindExtend() { Command(570); }
void CWPAPI::SetFindPast() { Command(572); }
// FindDelimiter uses this mode to select the first delimiter and SetFindExtend to stretch that
// selection to its partner.
void CWPAPI::SetFindSelect() { Command(573); }

BOOL CWPAPI::FindNext()
{
    CWPTokenCall call(1);
    call.SetParam(0, 'I', 0, DWORD(1));
    // Send answers 0 when the search succeeded, hence the comparison; returning the raw result
    // would turn success into FALSE.
    return call.Send(33185) == 0;
}

BOOL CWPAPI::FindPrevious()
{
    CWPTokenCall call(1);
    call.SetParam(0, 'I', 0, DWORD(1));
    return call.Send(33186) == 0;
}

// ---- Styles and lists

void CWPAPI::ApplyStyle(const char* name) { TextCommand(215, name); }

BOOL CWPAPI::CreateStyle(const char* name, int kind)
{
    const CString wp = AnsiToWPString(name);
    CWPTokenCall call(4);
    call.SetParam(0, 'Q', 0, WPChars(wp));
    call.SetParam(1, 'I', 0, DWORD(kind));
    // The call was made for four parameters, so the two without a value of their own are still
    // filled, marked WP_PARAM_DEFAULT.
    call.SetParam(2, 'I', WP_PARAM_DEFAULT, DWORD(0));
    call.SetParam(3, 'I', WP_PARAM_DEFAULT, DWORD(0));
    return call.Send(217) == 0;
}

void CWPAPI::SetStyleDescription(const char* text) { TextCommand(221, text); }
void CWPAPI::SetStyleOption(int value) { ValueCommand(223, 'I', value); }

void CWPAPI::OpenStyleContents(int value)
{
    CWPTokenCall call(2);
    call.SetParam(0, 'E', 0, DWORD(value));
    call.SetParam(1, 'E', 0, DWORD(0));
    call.Send(225);
}

BOOL CWPAPI::EditStyle(const char* name, int value)
{
    const CString wp = AnsiToWPString(name);
    CWPTokenCall call(2);
    call.SetParam(0, 'Q', 0, WPChars(wp));
    call.SetParam(1, 'E', 0, DWORD(value));
    return call.Send(226) == 0;
}

// This token takes its flag as type 'E', so FlagCommand, which sends 'I', does not fit.
void CWPAPI::EndStyleEdit(BOOL keep) { ValueCommand(227, 'E', long(Flag(keep))); }
void CWPAPI::CloseStyleContents() { Command(259); }
long CWPAPI::IsInStyleContents() { return Number(49195); }
CString CWPAPI::GetStyleName() { return Text(49241); }

// Shares token 33416 with GetListItem. The third parameter tells them apart: 0 here asks for the
// count, 1 there asks for one entry. The last slot would hold the index and is left at its
// default.
long CWPAPI::GetListCount(int kind)
{
    CWPTokenCall call(5);
    call.SetParam(0, 'R', 0, DWORD(0));
    call.SetParam(1, 'I', 0, DWORD(kind));
    call.SetParam(2, 'I', 0, DWORD(0));
    call.SetParam(3, 'I', 0, DWORD(0));
    call.SetParam(4, '@', WP_PARAM_DEFAULT, DWORD(0));
    call.Send(33416);
    return call.ReplyNumber();
}

// The index is passed on without a range check. When there is no reply the result is an empty
// string, which a caller cannot tell from an entry with an empty name.
CString CWPAPI::GetListItem(int kind, int index)
{
    CWPTokenCall call(5);
    call.SetParam(0, 'R', 0, DWORD(0));
    call.SetParam(1, 'I', 0, DWORD(kind));
    call.SetParam(2, 'I', 0, DWORD(1));
    call.SetParam(3, 'I', 0, DWORD(0));
    call.SetParam(4, 'I', 0, DWORD(index));
    call.Send(33416);
    const BYTE* reply = call.Reply();
    if (!reply)
        return CString();
    uint32_t textKind;
    // Copied out byte by byte because a field inside the reply buffer need not be aligned for a
    // 32-bit read.
    memcpy(&textKind, reply + wpblock::kReplyTextKind, sizeof textKind);
    // The reply itself says how its text is stored, so the decoder is chosen per answer and not
    // per list kind.
    return textKind == wpblock::kReplyText ? call.ReplyAnsiText() : call.ReplyText();
}

// ---- Bookmarks

void CWPAPI::CreateBookmark(const char* name) { TextCommand(202, name); }
void CWPAPI::GoToBookmark(const char* name) { TextCommand(370, name); }
void CWPAPI::SelectBookmark(const char* name) { TextCommand(371, name); }

void CWPAPI::RenameBookmark(const char* oldName, const char* newName)
{
    const CString wpOld = AnsiToWPString(oldName);
    const CString wpNew = AnsiToWPString(newName);
    CWPTokenCall call(2);
    call.SetParam(0, 'Q', 0, WPChars(wpOld));
    call.SetParam(1, 'Q', 0, WPChars(wpNew));
    call.Send(372);
}

void CWPAPI::DeleteBookmark(const char* name) { TextCommand(373, name); }

// ---- Fonts and attributes

CString CWPAPI::GetFontFace() { return Text(16474); }
long CWPAPI::GetFontSize() { return Number(16475); }

void CWPAPI::SetFontFace(const char* face)
{
    const CString wp = AnsiToWPString(face);
    CWPTokenCall call(8);
    call.SetParam(0, 'Q', 0, WPChars(wp));
    // The token has eight parameters but only the face is being set; slots 1 to 7 go out as
    // defaults.
    for (int i = 1; i < 8; ++i)
        call.SetParam(i, 'I', WP_PARAM_DEFAULT, DWORD(0));
    call.Send(191);
}

void CWPAPI::SetFontSize(long size) { ValueCommand(192, 'X', size); }
long CWPAPI::IsBold() { return Number(16405); }
long CWPAPI::IsItalic() { return Number(16401); }
long CWPAPI::IsUnderline() { return Number(16407); }
long CWPAPI::IsSuperscript() { return Number(16398); }
long CWPAPI::IsSubscript() { return Number(16399); }

// WordPerfect is sent a toggle, not a state, so the current state is queried first. With on = 1
// and the query answering 0, the two differ and the toggle is sent; with on = 1 and the attribute
// already on, sending it would switch the attribute off.
void CWPAPI::SetAttribute(long (CWPAPI::*query)(), uint16_t toggle, int on)
{
    const bool isOn = (this->*query)() != 0;
    // Both sides are reduced to true or false before comparing, so on = 2 matches an attribute
    // that answers 1.
    if (isOn == (on != 0))
        return;
    Command(toggle);
}

void CWPAPI::SetBold(int on) { SetAttribute(&CWPAPI::IsBold, 33311, on); }
void CWPAPI::SetItalic(int on) { SetAttribute(&CWPAPI::IsItalic, 33314, on); }
void CWPAPI::SetUnderline(int on) { SetAttribute(&CWPAPI::IsUnderline, 33312, on); }
void CWPAPI::SetSuperscript(int on) { SetAttribute(&CWPAPI::IsSuperscript, 33320, on); }
void CWPAPI::SetSubscript(int on) { SetAttribute(&CWPAPI::IsSubscript, 33321, on); }

// ---- Document, reference list and display

CString CWPAPI::GetDocumentName()
{
    CWPTokenCall call(0);
    call.Send(49189);
    // Read with ReplyAnsiText, which is why the Text helper, built on ReplyText, is not used here.
    return call.ReplyAnsiText();
}

long CWPAPI::GetDocumentNumber() { return Number(49220); }
void CWPAPI::SetScreenUpdate(BOOL flag) { FlagCommand(33150, flag); }

void CWPAPI::Token167(const void* eightBytes)
{
    CWPTokenCall call(1);
    // The pointer is handed over as it is, so the eight bytes must stay readable until Send
    // returns.
    call.SetParam(0, 'J', 0, eightBytes);
    call.Send(167);
}

// WordPerfect is always sent 0 here, whatever the caller has.
void CWPAPI::Token168(long) { ValueCommand(168, 'W', 0); }
// Unlike Token168, this passes the caller's value on: 3 is sent as 3, where Token168 would send 0.
void CWPAPI::Token169(long value) { ValueCommand(169, 'W', value); }
void CWPAPI::Token33324() { Command(33324); }
long CWPAPI::Token49193() { return Number(49193); }
long CWPAPI::Token49194() { return Number(49194); }
long CWPAPI::Token49203() { return Number(49203); }

// ---- Toolbars

void CWPAPI::ImportToolbar(const char* templatePath, int value, const char* name)
{
    const CString wpName = AnsiToWPString(name);
    CWPTokenCall call(3);
    // The path goes out unconverted as type 'N', while the toolbar name needs a WordPerfect string
    // as type 'Q'.
    call.SetParam(0, 'N', 0, templatePath);
    call.SetParam(1, 'E', 0, DWORD(value));
    call.SetParam(2, 'Q', 0, WPChars(wpName));
    call.Send(33396);
}

void CWPAPI::ShowToolbar(BOOL flag, const char* name)
{
    // Before version 8 token 33512 is sent with the flag alone, so the name has no effect there.
    if (g_wpVersion < 8) {
        FlagCommand(33512, flag);
        return;
    }
    const CString wpName = AnsiToWPString(name);
    CWPTokenCall call(3);
    call.SetParam(0, 'I', 0, Flag(flag));
    call.SetParam(1, 'Q', 0, WPChars(wpName));
    call.SetParam(2, 'I', 0, DWORD(1));
    call.Send(33512);
}

BOOL CWPAPI::SelectToolbar(const char* name)
{
    const CString wp = AnsiToWPString(name);
    CWPTokenCall call(1);
    call.SetParam(0, 'Q', 0, WPChars(wp));
    return call.Send(33539) == 0;
}

BOOL CWPAPI::IsToolbarShown() { return Number(49199) != 0; }
CString CWPAPI::GetToolbarName() { return Text(49244); }

// ---- Settings kept by the environment savers

long CWPAPI::QuerySetting889() { return Number(16843); }
// The number in the method names is the token that sets the value; the query has a token of its
// own. SetSetting623 sends 623, while this one sends 16704.
long CWPAPI::QuerySetting623() { return Number(16704); }
long CWPAPI::QuerySetting891() { return Number(16846); }
long CWPAPI::QuerySetting892() { return Number(16847); }
long CWPAPI::QuerySetting893() { return Number(16848); }
long CWPAPI::QuerySetting896() { return Number(16851); }
long CWPAPI::QuerySetting897() { return Number(16852); }
long CWPAPI::QuerySetting999() { return Number(16927); }
long CWPAPI::QuerySetting996() { return Number(16924); }
long CWPAPI::QuerySetting982() { return Number(16904); }
long CWPAPI::QuerySetting997() { return Number(16925); }
long CWPAPI::QuerySetting998() { return Number(16926); }
long CWPAPI::QuerySetting895() { return Number(16850); }
long CWPAPI::QuerySetting894() { return Number(16849); }
// The answer is inverted: nonzero gives 0 and zero gives 1. SetSetting655 sends its value
// unchanged, so what is read here can be handed straight to it.
long CWPAPI::QuerySetting655() { return Number(49229) ? 0 : 1; }
void CWPAPI::SetSetting889(BOOL flag) { FlagCommand(889, flag); }
void CWPAPI::SetSetting623(BOOL flag) { FlagCommand(623, flag); }
void CWPAPI::SetSetting891(BOOL flag) { FlagCommand(891, flag); }
void CWPAPI::SetSetting892(BOOL flag) { FlagCommand(892, flag); }
void CWPAPI::SetSetting893(BOOL flag) { FlagCommand(893, flag); }
void CWPAPI::SetSetting896(BOOL flag) { FlagCommand(896, flag); }
// Sent as a plain value, because FlagCommand would flatten a setting of 3 to 1.
void CWPAPI::SetSetting897(long value) { ValueCommand(897, 'I', value); }
void CWPAPI::SetSetting999(BOOL flag) { FlagCommand(999, flag); }
void CWPAPI::SetSetting996(BOOL flag) { FlagCommand(996, flag); }
void CWPAPI::SetSetting982(BOOL flag) { FlagCommand(982, flag); }
void CWPAPI::SetSetting997(BOOL flag) { FlagCommand(997, flag); }
void CWPAPI::SetSetting998(BOOL flag) { FlagCommand(998, flag); }
void CWPAPI::SetSetting895(BOOL flag) { FlagCommand(895, flag); }
void CWPAPI::SetSetting894(BOOL flag) { FlagCommand(894, flag); }
void CWPAPI::SetSetting655(long value) { ValueCommand(655, 'I', value); }
