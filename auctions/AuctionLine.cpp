#include "auctions/AuctionLine.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/AlertSettingsText.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroup.h"
#include "auctions/GoneListing.h"
#include "base/ObjectList.h"
#include "site/Currency.h"
#include "base/FieldEscape.h"
#include "base/Money.h"
#include "settings/StoredField.h"

namespace {
// The limits of the texts a line may carry into a record.
constexpr size_t kCredentialChars = 127;
constexpr size_t kGroupNameChars = 255;
constexpr size_t kGroupAlertChars = 127;
constexpr size_t kAlertTextSize = 1024;

// What the file keeps of a bid that went out: the mark the record sets when
// the site took a bid or purchase, and, from files written before that
// mark, the state of a bid placed or of the high bidder, or the user's
// account named as the high bidder. The lost alert reads the mark: a bid
// that went out was not lost to the program being offline, whatever the
// end's page says of the high bidder then.
void NoteStoredBid(CAuctionItem& a) {
  const int state = PlainState(a.State);
  if (state == kStateBidPlaced || state == kStateHighBidder ||
      (a.ItemFlags & (kItemOwnHighBidder | kItemBidSent)) != 0)
    a.BidSubmitted = 1;
}

constexpr int kFileGoneBits = kItemFileGoneUntold | kItemFileGoneSettled;

// The item flags as the file keeps them: with a not-found count, what the
// user was told of it rides in two bits that the record does not keep.
int StoredItemFlags(const CAuctionItem& a) {
  int flags = a.ItemFlags & ~kFileGoneBits;
  if (a.NotFoundCount == 0) return flags;
  if (a.GoneTold == kGoneUntold) flags |= kItemFileGoneUntold;
  if (a.GoneTold == kGoneToldSettled) flags |= kItemFileGoneSettled;
  return flags;
}

// A listing the file keeps as not found was told as the file says. A file
// written before it said so (no bit) was written by a run that told every
// record holding a snipe or Buy It Now at its first "not found": such a
// record counts as told.
void NoteStoredNotFound(CAuctionItem& a) {
  const int bits = a.ItemFlags & kFileGoneBits;
  a.ItemFlags &= ~kFileGoneBits;
  if (a.NotFoundCount == 0)
    a.GoneTold = kGoneUntold;
  else if ((bits & kItemFileGoneUntold) != 0)
    a.GoneTold = kGoneUntold;
  else if ((bits & kItemFileGoneSettled) != 0)
    a.GoneTold = kGoneToldSettled;
  else
    a.GoneTold = kGoneToldOnce;
}

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.append(digits, result.ptr);
  out.push_back('\t');
}

void AppendRaw(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\t');
}

void AppendText(std::string& out, std::string_view text, std::string& scratch) {
  AppendRaw(out, EscapeField(text, scratch));
}

// A strict decimal integer: an optional minus and digits, nothing else.
bool ReadInteger(std::string_view text, long long* value) {
  const char* first = text.data();
  const char* last = first + text.size();
  auto result = std::from_chars(first, last, *value);
  return result.ec == std::errc() && result.ptr == last;
}

bool FitsInt(long long value) {
  return value >= INT_MIN && value <= INT_MAX;
}

// Fields of the current layout that hold times: 64-bit seconds. Every other
// number field is a 32-bit field of the record.
bool IsTimeField(int index) {
  return index == 13 || index == 14 || index == 41 || index == 45;
}

// As the first-generation program read its numbers: the leading number of
// the text, 0 when there is none.
long long LenientInteger(std::string_view text) {
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

double LenientAmount(std::string_view text) {
  return std::strtod(std::string(text).c_str(), nullptr);
}

void StoreText(char* field, size_t size, std::string_view escaped, std::string& scratch) {
  CopyItemText(field, size, UnescapeField(escaped, scratch).c_str());
}

// Fields of the current layout that are texts (all others are numbers).
bool IsTextField(int index) {
  switch (index) {
    case 0:
    case 5:
    case 6:
    case 15:
    case 18:
    case 19:
    case 20:
    case 24:
    case 25:
    case 33:
    case 34:
    case 37:
    case 40: return true;
    default: return false;
  }
}
}  // namespace

std::vector<std::string_view> SplitLineFields(std::string_view line) {
  std::vector<std::string_view> parts;
  parts.reserve(kAuctionFieldCountV1 + 1);
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == '\t' || line[at] == '\n')) ++at;
    if (at >= line.size() || line[at] == '\r') break;
    size_t end = line.find_first_of("\t\n", at);
    if (end == std::string_view::npos) end = line.size();
    parts.push_back(line.substr(at, end - at));
    at = end;
  }
  return parts;
}

void AppendAuctionLine(std::string& out, const CAuctionItem& a, int withCredentials) {
  std::string scratch;
  AppendRaw(out, a.ItemNumber);
  AppendNumber(out, a.ListingKind);
  AppendNumber(out, a.ActionFlags);
  AppendNumber(out, a.State);
  AppendNumber(out, StoredItemFlags(a));
  AppendText(out, a.Title, scratch);
  AppendText(out, a.Subtitle, scratch);
  AppendNumber(out, a.CurrentPrice);
  AppendNumber(out, a.BuyItNowPrice);
  AppendNumber(out, a.Currency != nullptr ? a.Currency->CurrencyId : 0);
  AppendNumber(out, a.BidCount);
  AppendNumber(out, a.Quantity);
  AppendNumber(out, a.BoughtCount);
  AppendNumber(out, a.EndTime.GetTime());
  AppendNumber(out, a.DeletedTime.GetTime());
  AppendText(out, a.Seller, scratch);
  AppendNumber(out, a.SellerFeedback);
  AppendNumber(out, a.SellerPositive);
  AppendText(out, a.HighBidder, scratch);
  AppendText(out, a.Location, scratch);
  AppendText(out, a.ShipsTo, scratch);
  AppendNumber(out, a.ShippingCost);
  AppendNumber(out, a.ShippingSource);
  AppendNumber(out, a.GroupId);
  AppendText(out, a.Notes, scratch);
  AppendText(out, a.PictureUrl, scratch);
  AppendNumber(out, a.FlagId);
  AppendNumber(out, a.ItemCost);
  AppendNumber(out, a.EbayFees);
  AppendNumber(out, a.SnipeKind);
  AppendNumber(out, a.MaxBid);
  AppendNumber(out, a.BidQuantity);
  AppendNumber(out, a.LeadSeconds);
  AppendText(out, a.BidUserId, scratch);
  AppendRaw(out, withCredentials ? EncipherStoredField(a.BidPassword) : std::string("*"));
  AppendNumber(out, a.ConditionType);
  AppendNumber(out, a.ConditionValue);
  AppendText(out, a.ConditionItem, scratch);
  AppendNumber(out, a.EndHandledFlags);
  AppendNumber(out, a.NotFoundCount);
  char alerts[kAlertTextSize];
  AppendRaw(out, FormatAlertSettings(a.AlertSettings, alerts, sizeof(alerts)));
  AppendNumber(out, a.AddedTime.GetTime());
  AppendNumber(out, a.TopRatedSeller);
  AppendNumber(out, a.PageVariant);
  AppendNumber(out, a.QuantityAvailable);
  AppendNumber(out, a.NoticeTime.GetTime());
  AppendNumber(out, a.SoldCount);
  AppendNumber(out, a.HighBidderFeedback);
  AppendNumber(out, a.StartPrice);
  AppendNumber(out, a.StartBuyItNowPrice);
}

std::string& WriteAuctionLine(std::string& line, const CAuctionItem& auction, int withCredentials) {
  line.clear();
  AppendAuctionLine(line, auction, withCredentials);
  return line;
}

int ParseAuctionLine(std::string_view line, CAuctionItem& a) {
  std::vector<std::string_view> f = SplitLineFields(line);
  if (f.size() != kAuctionFieldCount) return kLineFieldCount;
  long long n[kAuctionFieldCount] = {};
  // A number too large for its field is refused like any bad number: cut to
  // 32 bits it would load as some other amount or code without a word.
  for (int i = 0; i < kAuctionFieldCount; ++i)
    if (!IsTextField(i) && (!ReadInteger(f[i], &n[i]) || (!IsTimeField(i) && !FitsInt(n[i]))))
      return kLineBadNumber;
  auto num = [&](int i) { return static_cast<int>(n[i]); };

  std::string s;
  CopyItemText(a.ItemNumber, std::string(f[0]).c_str());
  a.ListingKind = num(1);
  a.ActionFlags |= num(2);
  a.SetState(num(3), 0, 0);
  a.ItemFlags |= num(4);
  StoreText(a.Title, sizeof(a.Title), f[5], s);
  StoreText(a.Subtitle, sizeof(a.Subtitle), f[6], s);
  a.SetCurrentPrice(num(7));
  a.SetBuyItNowPrice(num(8));
  a.Currency = FindCurrency(num(9));
  a.SetBidCount(num(10), 0);
  a.SetQuantity(num(11), -1);
  a.BoughtCount = num(12);
  a.EndTime = CTime(n[13]);
  a.DeletedTime = CTime(n[14]);
  StoreText(a.Seller, sizeof(a.Seller), f[15], s);
  a.SellerFeedback = num(16);
  a.SellerPositive = num(17);
  a.SetHighBidderEx(UnescapeField(f[18], s).c_str(), 0);
  StoreText(a.Location, sizeof(a.Location), f[19], s);
  StoreText(a.ShipsTo, sizeof(a.ShipsTo), f[20], s);
  a.ShippingCost = num(21);
  a.ShippingSource = num(22);
  a.GroupId = num(23);
  StoreText(a.Notes, sizeof(a.Notes), f[24], s);
  StoreText(a.PictureUrl, sizeof(a.PictureUrl), f[25], s);
  a.FlagId = num(26);
  a.ItemCost = num(27);
  a.EbayFees = num(28);
  a.SnipeKind = num(29);
  a.MaxBid = num(30);
  a.BidQuantity = num(31);
  a.LeadSeconds = num(32);
  StoreText(a.BidUserId, sizeof(a.BidUserId), f[33], s);
  CopyItemText(a.BidPassword, DecipherStoredField(std::string(f[34]), kCredentialChars).c_str());
  a.ConditionType = num(35);
  a.ConditionValue = num(36);
  StoreText(a.ConditionItem, sizeof(a.ConditionItem), f[37], s);
  a.EndHandledFlags = num(38);
  a.NotFoundCount = num(39);
  if (!f[40].empty()) ParseAlertSettings(a.AlertSettings, std::string(f[40]).c_str());
  a.AddedTime = CTime(n[41]);
  a.TopRatedSeller = num(42);
  a.PageVariant = num(43);
  a.QuantityAvailable = num(44);
  a.NoticeTime = CTime(n[45]);
  a.SetSoldCount(num(46));
  a.HighBidderFeedback = num(47);
  a.StartPrice = num(48);
  a.StartBuyItNowPrice = num(49);
  NoteStoredBid(a);
  NoteStoredNotFound(a);
  a.PendingAlert = 0;
  return kLineRead;
}

int ParseAuctionLineV1(std::string_view line, CAuctionItem& a) {
  std::vector<std::string_view> f = SplitLineFields(line);
  if (f.size() != kAuctionFieldCountV1) return kLineFieldCount;
  // The 32-bit fields that this layout reads as whole numbers.
  static constexpr int kIntFields[] = {3,  4,  5,  6,  10, 15, 16, 17, 20, 23, 29, 30,
                                       34, 35, 37, 38, 40, 41, 42, 43, 44, 53, 55};
  for (int i : kIntFields)
    if (!FitsInt(LenientInteger(f[i]))) return kLineBadNumber;
  auto num = [&](int i) { return static_cast<int>(LenientInteger(f[i])); };
  auto cents = [&](int i) { return AmountToCents(LenientAmount(f[i])); };

  std::string s;
  CopyItemText(a.ItemNumber, std::string(f[0]).c_str());
  StoreText(a.Title, sizeof(a.Title), f[1], s);
  a.SetCurrentPrice(cents(2));
  a.SetBidCount(num(3), 1);
  a.SetQuantity(num(4), -1);
  a.SetState(num(5), 0, 0);
  a.Currency = FindCurrency(num(6));
  a.EndTime = CTime(LenientInteger(f[7]));
  a.DeletedTime = CTime(LenientInteger(f[8]));
  a.MaxBid = cents(9);
  a.BidQuantity = num(10);
  StoreText(a.BidUserId, sizeof(a.BidUserId), f[11], s);
  CopyItemText(a.BidPassword, DecipherStoredField(std::string(f[12]), kCredentialChars).c_str());
  a.SnipeKind = num(15);
  a.LeadSeconds = num(16);
  a.GroupId = num(17);
  StoreText(a.Seller, sizeof(a.Seller), f[18], s);
  StoreText(a.PictureUrl, sizeof(a.PictureUrl), f[19], s);
  if (num(20) != 0) a.ItemFlags |= kItemOwnHighBidder;
  a.SetHighBidderEx(UnescapeField(f[21], s).c_str(), 0);
  if (num(23) != 0) a.ItemFlags |= kItemOldFileMark;
  a.SetBuyItNowPrice(cents(24));
  a.SetPositiveFeedbackFromDouble(LenientAmount(f[28]));
  a.SellerFeedback = num(29);
  a.HighBidderFeedback = num(30);
  StoreText(a.Notes, sizeof(a.Notes), f[31], s);
  a.SetShippingCostFromDouble(LenientAmount(f[32]));
  a.ListingKind = num(34) != 0 ? kListingFixedPrice : kListingAuction;
  a.NotFoundCount = num(35);
  StoreText(a.Subtitle, sizeof(a.Subtitle), f[36], s);
  if (num(37) != 0) a.ItemFlags |= kItemPayPalAccepted;
  a.ConditionType = num(38);
  StoreText(a.ConditionItem, sizeof(a.ConditionItem), f[39], s);
  if (num(40) != 0) a.ItemFlags |= kItemImmediatePayment;
  a.BoughtCount = num(41);
  a.FlagId = num(42);
  a.ShippingSource = num(43);
  int bits = num(44);
  if (bits & 1) a.ItemFlags |= kItemReserveNotMet;
  if (bits & 2) a.ItemFlags |= kItemHighBidderUnknown;
  StoreText(a.Location, sizeof(a.Location), f[47], s);
  StoreText(a.ShipsTo, sizeof(a.ShipsTo), f[48], s);
  a.ItemCost = cents(49);
  a.SetEbayFeesFromDouble(LenientAmount(f[50]));
  a.PageVariant = num(53);
  a.TopRatedSeller = num(55);
  a.AddedTime = CTime(LenientInteger(f[56]));
  NoteStoredBid(a);
  NoteStoredNotFound(a);
  a.PendingAlert = 0;
  return kLineRead;
}

void AppendGroupLine(std::string& out, const CBidGroup& group) {
  std::string scratch;
  AppendNumber(out, group.GroupId);
  AppendNumber(out, group.WinLimit);
  AppendText(out, group.Name, scratch);
  AppendNumber(out, group.RefreshSeconds);
  AppendNumber(out, group.ColumnColor);
  char alerts[kGroupAlertChars + 1];
  AppendRaw(out, FormatAlertSettings(group.AlertSettings, alerts, sizeof(alerts)));
}

int ParseGroupLine(std::string_view line, CObjectList& groups) {
  std::vector<std::string_view> f = SplitLineFields(line);
  if (f.size() == kGroupFieldCount - 1) f.insert(f.begin() + 2, std::string_view("*"));
  if (f.size() != kGroupFieldCount) return kLineFieldCount;
  long long id = 0, winLimit = 0, refresh = 0, colour = 0;
  if (!ReadInteger(f[0], &id) || !ReadInteger(f[1], &winLimit) || !ReadInteger(f[3], &refresh) ||
      !ReadInteger(f[4], &colour))
    return kLineBadNumber;
  if (!FitsInt(id) || !FitsInt(winLimit) || !FitsInt(refresh) || !FitsInt(colour)) return kLineBadNumber;
  std::string name = UnescapeField(f[2]);
  if (name.size() > kGroupNameChars) name.resize(kGroupNameChars);
  std::string alerts(f[5].substr(0, kGroupAlertChars));

  CBidGroup* group = new CBidGroup(static_cast<int>(id), name.c_str(), -1);
  group->WinLimit = static_cast<int>(winLimit);
  group->RefreshSeconds = static_cast<int>(refresh);
  // A group's auctions are never refreshed more often than once a minute.
  if (group->RefreshSeconds >= 1 && group->RefreshSeconds <= 59) group->RefreshSeconds = 60;
  group->ColumnColor = static_cast<int>(colour);
  ParseAlertSettings(group->AlertSettings, alerts.c_str());
  groups.Add(group);
  return kLineRead;
}

void AppendGroupMarker(std::string& out, int fileCounter) {
  char digits[32];
  std::snprintf(digits, sizeof(digits), "%010.0f", static_cast<double>(fileCounter));
  out.append(kGroupMarker);
  out.append(digits);
}

bool ReadGroupMarker(std::string_view line, int* fileCounter) {
  constexpr size_t kMarkerLength = sizeof(kGroupMarker) - 1;
  if (line.substr(0, kMarkerLength) != kGroupMarker) return false;
  std::string digits(line.substr(kMarkerLength, 10));
  char* end = nullptr;
  long value = std::strtol(digits.c_str(), &end, 10);
  *fileCounter = end != digits.c_str() ? static_cast<int>(value) : 1;
  return true;
}
