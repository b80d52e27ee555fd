// Identifiers of the cost, flag and notes dialogs.
#pragma once

#define IDD_ITEM_COST 322
#define IDC_ITEM_COST_AMOUNT 1582
#define IDC_ITEM_COST_CAPTION 1186
#define IDD_FLAG 303
#define IDC_FLAG_LIST 1400
#define IDD_NOTES 193
#define IDC_NOTES_CAPTION 1014
#define IDC_NOTES_EDIT 1203
#define IDC_NOTES_COUNTER 1186
#define IDC_NOTES_CLEAR 1239
#define IDS_SHIPPING_CURRENCIES 1226
