// Property pages and the sheet that shows them, over the system's property sheet control.
//
// A page is a dialog from a template in the module's resources; the sheet creates its window
// the first time the page is shown, and the page then routes its messages through its message
// map as a CDialog does. Leaving a page (another tab, or OK) saves and validates its controls
// (OnKillActive); a failed validation keeps the user on it. OK then tells every page whose
// window exists (OnOK); Cancel tells them OnCancel. Members of a page never shown keep the
// values they were given.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "afxdlgs.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    ~CPropertyPage() override;

    // The page's description for the sheet (template, caption, our dialog procedure).
    const PROPSHEETPAGEA& GetPSP() const { return m_psp; }

    // Sheet notifications. OnKillActive answers FALSE to keep the page.
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return UpdateData(TRUE); }
    virtual BOOL OnApply();   // OnOK, then TRUE
    virtual void OnReset();   // OnCancel
    // A page does not end anything itself; the sheet's buttons do.
    void OnOK() override {}
    void OnCancel() override {}

    BOOL OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) override;
    // The sheet's own loop does the keyboard navigation of its pages.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

    // The sheet this page belongs to while it is shown.
    CPropertySheet* GetSheet() const { return m_pSheet; }

protected:
    friend class CPropertySheet;
    friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND, UINT, WPARAM, LPARAM);
    PROPSHEETPAGEA m_psp{};
    CString m_strCaption;
    CPropertySheet* m_pSheet = nullptr;
};

INT_PTR CALLBACK AfxPropPageDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Pages join in order; each stays the caller's object.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages[size_t(index)]; }
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);

    // Runs the sheet modally: IDOK after OK, IDCANCEL after Cancel, -1 when it could not run.
    virtual INT_PTR DoModal();

    PROPSHEETHEADERA m_psh{};  // flags may be adjusted before DoModal (PSH_NOAPPLYNOW is set)
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

private:
    friend class CPropertyPage;
    friend int CALLBACK AfxPropSheetCallback(HWND, UINT, LPARAM);
    std::vector<CPropertyPage*> m_pages;
    bool m_bApplied = false;  // OK reached the pages
};

int CALLBACK AfxPropSheetCallback(HWND hwnd, UINT msg, LPARAM lp);
