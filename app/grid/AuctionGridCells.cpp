/*
 * Fills grid cells, their tooltips and their second lines from an auction's fields.
 * GetAuctionCellText first picks colours from the settings' row-state colour table. A per-column
 * switch then writes either straight into the cell text or into a side buffer, which is copied in
 * only when the text is still empty, and alert highlights are marked last. GetAuctionCellTip
 * starts every tip with a default text, and each column replaces it or appends to it, with the hit
 * flags choosing between a cell's image and text. All text is bounded by kGridTextSize.
 */
#include "app/grid/AuctionGridCells.h"

#include <cstdio>
#include <cstring>

#include "app/grid/GridColumns.h"
#include "app/grid/GridStrings.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionTexts.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "auctions/GroupSummary.h"
#include "base/ObjectList.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "controls/grid/GridItemInfo.h"
#include "settings/AppSettings.h"
#include "settings/ItemFlag.h"
#include "site/Currency.h"
#include "site/DateText.h"
#include "site/EbayClock.h"
#include "site/MoneyText.h"

namespace {

// lstrcpynA copies at most size-1 characters and always terminates the copy; a null source becomes
// the empty string.
void SafeCopy(char* buffer, const char* text, size_t size) {
  ::lstrcpynA(buffer, text != nullptr ? text : "", static_cast<int>(size));
}

// Grid image list indices.
enum : int {
  // Positions in the grid's image list, so they must follow that list's order.
  kImageNotes = 33,
  kImageBidderUnknown = 25,
  kImageWarning = 26,
  kImagePayPal = 50,
  kImageReserveNotMet = 70,
  kImageWebPending = 81,
  kImageWebSyncNeeded = 83,
};

// Maps an alert kind to the one column whose cell shows it (title, high bid or quantity); any
// other pair shows nothing. For example, kind 9 lights only the quantity column, and kind 4 only
// the high bid.
bool AlertBelongsTo(int kind, int columnId) {
  switch (columnId) {
    case kColTitle:
      return kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8 || kind == 12;
    case kColHighBid: return kind == 4 || kind == 5 || kind == 10 || kind == 13;
    case kColQuantity: return kind == 9;
    default: return false;
  }
}

// A PendingAlert of 0 means no alert; only a nonzero kind that maps to this column counts.
bool HasColumnAlert(const CAuctionItem* auction, int columnId) {
  return auction->PendingAlert != 0 && AlertBelongsTo(auction->PendingAlert, columnId);
}

void SetText(CGridItemInfo* info, const char* text) {
  info->SetText(text != nullptr ? text : "");
}

// With no currency or no display symbol the prefix is empty, so the amount prints without a
// symbol.
const char* Symbol(const CAuctionItem* auction) {
  return auction->Currency != nullptr && auction->Currency->DisplaySymbol != nullptr
             ? auction->Currency->DisplaySymbol
             : "";
}

void Amount(int columnId, const CAuctionItem* auction, char* buffer, int size) {
  ItemAmounts amounts;
  auction->GetAmounts(&amounts);
  FormatItemAmount(columnId, amounts, buffer, size, 0);
}

// Appends within kGridTextSize, so every buffer passed here must be at least that large.
void Append(char* text, const char* more) {
  SafeAppend(text, more, kGridTextSize);
}

// "Approx: ..." of an amount in the display currency, then its total.
void AmountTip(CAuctionItem* auction, int cents, char* text) {
  // The "Approx" line is written only when a display currency row exists and the conversion
  // succeeds. Callers clear text first, because in the other case nothing overwrites what it held.
  std::string converted;
  if (GetAppSettings().FormatConvertedAmount(converted, cents, auction->Currency,
                                             GetAppSettings().GetDisplayCurrencyRow()) != 0 &&
      GetAppSettings().GetDisplayCurrencyRow() != nullptr)
    SafeFormat(text, kGridTextSize, "Approx: %s", converted.c_str());
  char total[kGridTextSize] = "";
  FormatItemTotal(auction, total, sizeof(total), cents, 0);
  if (total[0] != '\0') {
    // A line break goes only between two lines, so a lone total starts the tip.
    if (text[0] != '\0') Append(text, "\r\n");
    Append(text, total);
  }
}

}  // namespace

// Returns 0 and leaves info untouched for a null auction or an unknown column; otherwise it
// returns 1.
int GetAuctionCellText(CAuctionItem* auction, int columnId, const CGridColumnSet& columns,
                       CGridItemInfo* info) {
  const GridColumnDef* def = FindColumnDef(columnId);
  if (auction == nullptr || def == nullptr) return 0;
  info->mask |= GIF_TEXT | GIF_TIP;
  const CGridColumn* master = columns.FindMasterColumn(columnId);
  // Bold follows the column's master entry, and a column without one is not bold.
  info->bold = master != nullptr ? master->Bold : 0;
  // Align 1 is right, 2 is centre, and any other value is left.
  info->textFormat = def->Align == 1 ? DT_RIGHT : def->Align == 2 ? DT_CENTER : DT_LEFT;
  const CAppSettings& settings = GetAppSettings();
  // A newly added auction takes the colour row of 0x400 whatever its state, and any other auction
  // takes its plain state's row. When that row is missing the open state's row is used; when that
  // too is missing the cell keeps its default colours.
  int colourState = (auction->StatusFlags & kStatusNewlyAdded) ? 0x400 : PlainState(auction->State);
  int row = FindGridColorIndex(colourState);
  if (row < 0) row = FindGridColorIndex(kStateOpen);
  if (row >= 0) {
    info->mask |= GIF_TEXTCOLOR | GIF_BKCOLOR;
    info->textColor = settings.GridColors[row].Text;
    info->bkColor = settings.GridColors[row].Background;
  }
  // side holds text built for the cell and is copied into info->text only when a case left that
  // empty, so cases that write info->text directly win.
  char side[kGridTextSize] = "";
  const int state = PlainState(auction->State);
  switch (columnId) {
    case kColPicture:
      // The picture column's text is the picture file name that the settings give, and GIF_PICTURE
      // has the grid draw it as a picture.
      settings.GetItemPictureFile(side, sizeof(side), auction->ItemNumber, auction->PictureUrl);
      SetText(info, side);
      info->mask |= GIF_PICTURE;
      break;
    case kColItemNumber:
      SetText(info, auction->ItemNumber);
      // The state icon is the base image. A pending web snipe adds an overlay, and a needed web
      // sync replaces the icon, but only while the auction is pending or its user is the high
      // bidder.
      info->image = GetItemStateIcon(auction, 1);
      info->mask |= GIF_IMAGE;
      if (auction->ItemFlags & kItemWebSnipePending) {
        info->overlay = kImageWebPending;
        info->mask |= GIF_OVERLAY;
      }
      if ((auction->ItemFlags & kItemWebSyncNeeded) && (state == kStatePending || state == kStateHighBidder))
        info->image = kImageWebSyncNeeded;
      break;
    case kColFlag:
      if (const CItemFlag* flag = settings.FindItemFlag(auction->FlagId)) {
        // A negative image index means the flag has no icon, so the cell stays blank.
        if (flag->ImageIndex >= 0) {
          info->image = flag->ImageIndex;
          info->mask |= GIF_IMAGE;
        }
      }
      break;
    case kColTitle:
      SetText(info, auction->Title);
      // The second line is the subtitle, or the notes when there is no subtitle, and textFormat
      // gets the same extra bit the seller column sets with its second line.
      SafeCopy(info->text2, auction->Subtitle[0] != '\0' ? auction->Subtitle : auction->Notes, kGridTextSize);
      info->textFormat |= 0x1000000;
      // The notes icon needs both the option and a non-empty note.
      if (settings.ShowIconWithNotes && auction->Notes[0] != '\0') {
        info->image = kImageNotes;
        info->mask |= GIF_IMAGE;
      }
      break;
    // This and the buy-it-now, item cost and fee columns show nothing for 0 or a negative amount.
    case kColMaxBid:
      if (auction->MaxBid > 0) Amount(columnId, auction, side, sizeof(side));
      break;
    case kColHighBid:
      if (auction->CurrentPrice > 0) Amount(columnId, auction, side, sizeof(side));
      // The warning (spare 1 and the warning image) is set when an open auction's max bid is below
      // the current price, for example 500 against 600 cents, or when the max bid does not reach
      // the minimum. The two flag images below override it, and reserve-not-met wins when both
      // flags are set.
      if ((IsOpenState(state) && auction->MaxBid > 0 && auction->MaxBid < auction->CurrentPrice) ||
          !auction->MaxBidReachesMinimum()) {
        info->spare = 1;
        info->image = kImageWarning;
      }
      if (auction->ItemFlags & kItemHighBidderUnknown) {
        info->image = kImageBidderUnknown;
        info->mask |= GIF_IMAGE;
      }
      if (auction->ItemFlags & kItemReserveNotMet) {
        info->image = kImageReserveNotMet;
        info->mask |= GIF_IMAGE;
      }
      break;
    case kColShipping: FormatShippingCost(auction, side, sizeof(side), 0, 0, 0); break;
    case kColBids: SafeFormat(info->text, kGridTextSize, "%d", auction->BidCount); break;
    case kColQuantity:
      // Quantity 0 shows nothing, and any positive QuantityAvailable adds "+", so a quantity of 3
      // with 2 available shows "3+".
      if (auction->Quantity != 0)
        SafeFormat(info->text, kGridTextSize, "%d%s", auction->Quantity,
                   auction->QuantityAvailable > 0 ? "+" : "");
      break;
    case kColBuyItNow:
      if (auction->BuyItNowPrice > 0) Amount(columnId, auction, side, sizeof(side));
      break;
    case kColPayPal:
      if (auction->IsPayPalAccepted()) {
        info->image = kImagePayPal;
        info->mask |= GIF_IMAGE;
      }
      break;
    case kColTimeLeft: FormatTimeRemaining(auction, info->text, kGridTextSize); break;
    case kColTimeToBid:
      // Time to bid appears only for snipes placed at a bid time, and only once that time is set.
      if (auction->SnipeKind == kSnipeAtBidTime) {
        const CTime bidTime = auction->GetBidTime();
        if (IsTimeSet(bidTime)) GetEbayClock().GetTimeLeftText(info->text, kGridTextSize, bidTime, 0, 0);
      }
      break;
    case kColEndDate: FormatEndDate(auction, info->text, kGridTextSize); break;
    case kColSeller:
      // The cell reads "name (feedback)". SellerPositive is divided by 100 for the second line, so
      // 9875 prints "Feedback: 98.75".
      SafeFormat(side, sizeof(side), "%s (%d)", auction->Seller, auction->SellerFeedback);
      SafeFormat(info->text2, kGridTextSize, "Feedback: %.2f", auction->SellerPositive / 100.0);
      info->textFormat |= 0x1000000;
      break;
    case kColHighBidder:
      SafeCopy(info->text, auction->HighBidder, kGridTextSize);
      // -1 marks an unknown feedback count, which leaves the bracket off.
      if (auction->HighBidderFeedback != -1) {
        char more[32];
        SafeFormat(more, sizeof(more), " (%d)", auction->HighBidderFeedback);
        Append(info->text, more);
      }
      break;
    case kColBidGroup:
      // Groups are read through the UI-thread accessor, so this must run on the UI thread. A group
      // colour of -1 keeps the row's background.
      if (const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(auction->GroupId)) {
        SafeCopy(side, group->Name.c_str(), sizeof(side));
        if (group->ColumnColor != -1) {
          info->bkColor = static_cast<COLORREF>(group->ColumnColor);
          info->mask |= GIF_BKCOLOR;
        }
      }
      break;
    case kColNotes: SafeCopy(info->text, auction->Notes, kGridTextSize); break;
    case kColTotal: Amount(columnId, auction, side, sizeof(side)); break;
    case kColLocation: SafeCopy(info->text, auction->Location, kGridTextSize); break;
    case kColShipsTo: SafeCopy(info->text, auction->ShipsTo, kGridTextSize); break;
    case kColItemCost:
      if (auction->ItemCost > 0) Amount(columnId, auction, side, sizeof(side));
      break;
    case kColEbayFees:
      if (auction->EbayFees > 0) Amount(columnId, auction, side, sizeof(side));
      break;
    case kColProfit:
      // Any nonzero profit shows, losses included.
      if (auction->GetProfit() != 0) Amount(columnId, auction, side, sizeof(side));
      break;
    case kColSnipeId: SafeCopy(info->text, auction->BidUserId, kGridTextSize); break;
    case kColAddedTime: FormatDateTime(auction->AddedTime, 1, info->text, kGridTextSize, "%m %d,%y"); break;
    case kColSold:
      if (auction->SoldCount != 0) SafeFormat(info->text, kGridTextSize, "%d", auction->SoldCount);
      break;
    case kColStartPrice:
      if (auction->StartPrice > 0)
        SafeFormat(info->text, kGridTextSize, "%s%.2f", Symbol(auction), auction->StartPrice / 100.0);
      break;
    default: break;
  }
  // The side buffer fills the cell only when no case wrote the text directly.
  if (info->text[0] == '\0' && side[0] != '\0') SafeCopy(info->text, side, kGridTextSize);
  // The alert highlight is added after the text, only for these columns, and only when the pending
  // alert maps to the column.
  if ((columnId == kColTitle || columnId == kColHighBid || columnId == kColQuantity ||
       columnId == kColSold) &&
      HasColumnAlert(auction, columnId))
    info->extra |= kCellAlertHighlight;
  return 1;
}

// Returns 0 only for a null auction. onImage is the 2 bit of hitFlags, which chooses between the
// image and text parts of a cell below.
int GetAuctionCellTip(CAuctionItem* auction, int columnId, UINT hitFlags, CGridItemInfo* info) {
  if (auction == nullptr) return 0;
  char* text = info->text;
  // Each tip starts as the place-a-bid string. The title's plain tip appends to it, and the other
  // cases overwrite it or clear it first.
  SafeCopy(text, GridString(kStrPlaceABid), kGridTextSize);
  const bool onImage = (hitFlags & 2) != 0;
  switch (columnId) {
    case kColPicture:
    case kColItemNumber:
      // info->image is read as the caller left it. The text part of a cell with an image gives the
      // open-page tip; otherwise the tip is the status.
      if (!onImage && info->image > 0) {
        SafeCopy(text, GridString(kStrOpenAuctionPage), kGridTextSize);
        break;
      }
      FormatItemStatus(auction, text, kGridTextSize, 1);
      if (auction->ItemFlags & kItemImmediatePayment) Append(text, "\nImmediate payment required");
      // The needs-sync line is added only under a pending web snipe.
      if (auction->ItemFlags & kItemWebSnipePending) {
        Append(text, "\nWeb pending");
        if (auction->ItemFlags & kItemWebSyncNeeded) {
          Append(text, "\n");
          Append(text, GridString(kStrNeedsSync));
        }
      }
      // An auction in a bid group gets its group's state counts appended.
      if (auction->GroupId != 0) CountGroupStates(auction->GroupId, text, kGridTextSize, 1, nullptr, nullptr);
      break;
    case kColFlag:
      if (const CItemFlag* flag = GetAppSettings().FindItemFlag(auction->FlagId))
        SafeCopy(text, flag->Name.c_str(), kGridTextSize);
      else
        SafeCopy(text, "Flag item", kGridTextSize);
      break;
    case kColTitle:
      // Precedence is the alert text, then the notes on the image, then the default followed by
      // title and subtitle lines.
      if (HasColumnAlert(auction, columnId)) {
        SafeCopy(text, auction->AlertText.c_str(), kGridTextSize);
      } else if (onImage && auction->Notes[0] != '\0') {
        SafeCopy(text, auction->Notes, kGridTextSize);
      } else {
        Append(text, "\r\n");
        Append(text, auction->Title);
        if (auction->Subtitle[0] != '\0') {
          Append(text, "\r\n");
          Append(text, auction->Subtitle);
        }
      }
      break;
    case kColMaxBid:
      // Cleared because AmountTip writes its first line only when it can convert.
      text[0] = '\0';
      AmountTip(auction, auction->MaxBid, text);
      break;
    case kColHighBid:
      if (HasColumnAlert(auction, columnId)) {
        SafeCopy(text, auction->AlertText.c_str(), kGridTextSize);
      } else if (!onImage) {
        text[0] = '\0';
        AmountTip(auction, auction->CurrentPrice, text);
        // The starting bid is added only when it is set and differs from the current price.
        if (auction->StartPrice > 0 && auction->StartPrice != auction->CurrentPrice) {
          char more[96];
          SafeFormat(more, sizeof(more), "\r\nStarting bid: %s%.2f", Symbol(auction),
                     auction->StartPrice / 100.0);
          Append(text, more);
        }
      } else {
        text[0] = '\0';
        // Reserve-not-met takes precedence over the unknown high bidder, as it does for the cell
        // image.
        if (auction->ItemFlags & kItemReserveNotMet)
          Append(text, "\nReserve not met");
        else if (auction->ItemFlags & kItemHighBidderUnknown)
          Append(text, "\nUknown high bidder");
      }
      break;
    case kColShipping:
      FormatBuyerLocation(auction, text, kGridTextSize);
      if (text[0] != '\0') Append(text, "\r\n");
      // "Custom shipping" is always appended, on its own line when a buyer location came first.
      Append(text, "Custom shipping");
      break;
    case kColBids:
    case kColQuantity:
    case kColSold:
      if (HasColumnAlert(auction, columnId))
        SafeCopy(text, auction->AlertText.c_str(), kGridTextSize);
      else
        SafeCopy(text, GridString(kStrViewBidHistory), kGridTextSize);
      break;
    case kColBuyItNow:
      // The starting buy-it-now price shows only once it differs from the current one.
      if (auction->StartBuyItNowPrice > 0 && auction->StartBuyItNowPrice != auction->BuyItNowPrice)
        SafeFormat(text, kGridTextSize, "Starting BuyItNow: %s%.2f", Symbol(auction),
                   auction->StartBuyItNowPrice / 100.0);
      else
        SafeCopy(text, "Place Bid", kGridTextSize);
      break;
    case kColSeller:
      SafeCopy(text, GridString(kStrSellerItems), kGridTextSize);
      // The feedback line needs both a seller name and a known feedback count.
      if (auction->Seller[0] != '\0' && auction->SellerFeedback != -1) {
        char feedback[kGridTextSize] = "";
        FormatSellerFeedback(auction, feedback, sizeof(feedback));
        Append(text, "\r\n");
        Append(text, feedback);
      }
      break;
    case kColBidGroup: SafeCopy(text, "Bid group properites", kGridTextSize); break;
    case kColNotes:
      SafeCopy(text, auction->Notes[0] != '\0' ? auction->Notes : "Write a note", kGridTextSize);
      break;
    case kColLocation:
      // An empty location, like an empty ships-to below, keeps the place-a-bid default.
      if (auction->Location[0] != '\0') SafeCopy(text, auction->Location, kGridTextSize);
      break;
    case kColShipsTo:
      if (auction->ShipsTo[0] != '\0') SafeCopy(text, auction->ShipsTo, kGridTextSize);
      break;
    case kColItemCost: SafeCopy(text, "Item Cost", kGridTextSize); break;
    default: SafeCopy(text, "Place Bid", kGridTextSize); break;
  }
  return 1;
}

// Notes come first, then the subtitle (the reverse of the title cell's second line), then a fixed
// placeholder. Returns the copied length, or 0 for a null auction or a non-positive size.
int GetAuctionSecondLine(CAuctionItem* auction, char* text, int size) {
  if (auction == nullptr || size <= 0) return 0;
  const char* line = auction->Notes[0] != '\0'      ? auction->Notes
                     : auction->Subtitle[0] != '\0' ? auction->Subtitle
                                                    : "Acution Notes or Subtitle";
  // Copies at most size-1 characters, so the length returned is below size.
  SafeCopy(text, line, static_cast<size_t>(size));
  return static_cast<int>(std::strlen(text));
}
