// Dialog data exchange: DoDataExchange moves member values into the controls (loading) or
// reads and validates them (saving). A failed validation has already told the user; Fail puts
// the focus back on the control and throws the silent CUserException, which UpdateData turns
// into FALSE.
#pragma once

#include "afxwin.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

    // The control's handle, remembered as the one a failure returns to. A missing control is a
    // program error: CNotSupportedException.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);  // the same, and its text is selected on failure
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    // A control whose text an exchange could not read as a value: the exchange left the value
    // alone, and the range check that follows refuses it.
    HWND m_hWndUnreadable = nullptr;
};

// Text of a control.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);   // 61712 when not an integer
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
// Check box state (0, 1, 2).
void DDX_Check(CDataExchange* dx, int id, int& value);
// Index of the checked radio button in the group that starts at `id` (-1 for none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Combo box: the selected index; the text (selects the first item it begins, else sets the
// edit text); the text selecting an exact item only.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
// Binds a control object to the dialog's control, once (subclassing it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Validations, called right after the exchange of the same control.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);  // 61716
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);  // 61714
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
