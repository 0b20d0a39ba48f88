// Which notes a document has and which note panes Word shows.
#pragma once

struct WORDPANESTATE {
    bool footnotesPresent = false;
    bool footnotePaneShown = false;
    bool endnotesPresent = false;
    bool endnotePaneShown = false;
    bool annotationsPresent = false;
    bool annotationPaneShown = false;

    void Read();
    // Shows the pane that was shown, or hides them all.
    void Restore() const;
};
