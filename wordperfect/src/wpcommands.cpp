// Command entry points, and Find Previous / Next Unlinked Citation.
#include "wpcommands.h"

#include "addinapp.h"
#include "wpapi.h"
#include "wpcitationop.h"
#include "wpbib.h"
#include "wpdocument.h"
#include "wpinsert.h"
#include "wpscan.h"
#include "wpsettings.h"
#include "wpunformat.h"

namespace {
// Runs a command's body; every exception of the framework's family is reported once and
// deleted, so that WordPerfect always gets a normal return.
template <class Body>
void CommandFrame(Body body)
{
    try {
        body();
    } catch (CException* e) {
        ReportCommandException(e);
        e->Delete();
    }
}

BOOL FindDelimiter(const char* text, BOOL extend, BOOL (CWPAPI::*find)())
{
    const CString wp = AnsiToWPString(text);
    theWPAPI.SetFindText(WPChars(wp));
    if (extend)
        theWPAPI.SetFindExtend();
    else
        theWPAPI.SetFindSelect();
    theWPAPI.SetFindOption(FALSE);
    return (theWPAPI.*find)() && theWPAPI.GetSelectionLength() != 0;
}

// Screen updating goes back on on every way out of a find command.
class CScreenUpdateOff {
public:
    CScreenUpdateOff() { theWPAPI.SetScreenUpdate(FALSE); }
    ~CScreenUpdateOff()
    {
        if (m_on)
            return;
        try {
            theWPAPI.SetScreenUpdate(TRUE);
        } catch (CException* e) {
            e->Delete();
        }
    }
    // A failure here leaves the switch to the destructor, which tries once more.
    void On()
    {
        theWPAPI.SetScreenUpdate(TRUE);
        m_on = true;
    }

private:
    bool m_on = false;
};

// Selects the nearest delimited text in one direction that is not part of a citation or of
// the reference list: first the delimiter met first, then extended to its partner.
void FindUnlinked(bool forward)
{
    CWPDocumentSettings settings;
    settings.Load();
    const CString first = forward ? settings.m_strLeftDelimiter : settings.m_strRightDelimiter;
    const CString second = forward ? settings.m_strRightDelimiter : settings.m_strLeftDelimiter;
    BOOL (*find)(const char*, BOOL) = forward ? &FindDelimiterForward : &FindDelimiterBackward;
    CScreenUpdateOff screen;
    while (find(first, FALSE) && find(second, TRUE)) {
        if (!theWPDocument.IsInCitation() && !theWPDocument.IsInRefList())
            break;
    }
    screen.On();
}
}  // namespace

BOOL FindDelimiterBackward(const char* text, BOOL extend) { return FindDelimiter(text, extend, &CWPAPI::FindPrevious); }
BOOL FindDelimiterForward(const char* text, BOOL extend) { return FindDelimiter(text, extend, &CWPAPI::FindNext); }

void CmdPrevUnlinked() { CommandFrame([] { FindUnlinked(false); }); }
void CmdNextUnlinked() { CommandFrame([] { FindUnlinked(true); }); }
void CmdHelp() { CommandFrame([] { ShowHelpContents(); }); }
void CmdScanDocument() { CommandFrame([] { CWPScanOperation scan; scan.Run(); }); }
void CmdUnformatCitations() { CommandFrame([] { CWPUnformatOperation unformat; unformat.Run(); }); }
void CmdRevertToOriginalText() { CommandFrame([] { CWPRevertOperation revert; revert.Run(); }); }
void CmdInsertCitation() { CommandFrame([] { CSearchDispatch search; WPInsertCitation(search); }); }
void CmdRecallLastSearch() { CommandFrame([] { CSearchDispatch search; WPRecallLastSearch(search); }); }
void CmdInsertMarked() { CommandFrame([] { CSearchDispatch search; WPInsertMarkedRecords(search); }); }
void CmdGenerateBibliography() { CommandFrame([] { CWPBibliographyGenerator generator; generator.GenerateBibliography(); }); }
