// Objects that change one thing in Word for a block and put it back when the block ends,
// also when an exception passes.
#pragma once

#include "wordapi.h"

#include "afxwin.h"

#include <exception>

// Blocks a window's drawing while Word's screen updating is off: it answers the erase itself and
// leaves an empty clipping region behind.
class CScreenFreezeWnd : public CWnd {
public:
    CScreenFreezeWnd() = default;
    ~CScreenFreezeWnd() override;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

class CScreenFreeze {
public:
    // 0: screen updating off and the focus window's drawing blocked; 1: on, with a refresh.
    explicit CScreenFreeze(short mode);
    ~CScreenFreeze();
    CScreenFreeze(const CScreenFreeze&) = delete;
    CScreenFreeze& operator=(const CScreenFreeze&) = delete;

private:
    short m_savedState;
    HWND m_hFocus = nullptr;
    CScreenFreezeWnd m_wnd;
};

// Shrinks a window to nothing while a prompt is shown.
class CWindowHider {
public:
    explicit CWindowHider(CWnd* window);
    explicit CWindowHider(HWND window);
    ~CWindowHider();
    CWindowHider(const CWindowHider&) = delete;
    CWindowHider& operator=(const CWindowHider&) = delete;

private:
    HWND m_hWnd;
    RECT m_rect{};
};

class CFieldCodeSwitch {
public:
    explicit CFieldCodeSwitch(BOOL show);
    ~CFieldCodeSwitch();
    CFieldCodeSwitch(const CFieldCodeSwitch&) = delete;
    CFieldCodeSwitch& operator=(const CFieldCodeSwitch&) = delete;

private:
    BOOL m_bSaved;
};

// Field 39 of Word's dialog command 0x00CC.
class CDialogFieldSwitch {
public:
    explicit CDialogFieldSwitch(short value);
    ~CDialogFieldSwitch();
    CDialogFieldSwitch(const CDialogFieldSwitch&) = delete;
    CDialogFieldSwitch& operator=(const CDialogFieldSwitch&) = delete;

private:
    short m_nSaved;
};

// Switches one option of Word off through the Application object, and on again at the end.
class SuspendWordOption {
public:
    SuspendWordOption();
    ~SuspendWordOption() { RestoreWordOption(); }
    SuspendWordOption(const SuspendWordOption&) = delete;
    SuspendWordOption& operator=(const SuspendWordOption&) = delete;

private:
    void RestoreWordOption() noexcept;

    BOOL m_bSuspended = FALSE;
};

// Runs a restore step from a destructor: nothing escapes. A failure while another exception
// unwinds is dropped (the first error is the one reported); on the normal way out it is held
// as the command's failure, which ends the command at its next Word call.
template <class F>
void RunRestore(F&& restore) noexcept
{
    RestoringWord restoring;
    try {
        restore();
    } catch (CException* e) {
        if (std::uncaught_exceptions() == 0)
            HoldWordFailure(e);
        else
            e->Delete();
    } catch (...) {
    }
}

// The same inside a handler that is already passing an exception on: failures are dropped.
template <class F>
void RestoreDropping(F&& restore) noexcept
{
    RestoringWord restoring;
    try {
        restore();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}
