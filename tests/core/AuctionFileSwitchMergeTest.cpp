// An import's merge (its save, then its adds) against File New, Open, Save
// As and Restore on the user-interface thread: the merge is one unit in the
// auction file's gate, so its auctions go into the file open when it came in
// and into no other, and every file keeps exactly its own auctions.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionBackups.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionListServices.h"
#include "core/CoreImportLink.h"
#include "core/DocumentCommands.h"
#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportServices.h"
#include "engine/pages/ImportItem.h"
#include "auctions/ItemEntry.h"
#include "settings/ImportTask.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {

using Numbers = std::set<std::string>;

// The item numbers of the auction lines of a file on disk.
Numbers NumbersInFile(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  Numbers numbers;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = text.find_first_not_of("\r\n", end);
    if (at == std::string::npos) at = text.size();
    if (line.empty() || line.rfind("<!TarnwickHeader!>", 0) == 0) continue;
    if (line.rfind("<!BeginTarnwickGroup!>", 0) == 0) break;
    numbers.insert(line.substr(0, line.find('\t')));
  }
  return numbers;
}

Numbers NumbersInCollection() {
  Numbers numbers;
  CAuctionList& list = GetAuctionList();
  if (!list.Lock(kLockData)) return numbers;
  for (CObject* object : ListedOf(list)) numbers.insert(static_cast<CAuctionItem*>(object)->ItemNumber);
  list.Unlock(kLockData);
  return numbers;
}

// What the merge's save saw, set by the save seam below.
std::atomic<bool> g_mergeInside{false};
std::atomic<bool> g_switchWaited{false};
std::string g_fileAtMerge;

class AuctionFileSwitchMergeTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    GetImportServices() = ImportServices();
    LinkImportServicesToCore(m_core.get());
    GetAuctionListServices().AskUser = [](HWND, const char* text, const char*, UINT) {
      ADD_FAILURE() << "the user was asked: " << text;
      return IDOK;
    };
    static int run = 0;
    m_stem = m_folder.Path() + "\\Gate" + std::to_string(++run) + "_";
    g_mergeInside = false;
    g_switchWaited = false;
    g_fileAtMerge.clear();
  }
  void TearDown() override {
    GetImportServices() = ImportServices();
    GetAuctionListServices() = AuctionListServices();
    CoreFixture::TearDown();
  }

  std::string PathOf(const std::string& name) const { return m_stem + name + ".tw3"; }

  // A file on disk holding exactly these auctions; it is the current file
  // afterwards, its auctions in the collection.
  void MakeFile(const std::string& path, const Numbers& numbers) {
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    for (const std::string& number : numbers) AddAuction(number.c_str());
    GetAuctionFile().SetFileName(path.c_str());
    ASSERT_EQ(GetAuctionFile().SaveFile(1).Code(), 0);
    TakeQueued();
  }

  static void Merge(const Numbers& numbers) {
    CImportTask job;
    job.Sheduled = 1;
    for (const std::string& number : numbers) {
      auto* row = new CImportItem;
      CopyItemText(row->ItemNumber, number.c_str());
      row->Text = "Lamp";
      job.Items.Add(row);
    }
    MergeImportedAuctions(job);
  }

  // Lets the other thread's messages to the window through until done.
  void PumpUntil(const std::atomic<bool>& done) {
    while (!done) {
      Pump();
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    Pump();
  }

  TempFolder m_folder;
  std::string m_stem;
};

// The save seam of the merge: it is inside the gate now; it holds the merge
// there until File Open waits at the gate, so the switch is certain to come
// in the middle of the merge (between its save and its adds).
void SaveHoldingTheMergeForASwitch() {
  g_fileAtMerge = GetAuctionFile().GetFileName();
  g_mergeInside = true;
  for (int i = 0; i < 2000 && GetAuctionFileGate().WaitingSwitches() == 0; ++i) ::Sleep(5);
  g_switchWaited = GetAuctionFileGate().WaitingSwitches() > 0;
  EXPECT_EQ(SaveSettingsAndAuctions(nullptr).Code(), 0);
}

}  // namespace

TEST_F(AuctionFileSwitchMergeTest, FileOpenInTheMiddleOfAScheduledMergeWaitsForIt) {
  const std::string a = PathOf("A"), b = PathOf("B");
  MakeFile(b, {"360000000011"});
  MakeFile(a, {"360000000001", "360000000002"});
  GetImportServices().SaveSettingsAndAuctions = &SaveHoldingTheMergeForASwitch;

  std::atomic<bool> merged{false};
  std::thread merge([&] {
    Merge({"360000000101", "360000000102"});
    merged = true;
  });
  PumpUntil(g_mergeInside);
  // File Open of B while the merge is inside the gate.
  EXPECT_EQ(m_core->SwitchAuctionFile(b.c_str(), 0).Code(), 0);
  PumpUntil(merged);
  merge.join();

  EXPECT_TRUE(g_switchWaited);
  EXPECT_EQ(g_fileAtMerge, a);
  EXPECT_EQ(GetAuctionFile().GetFileName(), b);
  // The merged auctions are in A, the file open when the merge came in, and
  // nowhere else; B holds its own.
  EXPECT_EQ(NumbersInFile(a), (Numbers{"360000000001", "360000000002", "360000000101", "360000000102"}));
  EXPECT_EQ(NumbersInFile(b), (Numbers{"360000000011"}));
  EXPECT_EQ(NumbersInCollection(), (Numbers{"360000000011"}));
  TakeQueued();
}

namespace {
// The replay of what happened, in the order it happened in the gate.
struct FileModel {
  std::map<std::string, Numbers> disk;
  Numbers current;
  std::string name;
  bool modified = true;

  void SaveIfModified() {
    if (modified) disk[name] = current;
  }
};

std::mutex g_eventsMutex;
std::vector<std::function<void(FileModel&)>> g_events;

void Note(std::function<void(FileModel&)> event) {
  std::lock_guard<std::mutex> hold(g_eventsMutex);
  g_events.push_back(std::move(event));
}

// The merge's save, in the gate: the file it sees is the one its adds go to.
void SaveNotingTheMerge() {
  const std::string name = GetAuctionFile().GetFileName();
  Note([name](FileModel& model) {
    EXPECT_EQ(model.name, name) << "a merge's save met another file than the one open";
    model.disk[model.name] = model.current;
    model.modified = true;
  });
  EXPECT_EQ(SaveSettingsAndAuctions(nullptr).Code(), 0);
}

// The merge's adds through the core, noted in the gate as they are made.
AuctionAddResult (*g_coreAdd)(uint32_t, HWND, const CObjectList&, const char*) = nullptr;
std::atomic<int> g_merged{0};

AuctionAddResult AddNotingTheMerge(uint32_t source, HWND window, const CObjectList& entries,
                                   const char* user) {
  const AuctionAddResult added = g_coreAdd(source, window, entries, user);
  Numbers numbers;
  for (CObject* object : entries) numbers.insert(static_cast<CItemEntry*>(object)->ItemNumber);
  Note([numbers](FileModel& model) { model.current.insert(numbers.begin(), numbers.end()); });
  ++g_merged;
  return added;
}
}  // namespace

TEST_F(AuctionFileSwitchMergeTest, ImportSavesAgainstFiftySwitchesKeepEveryFileItsOwn) {
  {
    std::lock_guard<std::mutex> hold(g_eventsMutex);
    g_events.clear();
  }
  const std::string a = PathOf("A"), b = PathOf("B");
  const Numbers ownB = {"370000000011", "370000000012"};
  const Numbers ownA = {"370000000001", "370000000002", "370000000003"};
  MakeFile(b, ownB);
  MakeFile(a, ownA);
  FileModel start;
  start.disk[a] = ownA;
  start.disk[b] = ownB;
  start.current = ownA;
  start.name = a;
  GetImportServices().SaveSettingsAndAuctions = &SaveNotingTheMerge;
  g_coreAdd = GetImportServices().AddAuctionEntries;
  ASSERT_NE(g_coreAdd, nullptr);
  GetImportServices().AddAuctionEntries = &AddNotingTheMerge;
  g_merged = 0;

  std::atomic<bool> stop{false}, stopped{false};
  std::thread merger([&] {
    for (int serial = 1; !stop; ++serial) {
      char one[16], two[16];
      std::snprintf(one, sizeof(one), "38%010d", serial * 2);
      std::snprintf(two, sizeof(two), "38%010d", serial * 2 + 1);
      Merge({one, two});
    }
    stopped = true;
  });

  int restores = 0;
  for (int i = 0; i < 50; ++i) {
    Pump();
    // Each switch and its note are one step in the gate.
    CAuctionFilePass hold("the test's switch");
    ASSERT_TRUE(hold.Held());
    const std::string current = GetAuctionFile().GetFileName();
    switch (i % 5) {
      case 0:
      case 3: {
        const std::string other = i % 5 == 3 ? a : (current == b ? a : b);
        ASSERT_EQ(m_core->SwitchAuctionFile(other.c_str(), 0).Code(), 0) << i;
        Note([other](FileModel& model) {
          model.SaveIfModified();
          model.current = model.disk.count(other) ? model.disk[other] : Numbers();
          model.name = other;
          model.modified = !model.current.empty();
        });
        break;
      }
      case 1: {
        const std::string fresh = PathOf("New" + std::to_string(i));
        ASSERT_EQ(m_core->SwitchAuctionFile(fresh.c_str(), 1).Code(), 0) << i;
        Note([fresh](FileModel& model) {
          model.SaveIfModified();
          model.current.clear();
          model.name = fresh;
          model.modified = false;
        });
        break;
      }
      case 2: {
        const std::string copy = PathOf("Copy" + std::to_string(i));
        ASSERT_EQ(m_core->SaveAuctionFileUnder(copy.c_str(), 0).Code(), 0) << i;
        Note([copy](FileModel& model) {
          model.name = copy;
          model.disk[copy] = model.current;
          model.modified = true;
        });
        break;
      }
      default: {
        std::vector<CBackupEntry> backups;
        if (GetAuctionFile().ListBackups(backups, 0) <= 0) break;
        const Numbers restored = NumbersInFile(backups.front().GetPath(GetAuctionFile().GetBackupFolder()));
        EXPECT_EQ(m_core->RestoreAuctionBackup(backups.front(), 0).Code(), 0);
        ++restores;
        Note([restored](FileModel& model) {
          model.current = restored;
          model.modified = !restored.empty();
        });
        break;
      }
    }
  }
  stop = true;
  PumpUntil(stopped);
  merger.join();
  {
    CAuctionFilePass hold("the test's last save");
    ASSERT_EQ(GetAuctionFile().SaveFile(1).Code(), 0);
    Note([](FileModel& model) { model.disk[model.name] = model.current; });
  }
  EXPECT_GT(restores, 0);
  EXPECT_GT(g_merged.load(), 1);

  // Replayed in the order of the gate, the saves and loads give each file:
  // its own auctions, and each merge's in the file it met (and in what was
  // saved from that file's content later).
  FileModel model = start;
  {
    std::lock_guard<std::mutex> hold(g_eventsMutex);
    for (auto& event : g_events) event(model);
  }
  EXPECT_EQ(NumbersInCollection(), model.current);
  for (const auto& [path, numbers] : model.disk) EXPECT_EQ(NumbersInFile(path), numbers) << path;
  TakeQueued();
}
