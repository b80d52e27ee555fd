/*
 * Builds the offer-host paths and form bodies as printf-formatted strings, each builder filling
 * one BidTexts. The Buy It Now review builder leaves the body empty. Format measures the text with
 * a first vsnprintf pass and writes it with a second. Text turns a null C string into an empty
 * one, so a missing item, key, uiid or filter id prints as nothing.
 */
#include "engine/executor/BidRequestTexts.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // vsnprintf consumes a va_list, so the sizing pass works on a copy and args stays usable for the
  // writing pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // A length of 0, or a negative one from an encoding error, leaves the text empty.
  if (length > 0) {
    // The extra byte holds the terminator vsnprintf writes; assign then takes exactly length bytes
    // without it.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

const char* Text(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

BidTexts PreBidTexts(const char* item, double maxBid, int quantity, const std::string& userEncoded,
                     const char* firedFilterId) {
  BidTexts texts;
  texts.path =
      Format("/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&fp=2&co_partnerid=&item=%s&maxbid=%.2f&quant=%d",
             Text(item), maxBid, quantity);
  texts.body = Format(
      "MfcISAPICommand=MakeBid&fp=2&co_partnerid=&item=%s&maxbid=%.2f&quant=%d&siteid=0&co_partnerId=2&"
      "UsingSSL=1&"
      "user=%s",
      Text(item), maxBid, quantity, userEncoded.c_str());
  // The field is appended only when an id is given; otherwise the body ends with the user field.
  if (firedFilterId != nullptr) texts.body += Format("&firedFilterId=%s", firedFilterId);
  return texts;
}

BidTexts ConfirmBidTexts(const char* item, const char* key, double maxBid, int quantity, const char* uiid,
                         const std::string& userEncoded, const std::string& passwordEncoded) {
  BidTexts texts;
  texts.path = Format("/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=%s&maxbid=%.2f&quant=%d", Text(item),
                      maxBid, quantity);
  // Unlike the pre-bid body, this one adds mode=1, javascriptenabled=0 and fromreg=1, and has no
  // siteid or UsingSSL fields.
  texts.body = Format(
      "MfcISAPICommand=MakeBid&item=%s&key=%s&maxbid=%.2f&quant=%d&uiid=%s&mode=1&javascriptenabled=0&"
      "fromreg=1&"
      "user=%s&pass=%s",
      Text(item), Text(key), maxBid, quantity, Text(uiid), userEncoded.c_str(), passwordEncoded.c_str());
  return texts;
}

BidTexts BuyItNowReviewTexts(const char* item, int quantity) {
  BidTexts texts;
  // In the format, %% prints a single %, so the query ends with %3E after the button label.
  texts.path = Format(
      "/ws/"
      "eBayISAPI.dll?MfcISAPICommand=BinConfirm&fb=1&co_partnerid=&item=%s&quantity=%d&input_bin=Buy+It+Now+%"
      "%3E",
      Text(item), quantity);
  return texts;
}

BidTexts BuyItNowConfirmTexts(const char* item, double price, int quantity, const char* uiid,
                              const std::string& userEncoded) {
  BidTexts texts;
  texts.path = Format("/ws/eBayISAPI.dll?MfcISAPICommand=BinConfirm&fb=1&item=%s&price=%.2f&quantity=%d",
                      Text(item), price, quantity);
  // The price goes out in the maxbid field even though the path names it price.
  texts.body = Format(
      "MfcISAPICommand=BinConfirm&item=%s&maxbid=%.2f&quant=%d&uiid=%s&acceptbinbid=0&mode=1&userid=default&"
      "javascriptenabled=1&siteid=0&co_partnerId=2&UsingSSL=1&user=%s",
      Text(item), price, quantity, Text(uiid), userEncoded.c_str());
  return texts;
}

BidTexts BuyItNowFilterTexts(const char* item, double maxBid, int quantity, const std::string& userEncoded,
                             const char* firedFilterId) {
  BidTexts texts;
  texts.path =
      Format("/ws/eBayISAPI.dll?MfcISAPICommand=BinConfirm&fp=2&co_partnerid=&item=%s&maxbid=%.2f&quant=%d",
             Text(item), maxBid, quantity);
  // Unlike PreBidTexts, firedFilterId is always present here; a null id prints as an empty value.
  texts.body = Format(
      "MfcISAPICommand=BinConfirm&fp=2&co_partnerid=&item=%s&maxbid=%.2f&quant=%d&siteid=0&co_partnerId=2&"
      "UsingSSL=1&user=%s&firedFilterId=%s",
      Text(item), maxBid, quantity, userEncoded.c_str(), Text(firedFilterId));
  return texts;
}
