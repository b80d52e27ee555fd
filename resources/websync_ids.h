// Identifiers of the web snipe synchronise dialog and its menu.
#pragma once

#define IDD_WEB_SYNC 199
#define IDR_WEB_SYNC_MENU 216

#define IDC_SYNC_PROGRESS 1183
#define IDC_SYNC_STATUS 1186
#define IDC_SYNC_LIST 1576
#define IDC_SYNC_FROM_WEB 1589
#define IDC_SYNC_STATIC 1596
#define IDC_SYNC_TO_ALL 1600

#define ID_SYNC_TO_WEB 2516
#define ID_SYNC_FROM_WEB 2517
#define ID_SYNC_NO_CHANGE 2518
#define ID_SYNC_SET_GROUP 2521
