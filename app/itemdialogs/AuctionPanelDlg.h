// CAuctionPanelDlg: the detail panel beside the auction grid: the details of
// the grid's selection (CAuctionInfoDlg), the bidding account of the
// selection, the display-currency toggle and "Bid on this auction". A child
// of the main window for its whole life. UI thread.
#pragma once
#include "app/itemdialogs/AuctionInfoDlg.h"

class CAuctionPanelDlg : public CAuctionInfoDlg {
public:
  static constexpr COLORREF kLowerBack = RGB(204, 204, 255);

  explicit CAuctionPanelDlg(HWND owner);

  // Makes the panel window (a child with a client edge).
  bool CreatePanel(HWND parent);
  void FillBidFields(int reset) override;
  int SetSelection(const std::vector<CAuctionItem*>& auctions) override;
  void RefreshSelection() override;
  void BuildAuctionDetailText(int force) override;
  // Whether "Bid on this auction" takes an auction: not one that ended or
  // that the user bought.
  static bool TakesBid(const CAuctionItem& auction);
  bool GetDisplaySwitch() const { return m_displaySwitch != 0; }
  // As the toggle does: flips the switch and rebuilds the price block.
  void ToggleDisplayCurrency();

protected:
  bool OnInitDialog() override;
  void OnDestroy() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  bool DisplaySwitch() const override { return m_displaySwitch != 0; }
  COLORREF LowerColour() const override { return kLowerBack; }

private:
  void SetAccountOfSelection();
  // "Bid on this auction" is enabled while the selection has an auction that
  // takes a bid.
  void UpdateBidButton();

  HWND m_owner;
  int m_displaySwitch = 0;
  CImageButton m_bid;
  CImageButton m_currency;
};
