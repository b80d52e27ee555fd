// Carries an auction record's fields to the page parsers and their findings
// back: the parsers work on a CParsedItem copy so that they never hold the
// record's lock while they search a page, and only the fields a parser
// changed are written back, so that what the user or another thread changed
// meanwhile survives. The two copies run under lock #1: the functions below
// expect the caller to hold it, ParseIntoAuction takes it itself. Any thread.
#pragma once
#include "engine/pages/ParsedItem.h"
#include "auctions/AuctionItem.h"
#include "base/LockSwitch.h"

// No record, or its lock not obtained within its wait: the parse is given up.
constexpr int kResultRecordUnavailable = 201;

// The default account's user name for item.DefaultUser. It lives under lock
// #5, which comes before lock #1: read it before the record's lock.
std::string ReadParsersDefaultUser();
// Under the caller's lock #1. Leaves item.DefaultUser as it is (the caller
// reads it first, ReadParsersDefaultUser).
void CopyAuctionToParsed(const CAuctionItem& auction, CParsedItem& item);
// Under the caller's lock #1. Stores every field in which `after` differs
// from `before` (the copy made by CopyAuctionToParsed) through the record's
// setters, so that price, quantity, sold and bid count changes raise their
// alerts; a bid count a reader stored is set with notification; a result a
// parser set is stored with its request type.
void ApplyParsedToAuction(const CParsedItem& before, const CParsedItem& after, CAuctionItem& auction);

// Copies the record in under its lock, runs parse (int(CParsedItem&))
// without the lock and copies the changes back under it; parse's result, or
// kResultRecordUnavailable. The default user is read first, under lock #5
// alone: the caller holds no lock #1.
template <typename Parse>
int ParseIntoAuction(CAuctionItem* auction, Parse parse) {
  if (auction == nullptr) return kResultRecordUnavailable;
  CParsedItem before;
  before.DefaultUser = ReadParsersDefaultUser();
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return kResultRecordUnavailable;
    CopyAuctionToParsed(*auction, before);
  }
  CParsedItem after = before;
  int code = parse(after);
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return kResultRecordUnavailable;
  ApplyParsedToAuction(before, after, *auction);
  return code;
}
