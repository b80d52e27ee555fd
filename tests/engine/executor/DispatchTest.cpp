// The dispatch of ExecuteRequest: types without an operation, operations
// that come later, the pause, and RunRequestNow on a temporary worker.
#include "tests/engine/executor/ExecutorFixture.h"

#include "engine/http/PageDump.h"
#include "site/EbayClock.h"
#include "tests/support/TestPaths.h"

TEST_F(ExecutorTest, TypesWithoutAnOperationAnswerZeroAndSendNothing) {
  CAuctionItem auction;
  CopyItemText(auction.ItemNumber, "130000000003");
  CEbayWorker worker(0);
  for (int type : {0, 700, 744, 900, 717, 724, 726, 733, 738, 739, 742}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(worker.ExecuteRequest(nullptr, type, &auction, 0, 0, 0), 0);
  }
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(ExecutorTest, RunRequestNowMeasuresTheRequest) {
  // The routing comes from the data folder's Options.ini, as the program reads it.
  std::string ini = ReadWholeFile(GetAppSettings().GetSettingsFolder() + "\\Options.ini");
  EXPECT_NE(ini.find("CaFile=" + site.CaFile()), std::string::npos);
  EXPECT_NE(ini.find("ConnectTo=:80:127.0.0.1:"), std::string::npos);
  long elapsed = -1;
  EXPECT_EQ(RunRequestNow(nullptr, 737, nullptr, 0, 0, &elapsed), 0);
  EXPECT_GE(elapsed, 150);  // the pause sleeps 200 ms; tick counts are coarse
  CEbayClock clock;
  EXPECT_EQ(RunRequestNow(nullptr, 701, &clock, 0, 0, nullptr), 0);
  EXPECT_TRUE(clock.IsSynchronised());
}

TEST_F(ExecutorTest, WorkerWithADumpRecordsStreamsAndStages) {
  CPageDump dump;
  dump.SetTarget(GetAppSettings().GetTempFolder(), "3.0");
  CEbayClock clock;
  CEbayWorker worker(2, &dump);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), 0);
  EXPECT_EQ(dump.RequestType(), 701);
  EXPECT_EQ(dump.Error(), 0);
  ASSERT_EQ(dump.StreamCount(), 1u);
  EXPECT_NE(dump.StreamAt(0).header.find("/ws/eBayISAPI.dll?EbayTime"), std::string::npos);
  EXPECT_NE(dump.StreamAt(0).header.find("ParseTimePage\tp=0\r\n"), std::string::npos);
  EXPECT_NE(dump.StreamAt(0).content.find("The official eBay Time is now"), std::string::npos);
}
