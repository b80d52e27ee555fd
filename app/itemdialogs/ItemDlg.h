// CItemDlg: the "Item #" dialog, where the user sets a snipe on the auction
// the grid chose: maximum bid, quantity, lead time, the bidding account and
// the choice of snipe, instant bid, watching, Buy It Now, best offer and web
// snipe. It validates as the user types, checks the bid with the model,
// asks for confirmation, tests the sign-in and stores the bid. Modal; made
// once by the grid (its parent), which hands it a selection to show. UI
// thread. What it stores goes to the auction of the number it shows, found
// again when the user acts; an auction that left meanwhile gets nothing and
// the dialog says it is gone.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/itemdialogs/AuctionInfoDlg.h"
#include "controls/edits/XrMaskedEdit.h"
#include "framework/Time.h"

class CItemDlg : public CAuctionInfoDlg {
public:
  enum BidMode : int { kModeBid = 1, kModeBuy = 2 };
  // PlaceBidAction's answer when the dialog stays open.
  static constexpr int kStayOpen = 1;

  explicit CItemDlg(HWND parent);

  // Keeps the auctions and runs the dialog modally; the answer of DoModal.
  // While the dialog is already open both bring it forward and answer 0.
  int SetSelection(const std::vector<CAuctionItem*>& auctions) override;
  INT_PTR DoModal() override;
  // Makes the dialog modeless over the auctions (a host that keeps it open,
  // and the tests that drive it).
  bool CreateModeless(const std::vector<CAuctionItem*>& auctions, HWND parent);

  // The bid kind of the radios (snipe, instant) in a mode, for the auction.
  static int BidKindOf(int mode, bool snipeChecked, bool instantChecked, const CAuctionItem* auction);
  int GetBidKind(int mode) const;

  // The amount the field starts with for an auction, in cents.
  static int InitialAmount(CAuctionItem* auction);

  struct Inputs {
    int amount = 0;  // cents
    std::string user, password, reenter;
    bool amountTooLarge = false;  // the typed amount does not fit cents (amount is then 0)
  };
  struct Validation {
    int code = 0;  // the field refused (1017, 1150, 1166, 1170, 777), 0 none
    std::string message;
    bool okEnabled = true;
  };
  // The validation rules over an auction and the inputs.
  static Validation Validate(CAuctionItem* auction, const Inputs& inputs);
  // Validates the dialog's inputs and shows the result; the code.
  int ValidateInputs();
  // 0 when the dialog may close, kStayOpen when it stays.
  int PlaceBidAction(int mode);

  void FillBidFields(int reset) override;
  void UpdateTotal() override;

  CXrMaskedEdit& AmountEdit() { return m_amount; }
  // The amount field in cents, digits past the cents dropped; 0 when it
  // holds no number or one too large for cents (tooLarge then says so).
  int ReadAmountCents(bool* tooLarge = nullptr);
  const std::string& ErrorText() const { return m_errorText; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;
  void OnShownAuctionGone(const std::string& number) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  // True (and the open dialog brought forward) while the dialog is open.
  bool BringForwardIfOpen();
  // Posted to itself: the account fields show the shown auction's account
  // again (after a choice that could not be made).
  static constexpr UINT kShowAuctionAccount = WM_APP + 74;
  // A chosen account that cannot be copied (the accounts busy, or the
  // account gone) or written into the auction changes nothing: the user is
  // told and the fields show the auction's account again.
  void OnAccountSelected();
  void ShowAuctionAccount();
  void ShowNeighbour(int next, int pressedId);
  void SetShortLead();
  // Cancel bid and Delete act on the shown auction, found by its number.
  void CancelShownBid();
  void DeleteShownAuction();
  void ShowBidTime(const CTime& time);
  // Says that the auction of number is gone (answer: gone or busy).
  void TellNotStored(const std::string& number, int answer);

  std::vector<CAuctionItem*> m_pending;
  CXrMaskedEdit m_amount;
  CHtmlStatic m_message;
  std::array<CImageButton, 7> m_imageButtons;
  std::string m_errorText;
};
