// The writer's answers in the commands' dialogs.
#include "bench.h"

#include "dialoghand.h"

namespace bench {

namespace {

// The controls the writer uses, by their ids in the add-ins' dialog templates.
constexpr int kLeftDelimiter = 1009, kRightDelimiter = 1010, kScanIdentifyingText = 1012,
              kGenerateAfterwards = 1036, kRevertFormat = 1039, kRevertAll = 20002, kRecoverAll = 3;

// Filled by Answer while a command runs, and emptied by the Take functions, which Measure calls
// before and after the command so that one command's boxes are not charged to the next.
std::vector<std::string> g_unexpected;
int g_endMessages = 0;
std::string g_left = "[", g_right = "]";

// A null window gives an empty text, and a text of more than 1023 characters is cut.
std::string Text(HWND window)
{
    char text[1024] = {};
    if (window)
        GetWindowTextA(window, text, sizeof text);
    return text;
}

// An enabled button is clicked synchronously, so the dialog has handled it on return. Without one,
// the command is posted as if the button had sent it, and handled only when the dialog next takes
// its messages.
void Click(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && IsWindowEnabled(button))
        SendMessageA(button, BM_CLICK, 0, 0);
    else
        PostMessageA(dialog, WM_COMMAND, WPARAM(id), 0);
}

// Clicks only when the state differs, so the dialog gets the notification of a real click and a
// box already right is not toggled.
void Check(HWND dialog, int id, bool on)
{
    HWND button = GetDlgItem(dialog, id);
    if (button && (SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
        SendMessageA(button, BM_CLICK, 0, 0);
}

void SetText(HWND dialog, int id, const char* text)
{
    if (HWND edit = GetDlgItem(dialog, id))
        SetWindowTextA(edit, text);
}

bool HasTabs(HWND dialog) { return FindWindowExA(dialog, nullptr, "SysTabControl32", nullptr) != nullptr; }

// A progress or busy window: Stop is its only button.
bool IsProgress(HWND dialog)
{
    // The caption of the cancel button decides, because an ordinary dialog may lack an OK button
    // too.
    return !GetDlgItem(dialog, IDOK) && GetDlgItem(dialog, IDCANCEL) && Text(GetDlgItem(dialog, IDCANCEL)) == "Stop";
}

void Answer(HWND dialog)
{
    if (!IsWindow(dialog) || IsProgress(dialog))
        return;
    // The order of the cases matters: known captions come first, then any sheet with tabs, then
    // whatever has a message text. Only what fits none of them is cancelled as an unexpected
    // dialog.
    const std::string caption = Text(dialog);
    if (caption == "Scan Document") {
        SetText(dialog, kLeftDelimiter, g_left.c_str());
        SetText(dialog, kRightDelimiter, g_right.c_str());
        Check(dialog, kScanIdentifyingText, true);
        Check(dialog, kGenerateAfterwards, false);
        Click(dialog, IDOK);
    } else if (caption == "Revert to Original Text") {
        // Back to the identifying texts, between the delimiters the scan used.
        HWND format = GetDlgItem(dialog, kRevertFormat);
        SendMessageA(format, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify the dialog, so the selection change is sent by hand.
        // Otherwise the dialog would not learn of the new format.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kRevertFormat, CBN_SELCHANGE), LPARAM(format));
        SetText(dialog, kLeftDelimiter, g_left.c_str());
        SetText(dialog, kRightDelimiter, g_right.c_str());
        Click(dialog, IDOK);
    } else if (caption == "Confirm Revert") {
        Click(dialog, kRevertAll);
    } else if (caption == "Recover Citation") {
        Click(dialog, kRecoverAll);
    } else if (caption == "Unformat Citations" || HasTabs(dialog)) {
        Click(dialog, IDOK);
    } else if (HWND message = GetDlgItem(dialog, 0xFFFF)) {
        const std::string text = Text(message);
        // Only the start of the message is compared, so its remainder may vary.
        if (text.rfind("Lorvane has finished searching the", 0) == 0)
            ++g_endMessages;
        else
            g_unexpected.push_back("message \"" + text + "\"");
        // A box without an OK button is closed through Cancel, so that the command waiting on it
        // can go on.
        Click(dialog, GetDlgItem(dialog, IDOK) ? IDOK : IDCANCEL);
    } else {
        g_unexpected.push_back("dialog \"" + caption + "\"");
        Click(dialog, IDCANCEL);
    }
}

}  // namespace

void StartHand() { simhand::Start(Answer); }

void StopHand() { simhand::Stop(); }

void SetDelimiters(const char* left, const char* right)
{
    g_left = left;
    g_right = right;
}

std::vector<std::string> TakeUnexpected()
{
    // The swap hands the texts over and leaves the shared list empty in one step.
    std::vector<std::string> out;
    out.swap(g_unexpected);
    return out;
}

int TakeEndMessages()
{
    const int n = g_endMessages;
    g_endMessages = 0;
    return n;
}

}  // namespace bench
