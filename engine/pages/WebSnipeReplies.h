// The replies of the web snipe server: the list of snipes it holds (to the
// get request) and the per-snipe outcome of a send. The replies are tagged
// text inside a "<twres>" element. Pure functions; any thread.
#pragma once
#include <string>
#include <vector>

#include "framework/Time.h"

class CObjectList;

// One snipe handed to the server, with the outcome the server gives it.
struct WebSnipeRow {
  int Number = 0;            // r
  std::string ItemNumber;    // a, at most 159 characters
  int S = 0;                 // s
  int Quantity = 0;          // q
  int MaxBid = 0;            // p, cents
  int LeadSeconds = 0;       // t
  std::string EbayUser;      // eu, at most 511 characters
  std::string EbayPassword;  // ep
  CTime Time;                // twt
  int Error = 0;             // the server's code for this snipe
  std::string ErrorText;     // at most 127 characters
};

// The snipes of a get reply become new auction records (owned by the list)
// with snipe kind 1. Returns the server's code; 205 with text "Parser Error"
// when the reply does not read. Rows without an item number, or with a
// quantity, bid or lead that is not a non-negative number, are left out.
int ParseWebSnipeItems(const std::string& page, std::string& text, CObjectList& auctions);

// Sets each snipe's error code and text from a send reply. Returns the
// server's code, 205 when there is no "<twres>" element.
int ParseWebSnipeSendReply(const std::string& page, std::string& text, std::vector<WebSnipeRow>& snipes);
