/*
 * Converts typed lengths to twips and back for dialog data exchange. When saving, DDX_Measurement
 * parses the control's text and, if that fails, notes the control's window in the exchange object.
 * DDV_Measurement looks for that note on the control handled last, so it must directly follow the
 * DDX call for the same control. When loading, the value is written out in inches.
 */
#include "measurement.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kTwipsPerInch = 1440.0;

struct Unit {
    const char* text;
    size_t length;  // characters compared
    double twips;
};

// In the order they are tried; characters after the unit are ignored.
const Unit kUnits[] = {
    {"in", 2, 1440.0},
    {"\"", 1, 1440.0},
    {"cm", 2, 1440.0 / 2.54},
    {"li", 2, 240.0},
    {"pi", 2, 240.0},
    {"pt", 2, 20.0},
};

bool IsBlank(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

}  // namespace

BOOL ParseMeasurement(const char* text, int& twips)
{
    char* end = nullptr;
    const double number = strtod(text, &end);
    if (end == text || !std::isfinite(number))
        return FALSE;
    while (IsBlank(*end))
        ++end;
    double perUnit = kTwipsPerInch;
    if (*end) {
        const Unit* found = nullptr;
        // Only the unit's own length is compared, ignoring case, so "Inches" matches "in"; "36 pt"
        // gives 36 * 20 = 720 twips.
        for (const Unit& unit : kUnits) {
            if (_strnicmp(end, unit.text, unit.length) == 0) {
                found = &unit;
                break;
            }
        }
        if (!found)
            return FALSE;
        perUnit = found->twips;
    }
    // Truncates toward zero: 0.33 pt is 6.6 and becomes 6. The range test also rejects a product
    // that overflowed to infinity.
    const double value = std::trunc(number * perUnit);
    if (!(value >= double(INT_MIN) && value <= double(INT_MAX)))
        return FALSE;
    twips = int(value);
    return TRUE;
}

void DDX_Measurement(CDataExchange* dx, int id, int& twips)
{
    HWND hwnd = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        char text[64] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        if (!ParseMeasurement(text, twips))
            dx->m_hWndUnreadable = hwnd;
        else if (dx->m_hWndUnreadable == hwnd)
            dx->m_hWndUnreadable = nullptr;
    } else {
        char text[64];
        snprintf(text, sizeof text, "%.3f %s", twips / kTwipsPerInch, "in");
        SetWindowTextA(hwnd, text);
    }
}

void DDV_Measurement(CDataExchange* dx, int twips, int minimum, int maximum)
{
    if (!dx->m_bSaveAndValidate)
        return;
    // An unreadable text leaves twips at its old value, which may be in range, so it has to be
    // refused separately.
    const bool unreadable = dx->m_hWndUnreadable && dx->m_hWndUnreadable == dx->m_hWndLastControl;
    if (!unreadable && twips >= minimum && twips <= maximum)
        return;
    char message[256];
    snprintf(message, sizeof message, "The value should be between %.3f and %.3f %s.",
             minimum / kTwipsPerInch, maximum / kTwipsPerInch, "in");
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}
