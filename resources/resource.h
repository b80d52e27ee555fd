// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDI_MAIN 128
#define IDD_MAIN 229

// Settings transfer and the previous version's import.
#define IDD_IMPORT_OLD_SETTINGS 190
#define IDD_SETTINGS_TRANSFER 196
#define IDC_TRANSFER_SAMPLE 1004
#define IDC_TRANSFER_GROUPS 1569
#include "widgets_ids.h"
#include "eventlog_ids.h"
#include "groups_ids.h"
#include "trace_ids.h"
#include "grid_ids.h"
#include "mainwindow_ids.h"
#include "itemdialogs_ids.h"
#include "biddialogs_ids.h"
#include "options_ids.h"
#include "alerts_ids.h"
#include "importfile_ids.h"
#include "imports_ids.h"
#include "itemdetail_ids.h"
#include "reports_ids.h"
#include "mainimages_ids.h"
#include "update_ids.h"
#include "websync_ids.h"
#include "browser_ids.h"
