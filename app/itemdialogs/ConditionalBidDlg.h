// CConditionalBidDlg: "Conditional Bid": ties the snipe of one auction to
// the outcome of another auction with a pending bid that ends earlier (won
// or lost), or to the auction itself having no bids. OK stores the
// condition in the record; Cancel removes any condition. Modal, UI thread.
#pragma once
#include <string>
#include <vector>

#include "app/itemdialogs/AuctionPickerCombo.h"
#include "controls/labels/HtmlStatic.h"
#include "framework/Dialog.h"

class CAuctionItem;

class CConditionalBidDlg : public CDialog {
public:
  enum ConditionType : int { kIfWon = 1, kIfLost = 2, kIfNoBids = 3 };

  CConditionalBidDlg(CAuctionItem* auction, HWND parent);

  // The auctions with pending bids that end strictly before `auction`,
  // sorted by item number (byte order), without the auction itself.
  static std::vector<CAuctionItem*> ConditionCandidates(const CAuctionItem* auction);

  CAuctionPickerCombo& Picker() { return m_picker; }
  CHtmlStatic& TitleLabel() { return m_title; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnOK() override;
  void OnCancel() override;

private:
  int SelectedType() const;
  void ApplyTypeRule();

  // The record as the dialog opened on it (shown while it is open) and its
  // item number: OK and Cancel find it again by number before they write.
  CAuctionItem* m_auction;
  std::string m_number;
  // m_auction found again by m_number; false (and the user told when tell)
  // when it is gone.
  bool RefindAuction(bool tell);
  CAuctionPickerCombo m_picker;
  CHtmlStatic m_explanation;
  CHtmlStatic m_title;
  bool m_hasCandidates = false;
};
