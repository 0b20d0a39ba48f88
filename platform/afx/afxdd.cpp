/*
 * Moves values between dialog members and controls in the direction set by m_bSaveAndValidate.
 * UpdateData creates the exchange object and runs DoDataExchange, whose DDX calls look up a
 * control, record it as the last one, then read or write it. The DDV checks rely on that record,
 * so each must directly follow the DDX call of its own control. A refused value shows a message,
 * returns the focus and throws, which ends the exchange; values stored before that point stay
 * changed.
 */
#include "afxdd.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsClass(HWND hwnd, const char* name)
{
    // Zeroed so that a failed lookup compares as an empty name; longer names are cut to 31
    // characters.
    char cls[32] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    return lstrcmpiA(cls, name) == 0;
}

CString ControlText(HWND hwnd)
{
    CString text;
    CWnd::FromHandle(hwnd)->GetWindowText(text);
    return text;
}

// Only changes the text when it differs, so that an unchanged control does not flicker.
void SetControlText(HWND hwnd, const char* text)
{
    if (ControlText(hwnd) != text)
        SetWindowTextA(hwnd, text);
}

// A whole number with optional blanks around it, within [low, high].
bool ParseInteger(const CString& text, long long low, long long high, long long& out)
{
    const char* p = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long v = strtoll(p, &end, 10);
    // strtoll skips leading blanks itself; end equal to p means it found no digits, as with empty
    // text.
    if (end == p || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything but blanks after the number refuses it: "42 " passes and "42x" fails. The output is
    // written only on success.
    if (*end != '\0' || v < low || v > high)
        return false;
    out = v;
    return true;
}

[[noreturn]] void FailWithMessage(CDataExchange* dx, UINT id, const char* arg1 = nullptr,
                                  const char* arg2 = nullptr)
{
    CString prompt;
    if (arg2)
        AfxFormatString2(prompt, id, arg1, arg2);
    else if (arg1)
        AfxFormatString1(prompt, id, arg1);
    else
        prompt.LoadString(id);
    // The message comes before Fail, which throws and does not return. The string id also serves
    // as the help id.
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, id);
    dx->Fail();
}

// Both directions for the integer types, carried in a long long so that one parser serves them
// all. On failure it throws, so the caller's narrowing assignment is not reached and the member
// keeps its old value.
void ExchangeInteger(CDataExchange* dx, int id, long long& value, long long low, long long high,
                     bool isSigned)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!ParseInteger(ControlText(hwnd), low, high, value))
            FailWithMessage(dx, AFX_IDP_PARSE_INT);
    } else {
        char text[32];
        snprintf(text, sizeof text, isSigned ? "%lld" : "%llu", value);
        SetControlText(hwnd, text);
    }
}

// The format must match T, because the limits pass through snprintf's variable arguments. Checks
// nothing while loading, so a member that starts out of range is still shown.
template <class T>
void MinMax(CDataExchange* dx, T value, T low, T high, const char* format)
{
    if (!dx->m_bSaveAndValidate || (value >= low && value <= high))
        return;
    char a[32], b[32];
    snprintf(a, sizeof a, format, low);
    snprintf(b, sizeof b, format, high);
    FailWithMessage(dx, AFX_IDP_PARSE_INT_RANGE, a, b);
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND hwnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!hwnd)
        AfxThrowNotSupportedException();
    m_hWndLastControl = hwnd;
    // Cleared for each control, so that a check box after an edit field does not inherit the text
    // selection. PrepareEditCtrl must therefore set it after this call.
    m_bEditLastControl = FALSE;
    return hwnd;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND hwnd = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return hwnd;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl) {
            // A combo box's text belongs to its inner edit control, so it needs its own message.
            // MAKELPARAM(0, -1) gives start 0 and end 0xFFFF, meaning all of the text.
            if (IsClass(m_hWndLastControl, "ComboBox"))
                ::SendMessageA(m_hWndLastControl, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
            else
                ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
}

// Returns FALSE for any CException and deletes it here. A CUserException stays silent because its
// message was already shown; others are reported first. Exceptions not derived from CException
// pass through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (CException* e) {
        if (!dynamic_cast<CUserException*>(e))
            e->ReportError();
        e->Delete();
        return FALSE;
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = ControlText(hwnd);
    else
        SetControlText(hwnd, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    long long v = value;
    ExchangeInteger(dx, id, v, INT_MIN, INT_MAX, true);
    // The parser has already held the value within int's range, so this cannot lose digits:
    // "2147483648" is refused here but accepted for a UINT.
    value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    long long v = value;
    // The lower bound of 0 refuses "-1" instead of letting it wrap round to a large number.
    ExchangeInteger(dx, id, v, 0, UINT_MAX, false);
    value = UINT(v);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    long long v = value;
    ExchangeInteger(dx, id, v, LONG_MIN, LONG_MAX, true);
    value = long(v);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessageA(hwnd, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hwnd, BM_SETCHECK, WPARAM(value), 0);
}

// Walks the sibling windows from the first button until the next one with WS_GROUP. Other controls
// in between are skipped without being counted: for radio, label, radio, a value of 1 means the
// second radio. Loading -1 unchecks the whole group.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND button = hwnd; button; button = ::GetWindow(button, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it is exempt from the test.
        if (button != hwnd && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hwnd, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = ControlText(hwnd);
    } else if (::SendMessageA(hwnd, CB_SELECTSTRING, WPARAM(-1), LPARAM(value.c_str())) == CB_ERR) {
        SetControlText(hwnd, value);  // ignored by a drop-down list
    }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = ControlText(hwnd);
        return;
    }
    // Compares whole items but ignores case.
    const LRESULT index = ::SendMessageA(hwnd, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(value.c_str()));
    if (index != CB_ERR)
        ::SendMessageA(hwnd, CB_SETCURSEL, WPARAM(index), 0);
    else
        SetControlText(hwnd, value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hwnd, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        const int index = int(::SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
        // Emptied first, so that no selection saves as empty text. Loading selects by prefix and
        // does not report a missing match.
        value.Empty();
        if (index != LB_ERR) {
            const int length = int(::SendMessageA(hwnd, LB_GETTEXTLEN, WPARAM(index), 0));
            char* buffer = value.GetBuffer(length);
            ::SendMessageA(hwnd, LB_GETTEXT, WPARAM(index), LPARAM(buffer));
            value.ReleaseBuffer(length);
        }
    } else {
        ::SendMessageA(hwnd, LB_SELECTSTRING, WPARAM(-1), LPARAM(value.c_str()));
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on every UpdateData, so a control bound earlier must not be subclassed
    // again.
    if (control.m_hWnd)
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(hwnd))
        AfxThrowNotSupportedException();
}

// Saving refuses text that is too long; loading passes the limit to the control that was exchanged
// last.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            char limit[16];
            snprintf(limit, sizeof limit, "%d", maxChars);
            FailWithMessage(dx, AFX_IDP_PARSE_STRING_SIZE, limit);
        }
    } else if (dx->m_hWndLastControl && dx->m_bEditLastControl &&
               (IsClass(dx->m_hWndLastControl, "Edit") || IsClass(dx->m_hWndLastControl, "paige"))) {
        // An edit or styled-text control also stops the typing at the limit; a combo box's text
        // is only checked.
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue)
{
    MinMax(dx, value, minValue, maxValue, "%d");
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue)
{
    MinMax(dx, value, minValue, maxValue, "%u");
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue)
{
    MinMax(dx, value, minValue, maxValue, "%ld");
}
