// AuctionFileStore: what the auction file reads into and writes from: the
// main and deleted lists of auctions and the bid group list, with the
// operations that empty them and that run after a load. The program's
// auction file is bound to the auction collection and the global group list
// (GetCollectionStore); tests hand in lists of their own. Used under lock #1
// like the collection itself.
#pragma once
#include <functional>
#include <memory>

class CObjectList;

struct AuctionFileStore {
  CObjectList* Auctions = nullptr;         // the main list (CAuctionItem records)
  CObjectList* DeletedAuctions = nullptr;  // auctions whose state has the deleted bit
  CObjectList* Groups = nullptr;           // the bid groups (CBidGroup records)
  // Empties both auction lists (deleting the records) and the group list:
  // 0, or non-zero when it could not (lock #1 not had; nothing changed).
  std::function<int()> ClearAll;
  // After a load: the post-load hooks of the group list and the collection.
  std::function<void()> AfterLoad;
  // Tells the auction views to reload themselves.
  std::function<void()> TellWindow;
  // Keeps every record that leaves the lists from now on whole (not freed)
  // while the answer lives: a save formats its copy of the lists over
  // several holds of lock #1. Null: the lists free no record by themselves.
  std::function<std::shared_ptr<void>()> HoldRecords;
};

// The store of the program's auction file: the collection (GetAuctionList),
// its DeletedItems and the global bid group list.
AuctionFileStore GetCollectionStore();
