// CAuctionPickerCombo: a drop-down list of auctions with their state icons
// (an extended combo box made at run time); each entry names its auction by
// item number (the entry's data is the number's place in the picker's own
// list, 0 for a prompt), never by record: the auction may leave the list
// while the picker is open. Its selection changes reach the parent as
// CBN_SELCHANGE of its control id. UI thread.
#pragma once
#include <string>
#include <vector>

#include "framework/Wnd.h"

class CAuctionPickerCombo : public CWnd {
public:
  static constexpr UINT kControlId = 59393;

  // A drop-down list over rect (parent client coordinates), shown.
  bool Make(HWND parent, const RECT& rect, HIMAGELIST images);
  // Appends an entry; itemNumber null or empty for a prompt. Returns its index.
  int AddEntry(const char* text, int image, const char* itemNumber);
  int GetCount() const;
  void Select(int index) const;
  int GetSelected() const;
  // The item number of an entry (of the selection for -1); empty for a
  // prompt or none.
  std::string GetItemNumber(int index = -1) const;
  // Takes out the entry naming itemNumber; false when none does.
  bool RemoveNumber(const std::string& itemNumber);
  // The text of an entry.
  std::string GetEntryText(int index) const;

private:
  std::vector<std::string> m_numbers;
};
