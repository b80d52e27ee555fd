// What the user is told of a listing the site no longer shows is what the
// program then does, through the real grid and a real worker against the
// fake site, with a reload of the record (its line written and read back as
// the auction file does) where a row says: a sent bid keeps its record
// after a reload; no clock, no removal of a snipe; a snipe told it stays
// set is not taken out by the wake-up's refresh; a snipe set anew on a
// gone listing is told; the answer applied last decides the mark; a bid
// queued while the removal is decided keeps the record and the bid (a
// seam holds the decision); a bid that meets the missing listing is one
// message; a bid that went out is never told as lost.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "auctions/AuctionLine.h"
#include "auctions/GoneListing.h"
#include "auctions/ResultCodes.h"
#include "base/RequestCodes.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "settings/EbayAccount.h"
#include "site/EbayHosts.h"
#include "tests/app/RemovedListingFixture.h"
#include "tests/support/AppSettingsAccess.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/LogLines.h"

namespace {

using namespace removed_listing;

constexpr char kPassword[] = "hunter2";
constexpr char kGoneText[] = "this listing";
constexpr char kLostAlert[] = "Alert - auction lost";

class GoneListingWordsTest : public RemovedListingRefreshFixture {
public:
  void SetUp() override {
    RemovedListingRefreshFixture::SetUp();
    RegisterBidPages(site);
    auto* account = new CEbayAccount;
    account->SetUserName(kUser);
    account->SetPassword(kPassword);
    account->IsDefault = 1;
    AccountsOf(GetAppSettings()).Add(account);
    site.WithState([](FakeSiteState& s) { return &s.AddAccount(kUser, kPassword); });
    m_savedShow = GetAppSettings().ShowAlertWindow;
    GetAppSettings().ShowAlertWindow = 0;
    SetClock(true);
  }
  void TearDown() override {
    SetGoneListingSeam(nullptr);
    GetAppSettings().ShowAlertWindow = m_savedShow;
    AccountsOf(GetAppSettings()).RemoveAll();
    RemovedListingRefreshFixture::TearDown();
  }

  // An open snipe of $16.00 whose listing the site has, ending in an hour.
  CAuctionItem* Snipe(const std::string& number, int snipeKind = kSnipeAtBidTime) {
    const RecordSetUp setUp = {"snipe", kStatePending, snipeKind, 1600, "", false, false, &NoMark};
    CAuctionItem* auction = Make(setUp, number);
    SiteHas(number, true);
    auction->EndTime = SiteEbayNow() + CTimeSpan(3600);
    return auction;
  }

  // The record as a restart brings it back: its line written and read into
  // a new record, which takes the old one's place in the list.
  CAuctionItem* Reload(CAuctionItem* auction) {
    std::string line;
    WriteAuctionLine(line, *auction, 1);
    auto* again = new CAuctionItem(0);
    EXPECT_EQ(ParseAuctionLine(line, *again), kLineRead);
    CObjectList& listed = ListedOf(GetAuctionList());
    listed.DetachAt(listed.IndexOf(auction));
    delete auction;
    listed.Add(again);
    ShowView(kViewAll);
    return again;
  }

  // The bid pass's bid: the bid request with its refresh chained behind.
  void Bid(CAuctionItem* auction) {
    CObjectList one(auction, false);
    GetAuctionList().QueueBidRequests(0, grid.m_hWnd, one, 0, 0, 1);
    RunQueued();
  }

  // The item's page as the refresh asks for it.
  std::string ItemPage(const std::string& number) {
    CEbayWorker& worker = *m_workers[1];
    worker.PrepareStream(nullptr, kUser, kCookieSaveWhenQuiet);
    worker.Stream().url =
        EbayHostAddress(kHostMain, ("/itm/-/" + number + "?ViewItem=&item=" + number).c_str());
    return worker.PerformStream() == 0 ? worker.Stream().response : std::string();
  }

  std::string AlertLines() {
    std::string lines;
    const CAlertListCtrl& list = grid.AlertMessages()->List();
    for (int i = 0; i < list.GetItemCount(); ++i) lines += list.GetItemText(list.GetItemIdAt(i)) + "\n";
    return lines;
  }
  // The lines of text that hold what.
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      if (text.substr(at, end - at).find(what) != std::string::npos) ++n;
      at = end + 1;
    }
    return n;
  }

private:
  int m_savedShow = 0;
};

struct WordsCase {
  const char* name;
  void (*run)(GoneListingWordsTest& t, const std::string& number);
};

// A Bid Now that went out and was outbid at once, the record reloaded,
// then an import's refresh (a list of several, code 77) finds the listing
// gone: the record stays.
void BidNowSentOutbidReloadedThenGone(GoneListingWordsTest& t, const std::string& number) {
  CAuctionItem* auction = t.Snipe(number, kSnipeBidNow);
  t.site.WithState([&](FakeSiteState& s) { return s.items[number].fields["competing"] = "5000"; });
  t.Bid(auction);
  ASSERT_EQ(PlainState(auction->State), kStateOutbid) << LogTextsWith(number.c_str());
  auction = t.Reload(auction);
  EXPECT_TRUE(HasBidGoneOut(*auction)) << "the file keeps the sent bid";
  t.SiteHas(number, false);
  const RecordSetUp nothing = {"nothing", kStateOpen, kSnipeNone, 0, "", false, false, &NoMark};
  CAuctionItem* companion = t.Make(nothing, number + "7");
  t.SiteHas(companion->ItemNumber, true);
  t.Refresh(Path::kAddedMany, auction, companion);
  EXPECT_TRUE(t.IsListed(auction)) << "a record whose bid went out left on a refresh";
  EXPECT_EQ(LogLinesWith(kLostAlert, number.c_str()), 0) << LogTextsWith(number.c_str());
}

// Before the eBay clock is set, an add's refresh finds a snipe's listing
// gone: the record stays, whether its end is ahead or (by the computer's
// clock) two hours past; the one ahead is told it stays set, the ended one
// nothing (the bid pass settles it once the clock is set).
void NoClockSnipeOnTheAddsRefresh(GoneListingWordsTest& t, const std::string& number) {
  t.SetClock(false);
  for (bool ended : {false, true}) {
    const std::string item = number + (ended ? "2" : "1");
    SCOPED_TRACE(ended ? "ended two hours ago" : "ending in an hour");
    CAuctionItem* auction = t.Snipe(item);
    auction->EndTime = CTime::GetCurrentTime() + CTimeSpan(ended ? -7200 : 3600);
    t.SiteHas(item, false);
    t.Refresh(Path::kAdded, auction, nullptr);
    EXPECT_TRUE(t.IsListed(auction)) << "a snipe left while the clock was not set";
    EXPECT_EQ(LogLinesWith(kGoneText, item.c_str()), ended ? 0 : 1) << LogTextsWith(item.c_str());
    EXPECT_EQ(LogLinesWith(kLostAlert, item.c_str()), 0) << LogTextsWith(item.c_str());
  }
}

// A record already gone, with nothing set, comes back from a file; the user
// then sets a snipe on it: the next "not found" tells it, once. And a snipe
// set on it that no answer met before the next restart is told after it.
void SnipeSetAfterARestartOnAGoneListing(GoneListingWordsTest& t, const std::string& number) {
  for (bool restartBeforeTheAnswer : {false, true}) {
    const std::string item = number + (restartBeforeTheAnswer ? "2" : "1");
    SCOPED_TRACE(restartBeforeTheAnswer ? "restarted again before the answer" : "answered in the same run");
    CAuctionItem* auction = t.Snipe(item, kSnipeNone);
    auction->MaxBid = 0;
    t.SiteHas(item, false);
    t.Refresh(Path::kRefresh, auction, nullptr);
    ASSERT_NE(auction->NotFoundCount, 0);
    auction = t.Reload(auction);
    ASSERT_EQ(GetAuctionList().PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 1600, 1, 10, kUser, "",
                                               t.grid.m_hWnd, 1, 1, 0, nullptr),
              0);
    if (restartBeforeTheAnswer) auction = t.Reload(auction);
    for (int i = 0; i < 2; ++i) t.Refresh(Path::kRefresh, auction, nullptr);
    EXPECT_EQ(LogLinesWith(kGoneText, item.c_str()), 1) << LogTextsWith(item.c_str());
    EXPECT_EQ(LogLinesWith(("Snipe of $16.00 on " + item + " stays set").c_str()), 1)
        << LogTextsWith(item.c_str());
  }
}

// A page read and a "not found" of the same listing overlap: the one whose
// answer is applied last decides the count, the mark and the icon. The
// outer answer's page was fetched before, and is applied once the inner
// refresh (the real worker's) has run to its end.
void APageReadAndANotFoundInEitherOrder(GoneListingWordsTest& t, const std::string& number) {
  for (bool readLast : {true, false}) {
    const std::string item = number + (readLast ? "1" : "2");
    SCOPED_TRACE(readLast ? "the read applied last" : "the \"not found\" applied last");
    CAuctionItem* auction = t.Snipe(item);
    t.SiteHas(item, readLast);
    std::string outer = t.ItemPage(item);
    ASSERT_FALSE(outer.empty());
    t.SiteHas(item, !readLast);
    const int code = ParseIntoAuction(auction, [&](CParsedItem& parsed) {
      t.Refresh(Path::kRefresh, auction, nullptr);
      return ProcessItemPage(outer, parsed);
    });
    EXPECT_EQ(code, readLast ? 0 : kResultItemNotFound);
    EXPECT_EQ(auction->NotFoundCount != 0, !readLast) << auction->NotFoundCount;
    EXPECT_EQ(HoldsRemovedMark(auction), !readLast);
    EXPECT_EQ(GetItemStateIcon(auction, 0) == 10, !readLast);
  }
}

// The add's refresh finds the listing gone; the bid pass queues the
// snipe's bid after the queue was looked at and before the record is
// taken out (the seam holds the decision there): the record stays, with
// its bid still queued.
void ABidQueuedWhileTheRemovalIsDecided(GoneListingWordsTest& t, const std::string& number) {
  CAuctionItem* auction = t.Snipe(number);
  auction->LeadSeconds = 10;
  t.SiteHas(number, false);
  int seamRuns = 0;
  SetGoneListingSeam([&](CAuctionItem* held) {
    ++seamRuns;
    CObjectList one(held, false);
    GetAuctionList().QueueBids(0, t.grid.m_hWnd, one, 0, 0);
  });
  CObjectList items(auction, false);
  ASSERT_EQ(GetAuctionList().QueueItemRequests(0, t.grid.m_hWnd, items, 0, 0, 1, 0, 60), 1);
  CRequest* refresh = GetRequestQueue().GetNextRequest(0, 0, 0);
  ASSERT_NE(refresh, nullptr);
  ASSERT_EQ(refresh->Type, kRequestRefreshNew);
  GetRequestThreadPool().RunRequest(t.m_infos[0], *t.m_workers[0], refresh);
  t.PumpPosted();
  SetGoneListingSeam(nullptr);
  EXPECT_EQ(seamRuns, 1);
  EXPECT_TRUE(t.IsListed(auction)) << "the record left with a bid queued for it";
  CRequest* bid = GetRequestQueue().GetNextRequest(1, 0, 1);
  ASSERT_NE(bid, nullptr) << "the bid was dropped";
  EXPECT_EQ(bid->Type, kRequestBid);
  EXPECT_EQ(bid->Item, auction);
  GetRequestQueue().RequestDone(1, bid, -1, 0);
  EXPECT_EQ(LogLinesWith(kLostAlert, number.c_str()), 0) << LogTextsWith(number.c_str());
}

// The snipe's bid meets the listing gone (its pages say so): one message,
// "not placed", in the log and the alert window; the refresh chained
// behind the bid, which finds it gone too, adds none, and neither does the
// bid's own result line.
void ABidThatMeetsTheMissingListing(GoneListingWordsTest& t, const std::string& number) {
  CAuctionItem* auction = t.Snipe(number);
  t.SiteHas(number, false);
  t.Bid(auction);
  const std::string notPlaced =
      "Snipe of $16.00 on " + number + " not placed: eBay no longer has this listing.";
  EXPECT_EQ(LogLinesWith(kGoneText, number.c_str()), 1) << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(notPlaced.c_str()), 1) << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(kLostAlert, number.c_str()), 1) << LogTextsWith(number.c_str());
  const std::string alerts = t.AlertLines();
  EXPECT_EQ(GoneListingWordsTest::Count(alerts, number), 1) << alerts;
  EXPECT_EQ(GoneListingWordsTest::Count(alerts, notPlaced), 1) << alerts;
  EXPECT_TRUE(t.IsListed(auction));
}

// The bid went out (the site made the user the high bidder); then the
// listing is gone: the line says the bid was sent and that how it ended
// cannot be read, and no lost alert is given.
void ABidConfirmedThenTheListingGone(GoneListingWordsTest& t, const std::string& number) {
  CAuctionItem* auction = t.Snipe(number);
  t.Bid(auction);
  ASSERT_NE(GoneListingWordsTest::Count(t.AlertLines(), "Bid on " + number + " SUCCEEDED"), 0)
      << t.AlertLines() << LogTextsWith(number.c_str());
  t.SiteHas(number, false);
  t.Refresh(Path::kRefresh, auction, nullptr);
  t.Refresh(Path::kRefresh, auction, nullptr);
  EXPECT_EQ(LogLinesWith(kGoneText, number.c_str()), 1) << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(("Snipe of $16.00 on " + number +
                          " was sent; eBay no longer has this listing, so how it ended cannot be read.")
                             .c_str()),
            1)
      << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(kLostAlert, number.c_str()), 0) << LogTextsWith(number.c_str());
}

// A snipe the user was told stays set (a refresh found its listing gone)
// is not taken out by the wake-up's refresh (a list of several, code 77)
// that finds it gone again: it is tried at its time, as the user read.
void ToldItStaysSetThenTheWakeUpsRefresh(GoneListingWordsTest& t, const std::string& number) {
  CAuctionItem* auction = t.Snipe(number);
  t.SiteHas(number, false);
  t.Refresh(Path::kRefresh, auction, nullptr);
  const RecordSetUp nothing = {"nothing", kStateOpen, kSnipeNone, 0, "", false, false, &NoMark};
  CAuctionItem* companion = t.Make(nothing, number + "7");
  t.SiteHas(companion->ItemNumber, true);
  t.Refresh(Path::kAddedMany, auction, companion);
  EXPECT_TRUE(t.IsListed(auction)) << "a snipe told to stay set left";
  EXPECT_EQ(LogLinesWith(kGoneText, number.c_str()), 1) << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(("Snipe of $16.00 on " + number + " stays set").c_str()), 1)
      << LogTextsWith(number.c_str());
}

const WordsCase kCases[] = {
    {"ToldItStaysSetThenTheWakeUpsRefresh", &ToldItStaysSetThenTheWakeUpsRefresh},
    {"BidNowSentOutbidReloadedThenGone", &BidNowSentOutbidReloadedThenGone},
    {"NoClockSnipeOnTheAddsRefresh", &NoClockSnipeOnTheAddsRefresh},
    {"SnipeSetAfterARestartOnAGoneListing", &SnipeSetAfterARestartOnAGoneListing},
    {"APageReadAndANotFoundInEitherOrder", &APageReadAndANotFoundInEitherOrder},
    {"ABidQueuedWhileTheRemovalIsDecided", &ABidQueuedWhileTheRemovalIsDecided},
    {"ABidThatMeetsTheMissingListing", &ABidThatMeetsTheMissingListing},
    {"ABidConfirmedThenTheListingGone", &ABidConfirmedThenTheListingGone},
};

class GoneListingWordsTable : public GoneListingWordsTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(GoneListingWordsTable, WhatTheUserIsToldIsWhatThenHappens) {
  char number[16];
  std::snprintf(number, sizeof number, "4400%02d000001", GetParam());
  kCases[GetParam()].run(*this, number);
}

INSTANTIATE_TEST_SUITE_P(EveryCase, GoneListingWordsTable,
                         ::testing::Range(0, static_cast<int>(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int>& info) { return kCases[info.param].name; });
