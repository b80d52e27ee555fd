// Pictures and bars of the main window: the button bar and image button
// icons, the bid group and state image strip, the version comparison picture
// (the hand cursor is IDC_HAND_CURSOR of the main window's identifiers), and
// the control id of the main toolbar, which shares its placeholder with the
// deleted-view toolbar (every other bar is 258).
#pragma once

#define IDC_MAIN_TOOLBAR_BAR 259

#define IDI_BAR_WEB_SYNC 143
#define IDI_BAR_OPTIONS 145
#define IDI_DROP_MARK 152
#define IDI_BAR_DELETE 159
#define IDI_BAR_REFRESH 161
#define IDI_BAR_CLOCK 163
#define IDI_DROP_MARK_GREY 169
#define IDI_BAR_CANCEL_BID 176
#define IDI_BAR_BID 179
#define IDI_BAR_IMPORT 180
#define IDI_BAR_UPDATE 187
#define IDI_PICTURE_VIEW 198
#define IDI_PANE_BROWSER_TOP 203
#define IDI_PANE_LOG_BOTTOM 208
#define IDI_CLEAR_FIND 212
#define IDI_PANE_DETAILS_BOTTOM 213
#define IDI_BAR_WEB_SYNC_CHANGED 217
#define IDI_PANE_BROWSER_BOTTOM 312
#define IDI_FIND 441
#define IDI_PANE_LOG_TOP 444
#define IDI_PANE_DETAILS_TOP 445

// The small image buttons of the detail pane and the item dialog.
#define IDI_INFO_GROUP_PROPERTIES 149
#define IDI_INFO_ALERT 168
#define IDI_INFO_ALERT_OWN 177
#define IDI_INFO_DISPLAY_CURRENCY 207
#define IDI_INFO_NOTES 222
#define IDI_INFO_SYNC 225
#define IDI_INFO_HISTORY 226
#define IDI_INFO_REFRESHING 243
#define IDI_INFO_RESERVE 324
#define IDI_INFO_UNKNOWN_BIDDER 447
#define IDI_ITEM_PREVIOUS 451
#define IDI_ITEM_NEXT 452
#define IDI_ITEM_PAYPAL 453

#define IDB_GROUP_STATES 141
#define IDR_COMPARE_PICTURE 239
