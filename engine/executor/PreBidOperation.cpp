// The pre-bid (727): eBay's first bid form, whose review page gives the key,
// uiid and confirmation form that the bid posts at the bid time.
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

// At most two reposts follow a 450. With a 443 sign-in as well, one pre-bid can post the first
// form up to four times.
constexpr int kReviewRetries = 2;  // a 450 is posted again at most twice

// Copies the last response and parses it into the record as a bid review page. storeSignInResult
// tells the parser whether this pre-bid has already signed in.
int ParseReview(CEbayWorker& worker, CAuctionItem* auction, int storeSignInResult) {
  std::string page = worker.Stream().response;
  return ParseIntoAuction(
      auction, [&](CParsedItem& item) { return ParseBidReviewPage(page, item, storeSignInResult); });
}

}  // namespace

int PreBid(CEbayWorker& worker, CAuctionItem* auction) {
  if (auction == nullptr) return kResultRecordUnavailable;
  // Clears the prepared bid before any step that can fail, so an early return leaves no earlier
  // confirmation in the record.
  auction->ClearPreparedBid(1, 1);
  BidInputs in;
  if (const int read = ReadBidInputs(worker, auction, in); read != 0) return read;
  const BidTexts first = PreBidTexts(in.item, in.maxBid, in.quantity, in.userEncoded);

  int signedInHere = 0;
  int retries = 0;
  int result = 0;
  for (;;) {
    const int transfer = OfferExchange(worker, in.user, first);
    if (transfer != 0) {
      worker.AddStageLine("ProcessBidSubmission", transfer);
      return transfer;
    }
    // Only the first parse can see signedInHere at 0. Every later parse passes 1.
    result = ParseReview(worker, auction, signedInHere);
    worker.AddStageLine("ProcessBidSubmission", result);
    // A 443 leads to one sign-in, on the page just received, and then the first form is posted
    // again. signedInHere stops a second sign-in, so a second 443 ends the loop with that result.
    if (result == 443 && !signedInHere) {
      const int signIn = worker.SignIn(worker.Stream().response, auction, nullptr);
      worker.AddStageLine("PreBid-IntSignIn", signIn);
      signedInHere = 1;
      CLockSwitch guard(auction, 1);
      if (guard.Held()) auction->SetPreparedSignIn(1);
      continue;
    }
    if (result == 450 && retries < kReviewRetries) {
      ++retries;
      continue;
    }
    break;
  }

  // On a 444, the form on the page just received is posted. If no form can be built from it, the
  // first texts are sent again with the record's PreparedFilterId. Either answer is parsed a
  // second time.
  if (result == 444) {
    std::string url, body;
    const std::string page = worker.Stream().response;
    const std::string pageAddress = worker.Stream().url;
    if (BuildBidPost(page, url, body, in.user.c_str(), in.password.c_str(), pageAddress.c_str()) != 0) {
      std::string filterId;
      {
        CLockSwitch guard(auction, 1);
        if (guard.Held()) filterId = auction->PreparedFilterId;
      }
      const BidTexts fallback =
          PreBidTexts(in.item, in.maxBid, in.quantity, in.userEncoded, filterId.c_str());
      const int transfer = OfferExchange(worker, in.user, fallback);
      if (transfer != 0) return transfer;
    } else {
      const int transfer = AddressExchange(worker, in.user, url, body);
      if (transfer != 0) return transfer;
    }
    result = ParseReview(worker, auction, 1);
    worker.AddStageLine("ProcessBidSubmission2", result);
  }

  // The confirmation is tied to the maximum bid in cents, the quantity and the user it was made
  // for.
  if (result == 400) {
    // What this confirmation is good for: the bid uses it only while these
    // still hold.
    CLockSwitch guard(auction, 1);
    if (guard.Held()) auction->SetPreparedFor(in.maxBidCents, in.quantity, in.user.c_str());
  }
  return result;
}
