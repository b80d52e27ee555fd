/*
 * Builds a bid's inputs and runs single exchanges on the worker's stream. ReadBidInputs copies the
 * item, amounts and quantity while holding the auction's lock, and asks the worker for credentials
 * only after releasing it. AddressExchange loads the address, body and commit flag into the
 * freshly prepared stream, then performs it.
 */
#include "engine/executor/BidExchange.h"

#include "engine/executor/EbayWorker.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "auctions/ResultCodes.h"
#include "auctions/AuctionItem.h"
#include "site/EbayHosts.h"
#include "base/LockSwitch.h"

int ReadBidInputs(CEbayWorker& worker, CAuctionItem* auction, BidInputs& inputs) {
  if (auction == nullptr) return kResultRecordUnavailable;
  {
    // The guard ends at the closing brace, so GetCredentials is always called with the auction's
    // lock already released.
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return kResultRecordUnavailable;
    CopyItemText(inputs.item, sizeof(inputs.item), auction->ItemNumber);
    inputs.maxBidCents = auction->MaxBid;
    // Converts cents to currency units: a MaxBid of 12345 gives 123.45, which the texts later
    // print with %.2f.
    inputs.maxBid = auction->MaxBid / 100.0;
    // A stored quantity of zero or less is sent as 1.
    inputs.quantity = auction->BidQuantity > 0 ? auction->BidQuantity : 1;
  }
  if (!worker.GetCredentials(auction, nullptr, &inputs.user, &inputs.password, &inputs.userEncoded,
                             &inputs.passwordEncoded))
    return kResultSignInFailed;
  return 0;
}

int AddressExchange(CEbayWorker& worker, const std::string& user, const std::string& url,
                    const std::string& body, bool commits) {
  // The stream is prepared first; setting the address, body and flag before this call would put
  // them on a stream that is about to be prepared.
  worker.PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
  worker.Stream().url = url;
  worker.Stream().postBody = body;
  worker.Stream().commits = commits ? 1 : 0;
  worker.AddPostToDump(url, body);
  return worker.PerformStream();
}

int OfferExchange(CEbayWorker& worker, const std::string& user, const BidTexts& texts, bool commits) {
  return AddressExchange(worker, user, EbayHostAddress(kHostOffer, texts.path.c_str()), texts.body, commits);
}
