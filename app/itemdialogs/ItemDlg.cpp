/*
 * Runs the item dialog for placing a bid, over one auction from the grid at a time. OnInitDialog
 * takes the selection stashed by SetSelection or CreateModeless, and FillBidFields loads the shown
 * auction's amount, lead time, bid time and account into the fields. ValidateInputs reruns on each
 * edit to enable OK and show the first red message, with Validate as its window-free core. Every
 * action that writes (placing a bid, setting the account, cancelling a bid) keeps only
 * m_shownNumber and finds the record again by it under the list's lock, so an auction that left
 * meanwhile is reported and not written. Grid actions are sent as messages to the grid window.
 */
#include "app/itemdialogs/ItemDlg.h"

#include <commctrl.h>

#include <cstring>

#include "app/itemdialogs/AuctionDetailText.h"
#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/BidSignInTest.h"
#include "app/itemdialogs/ConditionalBidDlg.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/ItemState.h"
#include "auctions/AuctionListServices.h"
#include "base/LockSwitch.h"
#include "base/Money.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "controls/tray/BalloonTip.h"
#include "resources/itemdetail_ids.h"
#include "resources/mainimages_ids.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/Currency.h"
#include "site/EbayClock.h"
#include "site/EbaySite.h"

namespace {
// The source value passed with each bid stored from this dialog. The next three codes go to the
// grid window as message arguments, and the last is a WM_COMMAND id sent to the grid's notify
// window.
constexpr uint32_t kItemDialogSource = 0x20000000;
constexpr int kGridNeighbour = 7;
constexpr int kGridDelete = 61;
constexpr int kGridCancelBid = 67;
constexpr UINT kCmdOpenAuction = 1524;

bool IsOpen(const CAuctionItem* auction) {
  return (auction->State & kStateOpen) != 0;
}
bool IsClosed(const CAuctionItem* auction) {
  return (auction->State & kStateClosed) != 0;
}

// Trailing spaces are dropped so the captions built from the symbol have no gap before the bracket
// or the amount; a missing currency gives an empty symbol.
std::string ShortSymbol(const CAuctionItem* auction) {
  std::string symbol = auction->Currency != nullptr ? auction->Currency->ShortSymbol : "";
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
  return symbol;
}

// Falls back to empty when either the currency or its display symbol is missing, so the total is
// printed without a sign.
const char* DisplaySymbol(const CAuctionItem* auction) {
  return auction->Currency != nullptr && auction->Currency->DisplaySymbol != nullptr
             ? auction->Currency->DisplaySymbol
             : "";
}

// Wraps the text in centred red markup for the HTML message label; the text is inserted unescaped.
std::string Red(const char* text) {
  return std::string("<center><font color=\"red\">") + text + "</font></center>";
}

// The configured site's CGI address, or empty when GetSite returns no site.
std::string IsapiAddress() {
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  return site != nullptr ? site->CgiAddress : "";
}

int Ask(HWND window, const std::string& text, const char* caption, UINT type) {
  return AskAuctionListUser(window, text.c_str(), caption, type);
}

// Parallel arrays in the order of m_imageButtons: index i of the ids, of the icons and of the tips
// in OnInitDialog all describe one button.
constexpr int kImageButtonIds[] = {IDC_ITEM_PREVIOUS, IDC_ITEM_NEXT,      IDC_ITEM_CANCEL_BID, IDC_ITEM_OPEN,
                                   IDC_ITEM_PAYPAL,   IDC_ITEM_CONDITION, IDC_ITEM_DELETE};
// The buttons without a caption show an icon; the others their caption.
constexpr int kImageButtonIcons[] = {IDI_ITEM_PREVIOUS, IDI_ITEM_NEXT, 0, 0, IDI_ITEM_PAYPAL, 0, 0};
}  // namespace

CItemDlg::CItemDlg(HWND parent) : CAuctionInfoDlg(IDD_ITEM, parent) {}

// When the window already exists, it is brought forward and 0 returns without a second modal loop.
// The common-controls set includes the date and time pickers used for the bid time.
INT_PTR CItemDlg::DoModal() {
  if (BringForwardIfOpen()) return 0;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  return CAuctionInfoDlg::DoModal();
}

// The auctions are only stashed here; OnInitDialog, which runs during Create, hands them to the
// base dialog.
bool CItemDlg::CreateModeless(const std::vector<CAuctionItem*>& auctions, HWND parent) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  m_pending = auctions;
  return Create(IDD_ITEM, parent);
}

// An empty selection returns 0 and shows nothing; otherwise the selection waits in m_pending until
// OnInitDialog takes it.
int CItemDlg::SetSelection(const std::vector<CAuctionItem*>& auctions) {
  if (auctions.empty() || BringForwardIfOpen()) return 0;
  m_pending = auctions;
  return static_cast<int>(DoModal());
}

bool CItemDlg::BringForwardIfOpen() {
  // The grid owns one dialog object. A second open while it is up (a key or
  // a bid command posted to the grid, which the modal loop still delivers)
  // would run that object twice over two windows of the same caption; the
  // open one comes forward instead.
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return false;
  ::SetForegroundWindow(m_hWnd);
  return true;
}

// Later checks win: instant overrides snipe, and a fixed-price auction that is not closed forces
// Buy It Now whatever is checked. Example: in bid mode with both radios checked, an ordinary
// auction gives kSnipeBidNow, while a fixed-price one gives kSnipeBuyItNow.
int CItemDlg::BidKindOf(int mode, bool snipeChecked, bool instantChecked, const CAuctionItem* auction) {
  // Buy It Now buys whatever the radios say: with the snipe radio taking
  // over, the button would store a snipe at the Buy It Now price instead.
  if (mode == kModeBuy) return kSnipeBuyItNow;
  int kind = kSnipeNone;
  if (snipeChecked) kind = kSnipeAtBidTime;
  if (instantChecked) kind = kSnipeBidNow;
  if (auction != nullptr && auction->IsFixedPrice() && !IsClosed(auction)) kind = kSnipeBuyItNow;
  return kind;
}

// Uses m_shown, the record on display; PlaceBidAction calls BidKindOf with the record found again
// instead.
int CItemDlg::GetBidKind(int mode) const {
  return BidKindOf(mode, IsDlgButtonChecked(IDC_ITEM_SNIPE) == BST_CHECKED,
                   IsDlgButtonChecked(IDC_ITEM_INSTANT) == BST_CHECKED, m_shown);
}

// A fixed-price auction gives its Buy It Now price, and one that is not open gives its stored max
// bid. An open auction gives its max bid raised to the current minimum. Example: a max bid of 500
// cents with a minimum of 650 gives 650.
int CItemDlg::InitialAmount(CAuctionItem* auction) {
  if (auction->IsFixedPrice()) return auction->BuyItNowPrice;
  if (!IsOpen(auction)) return auction->MaxBid;
  const int minimum = auction->GetMinimumBid(1);
  return auction->MaxBid > minimum ? auction->MaxBid : minimum;
}

// Window-free check: it returns the first failing rule in this order (amount too large, amount
// below the minimum, no user, no password, no re-entry, mismatch) and disables OK whenever a code
// is set. Live and classified listings disable OK without any message.
CItemDlg::Validation CItemDlg::Validate(CAuctionItem* auction, const Inputs& in) {
  Validation v;
  if (auction == nullptr) {
    v.okEnabled = false;
    return v;
  }
  // The amount rules apply only to an open auction that offers a bid form, and never to
  // fixed-price listings; the account rules apply in every case.
  const bool biddable = IsOpen(auction) && (auction->ActionFlags & kActionBidForm) != 0;
  v.okEnabled = true;
  if (auction->ListingKind == kListingLive || auction->ListingKind == kListingClassified) {
    v.okEnabled = false;
    return v;
  }
  const int minimum = auction->GetMinimumBid(1);
  if (biddable && in.amountTooLarge && !auction->IsFixedPrice()) {
    // Never a wrapped or cut amount in place of the one typed.
    v.code = 1017;
    v.message = Red((std::string("My max bid: Please enter at most ") + LargestAmountText()).c_str());
  } else if (biddable && (minimum == 0 || in.amount < minimum) && !auction->IsFixedPrice()) {
    char text[160];
    SafeFormat(text, sizeof(text), "My max bid: Please enter %.02f or more", CentsToAmount(minimum));
    v.code = 1017;
    v.message = Red(text);
  } else if (in.user.empty()) {
    v.code = 1150;
    v.message = Red("Please enter \"eBay ID\"");
  } else if (in.password.empty()) {
    v.code = 1166;
    v.message = Red("Please enter \"eBay Password\"");
  } else if (in.reenter.empty()) {
    v.code = 1170;
    v.message = Red("Re-enter Password");
  } else if (in.password != in.reenter) {
    v.code = 777;
    v.message = Red("Passwords do not match");
  }
  if (v.code != 0) v.okEnabled = false;
  return v;
}

// The :: prefix calls the global reader, not this member of the same name; tooLarge lets callers
// refuse an out-of-range amount instead of using the cents.
int CItemDlg::ReadAmountCents(bool* tooLarge) {
  int cents = 0;
  const int read = ::ReadAmountCents(m_amount.GetValueText().c_str(), &cents);
  if (tooLarge != nullptr) *tooLarge = read == kAmountTooLarge;
  return cents;
}

// Returns false because the focus is set by hand to the amount field; a true return would let the
// dialog focus its first control instead.
bool CItemDlg::OnInitDialog() {
  CAuctionInfoDlg::OnInitDialog();
  ShowSizeGrip(FALSE);
  m_amount.Subclass(GetDlgItem(IDC_ITEM_AMOUNT));
  m_message.SubclassDlgItem(m_hWnd, IDC_ITEM_MESSAGE);
  m_message.SetBkColour(::GetSysColor(COLOR_BTNFACE));
  ::SendDlgItemMessageA(m_hWnd, IDC_ITEM_PASSWORD, EM_LIMITTEXT, 127, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_ITEM_REENTER, EM_LIMITTEXT, 127, 0);
  static const char* const kTips[] = {"Previous",          "Next",  "Cancel pending bid",
                                      "Open auction page", nullptr, "Conditional Bid",
                                      "Delete item"};
  for (size_t i = 0; i < m_imageButtons.size(); ++i) {
    m_imageButtons[i].SubclassDlgItem(m_hWnd, kImageButtonIds[i]);
    // The one null tip, for the PayPal button, is loaded from the string resources.
    const std::string tip = kTips[i] != nullptr ? kTips[i] : LoadResourceText(IDS_ITEM_PAYPAL);
    m_imageButtons[i].SetTooltipText(tip.c_str());
    if (kImageButtonIcons[i] != 0) m_imageButtons[i].SetIcon(kImageButtonIcons[i]);
  }
  CAuctionInfoDlg::Button(IDC_INFO_EDIT_NOTES).SetTooltipText("Edit current notes");
  FillAccountCombo(GetDlgItem(IDC_ITEM_ACCOUNT), nullptr, 1);

  std::vector<CAuctionItem*> auctions;
  // The stashed selection is moved out, and m_shown and m_shownLast are cleared before the base
  // dialog takes the selection.
  auctions.swap(m_pending);
  m_selection.clear();
  m_shown = m_shownLast = nullptr;
  CAuctionInfoDlg::SetSelection(auctions);
  RefreshSelection();
  ::SetFocus(m_amount.m_hWnd);
  return false;
}

// Copies the time field by field into a SYSTEMTIME, with the weekday and milliseconds left at
// zero, and sets that value in both the date picker and the time picker.
void CItemDlg::ShowBidTime(const CTime& time) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(time.GetYear());
  st.wMonth = static_cast<WORD>(time.GetMonth());
  st.wDay = static_cast<WORD>(time.GetDay());
  st.wHour = static_cast<WORD>(time.GetHour());
  st.wMinute = static_cast<WORD>(time.GetMinute());
  st.wSecond = static_cast<WORD>(time.GetSecond());
  for (int id : {IDC_ITEM_BID_DATE, IDC_ITEM_BID_TIME})
    ::SendDlgItemMessageA(m_hWnd, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// A non-zero reset also reloads the web-snipe box, the quantity and the account; without it those
// keep what the user entered. Everything else, the amount included, is reloaded on each call.
void CItemDlg::FillBidFields(int reset) {
  CAuctionItem* auction = m_shown;
  if (auction == nullptr || m_hWnd == nullptr) return;
  char text[256];
  SafeFormat(text, sizeof(text), "Item # %s", auction->ItemNumber);
  ::SetWindowTextA(m_hWnd, text);
  const std::string symbol = ShortSymbol(auction);
  SafeFormat(text, sizeof(text), "My max bid (%s):", symbol.c_str());
  SetDlgItemText(IDC_ITEM_AMOUNT_CAPTION, text);
  if (auction->IsFixedPrice())
    SafeFormat(text, sizeof(text), "Fixed price: %s%.2f", symbol.c_str(),
               CentsToAmount(auction->CurrentPrice));
  else
    SafeFormat(text, sizeof(text), "Min bid: %s%.2f", symbol.c_str(),
               CentsToAmount(auction->GetMinimumBid(1)));
  SetDlgItemText(IDC_ITEM_MINIMUM, text);
  m_amount.SetAmountCents(InitialAmount(auction));
  ::ShowWindow(GetDlgItem(IDC_ITEM_PAYPAL), auction->IsPayPalAccepted() ? SW_SHOW : SW_HIDE);

  if (reset) {
    CheckDlgButton(IDC_ITEM_WEB_SNIPE,
                   (auction->ItemFlags & kItemWebSnipePending) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_ITEM_QUANTITY, auction->BidQuantity);
    ShowAuctionAccount();
  }

  // An open auction that is not fixed price always starts on the snipe radio, whatever kind it
  // stored; the stored kind shows only when the auction is not open.
  int kind = auction->IsFixedPrice() ? kSnipeBuyItNow : auction->SnipeKind;
  if (!auction->IsFixedPrice() && IsOpen(auction)) kind = kSnipeAtBidTime;
  const int spine = GetAppSettings().SpineTime;
  // A lead of 0 on the record means the global spine time. Example: a lead of 75 shows 1 minute
  // and 15 seconds.
  const int lead = auction->LeadSeconds != 0 ? auction->LeadSeconds : spine;
  SetDlgItemInt(IDC_ITEM_MINUTES, lead / 60);
  SetDlgItemInt(IDC_ITEM_SECONDS, lead % 60);
  const CTime bidTime = auction->GetBidTime();
  // A record without a set bid time shows its end time less the spine time in seconds.
  ShowBidTime(IsTimeSet(bidTime) ? bidTime : auction->EndTime - CTimeSpan(spine));
  CheckDlgButton(IDC_ITEM_SNIPE, kind == kSnipeAtBidTime ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ITEM_INSTANT, kind == kSnipeBidNow ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ITEM_WATCH, BST_UNCHECKED);
  ValidateInputs();
  UpdateTotal();
}

// Only a positive shipping cost is added, so 0 and the negative special codes add nothing.
// Example: 1250 cents typed with 499 shipping shows a total of 17.49.
void CItemDlg::UpdateTotal() {
  if (m_shown == nullptr || m_hWnd == nullptr) return;
  bool tooLarge = false;
  int total = ReadAmountCents(&tooLarge);
  if (tooLarge) {
    // No sum of an amount that is refused: the shipping alone is no total.
    SetDlgItemText(IDC_ITEM_TOTAL, "Total: refused");
    return;
  }
  if (m_shown->ShippingCost > 0) total = AddCents(total, m_shown->ShippingCost);
  char text[128];
  SafeFormat(text, sizeof(text), "Total: %s%.2f", DisplaySymbol(m_shown), CentsToAmount(total));
  SetDlgItemText(IDC_ITEM_TOTAL, text);
}

// Enables and shows the action controls from the record's state and action flags, then runs
// Validate on the current field texts. It runs after each edit and returns the failing code, or 0
// when everything passes or nothing is shown.
int CItemDlg::ValidateInputs() {
  CAuctionItem* auction = m_shown;
  if (auction == nullptr || m_hWnd == nullptr) return 0;
  const bool open = IsOpen(auction);
  const bool biddable = open && (auction->ActionFlags & kActionBidForm) != 0;
  for (int id : {IDC_ITEM_SNIPE, IDC_ITEM_INSTANT, IDC_ITEM_AMOUNT}) ::EnableWindow(GetDlgItem(id), biddable);
  ::EnableWindow(GetDlgItem(IDC_ITEM_QUANTITY), open && auction->Quantity >= 2);
  ::ShowWindow(GetDlgItem(IDOK), biddable ? SW_SHOW : SW_HIDE);
  ::ShowWindow(GetDlgItem(IDC_ITEM_BUY_IT_NOW),
               open && (auction->ActionFlags & kActionBuyItNow) ? SW_SHOW : SW_HIDE);
  ::ShowWindow(GetDlgItem(IDC_ITEM_BEST_OFFER),
               open && (auction->ActionFlags & kActionBestOffer) ? SW_SHOW : SW_HIDE);
  ::ShowWindow(GetDlgItem(IDC_INFO_CONDITION_SHOWN), auction->ConditionType != 0 ? SW_SHOW : SW_HIDE);

  Inputs in;
  in.amount = ReadAmountCents(&in.amountTooLarge);
  in.user = GetDlgItemString(IDC_ITEM_ACCOUNT, 255);
  in.password = GetDlgItemString(IDC_ITEM_PASSWORD, 127);
  in.reenter = GetDlgItemString(IDC_ITEM_REENTER, 127);
  const Validation v = Validate(auction, in);
  ::EnableWindow(GetDlgItem(IDOK), v.okEnabled);
  m_errorText = v.message;
  m_message.SetHtmlText(v.message.c_str());
  ::ShowWindow(m_message.m_hWnd, v.code != 0 ? SW_SHOW : SW_HIDE);
  ::EnableWindow(GetDlgItem(IDC_ITEM_CANCEL_BID), auction->HasActiveBid());
  return v.code;
}

// Tells the user the bid was not stored, with the text GoneAuctionsText gives for this number and
// answer.
void CItemDlg::TellNotStored(const std::string& number, int answer) {
  Ask(m_hWnd, GoneAuctionsText({number}, answer), "Place Bid", MB_OK | MB_ICONWARNING);
}

// Leaves the dialog open but inert: the message replaces any validation text, and OK, Buy It Now,
// Best Offer and bid cancelling are switched off.
void CItemDlg::OnShownAuctionGone(const std::string& number) {
  if (m_hWnd == nullptr) return;
  m_errorText = Red(("This auction is no longer in the list: " + number).c_str());
  m_message.SetHtmlText(m_errorText.c_str());
  ::ShowWindow(m_message.m_hWnd, SW_SHOW);
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  for (int id : {IDC_ITEM_BUY_IT_NOW, IDC_ITEM_BEST_OFFER}) ::ShowWindow(GetDlgItem(id), SW_HIDE);
  ::EnableWindow(GetDlgItem(IDC_ITEM_CANCEL_BID), FALSE);
}

int CItemDlg::PlaceBidAction(int mode) {
  // The bid goes to the auction of the number the dialog shows, found again
  // now. The checks and questions below let the UI thread's messages run
  // (and with them the notice of an auction that leaves): the record is
  // held for the call, and stored into only if the number still names it.
  const std::string number = m_shownNumber;
  // A dialog that shows no auction does nothing; kStayOpen tells both callers not to end the
  // dialog.
  if (number.empty()) return kStayOpen;
  CAuctionList& list = GetAuctionList();
  CAuctionHold hold(list);
  CAuctionItem* auction = nullptr;
  const int found = WithAuction(number.c_str(), kLookupCollection, [&](CAuctionItem& a) { auction = &a; });
  if (found != kAuctionFound) {
    TellNotStored(number, found);
    return kStayOpen;
  }
  const std::string user = GetDlgItemString(IDC_ITEM_ACCOUNT, 255);
  const std::string password = GetDlgItemString(IDC_ITEM_PASSWORD, 127);
  // The kind is worked out from the record found again, so a listing that became fixed price
  // meanwhile is sent as Buy It Now.
  const int kind = BidKindOf(mode, IsDlgButtonChecked(IDC_ITEM_SNIPE) == BST_CHECKED,
                             IsDlgButtonChecked(IDC_ITEM_INSTANT) == BST_CHECKED, auction);
  const int minutes = GetDlgItemInt(IDC_ITEM_MINUTES);
  const int seconds = GetDlgItemInt(IDC_ITEM_SECONDS);
  const int webSnipe = IsDlgButtonChecked(IDC_ITEM_WEB_SNIPE) == BST_CHECKED ? 1 : 0;
  const int quantity = GetDlgItemInt(IDC_ITEM_QUANTITY);
  bool tooLarge = false;
  // Buy It Now ignores the typed amount and uses the record's Buy It Now price, so tooLarge stays
  // false in that mode.
  const int amount = mode == kModeBid ? ReadAmountCents(&tooLarge) : auction->BuyItNowPrice;
  if (tooLarge) {
    // Refused as the field's check says; nothing is stored.
    ValidateInputs();
    return kStayOpen;
  }
  // Example: 2 minutes and 5 seconds give a lead of 125 seconds.
  const int lead = seconds + 60 * minutes;
  const std::string symbol = ShortSymbol(auction);

  char text[2048];
  // Each refusal returns kStayOpen, with the focus or a message on the field at fault; only
  // kBidCheckOk and an accepted group-limit note go on.
  switch (list.CheckBid(auction, kind, amount, lead, 1, webSnipe, m_hWnd)) {
    case kBidCheckOk: break;
    case kBidCheckGroupLimit:
      // Any answer but Yes to the group-limit note clears the record's snipe, but only if the
      // number still names the same record.
      if (Ask(m_hWnd, LoadResourceText(IDS_ITEM_GROUP_LIMIT_NOTE), "Place Bid", MB_YESNO | MB_ICONQUESTION) !=
          IDYES) {
        // The accounts before lock #1, which the look-up holds.
        const OwnAccounts own = ReadOwnAccounts();
        WithAuction(number.c_str(), kLookupCollection, [&](CAuctionItem& still) {
          // A different record now listed under the same number is left alone.
          if (&still != auction) return;
          CObjectList one(auction, false);
          list.ClearSnipes(one, 1, &own);
        });
        return kStayOpen;
      }
      break;
    case kBidCheckBelowMinimum:
      ::SetFocus(m_amount.m_hWnd);
      SafeFormat(text, sizeof(text), "Unable to place a bid\nPlease enter (%s) %.2f or above ",
                 symbol.c_str(), CentsToAmount(auction->GetMinimumBid(1)));
      ShowBalloon(text, m_hWnd, IDC_ITEM_AMOUNT, 0);
      return kStayOpen;
    case kBidCheckTooLate:
      ::SetFocus(GetDlgItem(IDC_ITEM_MINUTES));
      ShowBalloon("Expired or unrecognized bid date\nUnable to place a bid", m_hWnd, IDC_ITEM_MINUTES, 0);
      return kStayOpen;
    case kBidCheckNoWebSnipeLogin:
      Ask(m_hWnd, "Please enter the web snipe user name and password before placing a web snipe.",
          "Web Snipe Beta", MB_OK | MB_ICONWARNING);
      return kStayOpen;
    // Any other answer keeps the dialog open without a message.
    default: return kStayOpen;
  }

  char quantityText[64] = "";
  // The quantity text comes from the stored BidQuantity, not from the quantity field read above.
  if (auction->BidQuantity > 1)
    SafeFormat(quantityText, sizeof(quantityText), ", quantity %d ", auction->BidQuantity);

  if (mode == kModeBuy) {
    // An immediate-payment item is never stored as a bid: after a Yes, the confirmation address is
    // opened, and the dialog stays open either way.
    if (auction->IsImmediatePayment()) {
      SafeFormat(text, sizeof(text),
                 "This auction requires immediate payment.\r\nWould you like to continue?\r\n%s %s \r\nPrice "
                 "%s%.2f ?",
                 auction->ItemNumber, auction->Title, symbol.c_str(), CentsToAmount(auction->CurrentPrice));
      if (Ask(m_hWnd, text, "Buy It Now", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        char address[1024];
        SafeFormat(address, sizeof(address),
                   "%s?MfcISAPICommand=BinConfirm&fb=1&item=%s&price=%.2f&quantity=%d",
                   IsapiAddress().c_str(), auction->ItemNumber, CentsToAmount(auction->BuyItNowPrice),
                   auction->BidQuantity);
        OpenInfoAddress(address);
      }
      return kStayOpen;
    }
    SafeFormat(text, sizeof(text), "Are you sure you want to buy this item:\r\n%s %s \r\nPrice %s%.2f %s ?",
               auction->ItemNumber, auction->Title, symbol.c_str(), CentsToAmount(auction->BuyItNowPrice),
               quantityText);
    if (Ask(m_hWnd, text, "Buy It Now", MB_YESNO | MB_ICONQUESTION) != IDYES) return kStayOpen;
  } else {
    const bool instant = kind == kSnipeBidNow;
    // An instant bid is always confirmed; a snipe is confirmed only when ConfirmBid is set.
    if (instant || GetAppSettings().ConfirmBid != 0) {
      SafeFormat(text, sizeof(text), "%s\r\n%s %s \r\nBid %s%.2f %s ?",
                 instant ? "Are you sure you want to place an instant bid on this item"
                         : "Are you sure you want to place a snipe bid on this item:",
                 auction->ItemNumber, auction->Title, symbol.c_str(), CentsToAmount(amount), quantityText);
      if (Ask(m_hWnd, text, "Place Bid", MB_YESNO | MB_ICONQUESTION) != IDYES) return kStayOpen;
    }
    // Sign-in is tested only for bids, never for Buy It Now; a stop answer keeps the dialog open
    // with nothing stored.
    if (TestSignIn(m_hWnd, auction, user.c_str(), password.c_str()) != 0) return kStayOpen;
  }

  // Stored under lock #1 into the record the number still names, if it is
  // the one checked and asked about.
  int stored = CAuctionList::kPlaceBidLockFailed;
  bool same = false;
  // Read before the look-up, in the same order as in the group-limit branch.
  const OwnAccounts own = ReadOwnAccounts();
  const int still = WithAuction(number.c_str(), kLookupCollection, [&](CAuctionItem& named) {
    same = &named == auction;
    if (!same) return;
    // The web-snipe value is passed only for a bid; Buy It Now always passes 0.
    stored =
        list.PlacePendingBid(auction, kind, mode, kItemDialogSource, amount, quantity, lead, user.c_str(),
                             password.c_str(), nullptr, 1, 0, mode == kModeBid ? webSnipe : 0, &own);
  });
  // A number that now names another record counts as gone: the user is told, and nothing was
  // stored.
  if (still == kAuctionGone || (still == kAuctionFound && !same)) {
    TellNotStored(number, kAuctionGone);
    return kStayOpen;
  }
  if (stored == CAuctionList::kPlaceBidLockFailed) {
    // A bid that was not stored is never reported as placed.
    SafeFormat(text, sizeof(text),
               "The bid on %s %s could not be stored: the auction is in use. Please try again.",
               auction->ItemNumber, auction->Title);
    Ask(m_hWnd, text, "Place Bid", MB_OK | MB_ICONWARNING);
    return kStayOpen;
  }
  // 0 lets OnOK and the Buy It Now command end the dialog with IDOK.
  return 0;
}

void CItemDlg::OnOK() {
  // Enter reaches OK even while it is hidden or disabled.
  HWND ok = GetDlgItem(IDOK);
  if (!::IsWindowEnabled(ok) || (::GetWindowLongA(ok, GWL_STYLE) & WS_VISIBLE) == 0) return;
  // The web-snipe note only informs: the bid goes on after it whatever the answer.
  if (IsDlgButtonChecked(IDC_ITEM_WEB_SNIPE) == BST_CHECKED)
    Ask(m_hWnd,
        "Note that web snipes will not consider any local conditions, or bid group winning limits before "
        "bidding!",
        "Web Snipe Beta", MB_OK | MB_ICONINFORMATION);
  if (PlaceBidAction(kModeBid) == 0) EndDialog(IDOK);
}

void CItemDlg::OnAccountSelected() {
  // The account is copied by the name of the chosen entry (it may have been
  // deleted meanwhile), and written into the auction the number names. The
  // empty entry stores empty values (the default account bids).
  HWND combo = GetDlgItem(IDC_ITEM_ACCOUNT);
  CEbayAccount account;
  const std::string name = SelectedAccountName(combo);
  if (!name.empty()) {
    const int found = CopySelectedAccount(combo, &account);
    if (found != CAppSettings::kAccountFound) {
      // Nothing is changed, no field emptied: the auction keeps its account
      // and the fields show it again once the combo has taken the choice.
      Ask(m_hWnd, AccountNotCopiedText(found, name), "Place Bid", MB_OK | MB_ICONWARNING);
      ::PostMessageA(m_hWnd, kShowAuctionAccount, 0, 0);
      return;
    }
  }
  const char* user = account.UserName;
  const char* password = account.Password;
  ::SetWindowTextA(combo, user);
  SetDlgItemText(IDC_ITEM_PASSWORD, password);
  SetDlgItemText(IDC_ITEM_REENTER, password);
  // When no auction is shown, only the fields change.
  if (!m_shownNumber.empty()) {
    const int answer = WithAuctionOrLog(m_shownNumber.c_str(), kLookupCollection, "set its account",
                                        [&](CAuctionItem& auction) {
                                          auction.SetBidUserId(user, 0);
                                          CopyItemText(auction.BidPassword, password);
                                        });
    // A gone auction puts the dialog in its inert state; a busy list restores the fields from the
    // record through the posted message.
    if (answer == kAuctionGone) {
      OnShownAuctionGone(m_shownNumber);
      return;
    }
    if (answer == kAuctionLockFailed) {
      Ask(m_hWnd,
          "The auction is in use by another task just now: its account was not changed. Please try again.",
          "Place Bid", MB_OK | MB_ICONWARNING);
      ::PostMessageA(m_hWnd, kShowAuctionAccount, 0, 0);
      return;
    }
  }
  ValidateInputs();
}

// A record without a bid account shows the account that matches its high bidder; failing that, the
// account FindAccount returns for a null name and 1; failing that, empty fields. A record with its
// own account shows its user and password. The combo's selection is cleared first so that the text
// stands alone.
void CItemDlg::ShowAuctionAccount() {
  CAuctionItem* auction = m_shown;
  if (auction == nullptr || m_hWnd == nullptr) return;
  HWND combo = GetDlgItem(IDC_ITEM_ACCOUNT);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (auction->BidUserId[0] == '\0') {
    // The account list changes only on this thread: read here as it stands.
    const CUiAccounts accounts = GetAppSettings().ReadAccountsOnUiThread();
    const CEbayAccount* account = accounts.FindAccount(auction->HighBidder, 0, nullptr);
    if (account == nullptr) account = accounts.FindAccount(nullptr, 1, nullptr);
    ::SetWindowTextA(combo, account != nullptr ? account->UserName : "");
    SetDlgItemText(IDC_ITEM_PASSWORD, account != nullptr ? account->Password : "");
    SetDlgItemText(IDC_ITEM_REENTER, account != nullptr ? account->Password : "");
  } else {
    ::SetWindowTextA(combo, auction->BidUserId);
    SetDlgItemText(IDC_ITEM_PASSWORD, auction->BidPassword);
    SetDlgItemText(IDC_ITEM_REENTER, auction->BidPassword);
  }
}

// The posted kShowAuctionAccount reloads the account from the record and revalidates, after an
// account change that failed.
bool CItemDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kShowAuctionAccount) {
    ShowAuctionAccount();
    ValidateInputs();
    *result = 0;
    return true;
  }
  return CAuctionInfoDlg::OnMessage(msg, wp, lp, result);
}

// Asks the grid synchronously for the next (1) or previous (0) auction; a null answer changes
// nothing. The pressed button is disabled when the grid returns the auction already shown, and the
// other button is enabled.
void CItemDlg::ShowNeighbour(int next, int pressedId) {
  CUiMessage message;
  auto* auction = reinterpret_cast<CAuctionItem*>(
      SendUiMessage(&message, GetGridWindow(), kGridNeighbour, reinterpret_cast<void*>(next ? 1 : 0), 0));
  if (auction == nullptr) return;
  const int otherId = pressedId == IDC_ITEM_NEXT ? IDC_ITEM_PREVIOUS : IDC_ITEM_NEXT;
  ::EnableWindow(GetDlgItem(pressedId), auction != m_shown);
  ::EnableWindow(GetDlgItem(otherId), TRUE);
  CAuctionInfoDlg::SetSelection({auction});
  RefreshSelection();
}

// Sets only the minutes field, to the time left less two minutes. Example: 600 seconds left give
// (600 - 120) / 60 = 8 minutes; the seconds field is untouched.
void CItemDlg::SetShortLead() {
  if (m_shown == nullptr) return;
  long long left = 0;
  CEbayClock& clock = GetEbayClock();
  if (clock.Lock()) {
    clock.GetTimeLeftSeconds(m_shown->EndTime, &left);
    clock.Unlock();
  }
  SetDlgItemInt(IDC_ITEM_MINUTES, static_cast<int>((left - 120) / 60));
}

void CItemDlg::CancelShownBid() {
  if (m_shownNumber.empty()) return;
  // The grid's code 67 takes a list of auctions. The shown one is found
  // again by its number and handed over while lock #1 is held, so it cannot
  // go away during the (same-thread) call.
  const int answer = WithAuctionOrLog(
      m_shownNumber.c_str(), kLookupCollection, "cancel the bid", [&](CAuctionItem& auction) {
        CObjectList items(false);
        items.Add(&auction);
        ::SendMessageA(GetGridWindow(), WM_GRID_COMMAND, kGridCancelBid, reinterpret_cast<LPARAM>(&items));
      });
  // The detail text and the fields are refreshed only when the dialog's selection still checks out
  // and the shown auction was found.
  if (RecheckSelection() != kAuctionFound || answer != kAuctionFound) return;
  BuildAuctionDetailText(1);
  ValidateInputs();
}

void CItemDlg::DeleteShownAuction() {
  if (m_shownNumber.empty()) return;
  // The auction this dialog shows, by its number: the grid's selection may
  // be another one (the dialog opened from an alert line).
  const std::string number = m_shownNumber;
  const LRESULT done =
      ::SendMessageA(GetGridWindow(), WM_GRID_COMMAND, kGridDelete, reinterpret_cast<LPARAM>(number.c_str()));
  // A zero answer from the grid is not yet taken as a failure: the record is looked up, deleted
  // ones included, and a deleted state or a record no longer found still counts as deleted.
  bool deleted = done != 0;
  if (!deleted) {
    const int answer = WithAuction(number.c_str(), kLookupWithDeleted,
                                   [&](CAuctionItem& auction) { deleted = IsDeletedState(auction.State); });
    if (answer == kAuctionGone) deleted = true;
  }
  // The dialog closes only once the shown auction is deleted or gone.
  if (deleted) EndDialog(IDCANCEL);
}

// Handles the dialog's own buttons and field notifications and passes everything else to the base
// dialog; text edits rerun ValidateInputs so that OK follows the fields.
bool CItemDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_ITEM_BUY_IT_NOW:
      if (PlaceBidAction(kModeBuy) == 0) EndDialog(IDOK);
      return true;
    case IDC_ITEM_BEST_OFFER:
      if (m_shown != nullptr) {
        char address[1024];
        // The Best Offer page is opened by its address with the shown item number; nothing is
        // stored.
        SafeFormat(address, sizeof(address), "%s?MakeBestOffer&rev=7&itemId=%s", IsapiAddress().c_str(),
                   m_shown->ItemNumber);
        OpenInfoAddress(address);
      }
      return true;
    case IDC_ITEM_PREVIOUS: ShowNeighbour(0, id); return true;
    case IDC_ITEM_NEXT: ShowNeighbour(1, id); return true;
    case IDC_ITEM_CANCEL_BID: CancelShownBid(); return true;
    case IDC_ITEM_DELETE: DeleteShownAuction(); return true;
    case IDC_ITEM_OPEN: {
      CAuctionGridCtrl* grid = GetAuctionGrid();
      HWND main = grid != nullptr ? grid->GetNotifyWindow() : nullptr;
      // The grid's notify window receives the open-auction command; with no grid, nothing happens.
      if (main != nullptr) ::SendMessageA(main, WM_COMMAND, kCmdOpenAuction, 0);
      return true;
    }
    case IDC_ITEM_CONDITION:
      if (m_shown != nullptr) {
        // Modal over this dialog; the condition label is refreshed after it closes, whatever the
        // answer.
        CConditionalBidDlg dialog(m_shown, m_hWnd);
        dialog.DoModal();
        ShowConditionText();
      }
      return true;
    case IDC_ITEM_SHORT_TIME: SetShortLead(); return true;
    case IDC_ITEM_ACCOUNT:
      if (code == CBN_SELCHANGE) {
        OnAccountSelected();
      } else if (code == CBN_EDITCHANGE) {
        SetDlgItemText(IDC_ITEM_PASSWORD, "");
        SetDlgItemText(IDC_ITEM_REENTER, "");
        ValidateInputs();
      }
      return true;
    case IDC_ITEM_AMOUNT:
      if (code == EN_CHANGE) {
        ValidateInputs();
        UpdateTotal();
      }
      return true;
    case IDC_ITEM_PASSWORD:
    case IDC_ITEM_REENTER:
      if (code == EN_CHANGE) ValidateInputs();
      return true;
    case IDC_ITEM_SNIPE:
    case IDC_ITEM_INSTANT:
      if (code == BN_CLICKED) ValidateInputs();
      return true;
    default: break;
  }
  return CAuctionInfoDlg::OnCommand(id, code, ctrl);
}
