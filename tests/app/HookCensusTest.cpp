// The census of the upward links: after the main window's real start-up
// (the composition root, then the window with its own grid and the core),
// every member of every record of functions the lower folders call is set,
// or is listed in the composition root with the reason it stays empty. A
// member added to a record without a row shows as a size that does not add
// up.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/AuctionInfoDlg.h"
#include "app/program/CompositionRoot.h"
#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionListServices.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "engine/imports/ImportServices.h"
#include "features/bugreport/BugReportDlg.h"
#include "features/imports/ImportWindowServices.h"
#include "features/options/OptionsServices.h"
#include "settings/AppSettings.h"
#include "tests/app/HookSourceScan.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/TestPaths.h"

namespace {
// The records ComposeProgram fills, put back as they were when the test
// ends, so that later tests of this process see the links they set up
// themselves.
class KeepLinks {
public:
  KeepLinks()
      : m_model(GetAuctionListServices()),
        m_core(GetCoreServices()),
        m_transfer(GetSettingsTransferServices()),
        m_imports(GetImportServices()),
        m_importWindows(GetImportWindowServices()),
        m_options(GetOptionsServices()),
        m_details(GetAuctionInfoHooks()),
        m_multipleBid(GetGroupWindowServices().RunMultipleBidDialog),
        m_readUid(GetBugReportServices().ReadUid),
        m_saveAlerts(GetAppSettings().Collaborators.SaveAlertOptions) {}
  ~KeepLinks() {
    GetAuctionListServices() = m_model;
    GetCoreServices() = m_core;
    GetSettingsTransferServices() = m_transfer;
    GetImportServices() = m_imports;
    GetImportWindowServices() = m_importWindows;
    GetOptionsServices() = m_options;
    GetAuctionInfoHooks() = m_details;
    GetGroupWindowServices().RunMultipleBidDialog = m_multipleBid;
    GetBugReportServices().ReadUid = m_readUid;
    GetAppSettings().Collaborators.SaveAlertOptions = m_saveAlerts;
  }

private:
  AuctionListServices m_model;
  CoreServices m_core;
  SettingsTransferServices m_transfer;
  ImportServices m_imports;
  ImportWindowServices m_importWindows;
  OptionsServices m_options;
  AuctionInfoHooks m_details;
  decltype(GroupWindowServices::RunMultipleBidDialog) m_multipleBid;
  decltype(BugReportServices::ReadUid) m_readUid;
  decltype(CAppSettings::Hooks::SaveAlertOptions) m_saveAlerts;
};

size_t Padded(size_t size) {
  return (size + 7) / 8 * 8;
}

// The source tree: two folders above the tests' data.
std::string SourceRoot() {
  return WinPathOf(std::string(TW_TEST_DATA_DIR) + "/../..");
}

const std::vector<std::string> kSourceFolders = {"framework", "base",     "system", "site",
                                                 "settings",  "auctions", "engine", "core",
                                                 "controls",  "features", "app"};
}  // namespace

TEST_F(MainWindowTest, EveryUpwardLinkIsFilledOrListedAfterTheRealStartUp) {
  KeepLinks keep;
  ComposeProgram();
  realGrid = true;
  realDialogs = true;
  Open();
  const std::vector<HookCensusRow> rows = TakeHookCensus(&dlg->Seams);

  std::map<std::string, size_t> listed, sizes;
  std::set<std::string> members;
  for (const HookCensusRow& row : rows) {
    const std::string name = std::string(row.Record) + "." + row.Member;
    EXPECT_TRUE(members.insert(name).second) << name << " has two rows";
    listed[row.Record] += Padded(row.MemberSize);
    sizes[row.Record] = row.RecordSize;
    if (row.Source == LinkSource::kDefault) {
      EXPECT_TRUE(row.Why != nullptr && row.Why[0] != '\0') << name << " stays empty without a reason";
    } else {
      EXPECT_TRUE(row.Filled) << name << " is not filled after the start-up";
    }
    if (row.Source == LinkSource::kOwner) {
      EXPECT_NE(row.Why, nullptr) << name << " does not say who sets it";
    }
  }
  // Every member of each record that holds links only has its row.
  for (const auto& [record, size] : sizes) {
    if (size != 0) {
      EXPECT_EQ(listed[record], size) << record << " has a member without a row";
    }
  }

  // Every link the sources hold is in the census: the members of the
  // records with a process-wide instance, and the variables kept outside a
  // record, each under its own name.
  const HookSourceScan scan = ScanHookLinks(SourceRoot(), kSourceFolders);
  EXPECT_GT(scan.FilesRead, 500);
  EXPECT_GT(scan.RecordMembers.size(), 80u);
  std::set<std::string> censusMembers, censusNames;
  for (const HookCensusRow& row : rows) {
    std::string record = row.Record;
    const size_t colon = record.rfind("::");
    if (colon != std::string::npos) record = record.substr(colon + 2);
    censusMembers.insert(record + "." + row.Member);
    censusNames.insert(row.Member);
  }
  for (const FoundHookLink& link : scan.RecordMembers) {
    // The census's own table of describers is what reads the links.
    if (link.File == "base/HookCensus.cpp") continue;
    EXPECT_TRUE(censusMembers.count(link.Record + "." + link.Member))
        << link.File << ":" << link.Line << ": " << link.Record << "." << link.Member
        << " is not in the census";
  }
  for (const FoundHookLink& link : scan.LooseVariables)
    EXPECT_TRUE(censusNames.count(link.Member))
        << link.File << ":" << link.Line << ": the variable " << link.Member << " is not in the census";
  // The records the issue named, found from the code.
  for (const char* record : {"RequestQueuePort", "CQueuedAuctionAccess", "ServiceOptions", "WakeUpOptions"})
    EXPECT_TRUE(std::any_of(scan.RecordMembers.begin(), scan.RecordMembers.end(),
                            [&](const FoundHookLink& link) { return link.Record == record; }))
        << record;
  EXPECT_GT(rows.size(), 100u);

  // Spot checks: what the start-up itself and the root set.
  const std::string text = FormatHookCensus(rows);
  for (const char* line :
       {"AuctionInfoHooks.CustomAlert\tfilled\troot\t",
        "MainWindowSeams.RunImportOldSettings\tfilled\troot\t",
        "AuctionModelHooks.VisitAuctions\tfilled\towner\t", "GroupWindowServices.GridWindow\tfilled\towner\t",
        "RequestQueuePort.AddRequest\tfilled\towner\t", "CQueuedAuctionAccess.BidTime\tfilled\towner\t",
        "CTransportOptions.engineMode\tfilled\towner\t", "ServiceOptions.ShowInOwnBrowser\tfilled\towner\t",
        "TestEbayLogin.g_showResult\tfilled\troot\t", "CDlgAddGroup.g_alertPageFactory\tfilled\troot\t",
        "COptionsDlg.factories\tfilled\troot\t", "CImageButton.g_menuStateHook\tfilled\towner\t",
        // Empty, with reasons that hold: the folder opens with the shell's
        // "open" verb; no queued sign-in names an auction; the grid counts its
        // selection itself; a bar's image buttons prepare their own menus.
        "BugReportServices.OpenFolder\tempty\tdefault\ta test seam; empty means the shell's open verb",
        "CQueuedAuctionAccess.SignInItemNumber\tempty\tdefault\tno sign-in the program queues names an "
        "auction",
        "SettingsMenus.g_counter\tempty\tdefault\t", "CButtonBar.g_prepareHook\tempty\tdefault\t",
        "WakeUpOptions.RunTool\tempty\tdefault\t"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(MainWindowTest, WithoutTheRootTheCensusNamesTheMissingLinks) {
  // The negative control: a window started without the composition root
  // leaves the root's members empty, and the census says so.
  KeepLinks keep;
  GetAuctionInfoHooks() = AuctionInfoHooks();
  Open();
  const std::vector<HookCensusRow> rows = TakeHookCensus(&dlg->Seams);
  std::set<std::string> empty;
  for (const HookCensusRow& row : rows)
    if (row.Source != LinkSource::kDefault && !row.Filled)
      empty.insert(std::string(row.Record) + "." + row.Member);
  EXPECT_TRUE(empty.count("AuctionInfoHooks.CustomAlert")) << "the detail panel's alert button has no window";
  EXPECT_TRUE(empty.count("MainWindowSeams.RunImportOldSettings"));
}
