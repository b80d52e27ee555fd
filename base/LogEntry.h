// CLogEntry: one entry of the event log. LogEvent builds one on the caller's
// stack; the log keeps a copy in its in-memory list (guarded by lock #4, the
// event-log lock) for the log pane, which reads it on the UI thread.
#pragma once
#include "framework/Time.h"
#include "base/Lockable.h"

class CAuctionItem;

// Category bits; one per entry.
enum LogCategory : int {
  kLogBidChanges = 1,
  kLogErrors = 2,
  kLogCommErrors = 4,
  kLogRefresh = 8,
  kLogSystem = 16,
  kLogImages = 32,
};

class CLogEntry : public CLockable {
public:
  CLogEntry() { Reset(); }

  // Result -1, both times TimeNotSet, everything else 0 or empty.
  void Reset() override;
  // Sets the fields; the text is cut to 511 characters. With an auction the
  // item number comes from it (see CEventLog::SetItemNumberReader).
  void Fill(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
            const char* text);

  int Kind;
  int Category;
  int Spare;
  char Text[512];
  int Icon;
  int Result;  // attached later by CEventLog::AppendLogResult; -1 until then
  char ItemNumber[32];
  CAuctionItem* Auction;
  int Source;
  int Thread;  // worker index of the writer; -1 for none
  int Silent;  // non-zero: the pane hears of it only by an unfiltered write
  char ResultText[64];
  CTime LocalTime;
  CTime EbayTime;
};
