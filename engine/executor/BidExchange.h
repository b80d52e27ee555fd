// What the pre-bid, the bid and Buy It Now share: the auction's bid inputs
// read once under its lock, and one exchange with eBay's offer host on the
// worker's stream (cookie jar written back at once, post bodies in the page
// dump without the password).
#pragma once
#include <string>

#include "engine/executor/BidRequestTexts.h"

class CAuctionItem;
class CEbayWorker;

struct BidInputs {
  char item[32] = {};
  int maxBidCents = 0;
  double maxBid = 0;
  int quantity = 1;
  std::string user;
  std::string password;
  std::string userEncoded;
  std::string passwordEncoded;
};

// The item number, maximum bid and quantity under the auction's lock, then
// the credentials. 0 when read; kResultRecordUnavailable when the auction's
// lock was not had, kResultSignInFailed when the credentials could not be
// copied (the account list busy, logged): the bid does not go out.
[[nodiscard]] int ReadBidInputs(CEbayWorker& worker, CAuctionItem* auction, BidInputs& inputs);
// Sends texts (a POST when it has a body) to the offer host; 0 or the
// transfer's code. The answer is the worker's stream response. commits: the
// post is a confirmation (of a bid or a purchase), which goes out on a new
// connection of its own.
int OfferExchange(CEbayWorker& worker, const std::string& user, const BidTexts& texts, bool commits = false);
// The same to a full address (a form's action).
int AddressExchange(CEbayWorker& worker, const std::string& user, const std::string& url,
                    const std::string& body, bool commits = false);
