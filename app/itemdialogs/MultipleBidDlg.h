// CMultipleBidDlg: "Multiple bid": places one bid setting (amount, lead,
// account, snipe or instant bid, web snipe) on every selected auction, or on
// every auction of a bid group, skipping those the amount does not reach.
// Modal, UI thread.
#pragma once
#include <string>
#include <vector>

#include "controls/HtmlStatic.h"
#include "controls/XrMaskedEdit.h"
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

  CXrMaskedEdit& AmountEdit() { return m_amount; }
  // The item numbers the last OK could not store (their record was locked).
  const std::vector<std::string>& NotStored() const { return m_notStored; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;

private:
  void ShowRange();
  void ApplyRadioRule();
  void ApplyOkRule();

  // The records as the dialog opened on them, and their item numbers: OK
  // finds them again by number before it stores a bid.
  std::vector<CAuctionItem*> m_auctions;
  std::vector<std::string> m_numbers;
  PriceRange m_range;
  CXrMaskedEdit m_amount;
  CHtmlStatic m_explanation;
  std::vector<std::string> m_notStored;
};
