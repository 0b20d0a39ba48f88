// CDialog: a dialog from a template in the module's resources, modal (DoModal) or modeless
// (Create). Include this header for dialogs: it brings the controls and data exchange.
//
// The owner of a dialog without a parent is the application's main window (its last active
// popup, for a modal dialog), as for the framework's message boxes.
#pragma once

#include "afxctl.h"
#include "afxdd.h"
#include "afxwin.h"

// Help context of a dialog's topic: this base plus the template id.
#define HID_BASE_RESOURCE 0x20000

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog; answers EndDialog's result, or -1 when it could not be created.
    virtual INT_PTR DoModal();
    // A modeless dialog, hidden unless the template says WS_VISIBLE.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);

    // Loads the controls (UpdateData(FALSE)); TRUE gives the focus to the first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);

    DWORD GetDefID() const;
    void SetDefID(UINT id);
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* control) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, WPARAM(control->m_hWnd), 1); }

    BOOL PreTranslateMessage(MSG* msg) override;
    // The Help button (ID_HELP): the application's help on this dialog's topic.
    void OnHelp();

    UINT m_nIDHelp = 0;                   // template id, the help topic's offset
    const char* m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    bool m_bModal = false;

protected:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    const DLGTEMPLATE* LoadTemplate() const;
    HWND ModelessOwner() const;

    DECLARE_MESSAGE_MAP()
};

INT_PTR CALLBACK AfxDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Binds `dialog` to the window being initialised and runs its OnInitDialog under the same
// exception guard as every other message; the answer is WM_INITDIALOG's.
INT_PTR AfxInitDialogWindow(HWND hwnd, CDialog* dialog);
