#include "engine/executor/BidExchange.h"

#include "engine/executor/EbayWorker.h"
#include "auctions/AuctionItem.h"
#include "site/EbayHosts.h"
#include "base/LockSwitch.h"

bool ReadBidInputs(CEbayWorker& worker, CAuctionItem* auction, BidInputs& inputs) {
  if (auction == nullptr) return false;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return false;
    CopyItemText(inputs.item, sizeof(inputs.item), auction->ItemNumber);
    inputs.maxBidCents = auction->MaxBid;
    inputs.maxBid = auction->MaxBid / 100.0;
    inputs.quantity = auction->BidQuantity > 0 ? auction->BidQuantity : 1;
  }
  worker.GetCredentials(auction, nullptr, &inputs.user, &inputs.password, &inputs.userEncoded,
                        &inputs.passwordEncoded);
  return true;
}

int AddressExchange(CEbayWorker& worker, const std::string& user, const std::string& url,
                    const std::string& body, bool commits) {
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
