// String and bitmap ids of the WordPerfect add-in.
#pragma once

// Status texts of a failed product command.
#define IDS_WP_UNKNOWN_COMMAND 129
#define IDS_WP_INVALID_PARAMETER 130
#define IDS_WP_INVALID_FUNCTION 131
#define IDS_WP_FUNCTION_NOT_HANDLED 132
#define IDS_WP_UNKNOWN_ERROR 22005

#define IDS_WP_SHARED_CODE_MISSING 22025
#define IDS_WP_DATABASE_MOVED 22024
#define IDS_WP_TEMP_SPACE 22019

// The busy dialog of the document walks.
#define IDD_WP_BUSY 21015
#define IDC_WP_BUSY_STATUS 1001
#define IDI_WP_BUSY 140

// Command bitmaps.
#define IDB_WP_INSERT_CITATION 128
#define IDB_WP_SCAN_DOCUMENT 129
#define IDB_WP_GENERATE_BIBLIOGRAPHY 130
#define IDB_WP_UNFORMAT_CITATIONS 131
#define IDB_WP_REVERT 132
#define IDB_WP_HELP 134
#define IDB_WP_INSERT_MARKED 138
#define IDB_WP_RECALL_LAST_SEARCH 139
#define IDB_WP_PREV_UNLINKED 140
#define IDB_WP_NEXT_UNLINKED 141
