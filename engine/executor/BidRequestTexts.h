// The addresses and form bodies of the pre-bid, the bid confirmation and
// Buy It Now, byte for byte as eBay's offer pages take them. Amounts go out
// as "%.2f"; user and password arrive already form-encoded. The password is
// part of the bid confirmation only. Pure functions; any thread.
#pragma once
#include <string>

struct BidTexts {
  std::string path;  // path and query on the offer host
  std::string body;  // empty for a GET
};

// The first bid form of the pre-bid; with a firedFilterId the body carries
// it (the filter form's fallback).
BidTexts PreBidTexts(const char* item, double maxBid, int quantity, const std::string& userEncoded,
                     const char* firedFilterId = nullptr);
// The confirmation with the review page's key and uiid.
BidTexts ConfirmBidTexts(const char* item, const char* key, double maxBid, int quantity, const char* uiid,
                         const std::string& userEncoded, const std::string& passwordEncoded);
// Buy It Now: the review (GET), the confirmation, and the filter fallback.
BidTexts BuyItNowReviewTexts(const char* item, int quantity);
BidTexts BuyItNowConfirmTexts(const char* item, double price, int quantity, const char* uiid,
                              const std::string& userEncoded);
BidTexts BuyItNowFilterTexts(const char* item, double maxBid, int quantity, const std::string& userEncoded,
                             const char* firedFilterId);
