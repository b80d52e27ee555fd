// CItemCostDlg: sets one cost on a selection of auctions: a custom shipping
// cost (one of the special codes or a typed amount) or the user's own item
// cost. Modal, UI thread; the records are written under the data lock
// (when it is busy the dialog says so and stays open with the amount).
#pragma once
#include <string>
#include <vector>

#include "framework/Dialog.h"

class CAuctionItem;

class CItemCostDlg : public CDialog {
public:
  enum Mode : int { kModeShipping = 1, kModeItemCost = 2 };

  CItemCostDlg(int mode, std::vector<CAuctionItem*> auctions, HWND parent);

  // A typed amount in whole cents, the digits past the cents dropped (so
  // "4.999" gives 499 and "0.29" exactly 29); the leading number of the
  // text, 0 when there is none. False when the text holds no number at all
  // or one too large for cents (then 0 too: never a wrapped amount).
  static bool ReadTypedCents(const std::string& text, int* cents);
  // Reads an amount typed into the named field: empty when it is taken
  // (cents set), else the message that refuses it (no number, too large,
  // below 0), naming the field.
  static std::string CheckTypedAmount(const char* field, const std::string& text, int* cents);
  // The shipping code of a list entry of the shipping combo (0 Default, -1
  // FREE, -4 Pick up, -2 Calculate, -3 Digital delivery).
  static int ShippingCodeOfEntry(int entry);

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void InitShipping();
  void InitItemCost();
  std::string AmountText() const;
  // True when message is empty; else shows it on the field and returns false.
  bool Accepted(const std::string& message);

  int m_mode;
  // The records as the dialog opened on them (shown while it is open), and
  // their item numbers: OK finds them again by number before it writes.
  std::vector<CAuctionItem*> m_auctions;
  std::vector<std::string> m_numbers;
};
