// CTraceDlg: the "Trace" diagnostic window: a list of the engine's state
// (refilled on demand), an output tab that takes the program's trace text
// (AppendStatusText), the three diagnostic switches, two test markers set
// on a list of auctions, and the web snipe server's base address. The main
// window holds it. UI thread only.
#pragma once
#include <string>
#include <vector>
#include "base/ObjectList.h"
#include "controls/dialogs/BaseDialog.h"
#include "framework/CheckListBox.h"

class CTraceDlg : public CBaseDialog {
public:
  enum Marker : int { kMarkerSetUk = 0, kMarkerSetDumpFile = 1 };
  static constexpr int kDumpFileStatusFlag = 0x200;

  explicit CTraceDlg(HWND parent);

  // The auctions "Set flag" works on, kept by item number (found again
  // under lock #1 when the markers are set).
  void SetAuctions(const CObjectList& auctions);
  // The server base addresses the combo offers, the production one last.
  static std::vector<std::string> ServerEntries();

  void RefillList();
  void ShowTab(int tab);
  // Applies the checked markers to the auctions still listed, under the
  // data lock; false when the lock was not obtained (nothing changed).
  bool SetMarkers();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnDestroy() override;

private:
  int CurrentTab() const;
  void ApplyFlagChecks();
  void ApplyServerChoice();

  std::vector<std::string> m_numbers;
  CCheckListBox m_flags;
  CCheckListBox m_markers;
};
