// Construction order of the library's static objects, lowest first (GCC init_priority):
// screen metrics, the last search, the setting descriptors and recent lists, the field-set
// constants, the language sort, the global collections, the font-to-charset map, and last the
// application object. Objects without a priority are constructed after all of these.
#pragma once

#define LQ5_INIT_SCREEN_METRICS 1100
#define LQ5_INIT_LAST_SEARCH 1200
#define LQ5_INIT_SETTINGS 1300
#define LQ5_INIT_FIELD_SETS 1400
#define LQ5_INIT_LANGUAGE_SORT 1500
#define LQ5_INIT_COLLECTIONS 1600
#define LQ5_INIT_CHARSET_MAP 1700
#define LQ5_INIT_APP 1800

// Place on a namespace-scope object: `CAddinApp theApp LQ5_INIT_ORDER(LQ5_INIT_APP);`
#define LQ5_INIT_ORDER(priority) __attribute__((init_priority(priority)))
