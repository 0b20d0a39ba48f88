/*
 * Runs the dialog in which the records found by a search are listed, previewed and chosen, and
 * keeps its layout in the application's profile. OnInitDialog connects first, moves preview and
 * grid into a splitter, restores the layout and then fills the list; searches and grid
 * notifications later lead back to UpdatePreview. The grid's data source works on m_records, so a
 * new result is assigned there and then refreshed. OnOK turns the selected rows into two parallel
 * arrays for the caller. OnDestroy stores the layout, provided that RestoreLayout had finished.
 */
#include "selectrecord.h"

#include "hosttemplate.h"
#include "identifydlg.h"
#include "settings.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// The failures of a manager that has stopped serving (or whose process has gone).
bool IsManagerGone(SCODE sc)
{
    return sc == RPC_E_DISCONNECTED || sc == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
           sc == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || sc == CO_E_OBJNOTCONNECTED;
}

constexpr char kSettingsSection[] = "Quillset";
constexpr char kSettingsEntry[] = "Record List Settings";
constexpr int kMinPaneHeight = 10;
constexpr int kMaxStoredPixels = 30000;
constexpr UINT kMoreThan500 = 22000;
constexpr UINT kNoMatches = 22001;

RECT ChildRect(HWND dialog, HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

WINDOWPLACEMENT ScreenPlacement(HWND window)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    ::GetWindowPlacement(window, &placement);
    placement.length = sizeof placement;
    // The system answers the normal rectangle in work-area coordinates; the stored one is in
    // screen pixels, as SetWindowPos takes it back, so a taskbar at the top or left does not
    // move the dialog at each opening.
    if (!::IsIconic(window) && !::IsZoomed(window)) {
        ::GetWindowRect(window, &placement.rcNormalPosition);
    } else if (HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)) {
        // The window is minimized or maximized here, so the normal rectangle is shifted from
        // work-area to screen coordinates instead. With a 40-pixel taskbar at the top, rcWork.top
        // - rcMonitor.top is 40 and a normal top of 100 becomes 140. Tool windows are left out
        // because the system gives their placement in screen coordinates already.
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoA(monitor, &info) && !(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            ::OffsetRect(&placement.rcNormalPosition, info.rcWork.left - info.rcMonitor.left,
                         info.rcWork.top - info.rcMonitor.top);
    }
    return placement;
}

UINT SelectRecordInsertTemplate()
{
    return HostTemplate(IDD_SELECT_RECORD_INSERT_WP, IDD_SELECT_RECORD_INSERT_WD);
}

UINT SelectRecordScanTemplate()
{
    return HostTemplate(IDD_SELECT_RECORD_SCAN_WP, IDD_SELECT_RECORD_SCAN_WD);
}

// ---- stored layout -----------------------------------------------------------------------

void CRecordListSettings::Serialize(CArchive& ar)
{
    static_assert(sizeof(WINDOWPLACEMENT) == 44, "the stored placement is 44 bytes");
    if (ar.IsStoring()) {
        // The order of these writes is the stored format: 16 bytes of widths, 8 of sort, 44 of
        // placement and 8 of row heights. The loading half below has to keep the same order.
        for (int w : columnWidths)
            ar << w;
        ar << sortColumn << ascending;
        ar.Write(&placement, sizeof placement);
        ar << rowHeights[0] << rowHeights[1];
        return;
    }
    // Each field is replaced only once all of its bytes are there.
    auto read = [&ar](int& field) {
        int value;
        ar >> value;
        field = value;
    };
    for (int& w : columnWidths)
        read(w);
    read(sortColumn);
    read(ascending);
    BYTE block[sizeof(WINDOWPLACEMENT)];
    // CArchive::Read returns a short count rather than throwing, so the bytes that came are copied
    // first and the end of file is raised by hand. A 40-byte value fills the six integers (24
    // bytes) and the first 16 bytes of the placement, and rowHeights keeps -1.
    const UINT got = ar.Read(block, sizeof block);
    memcpy(&placement, block, got);
    if (got < sizeof block)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    read(rowHeights[0]);
    read(rowHeights[1]);
}

void CRecordListSettings::Repair()
{
    const CRecordListSettings defaults;
    if (sortColumn < 0 || sortColumn > 3)
        sortColumn = defaults.sortColumn;
    if (ascending != 0 && ascending != 1)
        ascending = defaults.ascending;
    // Summed in 64 bits because out-of-range numbers are added too: four values near the int limit
    // would overflow an int.
    long long sum = 0;
    bool usable = true;
    for (int w : columnWidths) {
        usable = usable && w >= 0 && w <= kMaxStoredPixels;
        sum += w;
    }
    // One bad width discards all four: 100, -5, 500, 100 becomes 100, 300, 500, 100. Four zeros
    // pass the range test but would leave no column visible, hence the test of the sum.
    if (!usable || sum <= 0)
        std::copy(std::begin(defaults.columnWidths), std::end(defaults.columnWidths), columnWidths);
    for (int& h : rowHeights)
        if (h < -1 || h > kMaxStoredPixels)
            h = -1;
}

CRecordListSettings ReadRecordListSettings()
{
    CRecordListSettings settings;
    CWinApp* app = AfxGetApp();
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (!app || !app->GetProfileBinary(kSettingsSection, kSettingsEntry, &data, &bytes))
        return settings;
    // The buffer is freed however the reading ends.
    const std::unique_ptr<BYTE[]> owned(data);
    try {
        CMemFile file(data, bytes);
        CArchive ar(&file, CArchive::load);
        settings.Serialize(ar);
    } catch (CArchiveException* e) {
        // A short value: what was read stays, the rest keeps its defaults.
        e->Delete();
    }
    // Needed after a short read too, since the fields that did arrive can still be out of range.
    settings.Repair();
    return settings;
}

void WriteRecordListSettings(const CRecordListSettings& settings)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CMemFile file(1024);
    {
        // The archive buffers its output, so it is flushed and closed inside this block before the
        // file's buffer and length are taken.
        CArchive ar(&file, CArchive::store);
        const_cast<CRecordListSettings&>(settings).Serialize(ar);
        ar.Flush();
    }
    app->WriteProfileBinary(kSettingsSection, kSettingsEntry, file.GetBuffer(), UINT(file.GetLength()));
}

BOOL IsPlacementOnDesktop(const RECT& rect)
{
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // An empty or inverted rectangle is no placement either.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return FALSE;
    // On a 1920 by 1080 desktop with its origin at 0,0 a top of 1 to 1069 passes, while 0 fails
    // because the comparison is strict. The left edge must be below 1910 and the right edge above
    // 10, so that a strip of the dialog stays reachable.
    return rect.bottom - rect.top <= desktop.bottom - desktop.top &&
           rect.right - rect.left <= desktop.right - desktop.left &&
           desktop.top < rect.top && rect.top < desktop.bottom - 10 &&
           rect.right > desktop.left + 10 && rect.left < desktop.right - 10;
}

// ---- the dialog --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectMatchingRecordDlg, CDialog)
    ON_BN_CLICKED(IDC_SEARCH_HIDDEN, OnSearch)
    ON_BN_CLICKED(IDC_SEARCH, OnSearch)
    ON_CBN_EDITCHANGE(IDC_IDENTIFYING_TEXT, OnIdentifyingTextChanged)
    ON_CBN_SELCHANGE(IDC_IDENTIFYING_TEXT, OnIdentifyingTextSelected)
    ON_CONTROL(CBN_SETFOCUS, IDC_IDENTIFYING_TEXT, OnIdentifyingTextFocus)
    ON_BN_CLICKED(IDC_IGNORE, OnIgnore)
    ON_BN_CLICKED(IDC_IGNORE_ALL, OnIgnoreAll)
    ON_CONTROL(CMatchListGrid::notifyCurrentRowChanged, IDC_GRID_PANE, OnGridCurrentRowChanged)
    ON_CONTROL(CMatchListGrid::notifyCellDoubleClicked, IDC_GRID_PANE, OnGridDoubleClicked)
    ON_CONTROL(CMatchListGrid::notifyGotFocus, IDC_GRID_PANE, OnGridFocus)
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CSelectMatchingRecordDlg::CSelectMatchingRecordDlg(const char* database, const char* identifyingText,
                                                   const CMatchingRecordList& records,
                                                   UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_strIdentifyingText(identifyingText), m_strDatabase(database)
{
    m_records = records;
}

CSelectMatchingRecordDlg::~CSelectMatchingRecordDlg() = default;

void CSelectMatchingRecordDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEARCH, m_searchButton);
    DDX_Control(dx, IDC_IDENTIFYING_TEXT, m_identifyingTextBox);
    DDX_Text(dx, IDC_IDENTIFYING_TEXT, m_strIdentifyingText);
}

BOOL CSelectMatchingRecordDlg::OnInitDialog()
{
    // Without a connection there is neither search nor preview: the dialog ends at once, as a
    // cancellation, and leaves the stored layout alone. The connection has said why.
    BOOL connected = FALSE;
    try {
        connected = m_connection.Initialize();
    } catch (CException* e) {
        if (!dynamic_cast<CUserException*>(e))
            e->ReportError();
        e->Delete();
    }
    if (!connected) {
        EndDialog(IDCANCEL);
        return FALSE;
    }

    HWND preview = ::GetDlgItem(m_hWnd, IDC_PREVIEW);
    if (preview)
        m_preview.SubclassDlgItem(IDC_PREVIEW, this);
    m_identifyingTextBox.SubclassDlgItem(IDC_IDENTIFYING_TEXT, this);

    m_grid.AttachToDialogItem(m_hWnd, IDC_RECORD_LIST);

    // The preview above the grid in a two-row splitter that takes their place.
    const RECT previewRect = preview ? ChildRect(m_hWnd, preview) : RECT{};
    const RECT gridRect = m_grid.m_hWnd ? ChildRect(m_hWnd, m_grid.m_hWnd) : RECT{};
    const int rows = preview ? 2 : 1;
    if (m_grid.m_hWnd && m_splitter.CreateStatic(this, rows, 1, WS_CHILD | WS_VISIBLE, IDC_SPLITTER)) {
        // Tab moves into the panes; the splitter stands where the list was in the tab order.
        ::SetWindowLongA(m_splitter.m_hWnd, GWL_EXSTYLE,
                         ::GetWindowLongA(m_splitter.m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
        ::SetWindowPos(m_splitter.m_hWnd, ::GetDlgItem(m_hWnd, IDC_SEARCH_HIDDEN), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        RECT area = gridRect;
        // The preview gets the pane id of row 0 because the splitter looks its panes up by that
        // id. From here on the dialog no longer finds it under IDC_PREVIEW, so UpdatePreview asks
        // the splitter for it.
        if (preview) {
            ::SetParent(preview, m_splitter.m_hWnd);
            ::SetWindowLongPtrA(preview, GWLP_ID, m_splitter.IdFromRowCol(0, 0));
            UnionRect(&area, &previewRect, &gridRect);
            m_splitter.SetRowInfo(0, previewRect.bottom - previewRect.top, kMinPaneHeight);
        }
        const int gridRow = rows - 1;
        ::SetParent(m_grid.m_hWnd, m_splitter.m_hWnd);
        ::SetWindowLongPtrA(m_grid.m_hWnd, GWLP_ID, m_splitter.IdFromRowCol(gridRow, 0));
        m_grid.SetOwner(m_hWnd);
        m_splitter.SetRowInfo(gridRow, gridRect.bottom - gridRect.top, kMinPaneHeight);
        m_splitter.MoveWindow(area);
        m_splitter.RecalcLayout();
    }

    // Registered while the buttons and labels still stand at their template positions; the
    // resizing in RestoreLayout then reaches m_resizer through OnSize.
    m_resizer.Init(this);
    m_resizer.AddControl(IDC_SPLITTER, kAnchorStretchRight | kAnchorStretchDown);
    for (int id : {int(IDOK), int(IDCANCEL), int(ID_HELP), int(IDC_IGNORE), int(IDC_IGNORE_ALL)})
        m_resizer.AddControl(id, kAnchorMoveRight | kAnchorMoveDown);
    m_resizer.AddControl(IDC_LINE, kAnchorStretchRight | kAnchorMoveDown);
    m_resizer.AddControl(IDC_DATABASE, kAnchorMoveDown);
    m_resizer.AddControl(IDC_ITEM_COUNT, kAnchorStretchRight | kAnchorMoveDown);

    if (!m_strIdentifyingText.IsEmpty())
        theRecentSearches.Add(m_strIdentifyingText);
    else
        m_strIdentifyingText = theRecentSearches[0];
    theRecentSearches.FillCombo(m_identifyingTextBox.m_hWnd);

    if (m_preview.m_hWnd)
        m_preview.SetReadOnly(TRUE);

    // A preview that fails (the manager's exception) must not leave the dialog half set up:
    // the set-up is finished first, then the error is reported once.
    CException* previewError = nullptr;
    try {
        if (RestoreLayout())
            RefreshRecordCount();
    } catch (CException* e) {
        previewError = e;
    }

    // The base class calls UpdateData(FALSE), which writes m_strIdentifyingText into the box and
    // attaches m_searchButton. It therefore follows the choice of the text and precedes
    // LoadBitmaps.
    CDialog::OnInitDialog();

    if (m_searchButton.LoadBitmaps(HostTemplate(136, 139), HostTemplate(137, 140))) {
        m_searchButton.SizeToContent();
        if (m_grid.m_hWnd)
            ::SetFocus(m_grid.m_hWnd);
    }
    if (previewError) {
        if (!dynamic_cast<CUserException*>(previewError))
            previewError->ReportError();
        previewError->Delete();
    }
    return FALSE;
}

// Connects labels, grid and stored settings. When the template lacks a label or the grid it
// returns FALSE before changing the layout; m_bLayoutRestored then stays FALSE and OnDestroy
// writes nothing back.
BOOL CSelectMatchingRecordDlg::RestoreLayout()
{
    if (!::GetDlgItem(m_hWnd, IDC_ITEM_COUNT) || !::GetDlgItem(m_hWnd, IDC_DATABASE) || !m_grid.m_hWnd)
        return FALSE;
    m_itemCountLabel.SubclassDlgItem(IDC_ITEM_COUNT, this);
    // The template's own label text is the format string, so it has to be saved before
    // RefreshRecordCount overwrites it with a count.
    m_strItemCountFormat = m_itemCountLabel.GetWindowText();
    m_databaseLabel.SubclassDlgItem(IDC_DATABASE, this);
    m_strDatabaseFormat = m_databaseLabel.GetWindowText();

    // The source gets its records before it is attached, and the grid takes its shape from the
    // source before widths and sort are applied.
    m_gridSource.SetRecordList(&m_records);
    m_grid.MakeDataSourceCurrent(m_grid.AttachDataSourceObject(&m_gridSource));
    m_grid.ShapeGridFromDataSource();

    const CRecordListSettings settings = ReadRecordListSettings();
    for (int col = 0; col < 4; ++col)
        m_grid.SetColumnWidth(col, settings.columnWidths[col]);
    m_grid.SetSort(settings.sortColumn, settings.ascending);

    const RECT& normal = settings.placement.rcNormalPosition;
    if (IsPlacementOnDesktop(normal)) {
        ::SetWindowPos(m_hWnd, nullptr, normal.left, normal.top, normal.right - normal.left,
                       normal.bottom - normal.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // No usable placement, as when nothing was stored: the dialog gets 760 by 560 pixels in
        // the middle of the work area. On a work area of 1920 by 1040 at 0,0 that puts it at
        // 580,240. If either side is too small for this, the template's size stays.
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        const int w = work.right - work.left, h = work.bottom - work.top;
        if (w > 760 && h > 560)
            ::SetWindowPos(m_hWnd, nullptr, work.left + (w - 760) / 2, work.top + (h - 560) / 2,
                           760, 560, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    for (int row = 0; row < 2 && row < m_splitter.GetRowCount(); ++row) {
        // A template without a preview has the grid alone, in the grid's row.
        const int stored = settings.rowHeights[m_splitter.GetRowCount() == 2 ? row : 1];
        // -1 keeps the height measured from the template, and 0 hides the preview. The last row
        // takes whatever room is left over.
        if (stored >= 0)
            m_splitter.SetRowInfo(row, stored, kMinPaneHeight);
    }
    m_splitter.RecalcLayout();
    // Set at the end, so that an exception on the way leaves the stored layout untouched.
    m_bLayoutRestored = TRUE;
    return TRUE;
}

void CSelectMatchingRecordDlg::RefreshRecordCount()
{
    if (!m_grid.m_hWnd)
        return;
    m_gridSource.Refresh();
    m_grid.FitColumnsToWidth(0, m_grid.GetColumnCount() - 1);
    CString count;
    count.Format(m_strItemCountFormat, int(m_grid.GetRowCount()));
    m_itemCountLabel.SetWindowText(count);
    UpdatePreview();
}

void CSelectMatchingRecordDlg::UpdatePreview()
{
    if (!m_grid.m_hWnd || m_bManagerGone)
        return;
    const int selected = m_gridSource.SelectedRowCount();
    if (CWnd* insert = GetDlgItem(IDOK))
        insert->EnableWindow(selected > 0);
    HWND preview = m_splitter.m_hWnd ? ::GetDlgItem(m_splitter.m_hWnd, m_splitter.IdFromRowCol(0, 0)) : nullptr;
    // With a single row, pane 0,0 is the grid itself and must not be sent rich text.
    if (m_splitter.GetRowCount() < 2)
        preview = nullptr;
    CString label;
    if (selected == 1) {
        const int record = m_gridSource.RecordIndexOfRow(m_gridSource.FirstSelectedRow());
        if (record < 0 || record >= m_records.GetSize())
            return;
        CRecordKey key = m_records[record].m_key;
        label.Format(m_strDatabaseFormat, key.m_databasePath.c_str());
        m_databaseLabel.SetWindowText(label);
        if (preview) {
            CMemFile file(1024);
            try {
                m_connection.GetRecordPreview(key, file);
            } catch (COleException* e) {
                if (!IsManagerGone(e->m_sc))
                    throw;
                // Without the manager nothing more can be shown or inserted: once said, the
                // dialog ends as a cancellation, so that the command adds no second message.
                m_bManagerGone = TRUE;
                // The message box pumps messages, so another row change can arrive while it is
                // open; with the flag already set, UpdatePreview then returns at once.
                e->ReportError();
                e->Delete();
                EndDialog(IDCANCEL);
                return;
            }
            CDataExchange dx(&m_splitter, FALSE);
            StreamFileIntoRichEdit(&dx, m_splitter.IdFromRowCol(0, 0), file);
            ::SendMessageA(preview, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
        }
        return;
    }
    label.Format(m_strDatabaseFormat, "");
    m_databaseLabel.SetWindowText(label);
    if (preview) {
        CMemFile empty(1024);
        CDataExchange dx(&m_splitter, FALSE);
        StreamFileIntoRichEdit(&dx, m_splitter.IdFromRowCol(0, 0), empty);
        ::SendMessageA(preview, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_BTNFACE)));
    }
}

void CSelectMatchingRecordDlg::OnSearch()
{
    if (UpdateData(TRUE))
        SearchAgain();
}

void CSelectMatchingRecordDlg::SearchAgain()
{
    // The result is collected apart from m_records, so a search that throws, finds too much or
    // finds nothing leaves the present list in place.
    CMatchingRecordList found;
    {
        CWaitCursor wait;
        m_connection.Search(m_strDatabase, m_strIdentifyingText, found);
    }
    if (found.m_tooManyMatches) {
        AfxMessageBox(kMoreThan500);
        return;
    }
    if (found.GetSize() == 0) {
        AfxMessageBox(kNoMatches);
        return;
    }
    theRecentSearches.Add(m_strIdentifyingText);
    theRecentSearches.WriteList();
    theRecentSearches.FillCombo(m_identifyingTextBox.m_hWnd);
    // m_gridSource was given the address of m_records, so assigning in place and refreshing is
    // enough to show the new list.
    m_records = found;
    RefreshRecordCount();
    if (m_grid.m_hWnd)
        ::SetFocus(m_grid.m_hWnd);
}

void CSelectMatchingRecordDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Nothing chosen (a double-click with no row selected): stay open.
    if (m_gridSource.SelectedRowCount() == 0)
        return;
    m_chosenKeys.RemoveAll();
    m_chosenTexts.RemoveAll();
    // The walk ends at a negative row. Key and text are added together, so index i in m_chosenKeys
    // belongs to index i in m_chosenTexts.
    for (long row = m_gridSource.FirstSelectedRow(); row >= 0; row = m_gridSource.NextSelectedRow()) {
        const int record = m_gridSource.RecordIndexOfRow(row);
        if (record < 0 || record >= m_records.GetSize())
            continue;
        m_chosenKeys.Add(m_records[record].m_key);
        m_chosenTexts.Add(m_strIdentifyingText);
    }
    EndDialog(IDOK);
}

void CSelectMatchingRecordDlg::OnIdentifyingTextChanged()
{
    if (m_searchButton.m_hWnd)
        m_searchButton.EnableWindow(m_identifyingTextBox.GetWindowTextLength() > 0);
}

void CSelectMatchingRecordDlg::OnIdentifyingTextSelected()
{
    // CBN_SELCHANGE arrives before the edit field shows the chosen entry, so measuring the text
    // here would still give the old length.
    if (m_searchButton.m_hWnd)
        m_searchButton.EnableWindow(TRUE);
}

// Enter starts a search while the text box has the focus and accepts the selection while the grid
// has it; OnGridFocus makes the opposite switch.
void CSelectMatchingRecordDlg::OnIdentifyingTextFocus()
{
    SetDefID(IDC_SEARCH_HIDDEN);
}

void CSelectMatchingRecordDlg::OnIgnore()
{
    EndDialog(IDC_IGNORE);
}

void CSelectMatchingRecordDlg::OnIgnoreAll()
{
    EndDialog(IDC_IGNORE_ALL);
}

void CSelectMatchingRecordDlg::OnGridCurrentRowChanged()
{
    UpdatePreview();
}

void CSelectMatchingRecordDlg::OnGridDoubleClicked()
{
    OnOK();
}

void CSelectMatchingRecordDlg::OnGridFocus()
{
    SetDefID(IDOK);
}

void CSelectMatchingRecordDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    m_resizer.Resize(cx, cy);
    if (m_grid.m_hWnd && m_grid.GetColumnCount() > 0)
        m_grid.FitColumnsToWidth(0, m_grid.GetColumnCount() - 1);
}

void CSelectMatchingRecordDlg::OnDestroy()
{
    if (m_bLayoutRestored) {
        // Runs after a cancellation as well, while the child windows still exist to be measured.
        CRecordListSettings settings;
        for (int col = 0; col < 4; ++col)
            settings.columnWidths[col] = m_grid.GetColumnWidthPixels(col);
        BOOL ascending = TRUE;
        m_grid.GetSort(&settings.sortColumn, &ascending);
        // Reduced to 0 or 1 because Repair rejects other values.
        settings.ascending = ascending ? 1 : 0;
        settings.placement = ScreenPlacement(m_hWnd);
        for (int row = 0; row < m_splitter.GetRowCount() && row < 2; ++row) {
            int cur = -1, min = 0;
            m_splitter.GetRowInfo(row, cur, min);
            // The same mapping as in RestoreLayout: a lone grid row is stored at index 1, and
            // index 0 keeps -1.
            settings.rowHeights[m_splitter.GetRowCount() == 2 ? row : 1] = cur;
        }
        WriteRecordListSettings(settings);
    }
    CDialog::OnDestroy();
}
