// CImportSheetDlg: the "Import" dialog. It embeds a property sheet with
// the pages From My eBay, From seller, From search, Scheduled Import and
// Blocked Sellers; Import runs the active page's request, "Add scheduled
// tasks" turns it into a scheduled task. After DoModal the caller reads
// DefinitionsChanged() (favourites or tasks changed). UI thread only.
#pragma once
#include "controls/dialogs/BaseDialog.h"
#include "controls/dialogs/ResizableSheet.h"
#include "features/imports/ImportPageBlocked.h"
#include "features/imports/ImportPageScheduled.h"
#include "features/imports/ImportPages.h"

class CImportTask;

enum ImportSheetPage : int {
  kImportPageMyEbay = 0,
  kImportPageSeller = 1,
  kImportPageSearch = 2,
  kImportPageScheduled = 3,
  kImportPageBlocked = 4,
};

class CImportSheetDlg : public CBaseDialog {
public:
  // kind 3 From seller, 4 From search, 5 Scheduled Import, 6 Blocked
  // Sellers, anything else From My eBay.
  CImportSheetDlg(int kind, int groupId, HWND parent);

  static int FirstPageOfKind(int kind);

  void EnableImportButtons(BOOL enable);
  void SetDefinitionsChanged() { m_changed = true; }
  bool DefinitionsChanged() const { return m_changed; }
  CBasePropertySheet& Sheet() { return m_sheet; }
  CBaseImportPage* ActivePage() const;
  // "Add scheduled tasks": 1 when a task was added.
  int AddScheduledTask();

  CDlgImportPageMyEbay m_myEbay;
  CDlgImportPageSeller m_seller;
  CDlgImportPageSearch m_search;
  CDlgImportPageScheduled m_scheduled;
  CDlgImportPageBlockSeller m_blocked;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  CBaseImportPage* PageAt(int index) const;
  void FitToSheet();

  CBasePropertySheet m_sheet;
  int m_kind;
  int m_groupId;
  bool m_changed = false;
};

// Runs the sheet and, when it changed the import definitions, tells the
// model (under lock #5). The sheet's answer.
INT_PTR RunImportSheet(int kind, int groupId, HWND parent);
