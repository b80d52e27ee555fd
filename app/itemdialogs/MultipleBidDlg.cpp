/*
 * Stores one maximum bid on many auctions at once. The dialog keeps only item numbers and finds
 * the listed records again each time it needs them. WorkOutRange turns those records into a
 * minimum-bid range and one currency, and the dialog refuses to start on mixed currencies or on
 * fixed-price auctions only. The command handlers keep the OK button and the shown range current.
 * OnOK checks the amount, asks its questions, then finds the auctions again under a hold, places a
 * pending bid on each eligible one and reports the gone, unstored and skipped ones.
 */
#include "app/itemdialogs/MultipleBidDlg.h"

#include <cstring>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/Money.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "controls/tray/BalloonTip.h"
#include "resources/biddialogs_ids.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/Currency.h"

namespace {
bool IsClosed(const CAuctionItem* auction) {
  return (auction->State & kStateClosed) != 0;
}

// Text longer than the 511-character buffer is cut short; a missing resource leaves the empty
// string the buffer starts with.
std::string LoadText(UINT id) {
  char text[512] = "";
  ::LoadStringA(GetResourceInstance(), id, text, sizeof(text));
  return text;
}

// The currency's short symbol without its trailing blanks.
std::string ShortSymbol(int currencyId) {
  // A currency id with no row gives an empty symbol.
  const CurrencyRow* row = FindCurrency(currencyId);
  std::string symbol = row != nullptr ? row->ShortSymbol : "";
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
  return symbol;
}
}  // namespace

// Only numbers are kept, not the pointers, so an auction that leaves the list while the dialog is
// open is never reached through a stale record.
CMultipleBidDlg::CMultipleBidDlg(std::vector<CAuctionItem*> auctions, HWND parent)
    : CDialog(IDD_MULTIPLE_BID, parent), m_numbers(AuctionNumbers(auctions)) {}

// Numbers no longer listed are left out without notice, since no gone list is passed.
std::vector<CAuctionItem*> CMultipleBidDlg::ListedAuctions() const {
  CObjectList found(false);
  FindListedAuctions(m_numbers, kLookupCollection, found, nullptr);
  std::vector<CAuctionItem*> records;
  for (CObject* object : found) records.push_back(static_cast<CAuctionItem*>(object));
  return records;
}

CMultipleBidDlg::PriceRange CMultipleBidDlg::WorkOutRange(const std::vector<CAuctionItem*>& auctions,
                                                          bool withoutBidOnly) {
  // Two ranges are kept: overall over every open, non-fixed-price auction, and eligible over those
  // that also pass the without-bid filter. A 0 means no value yet. Example: minimums 150, 300
  // (holding a snipe) and 200 with withoutBidOnly give an eligible range of 150–200 and an overall
  // range of 150–300, so the result is 150–200.
  PriceRange range;
  // True only for a non-empty list; any auction that is not fixed price clears it.
  range.allFixedPrice = !auctions.empty();
  int overallLow = 0, overallHigh = 0, low = 0, high = 0;
  const CAuctionItem* firstOpen = nullptr;
  const CAuctionItem* firstEligible = nullptr;
  bool mixed = false;
  for (CAuctionItem* auction : auctions) {
    if (!auction->IsFixedPrice()) range.allFixedPrice = false;
    if (auction->IsFixedPrice() || IsClosed(auction)) continue;
    const int minimum = auction->GetMinimumBid(1);
    if (firstOpen == nullptr) firstOpen = auction;
    if (overallLow == 0 || minimum < overallLow) overallLow = minimum;
    if (minimum > overallHigh) overallHigh = minimum;
    if (withoutBidOnly && auction->SnipeKind != kSnipeNone) continue;
    if (firstEligible == nullptr)
      firstEligible = auction;
    else if (auction->Currency != firstEligible->Currency)
      mixed = true;
    if (low == 0 || minimum < low) low = minimum;
    if (minimum > high) high = minimum;
  }
  // When every open auction holds a snipe, the overall range is shown instead of zeros.
  range.lowest = low != 0 ? low : overallLow;
  range.highest = high != 0 ? high : overallHigh;
  const CAuctionItem* currencyFrom = firstEligible != nullptr ? firstEligible : firstOpen;
  // The currency comes from the first eligible auction, else the first open one, and is 0 when
  // none is open.
  range.currencyId = mixed ? -1 : currencyFrom != nullptr ? currencyFrom->GetCurrencyId() : 0;
  return range;
}

bool CMultipleBidDlg::OnInitDialog() {
  m_explanation.SubclassDlgItem(m_hWnd, IDC_MULTI_EXPLANATION);
  m_explanation.SetHtmlText(LoadText(IDS_MULTIPLE_BID_EXPLANATION).c_str());
  m_amount.Subclass(GetDlgItem(IDC_MULTI_AMOUNT));
  ::SendMessageA(GetDlgItem(IDC_MULTI_PASSWORD), EM_LIMITTEXT, 127, 0);
  ::SendMessageA(GetDlgItem(IDC_MULTI_REENTER), EM_LIMITTEXT, 127, 0);

  HWND accounts = GetDlgItem(IDC_MULTI_ACCOUNT);
  FillAccountCombo(accounts, nullptr, 0);
  ShowSelectedAccount(accounts, GetDlgItem(IDC_MULTI_PASSWORD), GetDlgItem(IDC_MULTI_REENTER));
  CheckDlgButton(IDC_MULTI_WITHOUT_BID_ONLY, BST_CHECKED);
  // The stored lead time is in seconds and is split across two fields, for example 75 into 1
  // minute and 15 seconds.
  const int lead = GetAppSettings().SpineTime;
  SetDlgItemInt(IDC_MULTI_MINUTES, lead / 60);
  SetDlgItemInt(IDC_MULTI_SECONDS, lead % 60);

  const std::vector<CAuctionItem*> auctions = ListedAuctions();
  m_range = WorkOutRange(auctions, true);
  // The dialog closes before the range or the amount is filled in, and true is returned after
  // EndDialog.
  if (m_range.currencyId == -1 || m_range.allFixedPrice) {
    const std::string text =
        LoadText(m_range.currencyId == -1 ? IDS_MULTIPLE_BID_CURRENCIES : IDS_MULTIPLE_BID_FIXED_PRICE);
    AskAuctionListUser(m_hWnd, text.c_str(), "Multiple bid", MB_OK | MB_ICONWARNING);
    EndDialog(IDCANCEL);
    return true;
  }
  ShowRange();
  CheckDlgButton(IDC_MULTI_SNIPE, BST_CHECKED);
  ApplyRadioRule();
  // The amount starts at the lowest minimum bid of the eligible auctions.
  m_amount.SetAmountCents(m_range.lowest);

  int open = 0, webSnipes = 0;
  for (CAuctionItem* auction : auctions) {
    if (auction->IsFixedPrice() || IsClosed(auction)) continue;
    ++open;
    if (auction->ItemFlags & kItemWebSnipePending) ++webSnipes;
  }
  // The web-snipe box is checked when every open auction has a web snipe pending, indeterminate
  // when only some do, and left alone when none do.
  if (webSnipes > 0) CheckDlgButton(IDC_MULTI_WEB_SNIPE, webSnipes == open ? BST_CHECKED : BST_INDETERMINATE);
  ApplyOkRule();
  ::SetFocus(m_amount.m_hWnd);
  // False because the focus was placed on the amount field just above.
  return false;
}

void CMultipleBidDlg::ShowRange() {
  const std::string symbol = ShortSymbol(m_range.currencyId);
  char text[160];
  // An empty symbol shows as "()".
  SafeFormat(text, sizeof(text), "My max bid (%s)", symbol.c_str());
  SetDlgItemText(IDC_MULTI_AMOUNT_CAPTION, text);
  SafeFormat(text, sizeof(text), "Current price range (%s) %.2f - %.2f", symbol.c_str(),
             CentsToAmount(m_range.lowest), CentsToAmount(m_range.highest));
  SetDlgItemText(IDC_MULTI_RANGE, text);
}

void CMultipleBidDlg::ApplyRadioRule() {
  // Lead-time fields apply only to snipes, so an instant bid disables them.
  const bool snipe = IsDlgButtonChecked(IDC_MULTI_SNIPE) == BST_CHECKED;
  ::EnableWindow(GetDlgItem(IDC_MULTI_MINUTES), snipe);
  ::EnableWindow(GetDlgItem(IDC_MULTI_SECONDS), snipe);
}

void CMultipleBidDlg::ApplyOkRule() {
  const std::string password = GetDlgItemString(IDC_MULTI_PASSWORD, 127);
  // The amount is only tested for being non-zero here; OnOK does the full check.
  const bool ok = AmountToCents(m_amount.GetAmount()) != 0 &&
                  !GetDlgItemString(IDC_MULTI_ACCOUNT, 255).empty() && !password.empty() &&
                  password == GetDlgItemString(IDC_MULTI_REENTER, 127);
  ::EnableWindow(GetDlgItem(IDOK), ok);
}

bool CMultipleBidDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_MULTI_ACCOUNT:
      if (code == CBN_SELCHANGE) {
        ShowSelectedAccount(ctrl, GetDlgItem(IDC_MULTI_PASSWORD), GetDlgItem(IDC_MULTI_REENTER));
        ApplyOkRule();
        return true;
      }
      // A typed account name also changes whether OK may be enabled.
      if (code == CBN_EDITCHANGE) {
        ApplyOkRule();
        return true;
      }
      break;
    case IDC_MULTI_PASSWORD:
    case IDC_MULTI_REENTER:
    case IDC_MULTI_AMOUNT:
      if (code == EN_CHANGE) {
        ApplyOkRule();
        return true;
      }
      break;
    case IDC_MULTI_SNIPE:
    case IDC_MULTI_INSTANT:
      if (code == BN_CLICKED) {
        ApplyRadioRule();
        return true;
      }
      break;
    case IDC_MULTI_WITHOUT_BID_ONLY:
      if (code == BN_CLICKED) {
        // The auctions as they are now: the dialog's wait let them change or go.
        m_range =
            WorkOutRange(ListedAuctions(), IsDlgButtonChecked(IDC_MULTI_WITHOUT_BID_ONLY) == BST_CHECKED);
        ShowRange();
        return true;
      }
      break;
    default: break;
  }
  // Unhandled commands, OK and Cancel among them, go to the base dialog.
  return CDialog::OnCommand(id, code, ctrl);
}

// Returns the refusal text, or an empty string when the amount is accepted; cents holds what
// ReadAmountCents read. Missing and too-large amounts are refused first, then anything at or below
// 0.
std::string CMultipleBidDlg::CheckTypedAmount(const char* text, int* cents) {
  static const char kField[] = "My max bid";
  switch (ReadAmountCents(text, cents)) {
    case kAmountMissing: return std::string(kField) + ": please enter an amount";
    case kAmountTooLarge:
      return std::string(kField) + ": please enter an amount of at most " + LargestAmountText();
    default: break;
  }
  if (*cents <= 0) return std::string(kField) + ": please enter an amount above 0";
  return std::string();
}

void CMultipleBidDlg::OnOK() {
  const bool includesShipping = IsDlgButtonChecked(IDC_MULTI_INCLUDES_SHIPPING) == BST_CHECKED;
  const bool instant = IsDlgButtonChecked(IDC_MULTI_INSTANT) == BST_CHECKED;
  const UINT webSnipe = IsDlgButtonChecked(IDC_MULTI_WEB_SNIPE);
  const int minutes = GetDlgItemInt(IDC_MULTI_MINUTES);
  const int seconds = GetDlgItemInt(IDC_MULTI_SECONDS);
  int amount = 0;
  const std::string refusal = CheckTypedAmount(m_amount.GetValueText().c_str(), &amount);
  if (!refusal.empty()) {
    // The dialog stays open on the field; no auction is touched.
    ShowBalloon(refusal.c_str(), m_hWnd, IDC_MULTI_AMOUNT, 0);
    return;
  }
  const std::string user = GetDlgItemString(IDC_MULTI_ACCOUNT, 255);
  const std::string password = GetDlgItemString(IDC_MULTI_PASSWORD, 127);
  const bool withoutBidOnly = IsDlgButtonChecked(IDC_MULTI_WITHOUT_BID_ONLY) == BST_CHECKED;
  // The range is worked out again from the records as they are now, so the check below uses
  // current minimums.
  m_range = WorkOutRange(ListedAuctions(), withoutBidOnly);

  // Since lowest never exceeds highest, this asks whenever the amount is below the highest
  // minimum: with a range of 150–200 and an amount of 180 it asks, and No keeps the dialog open.
  if ((m_range.lowest > amount || m_range.highest > amount) &&
      AskAuctionListUser(m_hWnd, LoadText(IDS_MULTIPLE_BID_BELOW_MINIMUM).c_str(), "Multiple bid",
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (instant && AskAuctionListUser(m_hWnd, "Are you sure you want to bid now on this items?", "Multiple bid",
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;

  // After the last question: what is still listed is found again, and what
  // left while a question was open is left out (and said); the hold keeps
  // the records found here whole while the bids are stored without lock #1.
  m_notStored.clear();
  m_gone.clear();
  CAuctionList& list = GetAuctionList();
  const CAuctionHold hold(list);
  CObjectList found(false);
  // Any answer other than kAuctionFound stores nothing and leaves the dialog open.
  if (FindListedAuctions(m_numbers, kLookupCollection, found, &m_gone) != kAuctionFound) {
    AskAuctionListUser(m_hWnd, GoneAuctionsText({}, kAuctionLockFailed).c_str(), "Multiple bid",
                       MB_OK | MB_ICONWARNING);
    return;
  }
  BidOutcome outcome;
  for (CObject* object : found) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // Closed and fixed-price auctions are skipped and not counted; auctions that already hold a
    // snipe are counted as held.
    if (IsClosed(auction) || auction->IsFixedPrice()) continue;
    if (withoutBidOnly && auction->SnipeKind != kSnipeNone) {
      ++outcome.holdingBid;
      continue;
    }
    int reach = amount;
    // With shipping included, the shipping cost is taken out only for this test: an amount of 1000
    // with shipping of 250 reaches 750, so a minimum of 800 is skipped, while the stored bid is
    // still 1000.
    if (includesShipping && auction->ShippingCost > 0) reach -= auction->ShippingCost;
    if (auction->GetMinimumBid(1) > reach) {
      ++outcome.notReached;
      continue;
    }
    // Indeterminate keeps each auction's own pending web-snipe flag; checked or unchecked applies
    // to all of them.
    const int web = webSnipe == BST_INDETERMINATE ? ((auction->ItemFlags & kItemWebSnipePending) ? 1 : 0)
                                                  : (webSnipe == BST_CHECKED ? 1 : 0);
    // Only kPlaceBidLockFailed counts as not stored; any other answer counts as a change.
    if (list.PlacePendingBid(auction, instant ? kSnipeBidNow : kSnipeAtBidTime, 1, 0, amount, 1,
                             seconds + 60 * minutes, user.c_str(), password.c_str(), nullptr, 1, 0,
                             web) == CAuctionList::kPlaceBidLockFailed)
      m_notStored.push_back(auction->ItemNumber);
    else
      ++outcome.changed;
  }
  outcome.notStored = static_cast<int>(m_notStored.size());
  if (!m_gone.empty()) {
    for (const std::string& number : m_gone) LogAuctionGone(number.c_str());
    // The last argument says whether any auction was still found.
    AskAuctionListUser(m_hWnd, GoneAuctionsText(m_gone, kAuctionGone, !found.IsEmpty()).c_str(),
                       "Multiple bid", MB_OK | MB_ICONWARNING);
  }
  if (!m_notStored.empty()) {
    // A bid that was not stored is never reported as placed.
    std::string text = "The bid could not be stored for these auctions (they were in use):";
    for (const std::string& number : m_notStored) text += "\r\n" + number;
    AskAuctionListUser(m_hWnd, text.c_str(), "Multiple bid", MB_OK | MB_ICONWARNING);
  }
  const std::string held = HeldBidsText(outcome);
  if (!held.empty()) {
    AskAuctionListUser(m_hWnd, held.c_str(), "Multiple bid",
                       MB_OK | (outcome.changed == 0 ? MB_ICONWARNING : MB_ICONINFORMATION));
    // Nothing was stored: the user can untick the box and press OK again.
    if (outcome.changed == 0) return;
  }
  // Cancel when nothing was found, so no bid was stored.
  EndDialog(found.IsEmpty() ? IDCANCEL : IDOK);
}

// Empty when no auction was skipped for holding a bid. Example: 2 changed and 3 held give "2
// auction(s) changed; 3 skipped: " followed by the untick hint.
std::string CMultipleBidDlg::HeldBidsText(const BidOutcome& outcome) {
  if (outcome.holdingBid == 0) return std::string();
  static const char kUntick[] =
      "each already has a bid (untick \"Auctions without a bid only\" to change them)";
  // The short form is used only when every auction considered was skipped for holding a bid.
  if (outcome.changed == 0 && outcome.notReached == 0 && outcome.notStored == 0)
    return std::string("No auction was changed: ") + kUntick;
  char counts[96];
  if (outcome.changed == 0)
    SafeFormat(counts, sizeof(counts), "No auction was changed; %d skipped: ", outcome.holdingBid);
  else
    SafeFormat(counts, sizeof(counts), "%d auction(s) changed; %d skipped: ", outcome.changed,
               outcome.holdingBid);
  return counts + std::string(kUntick);
}
