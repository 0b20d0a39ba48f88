// Hidden data codes in WordPerfect documents and the clipboard they travel through.
#pragma once

#include <afx.h>

#include <cstdint>

// The tag of every data code of the add-in, and the kinds that begin its payload.
constexpr uint16_t WP_DATA_CODE_TAG = 0xEAF6;
constexpr uint16_t WP_DATA_KIND_CITATION = 0x8000;
constexpr uint16_t WP_DATA_KIND_SETTINGS = 0x8001;

// A data code in the document stream: 0xE1 0x0B, u16 size, 3 zero bytes, u16 tag, the payload,
// u16 size, 0xE1. The size counts the whole code.
constexpr size_t WP_DATA_CODE_OVERHEAD = 12;
constexpr size_t WP_DATA_CODE_MAX_PAYLOAD = 0xFFFF - WP_DATA_CODE_OVERHEAD;

// The clipboard for the length of one write or read; closed again by the destructor.
class CClipboard {
public:
    CClipboard() = default;
    ~CClipboard();
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    void Open(HWND owner = nullptr);
    void Close();
    void Empty();
    HANDLE GetData(UINT format);
    void SetData(UINT format, HANDLE data);

private:
    BOOL m_open = FALSE;
};

// A message box with the system's text for the calling thread's last error.
void ShowLastError();
