// Identifiers of the file import dialog.
#pragma once

#define IDD_IMPORT_FILE 342
#define IDC_IMPORT_FILE_LIST 1476
#define IDC_IMPORT_FILE_CHECK_ALL 1441
#define IDC_IMPORT_FILE_UNCHECK_ALL 1442
#define IDC_IMPORT_FILE_GROUP 1044
#define IDC_IMPORT_FILE_NEW_GROUP 1303
#define IDC_IMPORT_FILE_NO_REFRESH 1479
#define IDC_IMPORT_FILE_COUNT 1186
// "Error open file" (the export's string table holds it).
#define IDS_ERROR_OPEN_FILE 1037
