// CItemCostDlg: sets one cost on a selection of auctions: a custom shipping
// cost (one of the special codes or a typed amount) or the user's own item
// cost. Modal, UI thread; the records are written under the data lock.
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
  // text, 0 when there is none. False when the text holds no number at all.
  static bool ReadTypedCents(const std::string& text, int* cents);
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

  int m_mode;
  std::vector<CAuctionItem*> m_auctions;
};
