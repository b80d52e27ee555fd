// The census of the upward links: after the main window's real start-up
// (the composition root, then the window with its own grid and the core),
// every member of every record of functions the lower folders call is set,
// or is listed in the composition root with the reason it stays empty. A
// member added to a record without a row shows as a size that does not add
// up.
#include <map>
#include <set>
#include <string>

#include "app/AuctionGridCtrl.h"
#include "app/AuctionInfoDlg.h"
#include "app/CompositionRoot.h"
#include "app/GroupWindowServices.h"
#include "auctions/AuctionListServices.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "engine/imports/ImportServices.h"
#include "features/BugReportDlg.h"
#include "features/ImportWindowServices.h"
#include "features/OptionsServices.h"
#include "settings/AppSettings.h"
#include "tests/app/MainWindowFixture.h"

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
  // Every member of each record has its row.
  for (const auto& [record, size] : sizes)
    EXPECT_EQ(listed[record], size) << record << " has a member without a row";

  // Every record the lower folders call upward through is in the census.
  const std::set<std::string> records = {
      "AuctionListServices", "AuctionModelHooks",        "CAppSettings::Hooks",
      "CoreServices",        "SettingsTransferServices", "SettingsTransferDialogHooks",
      "ImportServices",      "ImportWindowServices",     "OptionsServices",
      "AlertServices",       "BugReportServices",        "AuctionInfoHooks",
      "GroupWindowServices", "LogWindowServices",        "AuctionGridHooks",
      "MainWindowSeams"};
  std::set<std::string> seen;
  for (const auto& entry : sizes) seen.insert(entry.first);
  EXPECT_EQ(seen, records);
  EXPECT_GT(rows.size(), 60u);

  // Spot checks: what the start-up itself and the root set.
  const std::string text = FormatHookCensus(rows);
  for (const char* line :
       {"AuctionInfoHooks.CustomAlert\tfilled\troot\t",
        "MainWindowSeams.RunImportOldSettings\tfilled\troot\t",
        "AuctionModelHooks.GetAuctions\tfilled\towner\t", "GroupWindowServices.GridWindow\tfilled\towner\t"})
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
