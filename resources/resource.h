// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDI_MAIN 128
#define IDD_MAIN 229

// Settings transfer and the previous version's import.
#define IDD_IMPORT_OLD_SETTINGS 190
#define IDD_SETTINGS_TRANSFER 196
#define IDC_TRANSFER_SAMPLE 1004
#define IDC_TRANSFER_GROUPS 1569
#include "alerts_ids.h"
