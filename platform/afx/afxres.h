// Resource ids of the framework's own strings (carried in every module's string table).
#pragma once

#define AFX_IDS_UNNAMED_FILE        61446
#define AFX_IDS_UNKNOWN_ERROR       61472   // fallback text of an exception with none of its own
#define AFX_IDS_MEMORY_EXCEPTION    61475
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 61703
#define AFX_IDP_PARSE_INT           61712
#define AFX_IDP_PARSE_INT_RANGE     61714
#define AFX_IDP_PARSE_STRING_SIZE   61716
#define AFX_IDP_FILE_NOT_FOUND_PATH 61729   // used by the file checks of the dialogs
#define AFX_IDP_ARCH_ENDOFFILE      61875
#define AFX_IDP_ARCH_BADCLASS       61878
#define AFX_IDP_ARCH_BADSCHEMA      61879

#define AFX_IDP_FILE_GENERIC        61704
#define AFX_IDP_USER_EXCEPTION      61474   // never shown; user exceptions are silent
#define ID_HELP                     57670
