/*
 * Carries a field set to or from a list box, in the direction that dx->m_bSaveAndValidate gives.
 */
#include "fieldset.h"

#include "afxdd.h"
#include "afxwin.h"

void DDX_FieldSetListBox(CDataExchange* dx, int id, CFieldSet& fields)
{
    const HWND list = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        fields.Clear();
        // Items past bit 47 have no place in the set.
        int selected[48];
        // LB_ERR is negative, so the loop below does not run after an error and the set stays
        // empty.
        const LRESULT n = SendMessageA(list, LB_GETSELITEMS, WPARAM(48), LPARAM(selected));
        for (LRESULT i = 0; i < n && i < 48; ++i) {
            if (selected[i] >= 0 && selected[i] + 1 <= 47)
                fields.Add(selected[i] + 1);
        }
        return;
    }
    for (int field = FIELDSET_LAST_FIELD; field >= 1; --field) {
        if (fields.Contains(field))
            SendMessageA(list, LB_SETSEL, TRUE, LPARAM(field - 1));
    }
}
