// Identifiers of the event log pane and the log viewer.
#pragma once

#define IDD_LOG_PANE 143
#define IDC_LOG_PANE_LIST 1249
#define IDR_LOG_PANE_MENU 237
#define IDD_LOG_VIEW 341
#define IDC_LOG_VIEW_LIST 1472
#define IDC_LOG_VIEW_SHOW_REFRESH 1473
#define IDR_LOG_VIEW_MENU 343
#define ID_LOG_CLEAR_LIST 1538
#define ID_LOG_COPY 1325
#define ID_LOG_VIEW_AUCTION_LOG 1356
#define ID_LOG_VIEW_FULL_LOG 1381
#define ID_LOG_SETTINGS 1373
#define ID_LOG_AUTO_SCROLL 1332
