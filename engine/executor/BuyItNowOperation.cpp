// Buy It Now (722): the review page (GET), then the confirmation at the
// auction's maximum bid as the price.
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

// The number of review re-fetches allowed after a 450. Together with the single sign-in retry, the
// loop sends at most four review requests.
constexpr int kReviewRetries = 2;

template <typename Parse>
int ParsePage(CEbayWorker& worker, CAuctionItem* auction, Parse parse) {
  // The response is copied because the parser takes the page as a mutable string.
  std::string page = worker.Stream().response;
  return ParseIntoAuction(auction, [&](CParsedItem& item) { return parse(page, item); });
}

int ParseReview(CEbayWorker& worker, CAuctionItem* auction) {
  return ParsePage(worker, auction,
                   [](std::string& page, CParsedItem& item) { return ParseBuyItNowReviewPage(page, item); });
}

int ParseResult(CEbayWorker& worker, CAuctionItem* auction) {
  return ParsePage(worker, auction,
                   [](std::string& page, CParsedItem& item) { return ParseBuyItNowResultPage(page, item); });
}

}  // namespace

int BuyItNow(CEbayWorker& worker, CAuctionItem* auction) {
  if (auction == nullptr) return kResultRecordUnavailable;
  auction->ClearPreparedBid(1, 1);
  BidInputs in;
  if (const int read = ReadBidInputs(worker, auction, in); read != 0) return read;

  const BidTexts review = BuyItNowReviewTexts(in.item, in.quantity);
  int counter = 0;
  int signedInHere = 0;
  int result = 0;
  for (;;) {
    const int transfer = OfferExchange(worker, in.user, review);
    if (transfer != 0) return transfer;
    result = ParseReview(worker, auction);
    worker.AddStageLine("ProcessBuyItNowSubmission", result);
    // On a 443, signs in once from the returned page, marks the auction, and fetches the review
    // again; a later 443 ends the loop. The sign-in's own code is only logged.
    if (result == 443 && !signedInHere) {
      const int signIn = worker.SignIn(worker.Stream().response, auction, nullptr);
      signedInHere = 1;
      {
        CLockSwitch guard(auction, 1);
        if (guard.Held()) auction->SetPreparedSignIn(1);
      }
      worker.AddStageLine("SetPreBidSignIn", signIn);
      continue;
    }
    // A 450 re-fetches the review until counter reaches kReviewRetries; after that, the 450 is
    // kept as the result.
    if (result == 450 && counter < kReviewRetries) {
      ++counter;
      continue;
    }
    break;
  }

  // The counter is reused here for the confirmation's single 450 retry.
  counter = 0;
  for (;;) {
    // Only a review answering 400 is confirmed. Any other code skips this loop and goes on to the
    // filter check or is returned.
    if (result != 400) break;
    std::string uiid;
    {
      CLockSwitch guard(auction, 1);
      // If the lock is not had, uiid stays empty and the confirmation is sent with an empty uiid
      // field.
      if (guard.Held()) uiid = auction->PreparedUiid;
    }
    const int transfer = OfferExchange(
        worker, in.user, BuyItNowConfirmTexts(in.item, in.maxBid, in.quantity, uiid.c_str(), in.userEncoded),
        true);
    if (transfer != 0) return transfer;
    result = ParseResult(worker, auction);
    worker.AddStageLine("ProcessBuyItNow", result);
    // The first 450 on the confirmation sets the result back to 400, so the confirmation goes out
    // once more with the uiid read again; a second 450 is returned.
    if (result == 450 && counter == 0) {
      counter = 1;
      result = 400;
      continue;
    }
    break;
  }

  if (result == 444 || result == 544) {
    // The answered filter form commits the purchase as the confirmation
    // does.
    std::string url, body;
    // The page and its address are copied before the next exchange runs on the same stream.
    const std::string page = worker.Stream().response;
    const std::string pageAddress = worker.Stream().url;
    int transfer;
    // On a nonzero answer from BuildBidPost, the fixed filter texts with the stored filter id are
    // sent. On 0, the url and body it filled are posted to the form's own address.
    if (BuildBidPost(page, url, body, in.user.c_str(), in.password.c_str(), pageAddress.c_str()) != 0) {
      std::string filterId;
      {
        CLockSwitch guard(auction, 1);
        if (guard.Held()) filterId = auction->PreparedFilterId;
      }
      transfer = OfferExchange(
          worker, in.user,
          BuyItNowFilterTexts(in.item, in.maxBid, in.quantity, in.userEncoded, filterId.c_str()), true);
    } else {
      transfer = AddressExchange(worker, in.user, url, body, true);
    }
    if (transfer != 0) return transfer;
    result = ParseResult(worker, auction);
    worker.AddStageLine("ProcessBuyItNow2", result);
  }
  // Codes not handled above, including a review's other answers, are returned unchanged.
  return result;
}
