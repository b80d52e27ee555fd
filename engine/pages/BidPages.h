// Classifies the pages of a bid and of a Buy It Now purchase into result
// codes: the review page of the first step (400 ready, 4xx refused, 480
// unknown, 490 form values missing) and the page after the commit (500 won
// the lead, 5xx refused, 560-563 lost, 580 unknown). The review steps also
// keep the form values that the commit step posts. Each classifier cleans the
// page in place (CleanPageText, line breaks removed) and writes its findings
// into the CParsedItem, whose owner copies them into the auction under its
// lock. Pure functions otherwise; worker and bid threads.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"
#include "base/RequestCodes.h"

int ParseBuyItNowReviewPage(std::string& page, CParsedItem& item);
int ParseBuyItNowResultPage(std::string& page, CParsedItem& item);
// storeSignInResult 0: a 443 is not stored as the item's last result.
int ParseBidReviewPage(std::string& page, CParsedItem& item, int storeSignInResult);
int ParseBidResultPage(std::string& page, CParsedItem& item);

bool IsSignInRequiredPage(const std::string& page);
// 410 when eBay's message box asks for a higher bid, else 480.
int ClassifyBidErrorBox(const std::string& page);
// The amount of the "(Enter US $12.50 or more)" hint; 0 when absent.
double ParseMinimumBidHint(const std::string& page);
