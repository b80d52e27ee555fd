// CSetPendingBidDlg: "Set Pending Bid": takes an eBay account, an item
// number, a maximum bid and a lead time for an auction that may not be in
// the list yet; a new item is refreshed from eBay (off the UI thread) and
// added, then the bid values are stored and the grid selects the auction
// and opens its bid. Modal, UI thread.
#pragma once
#include <memory>
#include <string>

#include "base/BackgroundTask.h"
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
  // Whether a new item's refresh runs (on a thread of its own: the dialog
  // keeps answering, shows the wait cursor and takes no second OK).
  bool IsRefreshing() const { return m_refresh != nullptr; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  // A refresh still under way is left to its thread, which frees its record.
  void OnDestroy() override { m_refresh.reset(); }

private:
  struct Entry {
    std::string user;
    std::string password;
    std::string itemNumber;
    int amount = 0;
    int seconds = 0;
  };
  struct Refresh;

  bool Refuse(int id, const char* text = "Please enter");
  void StartRefresh(const Entry& entry);
  void FinishRefresh();
  CAuctionItem* AddRefreshed(CAuctionItem* record, const std::string& itemNumber);
  void StoreBid(CAuctionItem* auction, const Entry& entry);
  void EnableEntry(BOOL on);

  CXrMaskedEdit m_amount;
  CFilterEdit m_seconds;
  CFilterEdit m_user;
  CFilterEdit m_password;
  CFilterEdit m_item;
  CAuctionItem* m_stored = nullptr;
  CBackgroundTask m_task;
  std::shared_ptr<Refresh> m_refresh;
};
