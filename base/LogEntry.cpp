/*
 * Reset clears an entry to its unset state; Fill copies in what one LogEvent call carries and
 * leaves the times, Result, Silent and ResultText untouched.
 */
#include "base/LogEntry.h"

#include "base/EventLog.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

void CLogEntry::Reset() {
  Kind = Category = Spare = 0;
  Text[0] = '\0';
  Icon = 0;
  Result = -1;
  ItemNumber[0] = '\0';
  Auction = nullptr;
  Source = 0;
  Thread = 0;
  Silent = 0;
  ResultText[0] = '\0';
  LocalTime = TimeNotSet;
  EbayTime = TimeNotSet;
}

void CLogEntry::Fill(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
                     const char* text) {
  Category = category;
  Kind = kind;
  Auction = auction;
  Thread = thread;
  Icon = icon;
  Source = source;
  if (auction != nullptr) CEventLog::CopyItemNumber(auction, ItemNumber, sizeof(ItemNumber));
  // Emptying Text first turns SafeConcat into a bounded copy; a null text gives an empty one.
  Text[0] = '\0';
  SafeConcat(Text, text != nullptr ? text : "", sizeof(Text));
}
