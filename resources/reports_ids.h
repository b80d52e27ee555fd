// Identifiers of the export of the auction list and of the bug report.
#pragma once

// The export's spreadsheet head (resource type "TXT").
#define IDR_TXT_EXPORT_SHEET 214

// The bug report dialog and its controls.
#define IDD_BUG_REPORT 320
#define IDC_BUG_STATUS 1417
#define IDC_BUG_EXPLANATION 1186
#define IDC_BUG_ARCHIVE_PATH 1469
#define IDC_BUG_COPY_PATH 1470
#define IDC_BUG_OPEN_FOLDER 1599

// Strings.
#define IDS_EXPORT_OPEN_FAILED 1037
#define IDS_BUG_REPORT_WITH_ERRORS 1195
#define IDS_BUG_REPORT_NO_ERRORS 1196
#define IDS_BUG_REPORT_MAIL_FAILED 1197
#define IDS_EXPORT_WRITE_FAILED 61031
#define IDS_SUPPORT_ADDRESS 61061
#define IDS_BUG_ARCHIVE_FAILED 61062
