// Keeps the controls of a resizable dialog anchored to its edges. Init remembers the dialog's
// client size; AddControl remembers a control's rectangle and how it follows the growth (dx,
// dy) of the client area; Resize moves them all. Flags, applied in this order to the saved
// rectangle (later ones override earlier ones):
#pragma once

#include <vector>

#include "afxwin.h"

enum : int {
    kAnchorStretchRight = 0x1,     // right + dx
    kAnchorStretchDown = 0x2,      // bottom + dy
    kAnchorMoveRight = 0x4,        // left and right + dx
    kAnchorMoveDown = 0x8,         // top and bottom + dy
    kAnchorUpperThird = 0x10,      // bottom + dy/3
    kAnchorMiddleThird = 0x20,     // top + dy/3, bottom + 2(dy/3)
    kAnchorLowerThird = 0x40,      // top + 2dy/3, bottom + dy/3 + 2dy/3
    kAnchorMoveThird = 0x80,       // top and bottom + dy/3
    kAnchorMoveTwoThirds = 0x100,  // top and bottom + 2dy/3
};

class CDialogResizer {
public:
    CDialogResizer() = default;
    ~CDialogResizer() = default;

    void Init(CWnd* dialog);
    // Nothing when the dialog has no control `id`.
    void AddControl(int id, int flags);
    void Resize(int clientWidth, int clientHeight);

private:
    struct Entry {
        int id;
        int flags;
        RECT rect;  // in dialog client coordinates when added
    };
    CWnd* m_pDialog = nullptr;
    int m_nInitialWidth = 0;
    int m_nInitialHeight = 0;
    std::vector<Entry> m_entries;
};
