// CSetPendingBidDlg: "Set Pending Bid": takes an eBay account, an item
// number, a maximum bid and a lead time for an auction that may not be in
// the list yet; a new item is refreshed from eBay at once and added, then
// the bid values are stored and the grid selects the auction and opens its
// bid. Modal, UI thread.
#pragma once
#include <string>

#include "controls/FilterEdit.h"
#include "controls/XrMaskedEdit.h"
#include "framework/Dialog.h"

class CAuctionItem;

class CSetPendingBidDlg : public CDialog {
public:
  explicit CSetPendingBidDlg(HWND parent);

  // How a new auction is refreshed before it is added: 0 or a result code.
  // Null brings back the real one (request 703 on a worker of the dialog's
  // own).
  using Refresher = int (*)(HWND window, CAuctionItem* auction);
  static void SetRefresher(Refresher refresher);

  // The auction the last OK stored the bid in (null when none).
  CAuctionItem* StoredAuction() const { return m_stored; }
  CXrMaskedEdit& AmountEdit() { return m_amount; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  bool Refuse(int id, const char* text = "Please enter");
  CAuctionItem* AddNewAuction(const std::string& itemNumber);

  CXrMaskedEdit m_amount;
  CFilterEdit m_seconds;
  CFilterEdit m_user;
  CFilterEdit m_password;
  CFilterEdit m_item;
  CAuctionItem* m_stored = nullptr;
};
