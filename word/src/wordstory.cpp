// Story lengths: the main text and the notes, each measured with field codes shown.
#include "wordfreeze.h"
#include "wordstory.h"

// Measures the stories of a document and puts the note panes back afterwards. GetStoryLengths
// measures the main text, records the pane state with Read, then opens the pane of each kind of
// note present and measures it, and ends with Restore. Measuring moves the selection, and callers
// get the main text active again, not their old selection.
void WORDPANESTATE::Read()
{
    footnotesPresent = theWordAPI.HasFootnotes();
    footnotePaneShown = theWordAPI.IsFootnotePaneShown() != 0;
    endnotesPresent = theWordAPI.HasEndnotes();
    endnotePaneShown = theWordAPI.IsEndnotePaneShown() != 0;
    annotationsPresent = ReturnFalse();
    annotationPaneShown = theWordAPI.IsAnnotationPaneShown();
}

void WORDPANESTATE::Restore() const
{
    // At most one pane is shown again, the first that applies in this order; if none does, all
    // three are hidden.
    if (footnotesPresent && footnotePaneShown) {
        theWordAPI.ShowFootnotePane(1);
    } else if (endnotesPresent && endnotePaneShown) {
        theWordAPI.ShowEndnotePane(1);
    } else if (annotationsPresent && annotationPaneShown) {
        theWordAPI.ShowAnnotationPane(1);
    } else {
        theWordAPI.ShowEndnotePane(0);
        theWordAPI.ShowFootnotePane(0);
        theWordAPI.ShowAnnotationPane(0);
    }
}

namespace {
long MeasureCurrentStory()
{
    CDialogFieldSwitch dialogField(1);
    CFieldCodeSwitch codes(TRUE);
    // With the selection at the end of the story, its end position is the story's length, field
    // codes included.
    theWordAPI.EndOfStory(1);
    return theWordAPI.GetSelEnd();
}

long MeasureNotes(void (CWordAPI::*showPane)(short))
{
    theWordAPI.ActivateMainText();
    (theWordAPI.*showPane)(1);
    theWordAPI.EnterNotesPane();
    return MeasureCurrentStory();
}
}  // namespace

void CWordAPI::GetStoryLengths(long& main, long& footnotes, long& endnotes, long& annotations)
{
    ActivateMainText();
    main = MeasureCurrentStory();
    // Read before any pane is opened for measuring, or Restore would bring back a pane opened
    // here.
    WORDPANESTATE panes;
    panes.Read();
    footnotes = endnotes = annotations = 0;
    try {
        if (panes.footnotesPresent)
            footnotes = MeasureNotes(&CWordAPI::ShowFootnotePane);
        if (panes.endnotesPresent)
            endnotes = MeasureNotes(&CWordAPI::ShowEndnotePane);
        if (panes.annotationsPresent)
            annotations = MeasureNotes(&CWordAPI::ShowAnnotationPane);
    } catch (...) {
        // A failure while restoring is dropped, so that the caller gets the error that stopped the
        // measuring.
        RestoreDropping([&] { panes.Restore(); });
        throw;
    }
    // Held like any restore: a failure measuring a story must not keep the panes from coming back.
    RunRestore([&] {
        panes.Restore();
        ActivateMainText();
    });
}
