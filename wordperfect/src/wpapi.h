// Product commands: the call block sent to WordPerfect's window, the exception of a failed
// command, and CWPAPI, one method for each product command the add-in sends.
#pragma once

#include <afx.h>

#include <cstdint>
#include <vector>

static_assert(sizeof(void*) == 4, "WordPerfect's call block keeps pointers in 32-bit fields");

// WordPerfect's 16-bit string character.
using WPCHAR = uint16_t;

// The window messages that carry a product command and hand its reply back.
constexpr UINT WM_WP_TOKEN = WM_USER + 11;        // 0x40B, lParam -> WPTOKENSEND
constexpr UINT WM_WP_RELEASE_REPLY = WM_USER + 26;  // 0x41A, lParam = the reply block

// Call block layout (bytes).
namespace wpblock {
constexpr size_t kSenderAtom = 0x08;
constexpr size_t kWpAtom = 0x0E;
constexpr size_t kToken = 0x12;
constexpr size_t kCount = 0x14;
constexpr size_t kParams = 0x20;
constexpr size_t kParamSize = 16;
// Within a parameter record.
constexpr size_t kType = 0;
constexpr size_t kFlags = 4;
constexpr size_t kValue = 8;
constexpr size_t kValueHigh = 12;
// Within the reply block.
constexpr size_t kReplyTextKind = 0x1C;
constexpr size_t kReplyNumber = 0x88;
constexpr size_t kReplyText = 0x8A;
}  // namespace wpblock

// The parameter flag of a value left to WordPerfect's default.
constexpr uint16_t WP_PARAM_DEFAULT = 0x8000;

// What lParam of WM_WP_TOKEN points to: the block, and where WordPerfect stores its reply.
struct WPTOKENSEND {
    BYTE* block;
    BYTE** reply;
};

// The negative status of a failed product command. At most one is alive at a time.
class WPAPIException : public CException {
public:
    explicit WPAPIException(int status);
    ~WPAPIException() override;
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "WPAPIException"; }

    static BOOL IsAlive();

    int m_status;
};

// Throws a new WPAPIException unless one is alive already.
void ThrowWPAPIException(int status);

// One product command, on the caller's stack: construct, SetParam from index 0 up, Send once,
// read the reply, destroy.
class CWPTokenCall {
public:
    explicit CWPTokenCall(int paramCount);
    ~CWPTokenCall();
    CWPTokenCall(const CWPTokenCall&) = delete;
    CWPTokenCall& operator=(const CWPTokenCall&) = delete;

    // `value` is the 32-bit value, or for 'J', 'N'..'V', 'Q' and 'R' the address of the data.
    void SetParam(int index, char type, uint16_t flags, DWORD value);
    void SetParam(int index, char type, uint16_t flags, const void* pointer)
    {
        SetParam(index, type, flags, static_cast<DWORD>(reinterpret_cast<uintptr_t>(pointer)));
    }
    DWORD Send(uint16_t token);

    // The reply, null when WordPerfect gave none.
    const BYTE* Reply() const { return m_reply; }
    long ReplyNumber() const;
    CString ReplyText() const;      // WordPerfect string, converted
    CString ReplyAnsiText() const;  // already ANSI

private:
    BYTE* m_block = nullptr;
    BYTE* m_reply = nullptr;
    std::vector<void*> m_copies;
    uint16_t m_paramCount;
};

// The bytes of a WordPerfect string (with its terminator) made from ANSI text.
CString AnsiToWPString(const char* text);
CString WPStringToAnsi(const WPCHAR* text);
inline const WPCHAR* WPChars(const CString& wpString)
{
    return reinterpret_cast<const WPCHAR*>(wpString.c_str());
}

class CFile;

// Every product command of the add-in. No data; the one object is theWPAPI.
class CWPAPI {
public:
    // Editing and selection
    void TypeText(const char* text);
    void CollapseSelection();
    void CopySelection();
    void Paste();
    void DeleteSelection();
    void GoToSelectionStart();
    void GoToSelectionEnd();
    void StepLeft();
    void StepRight();
    void StepRightOverCode();
    void SetCodeWalk(int value);
    void GoToDocumentEnd();
    void GoToDocumentStart();
    long GetCodeLeft();
    long GetCodeRight();
    CString GetSelectedText();
    long GetSelectionLength();

    // Find
    void SetFindText(const WPCHAR* text);
    void BeginFindCodes();
    void EndFindCodes();
    void SetFindOption(BOOL flag);
    void SetFindInSelection(BOOL flag);
    void SetFindExtend();
    void SetFindPast();
    void SetFindSelect();
    BOOL FindNext();
    BOOL FindPrevious();

    // Styles and lists
    void ApplyStyle(const char* name);
    BOOL CreateStyle(const char* name, int kind);
    void SetStyleDescription(const char* text);
    void SetStyleOption(int value);
    void OpenStyleContents(int value);
    BOOL EditStyle(const char* name, int value);
    void EndStyleEdit(BOOL keep);
    void CloseStyleContents();
    long IsInStyleContents();
    CString GetStyleName();
    long GetListCount(int kind);
    CString GetListItem(int kind, int index);

    // Bookmarks
    void CreateBookmark(const char* name);
    void GoToBookmark(const char* name);
    void SelectBookmark(const char* name);
    void RenameBookmark(const char* oldName, const char* newName);
    void DeleteBookmark(const char* name);

    // Fonts and attributes
    CString GetFontFace();
    long GetFontSize();
    void SetFontFace(const char* face);
    void SetFontSize(long size);
    long IsBold();
    long IsItalic();
    long IsUnderline();
    long IsSuperscript();
    long IsSubscript();
    void SetBold(int on);
    void SetItalic(int on);
    void SetUnderline(int on);
    void SetSuperscript(int on);
    void SetSubscript(int on);

    // Document, reference list and display
    CString GetDocumentName();
    long GetDocumentNumber();
    void SetScreenUpdate(BOOL flag);
    void Token167(const void* eightBytes);
    void Token168(long ignored);
    void Token169(long value);
    void Token33324();
    long Token49193();
    long Token49194();
    long Token49203();

    // Toolbars
    void ImportToolbar(const char* templatePath, int value, const char* name);
    void ShowToolbar(BOOL flag, const char* name);
    BOOL SelectToolbar(const char* name);
    BOOL IsToolbarShown();
    CString GetToolbarName();

    // Settings kept by the environment savers
    long QuerySetting889();
    long QuerySetting623();
    long QuerySetting891();
    long QuerySetting892();
    long QuerySetting893();
    long QuerySetting896();
    long QuerySetting897();
    long QuerySetting999();
    long QuerySetting996();
    long QuerySetting982();
    long QuerySetting997();
    long QuerySetting998();
    long QuerySetting895();
    long QuerySetting894();
    long QuerySetting655();
    void SetSetting889(BOOL flag);
    void SetSetting623(BOOL flag);
    void SetSetting891(BOOL flag);
    void SetSetting892(BOOL flag);
    void SetSetting893(BOOL flag);
    void SetSetting896(BOOL flag);
    void SetSetting897(long value);
    void SetSetting999(BOOL flag);
    void SetSetting996(BOOL flag);
    void SetSetting982(BOOL flag);
    void SetSetting997(BOOL flag);
    void SetSetting998(BOOL flag);
    void SetSetting895(BOOL flag);
    void SetSetting894(BOOL flag);
    void SetSetting655(long value);

    // Hidden data codes. `block` is a 32-bit length L and L payload bytes.
    void WriteDataCode(uint16_t tag, const BYTE* block);
    BOOL ReadDataCode(uint16_t tag, CFile& output);
    BOOL SelectNextDataCode();

private:
    void Command(uint16_t token);
    void FlagCommand(uint16_t token, BOOL flag);
    void ValueCommand(uint16_t token, char type, long value);
    void TextCommand(uint16_t token, const char* text);
    long Number(uint16_t token);
    CString Text(uint16_t token);
    void SetAttribute(long (CWPAPI::*query)(), uint16_t toggle, int on);
};

extern CWPAPI theWPAPI;
