// The windows of this folder that lower folders and the main window open
// through their hooks: the sign-in test's result, the options pages' column
// dialog, the detail panel's alert set-up and group properties, "Group
// Bid", the import windows' group and flag dialogs, the options dialog, the
// quick start wizard and the previous version's settings import. The
// composition root links them; tests call them to run the windows as the
// program does. UI thread only.
#pragma once
#include "framework/Win.h"

class CAuctionInfoDlg;
class CAuctionItem;
class CObjectList;

INT_PTR ShowTestAccountResult(HWND parent, const char* message, int allowSaveAnyway);
void RunColumnDialog(HWND parent);
void RunAuctionAlertSetup(CAuctionInfoDlg& dialog, CAuctionItem* auction);
int RunGroupPropertiesFromDetails(CAuctionInfoDlg& dialog, int groupId);
INT_PTR RunMultipleBid(HWND parent, const CObjectList& auctions);
// The import windows' "Add Bid Group" (the new group's id, 0 when
// cancelled) and flag dialog (1 on OK with *flag changed).
int AddGroupFromCombo(HWND parent, HWND combo);
int ChooseFlagForRow(HWND parent, int* flag);

// The options dialog on a start page; 1 when it asks for a restart.
int RunOptionsDialog(HWND owner, int startPage);
void RunQuickStartWizard(HWND owner);
// The previous version's settings import (template 190), modal.
void RunImportOldSettingsDialog(HWND owner);
