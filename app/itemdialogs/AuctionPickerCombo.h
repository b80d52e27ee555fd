// CAuctionPickerCombo: a drop-down list of auctions with their state icons
// (an extended combo box made at run time); each entry carries its auction
// record, prompt entries none. Its selection changes reach the parent as
// CBN_SELCHANGE of its control id. UI thread.
#pragma once
#include <string>

#include "framework/Wnd.h"

class CAuctionItem;

class CAuctionPickerCombo : public CWnd {
public:
  static constexpr UINT kControlId = 59393;

  // A drop-down list over rect (parent client coordinates), shown.
  bool Make(HWND parent, const RECT& rect, HIMAGELIST images);
  // Appends an entry; auction null for a prompt. Returns its index.
  int AddEntry(const char* text, int image, CAuctionItem* auction);
  int GetCount() const;
  void Select(int index) const;
  int GetSelected() const;
  // The record of an entry (of the selection for -1); null for a prompt or none.
  CAuctionItem* GetAuction(int index = -1) const;
  // The text of an entry.
  std::string GetEntryText(int index) const;
};
