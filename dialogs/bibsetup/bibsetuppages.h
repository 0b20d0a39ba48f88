// The pages of the bibliography set-up sheet and the Selected Fields dialog. The hosts build
// the sheet: they copy a set-up into each page (LoadSetup), add Reference List, Fields and Font
// in that order, and after OK copy each page back (SaveSetup).
#pragma once

#include "afxprop.h"
#include "bibsetup.h"
#include "bibsetupres.h"
#include "fieldset.h"
#include "filelistcombo.h"
#include "styledtext.h"

// Resets the box, fills it with the output styles of the style search path and sorts it.
void FillStyleCombo(CFileListComboBox& box);

class CBibliographySetup_ReferenceList : public CPropertyPage {
public:
    CBibliographySetup_ReferenceList();
    ~CBibliographySetup_ReferenceList() override;

    void LoadSetup(const CBibliographySetup& setup);
    // Also marks the reference-list settings as edited by the user.
    void SaveSetup(CBibliographySetup& setup);

    // Replaces the page's style and its settings by those the citation manager reads from the
    // style file, and reloads the controls. Nothing changes when the manager cannot be reached.
    void LoadStyleIntoPage(const char* path);

    CString m_strOutputStyle;
    CStyledText m_title;
    int m_nListOrder = 0;
    int m_nInTextOrder = 0;
    int m_bNumberReferences = 1;
    int m_nStartNumber = 1;
    CStyleRun m_numberingRun{};
    CStyledText m_prefix;
    CStyledText m_suffix;
    int m_nAlignment = 1;
    int m_nFirstLineIndent = 0;   // twips
    int m_nHangingIndent = 720;   // twips
    int m_nLineSpacing = 0;
    int m_nSpaceAfter = 1;
    CFileListComboBox m_styleBox;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnBrowseStyle();
    void OnResetStyle();
    void OnSelEndOkStyle();
    // The members that mirror the reference-list settings (the style path aside).
    void LoadListSettings(const CReferenceListSettings& list, int inTextOrder);

    DECLARE_MESSAGE_MAP()
};

class CBibliographySetup_Fields : public CPropertyPage {
public:
    CBibliographySetup_Fields();
    ~CBibliographySetup_Fields() override;
    const char* GetRuntimeClassName() const { return "CBibliographySetup_Fields"; }

    void LoadSetup(const CBibliographySetup& setup);
    void SaveSetup(CBibliographySetup& setup);

    int m_bShowRecordIds = 0;
    int m_bShowReprintStatus = 0;
    int m_bShowNotes = 1;
    int m_bShowAbstract = 0;
    int m_bShowCallNumber = 0;
    int m_bShowKeywords = 0;
    int m_bUseShortForm = 0;
    int m_bAlternateText = 0;
    CString m_strFieldSettings;  // carried through, not shown
    CFieldSet m_selectedFields;

    // The fields each of the six "Show" boxes stands for.
    static constexpr int kRecordIdsField = 0;
    static constexpr int kReprintStatusField = 12;
    static constexpr int kNotesField = 42;
    static constexpr int kAbstractField = 43;
    static constexpr int kCallNumberField = 44;
    static constexpr int kKeywordsField = 45;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSelectFields();
    // The six mirrored bits of the set from the boxes' integers, and back.
    void UpdateFieldMask();
    void UpdateFieldChecks();

    DECLARE_MESSAGE_MAP()
};

class CBibliographySetup_Font : public CPropertyPage {
public:
    CBibliographySetup_Font();
    ~CBibliographySetup_Font() override;
    const char* GetRuntimeClassName() const { return "CBibliographySetup_Font"; }

    void LoadSetup(const CBibliographySetup& setup);
    void SaveSetup(CBibliographySetup& setup);

    CString m_strFace;
    int m_nPointSize = -1;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};

// Lists the citation manager's 45 field names; OK stores the chosen ones in the caller's set.
class CSelectedFieldsDlg : public CDialog {
public:
    CSelectedFieldsDlg(CFieldSet* fields, CWnd* parent = nullptr);
    ~CSelectedFieldsDlg() override;

    CStatic m_countLabel;
    CFieldSet* m_pFields;
    CString m_strLabelFormat;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSelectAll();
    void OnSelectNone();
    void OnSelChangeList();
    void ShowSelectedCount();

    DECLARE_MESSAGE_MAP()
};

// The set-up sheet as both add-ins run it: Reference List, Fields and Font loaded from the
// set-up, shown modally under the caption string with the styled-text shortcuts, and copied
// back into the set-up on OK. FALSE (Cancel): the set-up is left as it was.
BOOL RunBibliographySetupSheet(UINT captionId, CBibliographySetup& setup);
