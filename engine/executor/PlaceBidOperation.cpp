// The bid (713): posts the confirmation the pre-bid prepared, running the
// pre-bid first whenever no ready confirmation exists for the auction's
// current maximum bid, quantity and account. Repeats are bounded (543 once,
// 550 once, 544 up to twice sharing 550's counter), and once a confirmation
// was posted its answer decides: a final outcome is never followed by a
// second confirmation.
#include <string>

#include "engine/executor/BidExchange.h"
#include "engine/executor/BidOperations.h"
#include "engine/executor/EbayWorker.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/FormCollector.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "auctions/AuctionItem.h"
#include "base/LockSwitch.h"

namespace {

constexpr int kMaxRepeats = 2;     // the counter 550 and 544 share
constexpr int kMaxPreBidRuns = 6;  // a guard only: the repeats above bound it

// What the bid reads of the prepared bid, under the auction's lock.
struct Prepared {
  int result = 0;
  bool usable = false;
  std::string formUrl;
  std::string formBody;
  std::string key;
  std::string uiid;
};

bool ReadPrepared(CAuctionItem* auction, const BidInputs& in, Prepared& out) {
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return false;
  out.result = auction->PreparedResult;
  out.usable = out.result == 400 && auction->IsPreparedFor(in.maxBidCents, in.quantity, in.user.c_str());
  out.formUrl = auction->PreparedFormUrl;
  out.formBody = auction->PreparedPostData;
  out.key = auction->PreparedKey;
  out.uiid = auction->PreparedUiid;
  return true;
}

int ParseResult(CEbayWorker& worker, CAuctionItem* auction) {
  std::string page = worker.Stream().response;
  return ParseIntoAuction(auction, [&](CParsedItem& item) { return ParseBidResultPage(page, item); });
}

bool IsRepeatCode(int result) {
  return result == 543 || result == 544 || result == 550;
}

}  // namespace

int PlaceBid(CEbayWorker& worker, CAuctionItem* auction) {
  if (auction == nullptr) return kResultRecordUnavailable;
  {
    CLockSwitch guard(auction, 1);
    if (guard.Held()) auction->SetPreparedSignIn(0);
  }
  BidInputs in;
  if (const int read = ReadBidInputs(worker, auction, in); read != 0) return read;
  int result = 400;
  int repeats = 0;
  int repeated543 = 0;
  int preBidRuns = 0;

  for (;;) {
    Prepared prepared;
    if (!ReadPrepared(auction, in, prepared)) return kResultRecordUnavailable;
    if (!prepared.usable) {
      // No ready confirmation for what is to be bid now: the pre-bid runs
      // here, and its answer stands unless it made one ready.
      if (preBidRuns >= kMaxPreBidRuns) return result;
      ++preBidRuns;
      const int preBid = PreBid(worker, auction);
      if (preBid != 400) return preBid;
      if (!ReadPrepared(auction, in, prepared) || !prepared.usable) return 490;
    }

    int transfer;
    if (!prepared.formUrl.empty() && !prepared.formBody.empty()) {
      transfer = AddressExchange(worker, in.user, prepared.formUrl, prepared.formBody, true);
    } else {
      transfer = OfferExchange(worker, in.user,
                               ConfirmBidTexts(in.item, prepared.key.c_str(), in.maxBid, in.quantity,
                                               prepared.uiid.c_str(), in.userEncoded, in.passwordEncoded),
                               true);
    }
    auction->ClearPreparedBid(1, 0);
    if (transfer != 0) return transfer;
    result = ParseResult(worker, auction);
    worker.AddStageLine("ProcessBid", result);

    if (result == 543 && !repeated543) {
      repeated543 = 1;
      continue;
    }
    if (result == 550 && repeats == 0) {
      repeats = 1;
      continue;
    }
    if (result == 544) {
      std::string formUrl, formBody;
      const std::string page = worker.Stream().response;
      const std::string pageAddress = worker.Stream().url;
      if (BuildBidPost(page, formUrl, formBody, in.user.c_str(), in.password.c_str(), pageAddress.c_str()) !=
          0) {
        const BidTexts confirm = ConfirmBidTexts(in.item, prepared.key.c_str(), in.maxBid, in.quantity,
                                                 prepared.uiid.c_str(), in.userEncoded, in.passwordEncoded);
        transfer = OfferExchange(worker, in.user, confirm, true);
      } else {
        transfer = AddressExchange(worker, in.user, formUrl, formBody, true);
      }
      if (transfer != 0) return transfer;
      result = ParseResult(worker, auction);
      worker.AddStageLine("ProcessBid2", result);
      // eBay answered the re-post: only another call for a repeat goes round.
      if (IsRepeatCode(result) && repeats < kMaxRepeats) {
        ++repeats;
        continue;
      }
    }
    return result;
  }
}
