// The record-holder check: the sources of the folders above the model read
// for raw auction and account pointers kept beyond one call (a class
// member, a variable that outlives its call, a list that does not own what
// it holds, a posted message's data, a thread's or timer's argument, a
// lambda stored for later). Whatever keeps an auction or an account past
// the call that found it keeps its item number or account name and finds
// it again under its lock; only the places below may hold one, each for
// its reason. A holder across a modal wait inside one call is beyond this
// check (the stress tests drive those). A planted holder is reported by
// file and line (the negative control).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/HolderScan.h"
#include "tests/support/TestPaths.h"

namespace {

const std::vector<std::string> kFolders = {"app", "features", "core", "engine", "controls", "auctions"};

struct Allowed {
  const char* file;
  const char* name;
  const char* reason;
};

// The places that must hold a record or an account, with their reasons.
const Allowed kAllowed[] = {
    // The collection and the request queue.
    {"auctions/AuctionList.h", "DeletedItems",
     "the collection's own list of deleted auctions, under lock #1"},
    {"engine/requests/WebSnipeRequest.h", "Auctions",
     "the web snipe server's snipes: records the request made and owns, never the collection's"},
    {"engine/executor/SignInRecord.h", "Auction",
     "a queued sign-in's record (the request queue's item); the program makes them without an auction"},
    {"engine/executor/SignInRecord.h", "Account",
     "a queued sign-in's record (the request queue's item); the program names the account by "
     "AccountName and copies it under lock #5 when the sign-in runs"},
    {"engine/workers/RequestThreadPool.h", "Auction",
     "a request's outcome, sent while the request runs; the running request holds the record"},
    {"engine/executor/EbayWorker.h", "m_auction",
     "the subject of the request the worker runs (the running request holds it), cleared when it ends"},
    {"engine/executor/RefreshItem.cpp", "m_auction",
     "a guard that lives within one refresh and marks its record idle when it ends"},
    {"engine/executor/ImportFetch.h", "Auction", "a fetch's record for the error hook; none in the imports"},
    {"engine/executor/ImportFetch.h", "Account",
     "a copy of the account the import or the worker made for the fetch, never the settings' record"},
    {"engine/executor/OtherOperations.h", "Auction",
     "a download's record for the error hook; the update download names none"},
    // The bid pass.
    {"auctions/CyclePass.h", "WalkedAuctions",
     "the bid pass's copy of the collection, read only during a pass, under a CAuctionHold"},
    {"auctions/CyclePass.h", "auction", "the bid pass's stamps, written within the pass that made them"},
    {"auctions/CyclePass.h", "ConditionCheckList",
     "the bid pass's lists, queued within the pass that filled them"},
    {"auctions/CyclePass.h", "RefreshList", "the bid pass's lists, queued within the pass that filled them"},
    {"auctions/CyclePass.h", "EndedList", "the bid pass's lists, queued within the pass that filled them"},
    {"auctions/CyclePass.h", "UnreadEndedList",
     "the bid pass's auctions settled without a request, within the pass that found them"},
    {"auctions/CyclePass.h", "PreBidList", "the bid pass's lists, queued within the pass that filled them"},
    {"auctions/CyclePass.h", "BidList", "the bid pass's lists, queued within the pass that filled them"},
    {"auctions/ItemEntry.h", "Auction", "the record made for an entry, read by the call that adds it"},
    {"core/AppCore.h", "HeldAuctions", "auctions whose requests were taken back; never read through"},
    // The windows that draw auctions: dropped on every leaving notice.
    {"app/grid/AuctionGridCtrl.h", "m_shown",
     "the grid's rows, dropped on every leaving notice before it is acknowledged"},
    {"app/grid/AuctionGridCtrl.h", "m_viewRows",
     "the grid's rows, dropped on every leaving notice before it is acknowledged"},
    {"app/grid/AuctionGridCtrl.h", "m_bugWaiting",
     "the bug report's waiting auctions, dropped on every leaving notice before it is acknowledged"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_selection",
     "the detail windows' selection, dropped on every leaving notice before it is acknowledged"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_shown",
     "the detail windows' selection, dropped on every leaving notice before it is acknowledged"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_shownLast", "compared with m_shown only, never read through"},
    {"app/itemdialogs/ItemDlg.h", "m_pending",
     "handed from SetSelection or CreateModeless to OnInitDialog within the same call, emptied there"},
    // Dialogs that read their records while they are made and find them again
    // by number (RefindAuctions) before every later use.
    {"app/itemdialogs/ItemCostDlg.h", "m_auctions",
     "read while the dialog is made; found again by number before every later use"},
    {"app/itemdialogs/MultipleBidDlg.h", "m_auctions",
     "read while the dialog is made; found again by number before every later use"},
    {"app/itemdialogs/ConditionalBidDlg.h", "m_auction",
     "read while the dialog is made; found again by number before every later use"},
    {"features/alerts/AlertSetupDlg.h", "m_auction",
     "read while the dialog is made; found again by number before every later use"},
    // Records that are not the collection's yet, and other objects.
    {"app/itemdialogs/SetPendingBidDlg.cpp", "record",
     "a new record the refresh owns until it joins the collection"},
    {"features/options/UserDlg.h", "m_account",
     "the account the options' users page edits in this modal dialog; only that page removes accounts"},
    {"controls/TWMenu.h", "m_objects", "the menu's items, not auctions"},
};

std::string Key(const std::string& file, const std::string& name) {
  return file + "|" + name;
}

}  // namespace

TEST(RecordHolderCheck, NoRawRecordIsKeptBeyondOneCallOutsideTheAllowedPlaces) {
  const std::vector<HolderFinding> findings = ScanTreeForHolders(TW_SOURCE_DIR, kFolders);
  std::set<std::string> allowed, used;
  for (const Allowed& a : kAllowed) allowed.insert(Key(a.file, a.name));
  for (const HolderFinding& f : findings) {
    const std::string key = Key(f.file, f.name);
    if (allowed.count(key) != 0) {
      used.insert(key);
      continue;
    }
    ADD_FAILURE() << DescribeFinding(f);
  }
  // An entry whose place is gone goes from the list too.
  for (const Allowed& a : kAllowed)
    EXPECT_EQ(used.count(Key(a.file, a.name)), 1u) << "allowed but not found: " << a.file << " " << a.name;
}

namespace {
struct Planted {
  const char* file;
  const char* text;
  std::vector<std::string> expected;  // "line kind name"
};
}  // namespace

// Each kind of holder, planted in a tree of its own, is reported by file
// and line; what holds nothing beyond its call is not.
TEST(RecordHolderCheck, APlantedHolderIsReportedByFileAndLine) {
  const Planted planted[] = {
      {"app/PlantedDlg.h",
       "class CPlantedDlg : public CDialog {\n"
       "public:\n"
       "  CAuctionItem* Find(const char* number) const;\n"  // a function
       "  int (*Hook)(CAuctionItem* auction) = nullptr;\n"  // a function pointer
       "private:\n"
       "  CAuctionItem* m_kept = nullptr;\n"
       "  std::vector<CEbayAccount*> m_accounts;\n"
       "  CObjectList m_rows{false};\n"
       "  CObjectList m_owned{true};\n"
       "  std::string m_number;\n"
       "};\n",
       {"6 member m_kept", "7 member m_accounts", "8 list m_rows"}},
      {"engine/PlantedPost.cpp",
       "// CAuctionItem* m_comment; is no holder\n"
       "static CAuctionItem* g_last = nullptr;\n"
       "void Tell(HWND window, CAuctionItem* auction) {\n"
       "  const char* text = \"CAuctionItem* m_text;\";\n"
       "  ::PostMessageA(window, WM_APP, 0, reinterpret_cast<LPARAM>(auction));\n"
       "  ::SendMessageA(window, WM_APP, 0, reinterpret_cast<LPARAM>(auction));\n"
       "  PostUiMessageTo(window, 5, new Notice{auction->ItemNumber}, 0);\n"
       "  ::CreateThread(nullptr, 0, &Run, auction, 0, nullptr);\n"
       "  std::thread worker([auction] { Use(auction); });\n"
       "  m_later = [&] { Use(auction); };\n"
       "  auto now = [&] { Use(auction); };\n"
       "  WithAuction(number, 0, [&](CAuctionItem& found) { Use(&found); });\n"
       "}\n",
       {"2 variable g_last", "5 posted auction", "8 thread auction", "9 lambda auction",
        "10 lambda auction"}},
  };
  TempFolder tree;
  for (const Planted& p : planted) {
    const std::filesystem::path path = std::filesystem::path(tree.Path()) / p.file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << p.text;
  }
  std::vector<std::string> seen;
  for (const HolderFinding& f : ScanTreeForHolders(tree.Path(), kFolders))
    seen.push_back(f.file + " " + std::to_string(f.line) + " " + f.kind + " " + f.name);
  std::vector<std::string> expected;
  for (const Planted& p : planted)
    for (const std::string& e : p.expected) expected.push_back(std::string(p.file) + " " + e);
  EXPECT_EQ(seen, expected);
}
