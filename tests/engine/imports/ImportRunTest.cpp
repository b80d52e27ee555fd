// Import runs against the fake site: seller and page imports over the
// search host in several layouts and paging styles, the My eBay sets behind
// the session, failures, cancel, saved searches, rows not checked against a
// busy auction list and the run's page dump.
#include "tests/engine/executor/ExecutorFixture.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <map>

#include "auctions/AuctionList.h"
#include "auctions/InstanceMessage.h"
#include "engine/executor/ImportFetch.h"
#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportServices.h"
#include "settings/ImportSource.h"
#include "settings/ImportTask.h"
#include "tests/support/FakeImportPages.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/TestPaths.h"

namespace {
// "1200000000NN" for n in [first, first + count).
std::vector<std::string> Numbers(int first, int count) {
  std::vector<std::string> out;
  // Adds n to 120000000000, so Numbers(100, 2) gives "120000000100" and "120000000101"; the long
  // long literal keeps the sum out of int range.
  for (int n = first; n < first + count; ++n) out.push_back(std::to_string(120000000000LL + n));
  return out;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  // A comma goes before every part but the first, so {"a", "b"} gives "a,b" and an empty vector
  // gives an empty string.
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// Texts handed to ShowProgressText, in order; only the tests that hook RecordText fill it.
std::vector<std::string> g_shown;
// Texts handed to ShowMessage; SetUp hooks RecordMessage for every test.
std::vector<std::string> g_messages;
// Result of the run's work function as RecordWork saw it; -99 after SetUp means the work never
// ran.
int g_workResult = -99;
// Number of rows in job.Items when the select dialog was called; tests set -1 first, so -1
// afterwards means nothing was offered.
int g_offered = -1;
// Prefix of a progress text that presses cancel; empty means the run is never cancelled.
std::string g_cancelAt;

// The run's own Cancel, pressed when the text comes.
void RecordText(CImportTask& job, const char* text) {
  g_shown.push_back(text);
  // rfind with position 0 tests for a prefix, so "Loading page 2" matches any text that starts
  // with it, and the cancel lands while the run is between pages.
  if (!g_cancelAt.empty() && std::string(text).rfind(g_cancelAt, 0) == 0) CancelImportRun(job);
}
void RecordMessage(CImportTask&, const char* text) {
  g_messages.push_back(text);
}
int RecordOffer(CImportTask& job) {
  // Counts the rows at the moment they would be shown for choosing, and answers 1 to every offer.
  g_offered = job.Items.GetSize();
  return 1;
}
int RecordWork(ImportWorkFunction work, CImportTask& job, int) {
  // Runs the import work directly on the calling thread, so the work has finished and g_workResult
  // holds its value by the time this returns.
  return g_workResult = work(job);
}

std::string ReadArchive(const std::string& path) {
  std::string all;
  // Joins the uncompressed bytes of every entry in archive order; a missing archive gives an empty
  // string, which the dump test asserts against.
  unzFile uf = unzOpen(path.c_str());
  if (!uf) return all;
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    unz_file_info info;
    unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    // The buffer is sized from the entry header, and a zero-length entry skips the read and adds
    // nothing.
    std::string data(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    if (!data.empty()) unzReadCurrentFile(uf, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(uf);
    all += data;
  }
  unzClose(uf);
  return all;
}

// Fixture over the executor test's fake site: each test starts with the import pages registered,
// an empty auction list, default import services with RunProgress and ShowMessage hooked, and the
// file's globals reset.
class ImportRunTest : public ExecutorTest {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    RegisterImportPages(site);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    // Replacing the whole service table first drops hooks a previous test installed, such as
    // RunSelectDialog or ShowProgressText, before the two hooks every test uses are set again.
    GetImportServices() = ImportServices();
    GetImportServices().RunProgress = RecordWork;
    GetImportServices().ShowMessage = RecordMessage;
    ClearProcessExit();
    g_shown.clear();
    g_messages.clear();
    g_workResult = -99;
    g_cancelAt.clear();
  }
  void TearDown() override {
    ClearProcessExit();
    // Default services again, so no hook into this file's functions outlives the test, and the
    // list is emptied for the next one.
    GetImportServices() = ImportServices();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    ExecutorTest::TearDown();
  }

  void SetValues(const std::map<std::string, std::string>& values) {
    // Merges into the fake site's values: given keys are overwritten and other keys stay; the
    // lambda's 0 only gives WithState a return value.
    site.WithState([&](FakeSiteState& s) {
      for (const auto& [key, value] : values) s.values[key] = value;
      return 0;
    });
  }

  // The requests for list and My eBay pages, "host path?first-word".
  std::vector<std::string> PageTrail() const {
    std::vector<std::string> lines;
    for (const std::string& line : Trail())
      if (line.find("/sch/") != std::string::npos || line.find("?My") != std::string::npos)
        lines.push_back(line);
    return lines;
  }

  static bool InCollection(const std::string& number, int* group = nullptr) {
    // The group is written only when the number is found and a pointer is given, so a caller's
    // starting value survives a miss.
    CAuctionItem* auction = GetAuctionList().LookupAuction(number.c_str());
    if (auction && group) *group = auction->GroupId;
    return auction != nullptr;
  }

  static void SellerJob(CImportTask& job, const char* seller, int limit) {
    // Url holds the seller's name here, not an address, and limit caps the rows taken.
    job.Type = kImportSeller;
    job.Url = seller;
    job.Limit = limit;
    job.Sheduled = 1;
  }
};
}  // namespace

TEST_F(ImportRunTest, SellerImportCountsAndAddsTheChosenAuctions) {
  std::vector<std::string> n = Numbers(1, 8);
  // Page 1: 1, 2, 3F; page 2: 4, 1 again, 5F; page 3: 6, 7, 8.
  SetValues({{"list.items", Join({n[0], n[1], n[2] + "F", n[3], n[0], n[4] + "F", n[5], n[6], n[7]})}});
  CImportTask job;
  SellerJob(job, "anna", 5);
  job.NoFixedPrice = 1;
  job.GroupID = 7;
  // Traced: nine rows are read (AllAuctions 9). n[0] on page 2 is the one duplicate. The two F
  // rows are counted as fixed and skipped because NoFixedPrice is set. That leaves n[0], n[1],
  // n[3], n[5] and n[6], which reach the limit of 5 on page 3, so n[7] is not taken.
  EXPECT_EQ(RunImport(job), 0);
  EXPECT_EQ(g_workResult, 1);
  EXPECT_EQ(job.AllAuctions, 9);
  EXPECT_EQ(job.LoadedAuctions, 0);
  EXPECT_EQ(job.DeletedAuctions, 0);
  EXPECT_EQ(job.DublicateAuctions, 1);
  EXPECT_EQ(job.FixedAuctions, 2);
  EXPECT_EQ(job.AddedAuctions, 5);
  // The run uses up the collected rows: Items is empty once they have been added.
  EXPECT_TRUE(job.Items.IsEmpty());
  // Three pages, all on the same seller search address; PageTrail keeps only the first word of
  // each query.
  EXPECT_EQ(PageTrail(), (std::vector<std::string>{"GET https://shop.ebay.com/sch/anna/m.html?_ipg",
                                                   "GET https://shop.ebay.com/sch/anna/m.html?_ipg",
                                                   "GET https://shop.ebay.com/sch/anna/m.html?_ipg"}));
  // Every added auction lands in the job's group 7.
  for (int i : {0, 1, 3, 5, 6}) {
    int group = 0;
    EXPECT_TRUE(InCollection(n[static_cast<size_t>(i)], &group)) << i;
    EXPECT_EQ(group, 7);
  }
  for (int i : {2, 4, 7}) EXPECT_FALSE(InCollection(n[static_cast<size_t>(i)])) << i;

  // Again: everything on the first page is known now, nothing is offered.
  site.ClearRequests();
  // Message = 1 makes the run report through ShowMessage. The second run stops after page 1, where
  // both plain rows are already in the list (LoadedAuctions 2) and the fixed-price row is counted
  // as fixed again.
  job.Message = 1;
  RunImport(job);
  EXPECT_EQ(job.LoadedAuctions, 2);
  EXPECT_EQ(job.FixedAuctions, 1);
  EXPECT_EQ(job.AddedAuctions, 0);
  EXPECT_EQ(PageTrail().size(), 1u);
  EXPECT_EQ(g_messages, std::vector<std::string>{"(2) Auctions are already loaded (0 deleted) "});
}

TEST_F(ImportRunTest, ListPagingStopsAndWalks) {
  // Per case: the fake's paging or layout settings, the number of rows served, the list requests
  // expected and the auctions added.
  struct Case {
    const char* name;
    std::map<std::string, std::string> values;
    int items;
    int fetches;
    int collected;
  } cases[] = {
      {"page 2 repeats page 1", {{"list.repeat", "1"}}, 9, 2, 3},
      {"unknown total keeps walking while the next address changes", {{"list.paging", "unknown"}}, 7, 3, 7},
      {"pager block, relative next links", {{"list.paging", "next"}, {"list.layout", "li_nol"}}, 8, 3, 8},
      {"pgn-td-l paging, lyr rows", {{"list.paging", "pgn"}, {"list.layout", "lyr"}}, 8, 3, 8},
      {"page line only: _pgn appended, clu rows", {{"list.paging", "page"}, {"list.layout", "clu"}}, 8, 3, 8},
      {"a redirect: relative links on the new host", {{"list.redirect", "www.ebay.co.uk"}}, 8, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh scenario and an empty list, so numbers from the previous case
    // are not counted as already loaded.
    ResetScenario();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    SetValues(c.values);
    SetValues({{"list.items", Join(Numbers(100, c.items))}});
    CImportTask job;
    // A limit of 100 is above every row count here, so only the paging decides where the walk
    // ends.
    SellerJob(job, "bob", 100);
    RunImport(job);
    std::vector<std::string> trail = PageTrail();
    EXPECT_EQ(static_cast<int>(trail.size()), c.fetches);
    EXPECT_EQ(job.AddedAuctions, c.collected);
    // After the redirect, every later page address is resolved against the new host: the first
    // request goes to the search host and the three after it go to the redirect's host.
    if (c.values.count("list.redirect")) {
      ASSERT_EQ(trail.size(), 4u);
      EXPECT_EQ(trail[0], "GET https://shop.ebay.com/sch/bob/m.html?_ipg");
      for (size_t i = 1; i < trail.size(); ++i)
        EXPECT_EQ(trail[i].find("GET https://www.ebay.co.uk/sch/bob/"), 0u);
    }
  }
}

TEST_F(ImportRunTest, PageImportStepsTheFrtsMarkerAndReadsOnePageWithoutLimit) {
  // Six rows at two per page make three pages. The address's frts value is replaced on each
  // request (0, 50, 100), and its dmd value goes out as 1 instead of the given 3.
  SetValues({{"list.items", Join(Numbers(200, 6))}, {"list.paging", "page"}, {"list.perPage", "2"}});
  CImportTask job;
  job.Type = kImportListPage;
  job.Url = "https://shop.ebay.com/sch/i.html?_nkw=lamp&QfrtsZ0QQ_dmdZ3";
  job.Limit = 50;
  job.Sheduled = 1;
  RunImport(job);
  std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].query, "_nkw=lamp&QfrtsZ0QQ_dmdZ1");
  EXPECT_EQ(seen[1].query, "_nkw=lamp&QfrtsZ50QQ_dmdZ1");
  EXPECT_EQ(seen[2].query, "_nkw=lamp&QfrtsZ100QQ_dmdZ1");
  EXPECT_EQ(job.AddedAuctions, 6);

  ResetScenario();
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  SetValues({{"list.items", Join(Numbers(200, 6))}, {"list.paging", "page"}, {"list.perPage", "2"}});
  // With Limit 0 a page import reads only the page it was given: one request and its two rows.
  job.Limit = 0;
  RunImport(job);
  EXPECT_EQ(site.Requests().size(), 1u);
  EXPECT_EQ(job.AddedAuctions, 2);
}

TEST_F(ImportRunTest, MyEbaySignsInFirstAndStopsAtTheLimit) {
  AddAccount("anna", "pw1");
  // Of thirty watched rows the first My eBay page carries 25 (AllAuctions 25), which already
  // covers the limit of 10, so no second list page is fetched.
  SetValues({{"myebay.watching", Join(Numbers(300, 30))}});
  CImportTask job;
  job.Type = kImportWatching;
  job.SetUser("anna");
  job.SetPass("pw1");
  job.Limit = 10;
  job.Sheduled = 1;
  RunImport(job);
  std::vector<std::string> trail = Trail();
  // The sign-in page, the sign-in post and then the list, in that order; the list request carries
  // the user as LogUID.
  ASSERT_EQ(trail.size(), 3u);
  EXPECT_EQ(trail[0], "GET https://signin.ebay.com/ws/eBayISAPI.dll?SignIn");
  EXPECT_EQ(trail[1], "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome");
  EXPECT_EQ(trail[2], "GET https://my.ebay.com/ws/eBayISAPI.dll?MyeBay");
  EXPECT_EQ(site.Requests()[2].QueryValue("LogUID"), "anna");
  EXPECT_EQ(job.AllAuctions, 25);
  EXPECT_EQ(job.AddedAuctions, 10);

  // Without a limit both pages are read.
  ResetScenario();
  EXPECT_TRUE(ClearCollection(GetAuctionList()));
  AddAccount("anna", "pw1");
  SetValues({{"myebay.watching", Join(Numbers(300, 30))}});
  // With Limit 0 a My eBay list is walked to its end, unlike the page import with Limit 0.
  job.Limit = 0;
  RunImport(job);
  EXPECT_EQ(PageTrail().size(), 2u);
  EXPECT_EQ(job.AddedAuctions, 30);
}

TEST_F(ImportRunTest, OldTypesMapAndSellingAloneSignsNothingIn) {
  // type is the stored old value, mapped is what RunImport leaves in job.Type, page is the first
  // list request, and signIn says whether the sign-in page was fetched.
  struct Case {
    int type;
    int mapped;
    const char* page;
    bool signIn;
  } cases[] = {
      {0, kImportBidding, "GET https://my.ebay.com/ws/eBayISAPI.dll?MyEbayBeta", true},
      {1, kImportWatching, "GET https://my.ebay.com/ws/eBayISAPI.dll?MyeBay", true},
      {2, kImportSelling, "GET https://shop.ebay.com/sch/anna%2Bco/m.html?_ipg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ResetScenario();
    // The plus sign in the user name shows the name being percent-encoded (%2B) when selling reads
    // the seller search address.
    AddAccount("anna+co", "pw");
    CImportTask job;
    job.Type = c.type;
    job.SetUser("anna+co");
    job.SetPass("pw");
    job.Sheduled = 1;
    RunImport(job);
    EXPECT_EQ(job.Type, c.mapped);
    std::vector<std::string> trail = Trail();
    bool signedIn = std::find(trail.begin(), trail.end(),
                              "GET https://signin.ebay.com/ws/eBayISAPI.dll?SignIn") != trail.end();
    EXPECT_EQ(signedIn, c.signIn);
    ASSERT_FALSE(PageTrail().empty());
    EXPECT_EQ(PageTrail()[0], c.page);
  }
}

TEST_F(ImportRunTest, UnsoldRowsAreNotCheckedAgainstTheList) {
  std::vector<std::string> n = Numbers(400, 2);
  // loaded and offered are the expected LoadedAuctions and the row count given to the select
  // dialog. Unsold rows are not checked against the list, so both are offered even though n[0] is
  // known.
  struct Case {
    int type;
    int loaded;
    int offered;
  } cases[] = {{kImportUnsold, 0, 2}, {kImportSold, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ResetScenario();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    // n[0] goes into the list first, so it is the known row in both lists served.
    ASSERT_EQ(GetAuctionList().AddAuctionByText(n[0].c_str()).Added(), 1);
    AddAccount("anna", "pw");
    SetValues({{"myebay.unsold", Join(n)}, {"myebay.sold", Join(n)}});
    CImportTask job;
    job.Type = c.type;
    job.SetUser("anna");
    job.SetPass("pw");
    job.Sheduled = 1;
    job.Message = 1;
    // Set after SetUp's reset, so this hook lasts only for the rest of this test.
    GetImportServices().RunSelectDialog = RecordOffer;
    g_offered = -1;
    RunImport(job);
    EXPECT_EQ(job.LoadedAuctions, c.loaded);
    EXPECT_EQ(g_offered, c.offered);
    // The merge adds only what is still new.
    EXPECT_EQ(job.AddedAuctions, 1);
  }
}

TEST_F(ImportRunTest, FailuresEndTheRunWithTheirText) {
  // A first page that cannot be fetched.
  site.SetFault(FakeFault::Reset, 0, "/sch/");
  CImportTask job;
  // The percent sign in the seller name goes into the address encoded as %25.
  SellerJob(job, "a%b", 10);
  GetImportServices().ShowProgressText = RecordText;
  // Every /sch/ request has its connection reset, so the first list page fails and the work
  // returns 0.
  RunImport(job);
  EXPECT_EQ(g_workResult, 0);
  auto failure = std::find_if(g_shown.begin(), g_shown.end(), [](const std::string& t) {
    return t.rfind("Import failed (Comunication error ", 0) == 0;
  });
  ASSERT_NE(failure, g_shown.end());
  // The failure text doubles every percent sign of the address, so "a%%25b" is present and the
  // single form "a%25b" appears nowhere.
  EXPECT_NE(failure->find("\r\nhttps://shop.ebay.com/sch/a%%25b/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12\r\n"),
            std::string::npos);
  EXPECT_EQ(failure->find("a%25b"), std::string::npos);

  // A refused sign-in.
  ResetScenario();
  g_shown.clear();
  AddAccount("anna", "pw");
  // The fake answers the sign-in with 208, which FormatImportError turns into the sign-in failure
  // text; no list page is requested after it.
  site.WithState([](FakeSiteState& s) { return s.values["signin.answer"] = "208"; });
  CImportTask myEbay;
  myEbay.Type = kImportWon;
  myEbay.SetUser("anna");
  myEbay.SetPass("pw");
  myEbay.Sheduled = 1;
  RunImport(myEbay);
  EXPECT_EQ(g_workResult, 0);
  ASSERT_FALSE(g_shown.empty());
  EXPECT_EQ(g_shown.back(), "Sign in for user anna failed\r\n\r\n");
  EXPECT_TRUE(PageTrail().empty());
}

TEST_F(ImportRunTest, CancelBetweenPagesKeepsWhatWasCollected) {
  std::vector<std::string> n = Numbers(500, 9);
  // Nine rows at three per page. Cancel is pressed when the text for page 2 appears, so only page
  // 1's three rows are added and the work returns -1.
  SetValues({{"list.items", Join(n)}});
  GetImportServices().ShowProgressText = RecordText;
  g_cancelAt = "Loading page 2";
  CImportTask job;
  SellerJob(job, "carl", 100);
  RunImport(job);
  EXPECT_EQ(g_workResult, -1);
  EXPECT_EQ(job.AddedAuctions, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(InCollection(n[static_cast<size_t>(i)]));
  EXPECT_FALSE(InCollection(n[3]));
}

TEST_F(ImportRunTest, SavedSearchesBecomeFavoritesOnce) {
  AddAccount("anna", "pw");
  // The list starts with one favorite whose address equals the first saved search and whose name
  // differs only in case; the stored Count is 1.
  CAppSettings& settings = GetAppSettings();
  settings.Favorites.RemoveAll();
  auto* existing = new CImportSource;
  existing->Name = "brass LAMPS";
  existing->Url = "http://shop.ebay.com/?_nkw=brass+lamp";
  existing->ID = 1;
  settings.Favorites.Add(existing);
  WriteProfileIntEx("Favorites", "Count", 1);
  SetValues({{"myebay.saved",
              "Brass lamps|http://shop.ebay.com/?_nkw=brass+lamp;Tin toys|http://shop.ebay.com/?_nkw=tin+toy;"
              "Clocks|http://shop.ebay.com/?_nkw=clock"}});
  // Two runs of the same import. The first adds a "From eBay" folder and the two searches not yet
  // there. The second adds nothing, as its final text shows.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    CImportTask job;
    job.Type = kImportSavedSearches;
    job.SetUser("anna");
    job.SetPass("pw");
    job.Sheduled = 1;
    GetImportServices().ShowProgressText = RecordText;
    g_shown.clear();
    RunImport(job);
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown.back(), run == 0 ? "Loaded auctions 0 OK /Saved searches 2" : "Loaded auctions 0 OK ");
  }
  // The existing entry, the folder, then Tin toys and Clocks. The folder takes id 2, and the
  // searches are filed under it with Parent 2 and ids from 3 on.
  ASSERT_EQ(settings.Favorites.GetSize(), 4);
  auto* folder = static_cast<CImportSource*>(settings.Favorites.GetAt(1));
  EXPECT_EQ(folder->Name, "From eBay");
  EXPECT_EQ(folder->Folder, 1);
  EXPECT_EQ(folder->ID, 2);
  auto* toys = static_cast<CImportSource*>(settings.Favorites.GetAt(2));
  EXPECT_EQ(toys->Name, "Tin toys");
  EXPECT_EQ(toys->Parent, 2);
  EXPECT_EQ(toys->Type, 4);
  EXPECT_EQ(toys->ID, 3);
  // The stored Count follows the highest id given, 4.
  EXPECT_EQ(GetProfileIntEx("Favorites", "Count", 0), 4);
  settings.Favorites.DeleteAllObjects();
}

// The stored count is written after lock #5 is let go, so another adder's
// may not be on disk yet: the new ids go on from the highest id in the list
// as well as from the stored count.
TEST_F(ImportRunTest, SavedSearchIdsGoOnFromTheHighestIdInTheList) {
  // The stored Count (1) lags behind the list's highest id (7). Ids go on from 7, so the folder
  // gets 8 and Tin toys gets 9.
  AddAccount("anna", "pw");
  CAppSettings& settings = GetAppSettings();
  settings.Favorites.RemoveAll();
  auto* existing = new CImportSource;
  existing->Name = "Stamps";
  existing->Url = "http://shop.ebay.com/?_nkw=stamp";
  existing->ID = 7;
  settings.Favorites.Add(existing);
  WriteProfileIntEx("Favorites", "Count", 1);
  SetValues({{"myebay.saved", "Tin toys|http://shop.ebay.com/?_nkw=tin+toy"}});
  CImportTask job;
  job.Type = kImportSavedSearches;
  job.SetUser("anna");
  job.SetPass("pw");
  job.Sheduled = 1;
  GetImportServices().ShowProgressText = RecordText;
  RunImport(job);
  ASSERT_EQ(settings.Favorites.GetSize(), 3);
  EXPECT_EQ(static_cast<CImportSource*>(settings.Favorites.GetAt(1))->ID, 8);
  EXPECT_EQ(static_cast<CImportSource*>(settings.Favorites.GetAt(2))->ID, 9);
  // Afterwards the stored Count is the last id given, 9, not the number of entries, 3.
  EXPECT_EQ(GetProfileIntEx("Favorites", "Count", 0), 9);
  settings.Favorites.DeleteAllObjects();
}

TEST_F(ImportRunTest, InteractiveRunDumpsTheJobWithoutSecrets) {
  // A password that no other text in the dump could contain by chance, so finding it anywhere
  // means it was written out.
  const std::string password = "Pw-7x!unique";
  AddAccount("anna", password.c_str());
  SetValues({{"myebay.won", Join(Numbers(600, 3))}});
  // The old archive is deleted first, so a dump from an earlier run cannot pass the checks.
  std::string archive = GetAppSettings().GetTempFolder() + "\\Import.zip";
  ::DeleteFileA(archive.c_str());
  CImportTask job;
  job.Type = kImportWon;
  job.Name = "won items";
  // Sheduled stays at its default here, unlike every other run in this file, and this is the run
  // expected to write Import.zip.
  job.Login = 1;
  job.SetUser("anna");
  job.SetPass(password.c_str());
  RunImport(job);
  EXPECT_EQ(job.AddedAuctions, 3);
  std::string text = ReadArchive(archive);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("TW import:\r\nName=won items\r\n"), std::string::npos);
  // The block names the password's length; the dump's blanking of
  // credential fields hides even that.
  EXPECT_NE(text.find("\r\nUser=anna\r\nPass=*****\r\nLimit=0\r\n"), std::string::npos);
  // The fake's session cookie value is blanked in the dump, and the real session, read back from
  // the fake after the run, appears nowhere.
  EXPECT_NE(text.find("Set-Cookie: tw_session=*****; Path=/"), std::string::npos);
  EXPECT_EQ(text.find(password), std::string::npos);
  std::string session = site.WithState([](FakeSiteState& s) { return s.accounts["anna"].session; });
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(text.find(session), std::string::npos);
}

TEST_F(ImportRunTest, FirstListPageSignsTheRunsAccountInWhenAsked) {
  AddAccount("anna", "pw");
  SetValues({{"myebay.won", Join(Numbers(700, 2))}});
  // The won list address for user anna, page 1, as the run builds it.
  const std::string address = FormatMyEbayListUrl(BuildMyEbayListUrl(kImportWon), "anna", 1);
  struct Case {
    const char* name;
    bool withAccount;
    int result;
    // result is GetImportData's return value and exchanges is the number of requests the fake saw.
    size_t exchanges;
  } cases[] = {
      {"the run's account is signed in and the page fetched again", true, 0, 4},
      {"a page import has no account: the sign-in page fails it", false, 208, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.ClearRequests();
    std::string page;
    CEbayAccount account;
    // Only the first case gives the account a name and password; the second passes an empty
    // account.
    if (c.withAccount) {
      account.SetUserName("anna");
      account.SetPassword("pw");
    }
    CImportFetchRecord record;
    record.Page = &page;
    record.Url = address;
    record.Account = &account;
    CEbayWorker worker;
    // With an account the fetch meets the sign-in page, signs in and fetches the list again, four
    // requests in all; without one it stops after the first with 208.
    EXPECT_EQ(worker.GetImportData(&record, 0), c.result);
    EXPECT_EQ(site.Requests().size(), c.exchanges);
    // The first won number is in the page text only when the fetch succeeded.
    EXPECT_EQ(page.find("120000000700") != std::string::npos, c.result == 0);
  }
}

TEST_F(ImportRunTest, DeletedItemsAreCountedAndNotOffered) {
  std::vector<std::string> n = Numbers(800, 3);
  // n[1] sits in the list's deleted set, not in the collection.
  auto* gone = new CAuctionItem(1);
  CopyItemText(gone->ItemNumber, n[1].c_str());
  DeletedOf(GetAuctionList()).Add(gone);
  SetValues({{"list.items", Join(n)}});
  CImportTask job;
  SellerJob(job, "dora", 10);
  RunImport(job);
  // The deleted row is counted both as deleted and as loaded and is not added back; the other two
  // rows are added.
  EXPECT_EQ(job.DeletedAuctions, 1);
  EXPECT_EQ(job.LoadedAuctions, 1);
  EXPECT_EQ(job.AddedAuctions, 2);
  EXPECT_FALSE(InCollection(n[1]));
}

TEST_F(ImportRunTest, UrlImportTakesTheHandedOverRecord) {
  SetValues({{"list.items", Join(Numbers(900, 5))}});
  // A handed-over request: an address, a count of 4 and group 3.
  InstanceMessage message;
  message.SetAddress("https://shop.ebay.com/sch/i.html?_nkw=x");
  message.Count = 4;
  message.Group = 3;
  RunUrlImport(nullptr, message, nullptr);
  int group = 0;
  EXPECT_TRUE(InCollection(Numbers(900, 1)[0], &group));
  EXPECT_EQ(group, 3);
  // At three rows per page, a count of 4 needs two pages; the fifth number is left out.
  EXPECT_EQ(PageTrail().size(), 2u);
  EXPECT_FALSE(InCollection(Numbers(904, 1)[0]));
}

TEST_F(ImportRunTest, MyEbayLoopStopsOnAPageOfRepeatsOnly) {
  // Page 1: a1..a5; page 2: a1..a4, b1; page 3: b1, c1..c4; page 4: d1..d5.
  std::vector<std::string> a = Numbers(1000, 5), b = Numbers(1010, 1), c = Numbers(1020, 4),
                           d = Numbers(1030, 5);
  std::vector<std::string> all = a;
  all.insert(all.end(), a.begin(), a.begin() + 4);
  all.push_back(b[0]);
  all.push_back(b[0]);
  all.insert(all.end(), c.begin(), c.end());
  all.insert(all.end(), d.begin(), d.end());
  AddAccount("anna", "pw");
  SetValues({{"myebay.watching", Join(all)}, {"myebay.perPage", "5"}});
  CImportTask job;
  job.Type = kImportWatching;
  job.SetUser("anna");
  job.SetPass("pw");
  job.Sheduled = 1;
  RunImport(job);
  // Five repeats before page 4 do not end the walk: page 4 had none.
  EXPECT_EQ(PageTrail().size(), 4u);
  EXPECT_EQ(job.DublicateAuctions, 5);
  EXPECT_EQ(job.AddedAuctions, 15);
}

namespace {
// The run's pages read while another task holds the auction data past the
// wait of their look-ups.
int WorkWithTheDataHeld(ImportWorkFunction work, CImportTask& job, int) {
  // The data lock is kept for the whole work call and let go only when held leaves scope after
  // work returns.
  HeldLock held(kLockData);
  EXPECT_TRUE(held.Held());
  return g_workResult = work(job);
}
}  // namespace

// Rows whose look-up in the auction list finds it busy are not "already
// loaded": they are neither counted as loaded nor added, and the import
// names them in its one message (a page costs one wait, not one per row).
// The same run with the list free counts the known row as loaded and adds
// the other. For a page import and for a My eBay list.
TEST_F(ImportRunTest, RowsNotCheckedForABusyListAreNamedNotCountedAsLoaded) {
  // values is the fake's key that serves the rows for the case's list type.
  struct Case {
    const char* name;
    int type;
    const char* values;
  } cases[] = {{"seller's list pages", kImportSeller, "list.items"},
               {"My eBay watching list", kImportWatching, "myebay.watching"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    const std::vector<std::string> n = Numbers(1100, 2);
    ASSERT_EQ(GetAuctionList().AddAuctionByText(n[0].c_str()).Added(), 1);
    AddAccount("anna", "pw");
    SetValues({{c.values, Join(n)}});
    CImportTask job;
    job.Type = c.type;
    // Url serves the seller case and the user and password serve the watching case, so one job
    // setup fits both.
    job.Url = "anna";
    job.SetUser("anna");
    job.SetPass("pw");
    job.Limit = 10;
    job.Sheduled = 1;
    job.Message = 1;
    GetImportServices().RunSelectDialog = RecordOffer;

    GetImportServices().RunProgress = WorkWithTheDataHeld;
    g_messages.clear();
    g_offered = -1;
    // Log lines are counted before the run, so the check below sees only this run's give-ups.
    const int givenUpBefore = LogLinesWith("Lock #1", "was not had");
    RunImport(job);
    EXPECT_EQ(g_workResult, 1);
    EXPECT_EQ(job.LoadedAuctions, 0) << "a busy list is not \"already loaded\"";
    // Both rows of the page are listed as unchecked, including the known n[0], since neither could
    // be looked up.
    EXPECT_EQ(job.UncheckedAuctions, n);
    EXPECT_EQ(job.AddedAuctions, 0);
    EXPECT_EQ(g_offered, -1) << "nothing was offered";
    EXPECT_FALSE(InCollection(n[1]));
    EXPECT_EQ(g_messages, std::vector<std::string>{"Not checked against the auction list, so not added (the "
                                                   "auction data are in use by another task): " +
                                                   n[0] + ", " + n[1] + ". Please import them again."});
    // One give-up for the whole page, not one per row.
    EXPECT_EQ(LogLinesWith("Lock #1", "was not had") - givenUpBefore, 1) << "one wait for the page";

    // The same job again with the lock free: the known row counts as loaded, the new one is
    // offered and added, the unchecked list is emptied and no message is shown.
    GetImportServices().RunProgress = RecordWork;
    g_messages.clear();
    RunImport(job);
    EXPECT_EQ(job.LoadedAuctions, 1);
    EXPECT_TRUE(job.UncheckedAuctions.empty());
    EXPECT_EQ(g_offered, 1);
    EXPECT_EQ(job.AddedAuctions, 1);
    EXPECT_TRUE(InCollection(n[1]));
    EXPECT_TRUE(g_messages.empty());
  }
}
