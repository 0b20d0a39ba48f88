// The small modeless dialog with a status text and Stop that the document walks show; while it
// exists WordPerfect's window is disabled.
#pragma once

#include <afxdlgs.h>

class CBusyDlg : public CDialog {
public:
    CBusyDlg();
    ~CBusyDlg() override;

    BOOL Create();
    // Shows the text (an empty one keeps the last), runs waiting messages; FALSE when the walk
    // must stop (Stop pressed, or the message loop is ending).
    BOOL SetStatus(const char* text);
    BOOL DestroyWindow() override;

    BOOL IsCancelled() const { return m_bCancelled; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;

    CStatic m_status;
    BOOL m_bCancelled = FALSE;
    HWND m_hDisabledTop = nullptr;

    DECLARE_MESSAGE_MAP()
};
