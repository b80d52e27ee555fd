// CDlgGroupPageMain: the "Main" page of the bid group dialog: the group's own
// refresh period, its grid colour and win limit, its statistics, and the
// group bid and cancel-bids buttons. The dialog asks it to load the group
// and to save what the user set into its fields. UI thread only. The
// buttons act on the group's auctions as they are when pressed.
#pragma once
#include "base/ObjectList.h"
#include "controls/colour/ColourPicker.h"
#include "controls/edits/FilterEdit.h"
#include "controls/dialogs/ResizablePage.h"

class CDlgGroupPageMain : public CResizablePage {
public:
  CDlgGroupPageMain();

  // Fills the page from the group (defaults for 0 or a group that is gone).
  void LoadGroup(int groupId);
  // Reads the controls into the fields below.
  void SaveGroup();

  void SetColour(COLORREF colour);
  COLORREF GetColour() const { return m_colour; }
  CColourPicker& Picker() { return m_picker; }

  int m_groupId = 0;
  COLORREF m_colour = RGB(255, 255, 255);
  int m_colourToStore = -1;  // -1 none
  int m_refreshSeconds = 0;  // 0 the global period, -1 never
  int m_winLimit = 0;        // the list index: 0 all, else that many items
  int m_openItems = 0;
  int m_pendingBids = 0;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void ShowGroup();
  void UpdateEnabling();
  void OnGroupBid();
  void OnCancelBids();

  CFilterEdit m_minutes;
  CColourPicker m_picker;
};
