// A transfer that receives nothing is cancelled by the request's stop flag
// or the exit event through libcurl's progress check, with the same code
// as a cancel seen when data arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/http/HttpStream.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestPaths.h"

TEST(TransportCancel, HangingAnswerEndsOnStopFlagOrExit) {
  std::string scope = ".cancel" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  ASSERT_EQ(InitCurlGlobal(), 0);
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  TempFolder temp, comm;
  CTransportOptions options;
  options.tempFolder = temp.Path();
  options.extraCaFile = site.CaFile();
  options.connectTo = site.ConnectToEntries();
  CHttpStream stream;
  stream.SetOptions(options);
  stream.SetCookieUser("Default", comm.Path().c_str());

  for (bool exitEvent : {false, true}) {
    SCOPED_TRACE(exitEvent ? "exit event" : "stop flag");
    site.SetFault(FakeFault::Hang, 0, "/hang");
    CStreamRequest request;
    request.PrepareStream(nullptr, "", 2, nullptr);
    request.url = "https://www.ebay.com/hang";
    std::thread canceller([&] {
      // Cancel only once the fake holds the connection.
      while (site.HangingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (exitEvent)
        SignalProgramExit();
      else
        request.stop = 1;
    });
    // The hang is never released while the transfer runs: only the cancel
    // can end it (the request's own time-out is 40 s).
    EXPECT_EQ(stream.Perform(request), 7023);
    canceller.join();
    ClearProgramExit();
    EXPECT_TRUE(request.response.empty());
    site.ClearFault();
  }
  site.Stop();
  CleanupCurlGlobal();
  GetSyncObjects().CloseSyncObjects();
}
