// The texts of one alert: the short line (log, alert window, balloon) and the
// long text of the e-mail in its HTML and plain forms, built from a copy of
// the auction's fields. Pure functions; any thread.
#pragma once
#include <string>

struct AlertFacts {
  std::string ItemNumber;
  std::string Title;
  std::string Symbol;                       // the currency's display symbol
  int CurrentPrice = 0, PreviousPrice = 0;  // cents
  int Quantity = 0, PreviousQuantity = 0;
  int BidCount = 0, PreviousBidCount = 0;
  int SoldCount = 0, PreviousSoldCount = 0;
  bool HasPreparedBid = false;  // a bid was prepared or sent
  bool OwnHighBidder = false;
  bool WebSnipePending = false;
  // The site no longer has the listing, and it held the user's snipe
  // (SnipeKind 1) or Buy It Now (8) of SnipeAmount cents.
  bool ListingRemoved = false;
  int SnipeKind = 0;
  int SnipeAmount = 0;
  // The end page could not be read: a won or lost verdict was taken from
  // the last page read before the end, and its texts say so.
  bool OutcomeNotRead = false;
};

struct AlertTexts {
  std::string Short;
  std::string Html;
  std::string Plain;
};

// "&", "<", ">" and the double quote as entities.
std::string EscapeHtml(const std::string& text);
// The item page on the US site over plain HTTP.
std::string AlertItemLink(const std::string& itemNumber);
// The reason a lost alert gives, or "". For a removed listing: its snipe
// not placed, or its Buy It Now not made.
std::string LostAlertReason(const AlertFacts& facts);
// The line of its own (no lost alert) of a listing the site does not show
// now that holds the user's snipe or Buy It Now (SnipeKind, SnipeAmount):
// it stays set and is tried at its time, or, once its bid or purchase was
// sent, how that ended cannot be read.
std::string GoneListingLine(const AlertFacts& facts, bool sent);
// Fills out for a kind (the row's name and minutes given); false and all
// three empty for a kind without texts.
bool BuildAlertTexts(int kind, const char* name, int minutes, const AlertFacts& facts, AlertTexts& out);
