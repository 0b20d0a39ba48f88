// The field set against a real multiple-selection list box of 45 fields.
#include <gtest/gtest.h>

#include "afxdd.h"
#include "afxwin.h"
#include "archive_util.h"
#include "fieldset.h"

#include <vector>

namespace {

// Builds a hidden parent with a list box for each test, so the exchange runs against the real
// control's messages. Select and Selected work on the list box directly, which keeps them
// independent of the exchange under test.
class FieldListFixture : public testing::Test {
protected:
    static constexpr int kListId = 1070;

    void SetUp() override
    {
        m_hParent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_hParent, nullptr);
        // The extended selection style is needed for LB_SETSEL and LB_GETSELITEMS, which work on
        // multiple-selection lists only. For a child window the menu argument carries the
        // control's number.
        m_hList = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL | WS_VSCROLL, 0, 0, 200, 300, m_hParent,
                                  HMENU(INT_PTR(kListId)), GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_hList, nullptr);
        // The list is not sorted, so item i stands for field i + 1; the tests rely on that offset.
        for (int i = 1; i <= 45; ++i)
            SendMessageA(m_hList, LB_ADDSTRING, 0, LPARAM(("Field " + std::to_string(i)).c_str()));
        m_parent.Attach(m_hParent);
    }
    void TearDown() override
    {
        // The wrapper lets go of the handle before the window is destroyed. Destroying the parent
        // also destroys the list box.
        m_parent.Detach();
        DestroyWindow(m_hParent);
    }

    // With save TRUE the list's selection goes into the set; with FALSE the set goes into the
    // list.
    void Exchange(CFieldSet& fields, BOOL save)
    {
        CDataExchange dx(&m_parent, save);
        DDX_FieldSetListBox(&dx, kListId, fields);
    }
    void Select(std::initializer_list<int> items)
    {
        // An index of -1 addresses all items, so each call starts from an empty selection.
        SendMessageA(m_hList, LB_SETSEL, FALSE, -1);
        for (int item : items)
            SendMessageA(m_hList, LB_SETSEL, TRUE, item);
    }
    std::vector<int> Selected() const
    {
        int items[64];
        const int n = int(SendMessageA(m_hList, LB_GETSELITEMS, 64, LPARAM(items)));
        // The message answers -1 on failure, which is treated as no selection. 64 slots are enough
        // for the 45 items.
        return std::vector<int>(items, items + std::max(n, 0));
    }
    static Bytes Raw(const CFieldSet& fields)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            fields.Store(ar);
        }
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    }

    HWND m_hParent = nullptr;
    HWND m_hList = nullptr;
    CWnd m_parent;
};

TEST_F(FieldListFixture, SavingSetsTheBitsOfTheSelectedItems)
{
    CFieldSet fields;
    fields.Add(0);  // bit 0 is cleared by every save
    Select({0, 11, 44});
    Exchange(fields, TRUE);
    // Items 0, 11 and 44 are fields 1, 12 and 45. Had bit 0 survived, the first byte would be
    // 0x03.
    EXPECT_EQ(Raw(fields), (Bytes{0x02, 0x10, 0x00, 0x00, 0x00, 0x20}));

    Select({});
    Exchange(fields, TRUE);
    EXPECT_TRUE(fields.IsEmpty());
}

TEST_F(FieldListFixture, LoadingSelectsAndNeverDeselects)
{
    CFieldSet empty;
    Exchange(empty, FALSE);
    EXPECT_TRUE(Selected().empty());

    CFieldSet fields;
    for (int field : {1, 12, 45, 46, 47})
        fields.Add(field);
    Select({3});
    Exchange(fields, FALSE);
    // Item 3 stays selected although field 4 is not in the set, and fields 46 and 47 have no item,
    // so they leave no trace.
    EXPECT_EQ(Selected(), (std::vector<int>{0, 3, 11, 44}));
}

TEST_F(FieldListFixture, EveryFieldSurvivesLoadAndSave)
{
    for (int field = 1; field <= 45; ++field) {
        CFieldSet fields;
        fields.Add(field);
        // Pairs each field with its mirror, 1 with 45 and 2 with 44; 23 meets itself and makes a
        // set of one.
        fields.Add(46 - field);
        // Loading does not deselect, so without this the previous pair would be saved along with
        // the new one.
        Select({});
        Exchange(fields, FALSE);
        CFieldSet back;
        Exchange(back, TRUE);
        EXPECT_TRUE(back == fields) << field;
    }
}

TEST_F(FieldListFixture, AMissingListIsAProgramError)
{
    CFieldSet fields;
    CDataExchange dx(&m_parent, TRUE);
    bool thrown = false;
    try {
        DDX_FieldSetListBox(&dx, 9999, fields);
    } catch (CNotSupportedException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

}  // namespace
