// The user's WordPerfect settings switched off for the length of a command and put back after
// it, and the style editor opened on a style's contents.
#pragma once

#include <afx.h>
#include <afxwin.h>

// Fourteen settings and screen updating; restored by the destructor, in the order kept.
class CWPEnvironmentSaver {
public:
    CWPEnvironmentSaver();
    virtual ~CWPEnvironmentSaver();
    CWPEnvironmentSaver(const CWPEnvironmentSaver&) = delete;
    CWPEnvironmentSaver& operator=(const CWPEnvironmentSaver&) = delete;

    static constexpr int kSettingCount = 14;

protected:
    // Restores what has been kept; never throws while an exception is passing.
    void Restore(int count);

    long m_settings[kSettingCount] = {};
};

// The same, and setting 655 for the document operations and the bibliography generator.
class CWPOperationEnvironmentSaver : public CWPEnvironmentSaver {
public:
    CWPOperationEnvironmentSaver();
    ~CWPOperationEnvironmentSaver() override;

protected:
    long m_setting655 = 0;
};

// The window WordPerfect makes for a style's contents, subclassed so that its handle is known.
class CWPStyleEditorWnd : public CWnd {
};

// A style opened for editing and its contents in WordPerfect's editor; closed without saving
// unless Close(TRUE) ran first.
class CWPStyleEditScope {
public:
    CWPStyleEditScope() = default;
    ~CWPStyleEditScope();
    CWPStyleEditScope(const CWPStyleEditScope&) = delete;
    CWPStyleEditScope& operator=(const CWPStyleEditScope&) = delete;

    void Open(const char* styleName);
    void OpenEditor();
    void Close(BOOL save);

    BOOL styleOpen = FALSE;
    BOOL editorOpen = FALSE;
    CWPStyleEditorWnd editorWnd;
};
