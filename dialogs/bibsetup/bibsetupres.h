// Template and control ids of the bibliography set-up pages. The templates' ids differ between
// the add-ins: the resource script picks them by LQ5_HOST_WORD, the shared code at run time
// (the *_WP / *_WD pairs and HostTemplate).
#pragma once

// The paired values stay visible in both branches below, because shared code passes both of a pair
// to HostTemplate. The two hosts draw from one number range: 21007 and 21008 are WordPerfect
// templates, while 21000 to 21002 and 21006 are Word ones. A changed value must also be changed in
// the matching literal branch.
#define IDD_BIBSETUP_FIELDS_WP          3067
#define IDD_BIBSETUP_FONT_WP            21008
#define IDD_BIBSETUP_REFERENCE_LIST_WP  21007
#define IDD_SELECTED_FIELDS_WP          3079
#define IDD_BIBSETUP_FIELDS_WD          21000
#define IDD_BIBSETUP_FONT_WD            21001
#define IDD_BIBSETUP_REFERENCE_LIST_WD  21002
#define IDD_SELECTED_FIELDS_WD          21006

#ifndef RC_INVOKED
#include "hosttemplate.h"
// In C++ these names expand to a function call, so they cannot serve as case labels, enum values
// or template arguments. IDD_BIBSETUP_FONT, for example, yields 21001 in the Word module and 21008
// otherwise.
#define IDD_BIBSETUP_FIELDS          HostTemplate(IDD_BIBSETUP_FIELDS_WP, IDD_BIBSETUP_FIELDS_WD)
#define IDD_BIBSETUP_FONT            HostTemplate(IDD_BIBSETUP_FONT_WP, IDD_BIBSETUP_FONT_WD)
#define IDD_BIBSETUP_REFERENCE_LIST  HostTemplate(IDD_BIBSETUP_REFERENCE_LIST_WP, IDD_BIBSETUP_REFERENCE_LIST_WD)
#define IDD_SELECTED_FIELDS          HostTemplate(IDD_SELECTED_FIELDS_WP, IDD_SELECTED_FIELDS_WD)
#elif defined(LQ5_HOST_WORD)
// The resource compiler cannot call HostTemplate and needs plain numbers; these must equal the _WD
// values above.
#define IDD_BIBSETUP_FIELDS          21000
#define IDD_BIBSETUP_FONT            21001
#define IDD_BIBSETUP_REFERENCE_LIST  21002
#define IDD_SELECTED_FIELDS          21006
#else
// Likewise, these must equal the _WP values above.
#define IDD_BIBSETUP_FIELDS          3067
#define IDD_BIBSETUP_FONT            21008
#define IDD_BIBSETUP_REFERENCE_LIST  21007
#define IDD_SELECTED_FIELDS          3079
#endif

// Reference List page
#define IDC_OUTPUT_STYLE        1056
#define IDC_BROWSE_STYLE        7264
#define IDC_RESET_STYLE         1016
#define IDC_REFLIST_TITLE       1025
#define IDC_REFLIST_ORDER       1000
#define IDC_INTEXT_ORDER        1001
#define IDC_NUMBER_REFERENCES   1069
#define IDC_START_NUMBER        1041
#define IDC_NUMBER_PREFIX       7021
#define IDC_NUMBER_SUFFIX       7022
#define IDC_NUMBER_ALIGNMENT    1212
#define IDC_FIRST_LINE_INDENT   1202
#define IDC_HANGING_INDENT      1203
#define IDC_LINE_SPACING        1068
#define IDC_SPACE_AFTER         1204

// Fields page
#define IDC_SHOW_RECORD_IDS     1072
#define IDC_SHOW_REPRINT_STATUS 2263
#define IDC_SHOW_NOTES          1044
#define IDC_SHOW_ABSTRACT       1073
#define IDC_SHOW_CALL_NUMBER    2218
#define IDC_SHOW_KEYWORDS       1046
#define IDC_USE_SHORT_FORM      2279
// Above 32767, so it must stay unsigned: held in a signed 16-bit variable it would read as -32764.
#define IDC_SELECT_FIELDS       32772
#define IDC_ALTERNATE_TEXT      2049

// Font page
#define IDC_FONT_FACE           1066
#define IDC_FONT_SIZE           1067

// Selected Fields dialog
#define IDC_FIELDS_COUNT        2215
#define IDC_FIELDS_LIST         2100
#define IDC_SELECT_ALL          33071
#define IDC_SELECT_NONE         33077

#define IDS_REFERENCE_LIST_TITLE 35
