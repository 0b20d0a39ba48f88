// Every call into Word goes through one command buffer and Word's exported dispatcher.
#pragma once

#include <afx.h>
#include <afxdisp.h>

#include <cstdint>

// One argument or the result, in the layout Word reads and writes.
struct WORDOPERAND {
    union {
        short s;
        long l;
        double d;
        char* psz;
        BYTE bytes[8];
    } value;
    uint16_t bufferSize;  // bytes of a string buffer that Word writes back, else 0
    uint16_t flags;       // bits 0-3 type, bits 5-6 dialog-field mode
    uint16_t fieldId;     // dialog field id, 0 for a plain argument
    uint16_t reserved;
};
static_assert(sizeof(WORDOPERAND) == 16, "Word reads operands as 16-byte records");
static_assert(offsetof(WORDOPERAND, bufferSize) == 8 && offsetof(WORDOPERAND, flags) == 10 &&
              offsetof(WORDOPERAND, fieldId) == 12, "operand layout");

enum WordOperandType : uint16_t {
    wdTypeNone = 0, wdTypeShort = 1, wdTypeLong = 2, wdTypeDouble = 3, wdTypeString = 4
};
enum WordFieldMode : short { wdFieldSet = 1, wdFieldRead = 2 };
constexpr uint16_t wdTypeMask = 0x000F;
constexpr uint16_t wdModeShift = 5;
constexpr uint16_t wdModeMask = 0x0060;

constexpr int wdMaxOperands = 34;

struct WORDCOMMANDBUFFER {
    short count;
    WORDOPERAND result;
    WORDOPERAND args[wdMaxOperands];
};

// Word's error numbers that the add-in treats specially.
enum : short {
    wdErrIgnored = 102,
    wdErrBufferTooSmall = 5025,
    wdErrEndRefused = 512,
    wdErrSilent = 7,
    wdErrDisk = 23,
    // Not Word's: the process has no wdCommandDispatch to call.
    wdErrNoCommandInterface = -1,
};

// Word's exports, FAR PASCAL as Word declares them: __stdcall.
using PFN_WDCOMMANDDISPATCH = short(__stdcall*)(short id, short dlgOption, short count,
                                                WORDOPERAND* args, WORDOPERAND* result);
using PFN_WDGETAPPLICATIONOBJECT = IUnknown*(__stdcall*)();

// A failed Word call. At most one is thrown at a time (ThrowWordAPIException).
class WDWordAPIException : public CException {
public:
    explicit WDWordAPIException(short error);
    ~WDWordAPIException() override;
    BOOL GetErrorMessage(LPSTR buffer, UINT maxChars, PUINT helpContext = nullptr) const override;
    const char* GetClassName() const override { return "WDWordAPIException"; }

    // TRUE while any WDWordAPIException object exists.
    static BOOL IsAlive();

    short m_nError;
};

// Throws a new WDWordAPIException unless one is already alive.
void ThrowWordAPIException(short error);

// A restore that failed on a command's normal way out of a scope: the command's failure, held
// (the first one only) until the command's next Word call throws it, so that the command ends
// there and the failure is reported once by its entry point. Restores themselves run while
// RestoringWord is held and do not throw it. It travels as its own type, so that no handler
// that takes a failed call for an answer ("no notes", "no citation") can swallow it.
struct WordHeldFailure {
    CException* e;
};
void HoldWordFailure(CException* e);
CException* TakeHeldWordFailure();
void ThrowHeldWordFailure();
class RestoringWord {
public:
    RestoringWord();
    ~RestoringWord();
    RestoringWord(const RestoringWord&) = delete;
    RestoringWord& operator=(const RestoringWord&) = delete;
};

short CallWordCommandDispatch(short id, short dlgOption, short count, WORDOPERAND* args,
                              WORDOPERAND* result);

// Word's Application object, when the host hands it out (wdGetApplicationObject); empty
// otherwise. Bound during the library's static construction.
extern COleDispatchDriver CWordApplication;

class CStyledText;

// The Find dialog settings of the user, as SaveFindSettings reads them.
struct WORDFINDSETTINGS {
    CString text;
    short direction = 0;  // 217
    short f206 = 0, f207 = 0, pattern = 0 /* 755 */, f753 = 0, f1087 = 0, f1058 = 0, f203 = 0,
          f381 = 0;
};

class CWordAPI {
public:
    CWordAPI();

    // Builders
    void Init(short resultType, char* buffer = nullptr, int bufferSize = 0);
    void AddShort(short value);
    void AddLong(long value);
    void AddDouble(double value);
    void AddString(const char* text);
    void AddShortDlgField(short value, short fieldId, short mode);
    void AddStringDlgField(char* text, short fieldId, short mode, int bufferSize);

    // Dispatchers
    short Dispatch(short id, short dlgOption = 0, WORDOPERAND* result = nullptr);
    // A string function; a buffer that is too small is retried once, with retrySize bytes
    // (0: twice the size).
    void DispatchString(short id, CString& text, int size, int retrySize = 0);
    WORDOPERAND* Result() { return &m_buffer.result; }
    const WORDCOMMANDBUFFER& Buffer() const { return m_buffer; }

    // Selection and movement
    long GetSelStart();
    long GetSelEnd();
    void GetSelection(long& start, long& end);
    void SetSelection(long start, long end);
    // A caret at `at`: the selection collapsed there.
    void CollapseTo(long at) { SetSelection(at, at); }
    void MoveLeft(short count, short extend);
    void MoveRight(short count, short extend);
    void EndOfStory(short extend);
    void WordCommandC010(short value);
    void DeleteSelection();
    CString GetSelectedText();
    short GetSelectionInfo(short n);
    void ShowSelection();

    // Text, formatting and fields
    void InsertText(const char* text);
    CString GetFontName();
    void SetFontName(const char* face);
    double GetFontSize();
    void SetFontSize(double size);
    short GetBold();
    void SetBold(short on);
    short GetItalic();
    void SetItalic(short on);
    short GetUnderline();
    void SetUnderline(short on);
    short GetSuperscript();
    void SetSuperscript(short on);
    short GetSubscript();
    void SetSubscript(short on);
    void InsertRun(const char* text, const char* face, double size, BOOL bold, BOOL italic,
                   BOOL underline, BOOL superscript, BOOL subscript);
    void InsertStyledText(const CStyledText& text);
    void WordCommand804D(short value);
    void InsertField(const char* fieldText);
    void WordCommand0020();
    CString GetFieldData();
    void ShowFieldCodes(short show);
    BOOL AreFieldCodesShown();
    void InsertFile(const char* path);

    // Search
    void Find(const char* text, short direction, short f206, short f207, short pattern,
              short f753, short f203, short f381, short f1058);
    BOOL FindFound();
    void SaveFindSettings(WORDFINDSETTINGS& saved);
    void RestoreFindSettings(const WORDFINDSETTINGS& saved);

    // Bookmarks and document variables
    void AddBookmark(const char* name);
    void GoToBookmark(const char* name);
    short BookmarkExists(const char* name);
    short CompareBookmarks(const char* first, const char* second);
    BOOL BookmarksOverlap(const char* first, const char* second);
    CString GetDocumentVariable(const char* name);
    void SetDocumentVariable(const char* name, const char* value);

    // Notes and panes
    short IsFootnotePaneShown();
    void ShowFootnotePane(short show);
    short IsEndnotePaneShown();
    void ShowEndnotePane(short show);
    BOOL IsAnnotationPaneShown();
    void ShowAnnotationPane(short show);
    void WordCommand0198();
    void WordCommand019A();
    BOOL WordFunction8073();
    short WordFunction803C();
    void WordCommand0015();
    BOOL HasFootnotes();
    BOOL HasEndnotes();
    void ActivateMainText();
    void EnterNotesPane();
    void GetStoryLengths(long& main, long& footnotes, long& endnotes, long& annotations);

    // Application, document and window
    void RegisterCommand(short documentId, const char* name, const char* description);
    CString GetAppInfo(short n);
    short IsDocumentWindowActive();
    CString GetDocumentFileName(short n = 0);
    void SaveDocument();
    long GetMainWindow();
    void SetWaitCursor(short on);
    void SetStatusBarText(const char* text);
    short GetScreenUpdating();
    void SetScreenUpdating(short value);
    void WordCommand0280();
    void WordCommand0299();

    // The option fields of Word's dialog commands 0x00E0, 0x00C5, 0x00CB, 0x00CC and 0x00D1.
    short GetDialogField(short command, short field);
    void SetDialogField(short command, short field, short value);

private:
    WORDOPERAND& Next(uint16_t type);
    short CallDirect(short id, short dlgOption, WORDOPERAND* result);
    short ShortResult(short id);
    long LongResult(short id);
    void ShortCommand(short id, short value);
    void StringCommand(short id, const char* text);

    WORDCOMMANDBUFFER m_buffer;
};

// The one global Word command object.
extern CWordAPI theWordAPI;

// The decimal number at the start of Word's version text; 0 when it starts with no digit.
int GetWordVersion();

// TRUE on Word 8 and later; the Find calls add dialog field 1087 only then.
extern BOOL IsWordAfter7;

// Answers FALSE whatever it is given (Word has no annotations for this add-in).
BOOL ReturnFalse();
BOOL ReturnFalse(const char* text);
