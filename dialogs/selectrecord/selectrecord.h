// CSelectMatchingRecordDlg: the user picks one or more of the records that a search found. The
// records are listed in the sortable grid, the selected record is previewed as rich text that
// the citation manager formats, and the identifying text can be changed and searched again.
// Preview and grid share the middle of the dialog through a two-row splitter; the layout
// (column widths, sort, placement, splitter heights) persists as "Record List Settings".
#pragma once

#include "afxdlgs.h"
#include "citemgrdispatch.h"
#include "dialogresizer.h"
#include "matchingrecord.h"
#include "matchlist.h"
#include "splitter.h"

// Template ids: Insert Citation and Scan Document, in the WordPerfect add-in [the Word add-in].
enum : UINT {
    IDD_SELECT_RECORD_INSERT_WP = 21002,
    IDD_SELECT_RECORD_INSERT_WD = 21004,
    IDD_SELECT_RECORD_SCAN_WP = 21005,
    IDD_SELECT_RECORD_SCAN_WD = 21015,
};
// This module's templates.
UINT SelectRecordInsertTemplate();
UINT SelectRecordScanTemplate();

// The stored layout: 76 bytes, little-endian, as the registry value's bytes.
struct CRecordListSettings {
    int columnWidths[4] = {100, 300, 500, 100};  // Ref ID, Author, Title, Date (pixels)
    int sortColumn = 0;                          // 0 to 3
    int ascending = 1;                           // 1 ascending, 0 descending
    WINDOWPLACEMENT placement = {};              // 44 bytes; the normal rectangle in screen pixels
    int rowHeights[2] = {-1, -1};                // splitter rows: preview, grid; -1 none stored

    enum { storedBytes = 76 };
    // Field by field; a load that runs out of bytes raises the archive's end of file after
    // keeping what it read (a placement cut short keeps the bytes that were there).
    void Serialize(CArchive& ar);
    // Replaces what cannot be used: a sort column outside 0-3, a direction other than 0 or 1,
    // widths that are negative, absurd or add up to nothing, heights below -1.
    void Repair();
};

// The stored layout, repaired where it cannot be used; the defaults when absent.
CRecordListSettings ReadRecordListSettings();
void WriteRecordListSettings(const CRecordListSettings& settings);
// TRUE when the rectangle lies on the desktop: no larger than it, its top below the desktop's
// top and more than 10 pixels above its bottom, its edges more than 10 pixels inside.
BOOL IsPlacementOnDesktop(const RECT& rect);
// The window's placement with its normal rectangle in screen pixels, the space the stored
// layout keeps and the dialog is moved back in.
WINDOWPLACEMENT ScreenPlacement(HWND window);

class CSelectMatchingRecordDlg : public CDialog {
public:
    CSelectMatchingRecordDlg(const char* database, const char* identifyingText,
                             const CMatchingRecordList& records, UINT templateId,
                             CWnd* parent = nullptr);
    ~CSelectMatchingRecordDlg() override;

    enum : UINT {
        IDC_IDENTIFYING_TEXT = 1017,
        IDC_RECORD_LIST = 1019,
        IDC_ITEM_COUNT = 1020,
        IDC_SEARCH = 1022,
        IDC_SEARCH_HIDDEN = 1024,
        IDC_DATABASE = 1036,
        IDC_PREVIEW = 1041,
        IDC_LINE = 1044,
        IDC_IGNORE = 5,
        IDC_IGNORE_ALL = 20006,
        IDC_SPLITTER = 0xE900,
        IDC_GRID_PANE = 0xE910,
    };

    CString m_strIdentifyingText;
    CComboBox m_identifyingTextBox;
    CBitmapButton m_searchButton;
    CStatic m_itemCountLabel;
    CStatic m_databaseLabel;
    CMatchListGrid m_grid;
    CMatchListDataSource m_gridSource;
    CRichEditCtrl m_preview;
    CString m_strItemCountFormat;
    CString m_strDatabaseFormat;
    CMatchingRecordList m_records;
    CString m_strDatabase;
    CRecordKeyArray m_chosenKeys;
    CStringArray m_chosenTexts;
    CDialogResizer m_resizer;
    CDialogSplitterWnd m_splitter;
    CSearchDispatch m_connection;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnSearch();
    void OnIdentifyingTextChanged();
    void OnIdentifyingTextSelected();
    void OnIdentifyingTextFocus();
    void OnIgnore();
    void OnIgnoreAll();
    void OnGridCurrentRowChanged();
    void OnGridDoubleClicked();
    void OnGridFocus();
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);

    BOOL RestoreLayout();
    void RefreshRecordCount();
    void UpdatePreview();
    void SearchAgain();

    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bLayoutRestored = FALSE;  // only a layout that was shown is stored
    BOOL m_bManagerGone = FALSE;     // said once; the dialog is ending
};
