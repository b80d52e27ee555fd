// CSetPendingBidDlg: "Set Pending Bid": takes an eBay account, an item
// number, a maximum bid and a lead time for an auction that may not be in
// the list yet; a new item is refreshed from eBay (off the UI thread) and
// added, then the bid values are stored and the grid selects the auction
// and opens its bid (both by its item number). Modal, UI thread.
#pragma once
#include <memory>
#include <string>

#include "base/BackgroundTask.h"
#include "controls/edits/FilterEdit.h"
#include "controls/edits/XrMaskedEdit.h"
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

  // The item number of the auction the last OK stored the bid in (empty
  // when none).
  const std::string& StoredNumber() const { return m_stored; }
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
  // Hands the refreshed record to the collection (or frees it when the
  // list has that number already). False, the record freed and the user
  // told why, when the add was not done (the auction file or its data
  // busy): no bid is stored then.
  [[nodiscard]] bool AddRefreshed(CAuctionItem* record, const std::string& number);
  // Stores the bid into the auction the entry's number names.
  void StoreBid(const Entry& entry);
  void EnableEntry(BOOL on);

  CXrMaskedEdit m_amount;
  CFilterEdit m_seconds;
  CFilterEdit m_user;
  CFilterEdit m_password;
  CFilterEdit m_item;
  std::string m_stored;
  CBackgroundTask m_task;
  std::shared_ptr<Refresh> m_refresh;
};
