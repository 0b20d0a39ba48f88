// Window and keyboard helpers of the WordPerfect add-in: the Alt+1..3 hot keys, the one-time
// toolbar import, the guard on the private styles and the bracket around a prompt in a walk.
#pragma once

#include <afxwin.h>

#define WP_TOOLBAR_NAME "Lorvane 5"

// The toolbar template of the running version, imported once per version and user.
void ImportToolbarTemplate();
// While blocked, no window can be created on the calling thread.
void BlockWindowCreation();
void UnblockWindowCreation();
// WordPerfect 7 only (later versions report their toolbars); never throws.
BOOL ToolbarExists(const char* name);

// For WordPerfect's style deletion (token 218): TRUE when the user kept a private style, so
// that WordPerfect must not delete it.
BOOL GuardPrivateStyle(const BYTE* block);

// Around a prompt shown while a command works: the screen updates and pending messages run.
void BeginModal();
void EndModal();

// Shrinks a window to nothing at its centre while a prompt is up, and puts it back.
class CCollapseWindowGuard {
public:
    explicit CCollapseWindowGuard(CWnd* window);
    ~CCollapseWindowGuard();
    CCollapseWindowGuard(const CCollapseWindowGuard&) = delete;
    CCollapseWindowGuard& operator=(const CCollapseWindowGuard&) = delete;
    void Restore();

private:
    CWnd* m_window;
    RECT m_rect{};
    bool m_collapsed = false;
};

// The prompt bracket: BeginModal, the busy dialog collapsed, and on every way out Restore and
// EndModal. The prompt runs between construction and destruction.
class CPromptBracket {
public:
    explicit CPromptBracket(CWnd* busyDialog);
    ~CPromptBracket();
    CPromptBracket(const CPromptBracket&) = delete;
    CPromptBracket& operator=(const CPromptBracket&) = delete;

private:
    CCollapseWindowGuard m_collapse;
};
