// The core's shut-down after the alert thread had to be ended by force: it
// counts as a forced stop like a worker's, so the second save (which could
// wait on a lock the ended thread held) is left out.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "core/CoreServices.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"

namespace {
CAuctionItem* g_changed = nullptr;
int g_alertStopAnswer = 0;

// The alert service's stop as the core calls it, after the first save.
int StopAlertThreadChangingTheList() {
  g_changed->SetTitle("Changed after the first save");
  return g_alertStopAnswer;
}

class CoreForcedStopTest : public CoreFixture {};
}  // namespace

TEST_F(CoreForcedStopTest, AlertThreadEndedByForceCountsAsAForcedStopAndSkipsTheSecondSave) {
  struct Case {
    int alertStopAnswer;  // what the alert service says: 1 terminated
    int terminated;
    bool secondSave;
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 1, false}}) {
    SCOPED_TRACE(c.alertStopAnswer);
    m_core = std::make_unique<CAppCore>();
    m_core->SetWorkerPool(nullptr);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    g_changed = AddAuction("110000000071");
    // Changed between the first and the second save: only the second one
    // writes the new title.
    g_alertStopAnswer = c.alertStopAnswer;
    GetCoreServices().StopAlertThread = &StopAlertThreadChangingTheList;
    m_core->Shutdown();
    EXPECT_EQ(m_core->GetTerminatedThreads(), c.terminated);
    const std::string text = ReadWholeFile(GetAuctionFile().GetFileName());
    EXPECT_EQ(text.find("Changed after the first save") != std::string::npos, c.secondSave);
    // The process is then ended without the runtime's clean-up pass.
    if (c.terminated != 0) {
      EXPECT_TRUE(ThreadsEndedByForce());
    }
  }
  GetCoreServices().StopAlertThread = nullptr;
}
