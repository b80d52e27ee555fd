// CMultipleBidDlg: "Multiple bid": places one bid setting (amount, lead,
// account, snipe or instant bid, web snipe) on every selected auction, or on
// every auction of a bid group, skipping those the amount does not reach.
// When "Auctions without a bid only" left out auctions that hold a bid, OK
// says how many, and stays open when it changed nothing. Modal, UI thread.
#pragma once
#include <string>
#include <vector>

#include "controls/labels/HtmlStatic.h"
#include "controls/edits/XrMaskedEdit.h"
#include "framework/Dialog.h"

class CAuctionItem;

class CMultipleBidDlg : public CDialog {
public:
  CMultipleBidDlg(std::vector<CAuctionItem*> auctions, HWND parent);

  // The minimum bids of the open auctions that are not fixed-price.
  struct PriceRange {
    int lowest = 0;
    int highest = 0;
    int currencyId = 0;  // -1: the eligible auctions are in different currencies
    bool allFixedPrice = false;
  };
  static PriceRange WorkOutRange(const std::vector<CAuctionItem*>& auctions, bool withoutBidOnly);

  // Reads the typed maximum bid into cents; the refusal naming the field
  // (empty when the amount is taken): no number, more than int cents hold,
  // or nothing above 0.
  static std::string CheckTypedAmount(const char* text, int* cents);

  // What one OK did with the auctions it found (closed and fixed-price ones
  // are not counted: they never take a multiple bid).
  struct BidOutcome {
    int changed = 0;
    int holdingBid = 0;  // left out by "Auctions without a bid only"
    int notReached = 0;  // the amount is below their minimum
    int notStored = 0;   // their record was in use
  };
  // What OK tells the user about the auctions it left out because they hold
  // a bid; empty when it left none out for that.
  static std::string HeldBidsText(const BidOutcome& outcome);

  CXrMaskedEdit& AmountEdit() { return m_amount; }
  // The item numbers the last OK could not store (their record was locked).
  const std::vector<std::string>& NotStored() const { return m_notStored; }
  // The item numbers the last OK left out because they had left the list.
  const std::vector<std::string>& Gone() const { return m_gone; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  void ShowRange();
  void ApplyRadioRule();
  void ApplyOkRule();
  // The records the numbers still name (found under lock #1); valid until
  // this thread next lets messages run.
  std::vector<CAuctionItem*> ListedAuctions() const;

  // The auctions by item number: each use finds them again, and OK does so
  // after its last question, right before it stores a bid.
  std::vector<std::string> m_numbers;
  PriceRange m_range;
  CXrMaskedEdit m_amount;
  CHtmlStatic m_explanation;
  std::vector<std::string> m_notStored;
  std::vector<std::string> m_gone;
};
