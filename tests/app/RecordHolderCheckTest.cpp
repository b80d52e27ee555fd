// The record-holder check: the sources of every product folder (each folder
// CMakeLists.txt builds into a library) read for raw auction and account
// pointers kept beyond one call (a class member, a variable that outlives
// its call, a list that does not own what it holds, a posted message's data,
// a thread's or timer's argument, a lambda stored for later, a control's
// item data). Whatever keeps an auction or an account past the call that
// found it keeps its item number or account name and finds it again under
// its lock; only the places below may hold one, each for its reason, and
// each reason is checked against the code it names. A holder across a modal
// wait inside one call is beyond this check (the stress tests and the
// dialogs' own tests drive those). A planted holder is reported by file and
// line, and a reason whose code is gone is reported (the negative controls).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HolderScan.h"
#include "tests/support/TestPaths.h"

namespace {

// The top folders of the libraries the build declares (tw_module(<name>
// <folder> ...) in CMakeLists.txt): every folder of the product.
std::vector<std::string> ProductFolders(const std::string& root) {
  std::ifstream in(std::filesystem::path(root) / "CMakeLists.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string cmake = text.str();
  static const std::regex module("\\btw_module\\(\\s*\\w+\\s+([A-Za-z_][\\w]*)");
  std::vector<std::string> folders;
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), module); it != std::sregex_iterator();
       ++it) {
    const std::string folder = (*it)[1].str();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

std::string ReadSource(const std::string& root, const std::string& file) {
  std::ifstream in(std::filesystem::path(root) / file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Allowed {
  const char* file;
  const char* name;
  const char* reason;
  // The code the reason rests on: code (a pattern, comments and literals
  // left out) that must stand in this file of the tree.
  const char* evidenceFile;
  const char* evidence;
};

// The places that must hold a record or an account, with their reasons.
const Allowed kAllowed[] = {
    // The collection and the request queue.
    {"auctions/AuctionList.h", "DeletedItems", "the collection's own list of deleted auctions, under lock #1",
     "auctions/AuctionListDelete.cpp",
     R"(bool CAuctionList::LeaveLocked[\s\S]*?DeletedItems\.Add\(auction\))"},
    {"engine/requests/WebSnipeRequest.h", "Auctions",
     "the web snipe server's snipes: records the request made and owns, never the collection's",
     "engine/requests/WebSnipeRequest.h", R"(CWebSnipeRecord\(\)\s*:\s*Auctions\(true\))"},
    {"engine/executor/SignInRecord.h", "Auction",
     "a queued sign-in's record (the request queue's item); the program makes them without an auction",
     "core/SignInQueue.cpp", R"(new CSignInRecord\(nullptr,)"},
    {"engine/executor/SignInRecord.h", "Account",
     "a queued sign-in's record (the request queue's item); the program names the account by "
     "AccountName and copies it under lock #5 when the sign-in runs",
     "engine/executor/EbayWorker.cpp", R"(CopyAccount\(signIn->AccountName\.c_str\(\))"},
    {"engine/workers/RequestThreadPool.h", "Auction",
     "a request's outcome, sent while the request runs; the running request holds the record",
     "engine/workers/RequestRun.cpp", R"(SendUiMessage\(&message, window, request->Message, &outcome)"},
    {"engine/executor/EbayWorker.h", "m_auction",
     "the subject of the request the worker runs (the running request holds it), cleared when it ends",
     "engine/executor/EbayWorker.cpp", R"(m_auction = nullptr;)"},
    {"engine/executor/RefreshItem.cpp", "m_auction",
     "a guard that lives within one refresh and marks its record idle when it ends",
     "engine/executor/RefreshItem.cpp", R"(~IdleOnExit\(\)\s*\{\s*m_auction->SetActivity\(kActivityIdle)"},
    {"engine/executor/ImportFetch.h", "Auction", "a fetch's record for the error hook; none in the imports",
     "engine/imports/ImportRun.cpp", R"(record\.Account = &m_noAccount;)"},
    {"engine/executor/ImportFetch.h", "Account",
     "a copy of the account the import or the worker made for the fetch, never the settings' record",
     "engine/imports/MyEbayImport.cpp", R"(record\.Account = &account;)"},
    {"engine/executor/OtherOperations.h", "Auction",
     "a download's record for the error hook; the update download names none",
     "engine/executor/OtherOperations.h", R"(CAuctionItem\* Auction = nullptr;)"},
    // The bid pass.
    {"auctions/CyclePass.h", "WalkedAuctions",
     "the bid pass's copy of the collection, read only during a pass, under a CAuctionHold",
     "auctions/BidPass.cpp", R"(CAuctionHold hold\(\*this\);)"},
    {"auctions/CyclePass.h", "auction", "the bid pass's stamps, written within the pass that made them",
     "auctions/BidPass.cpp", R"(ApplyStamps\(pass\))"},
    {"auctions/CyclePass.h", "ConditionCheckList",
     "the bid pass's lists, queued within the pass that filled them", "auctions/BidPass.cpp",
     R"(ConditionCheckList)"},
    {"auctions/CyclePass.h", "RefreshList", "the bid pass's lists, queued within the pass that filled them",
     "auctions/BidPass.cpp", R"(RefreshList)"},
    {"auctions/CyclePass.h", "EndedList", "the bid pass's lists, queued within the pass that filled them",
     "auctions/BidPass.cpp", R"(EndedList)"},
    {"auctions/CyclePass.h", "UnreadEndedList",
     "the bid pass's auctions settled without a request, within the pass that found them",
     "auctions/BidPass.cpp", R"(SettleUnreadEnds\(pass\))"},
    {"auctions/CyclePass.h", "PreBidList", "the bid pass's lists, queued within the pass that filled them",
     "auctions/BidPass.cpp", R"(PreBidList)"},
    {"auctions/CyclePass.h", "BidList", "the bid pass's lists, queued within the pass that filled them",
     "auctions/BidPass.cpp", R"(BidList)"},
    {"auctions/ItemEntry.h", "Auction", "the record made for an entry, read by the call that adds it",
     "auctions/AuctionList.h", R"(CAuctionItem\* AddAuctionRecord\(CItemEntry\* entry)"},
    {"core/AppCore.h", "HeldAuctions", "auctions whose requests were taken back; never read through",
     "core/AppCore.cpp", R"(HeldAuctions\.RemoveAll\(\);)"},
    // The windows that draw auctions: dropped on every leaving notice.
    {"app/grid/AuctionGridCtrl.h", "m_shown",
     "the grid's rows, dropped on every leaving notice before it is acknowledged",
     "app/grid/AuctionGridCtrl.cpp",
     R"(for \(const CObjectList\* rows : \{&m_shown, &m_viewRows\}\)[\s\S]*?if \(!DropLeftRows\(\)[\s\S]*?AcknowledgeLeave\(serial\))"},
    {"app/grid/AuctionGridCtrl.h", "m_viewRows",
     "the grid's rows, dropped on every leaving notice before it is acknowledged",
     "app/grid/AuctionGridCtrl.cpp",
     R"(for \(const CObjectList\* rows : \{&m_shown, &m_viewRows\}\)[\s\S]*?if \(!DropLeftRows\(\)[\s\S]*?AcknowledgeLeave\(serial\))"},
    {"app/grid/AuctionGridCtrl.h", "m_bugWaiting",
     "the bug report's waiting auctions, dropped on every leaving notice before it is acknowledged",
     "app/grid/AuctionGridCtrl.cpp", R"(m_bugWaiting\.DetachAt\(i\)[\s\S]*?if \(!DropLeftRows\(\))"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_selection",
     "the detail windows' selection, dropped on every leaving notice before it is acknowledged",
     "app/grid/AuctionGridCtrl.cpp",
     R"(!CAuctionInfoDlg::LetGoOfLeftAuctions\(\)[\s\S]*?AcknowledgeLeave\(serial\))"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_shown",
     "the detail windows' selection, dropped on every leaving notice before it is acknowledged",
     "app/grid/AuctionGridCtrl.cpp",
     R"(!CAuctionInfoDlg::LetGoOfLeftAuctions\(\)[\s\S]*?AcknowledgeLeave\(serial\))"},
    {"app/itemdialogs/AuctionInfoDlg.h", "m_shownLast", "compared with m_shown only, never read through",
     "app/itemdialogs/AuctionInfoDlg.cpp",
     R"(m_shownLast\s*(?:!=|==)\s*m_shown|m_shown\s*(?:!=|==)\s*m_shownLast)"},
    {"app/itemdialogs/ItemDlg.h", "m_pending",
     "handed from SetSelection or CreateModeless to OnInitDialog within the same call, emptied there",
     "app/itemdialogs/ItemDlg.cpp", R"(auctions\.swap\(m_pending\))"},
    // Dialogs that read their records while they are made and find them again
    // by number before every later use.
    {"app/itemdialogs/ItemCostDlg.h", "m_auctions",
     "read while the dialog is made; found again by number before every later use",
     "app/itemdialogs/ItemCostDlg.cpp", R"(WriteRefoundAuctionsOrTell\(m_numbers,)"},
    {"app/itemdialogs/ConditionalBidDlg.h", "m_auction",
     "read while the dialog is made; found again by number before every later use",
     "app/itemdialogs/ConditionalBidDlg.cpp",
     R"(void CConditionalBidDlg::OnOK\(\) \{\s*if \(!RefindAuction\(true\)\)[\s\S]*void CConditionalBidDlg::OnCancel\(\) \{\s*if \(RefindAuction\(false\)\))"},
    {"features/alerts/AlertSetupDlg.h", "m_auction",
     "read while the dialog is made; found again by number before every later use",
     "features/alerts/AlertSetupDlg.cpp", R"(WithAuctionOrLog\(m_number\.c_str\(\))"},
    // The event log and the settings.
    {"base/LogEntry.h", "Auction",
     "the auction a line is about, while the line is written: its item number is copied then, and "
     "afterwards the pointer is only compared with null (the alert lines find the auction by number)",
     "base/EventLog.cpp", R"(CopyItemNumber\(stored->Auction, stored->ItemNumber)"},
    {"settings/AppSettings.h", "Sites", "the settings' own sites (the list owns them), no auctions",
     "settings/AppSettings.cpp", R"(Sites\.SetOwnsObjects\(true\))"},
    {"settings/AppSettings.h", "Favorites", "the settings' own favourites (the list owns them), no auctions",
     "settings/AppSettings.cpp", R"(Favorites\.SetOwnsObjects\(true\))"},
    {"settings/AppSettings.h", "Scheduled",
     "the settings' own scheduled imports (the list owns them), no auctions", "settings/AppSettings.cpp",
     R"(Scheduled\.SetOwnsObjects\(true\))"},
    {"settings/AppSettings.h", "ItemFlags", "the settings' own flags (the list owns them), no auctions",
     "settings/AppSettings.cpp", R"(ItemFlags\.SetOwnsObjects\(true\))"},
    {"settings/AppSettings.h", "BlockedSellers", "the settings' own blocked sellers (the list owns them)",
     "settings/AppSettings.cpp", R"(BlockedSellers\.SetOwnsObjects\(true\))"},
    {"settings/ImportTask.h", "Items", "an import run's found rows, which the task owns; no auctions",
     "settings/ImportTask.h", R"(CImportTask\(\)\s*:\s*Items\(true\))"},
    // Records that are not the collection's yet, and other objects.
    {"app/itemdialogs/SetPendingBidDlg.cpp", "record",
     "a new record the refresh owns until it joins the collection", "app/itemdialogs/SetPendingBidDlg.cpp",
     R"(new CAuctionItem)"},
    {"features/options/UserDlg.h", "m_account",
     "the account the options' users page edits in this modal dialog; only that page removes accounts",
     "features/options/SettingUserPage.cpp", R"(m_settings->RemoveAccount\(account\))"},
    {"controls/menus/TWMenu.h", "m_objects", "the menu's items, not auctions", "controls/menus/TWMenu.h",
     R"(CObjectList m_objects\{false\};)"},
};

std::string Key(const std::string& file, const std::string& name) {
  return file + "|" + name;
}

// The reasons of an allow-list whose code is not where they say, described.
std::vector<std::string> UnfoundEvidence(const std::string& root, const Allowed* allowed, size_t count) {
  std::vector<std::string> missing;
  for (size_t i = 0; i < count; ++i) {
    const Allowed& a = allowed[i];
    const std::string code = CodeOnly(ReadSource(root, a.evidenceFile));
    if (!std::regex_search(code, std::regex(a.evidence)))
      missing.push_back(std::string(a.file) + " " + a.name + ": " + a.evidenceFile);
  }
  return missing;
}

}  // namespace

TEST(RecordHolderCheck, EveryProductFolderIsScanned) {
  const std::vector<std::string> folders = ProductFolders(TW_SOURCE_DIR);
  for (const char* folder : {"framework", "base", "system", "site", "settings", "auctions", "engine", "core",
                             "controls", "features", "app"})
    EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end()) << folder;
}

TEST(RecordHolderCheck, EveryReasonRestsOnTheCodeItNames) {
  for (const std::string& missing : UnfoundEvidence(TW_SOURCE_DIR, kAllowed, std::size(kAllowed)))
    ADD_FAILURE() << "the reason's code is gone: " << missing;
}

// A reason whose code is gone (planted: the file it names says otherwise)
// is reported.
TEST(RecordHolderCheck, AReasonWhoseCodeIsGoneIsReported) {
  TempFolder tree;
  const std::filesystem::path path = std::filesystem::path(tree.Path()) / "app/PlantedDlg.cpp";
  std::filesystem::create_directories(path.parent_path());
  // The pattern stands in a comment and a string only: that is no code.
  std::ofstream(path, std::ios::binary)
      << "// RefindAuctionsOrTell(m_numbers, &m_auctions\n"
         "const char* text = \"RefindAuctionsOrTell(m_numbers, &m_auctions\";\n";
  const Allowed planted[] = {
      {"app/PlantedDlg.h", "m_auctions", "found again by number", "app/PlantedDlg.cpp",
       R"(RefindAuctionsOrTell\(m_numbers, &m_auctions)"},
      {"app/PlantedDlg.h", "m_other", "a file that is not there", "app/Missing.cpp", R"(anything)"},
  };
  EXPECT_EQ(UnfoundEvidence(tree.Path(), planted, std::size(planted)),
            (std::vector<std::string>{"app/PlantedDlg.h m_auctions: app/PlantedDlg.cpp",
                                      "app/PlantedDlg.h m_other: app/Missing.cpp"}));
}

TEST(RecordHolderCheck, NoRawRecordIsKeptBeyondOneCallOutsideTheAllowedPlaces) {
  const std::vector<HolderFinding> findings =
      ScanTreeForHolders(TW_SOURCE_DIR, ProductFolders(TW_SOURCE_DIR));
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
      {"controls/PlantedPicker.cpp",
       "int AddEntry(HWND combo, const char* text, CAuctionItem* auction, CEbayAccount* account) {\n"
       "  const LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));\n"
       "  ::SendMessageA(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(auction));\n"
       "  ::SendDlgItemMessageA(combo, 5, LB_SETITEMDATA, at, (LPARAM)account);\n"
       "  LVITEMA item = {};\n"
       "  item.lParam = reinterpret_cast<LPARAM>(auction);\n"
       "  TVITEMA node = {};\n"
       "  node.lParam = (LPARAM)account;\n"
       "  m_list.SetItemData(at, reinterpret_cast<DWORD_PTR>(auction));\n"
       "  m_box.SetItemDataPtr(at, account);\n"
       "  ::SendMessageA(combo, CB_SETITEMDATA, at, 7);\n"
       "  item.lParam = at;\n"
       "  return static_cast<int>(at);\n"
       "}\n",
       {"3 itemdata auction", "4 itemdata account", "6 itemdata auction", "8 itemdata account",
        "9 itemdata auction", "10 itemdata account"}},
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
      {"settings/PlantedSettings.h",
       "class CPlantedSettings {\n"
       "  CEbayAccount* m_lastUsed = nullptr;\n"
       "};\n",
       {"2 member m_lastUsed"}},
  };
  TempFolder tree;
  for (const Planted& p : planted) {
    const std::filesystem::path path = std::filesystem::path(tree.Path()) / p.file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << p.text;
  }
  std::vector<std::string> seen;
  for (const HolderFinding& f : ScanTreeForHolders(tree.Path(), ProductFolders(TW_SOURCE_DIR)))
    seen.push_back(f.file + " " + std::to_string(f.line) + " " + f.kind + " " + f.name);
  std::vector<std::string> expected;
  for (const Planted& p : planted)
    for (const std::string& e : p.expected) expected.push_back(std::string(p.file) + " " + e);
  EXPECT_EQ(seen, expected);
}
