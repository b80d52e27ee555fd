// CItemEntry: names one auction that is to be added to the collection (by
// the document commands, the file import and the import runs, whose list rows
// derive from it). Owned by the list it travels in; not shared between
// threads while it is filled.
#pragma once
#include <string>
#include "framework/Object.h"

class CAuctionItem;

class CItemEntry : public CObject {
public:
  char ItemNumber[32] = {};
  std::string Text;
  int GroupId = 0;        // bid group, 0 none
  int AlreadyLoaded = 0;  // set by the collection when the number is known
  int Kind = 0;           // row kind of the import readers (16384 saved search)
  int FlagId = 0;         // user flag, 0 none
  int Spare = 0;
  CAuctionItem* Auction = nullptr;  // the record made for it
};
