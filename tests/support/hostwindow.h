// A stand-in for the word processor's main window: a visible top-level window that the
// application object gives as its main window (the owner of message boxes, dialogs and the
// file dialogs) for the object's lifetime. Needs core_app.
#pragma once

#include "addinapp.h"
#include "afxwin.h"

namespace lq5test {

class HostMainWindow {
public:
    explicit HostMainWindow(const char* title = "Word Processor")
    {
        m_hwnd = CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        m_wnd.Attach(m_hwnd);
        m_saved = CAddinApp::GetHost();
        s_current = &m_wnd;
        CAddinApp::Host host = m_saved;
        host.getMainWnd = [] { return s_current; };
        CAddinApp::SetHost(host);
    }
    ~HostMainWindow()
    {
        CAddinApp::SetHost(m_saved);
        s_current = nullptr;
        m_wnd.Detach();
        DestroyWindow(m_hwnd);
    }
    HostMainWindow(const HostMainWindow&) = delete;
    HostMainWindow& operator=(const HostMainWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    CWnd* wnd() { return &m_wnd; }

private:
    static inline CWnd* s_current = nullptr;
    HWND m_hwnd;
    CWnd m_wnd;
    CAddinApp::Host m_saved;
};

}  // namespace lq5test
