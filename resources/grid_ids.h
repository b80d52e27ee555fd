// Identifiers of the auction grid, its column dialog, the views pane, the
// not-in-view popup and the main window's small dialogs.
#pragma once

// Dialog templates.
#define IDD_GRID_COLUMNS 135
#define IDD_ADD_AUCTION 179
#define IDD_SHUTDOWN 194
#define IDD_NOT_IN_VIEW 204
#define IDD_MESSAGE_POPUP 224
#define IDD_STATISTICS 236
#define IDD_TEST_ACCOUNT 336
#define IDD_VIEWS_PANE 1502

// Bitmaps: the image list of the grid and the views (16 x 16 images, magenta
// transparent), the popup's close button.
#define IDB_GRID_IMAGES 4301
#define IDB_CLOSE_BUTTON 212

// Strings.
#define kStrOpenAuctionPage 1065
#define kStrSellerItems 1069
#define kStrViewBidHistory 1072
#define kStrPlaceABid 1082
#define kStrNeedsSync 1120

// Column dialog.
#define IDC_COLUMN_UP 1100
#define IDC_COLUMN_DOWN 1103
#define IDC_COLUMN_WIDTH 1105
#define IDC_COLUMN_LIST 1108

// Views pane.
#define IDC_VIEW_TREE 1005
#define IDC_VIEW_AUCTIONS_ONLY 1054
#define IDC_VIEW_BIN_ONLY 1058

// Small dialogs.
#define IDC_MESSAGE_TEXT 1186
#define IDC_SHUTDOWN_COUNTDOWN 1248
#define IDC_STAT_REFRESH_TIME 1283
#define IDC_STAT_SIGNIN_TIME 1284
#define IDC_STAT_BID_TIME 1285
#define IDC_STAT_REFRESH_COUNT 1286
#define IDC_STAT_SIGNIN_COUNT 1288
#define IDC_STAT_RESET 1289
#define IDC_STAT_BID_COUNT 1291
#define IDC_STAT_CLOCK_TIME 1293
#define IDC_STAT_CLOCK_COUNT 1294
#define IDC_ADD_AUCTION_TEXT 1300
#define IDC_SAVE_ANYWAY 1462
