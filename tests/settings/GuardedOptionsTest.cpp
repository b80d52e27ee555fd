// The options that other threads read while Options OK changes them: the
// proxy and time-out change and are copied only under lock #5, and the
// refresh period reaches the other threads through a copy made again at
// every change.
#include <thread>

#include "settings/ConnectionOptions.h"
#include "settings/ProfileStore.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/HeldLock.h"

namespace {

class GuardedOptionsTest : public AppSettingsFixture {};

TEST_F(GuardedOptionsTest, TheRefreshPeriodOtherThreadsReadFollowsTheLoadAndEveryChange) {
  auto fresh = Make();
  EXPECT_EQ(fresh->LiveAutoRefresh(), 900) << "before any load: the default";

  SetProfileFolder(fresh->GetSettingsFolder().c_str());
  ASSERT_EQ(WriteProfileIntEx("Options\\General", "AutoRefresh", 905), 1);
  auto settings = MakeLoaded();
  EXPECT_EQ(settings->LiveAutoRefresh(), 905) << "a load makes the copy";

  struct Case {
    int seconds;
    int minutes;
    int rest;
  } cases[] = {{1205, 20, 5}, {60, 1, 0}, {0, 0, 0}, {99999999, 1666666, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    ASSERT_TRUE(settings->SetAutoRefresh(c.seconds));
    EXPECT_EQ(settings->LiveAutoRefresh(), c.seconds);
    EXPECT_EQ(settings->AutoRefreshMinutes, c.minutes) << "the page's split follows";
    EXPECT_EQ(settings->AutoRefreshSeconds, c.rest);
  }

  // A save recomputes the period from the page's split: the copy follows.
  settings->AutoRefreshMinutes = 3;
  settings->AutoRefreshSeconds = 7;
  ASSERT_TRUE(settings->SaveSettings(0, 0).Saved());
  EXPECT_EQ(settings->LiveAutoRefresh(), 187);
}

TEST_F(GuardedOptionsTest, AChangeWaitsForTheSettingsLockWhileAnotherThreadHoldsIt) {
  auto settings = MakeLoaded();
  ASSERT_TRUE(settings->SetAutoRefresh(900));
  ConnectionOptions before;
  ASSERT_TRUE(CopyConnectionOptions(*settings, &before));

  HeldLock holder(kLockSettings);
  ASSERT_TRUE(holder.Held());
  ConnectionOptions wanted;
  wanted.UseProxy = 1;
  wanted.ProxyName = "proxy.local";
  wanted.ProxyPort = 8080;
  wanted.ProxyType = 5;
  wanted.HTTPTimeOut = 30;
  bool periodSet = false, connectionSet = false;
  std::thread changer([&] {
    periodSet = settings->SetAutoRefresh(600);
    connectionSet = SetConnectionOptions(*settings, wanted);
  });
  // While lock #5 is held elsewhere nothing can have changed, however long
  // the changer has run.
  ::Sleep(300);
  EXPECT_EQ(settings->LiveAutoRefresh(), 900);
  holder.Release();
  changer.join();
  EXPECT_TRUE(periodSet);
  EXPECT_TRUE(connectionSet);
  EXPECT_EQ(settings->LiveAutoRefresh(), 600);
  ConnectionOptions after;
  ASSERT_TRUE(CopyConnectionOptions(*settings, &after));
  EXPECT_EQ(after.UseProxy, 1);
  EXPECT_EQ(after.ProxyName, "proxy.local");
  EXPECT_EQ(after.ProxyPort, 8080);
  EXPECT_EQ(after.ProxyType, 5);
  EXPECT_EQ(after.HTTPTimeOut, 30);
}

TEST_F(GuardedOptionsTest, AWaitThatGivesUpIsLoggedAndTheLockAskedForAgain) {
  auto settings = MakeLoaded();
  const char* said = "a copy of the connection options waits for them";
  const int logged = LogLinesWith(said);
  HeldLock holder(kLockSettings);
  ASSERT_TRUE(holder.Held());
  bool copied = false;
  ConnectionOptions copy;
  std::thread reader([&] { copied = CopyConnectionOptions(*settings, &copy); });
  // The holder lets go once the reader's first wait has given up and said
  // so; the reader then asks again and gets the lock.
  for (int i = 0; i < 600 && LogLinesWith(said) <= logged; ++i) ::Sleep(50);
  EXPECT_GT(LogLinesWith(said), logged) << LogTextsWith("settings are busy");
  holder.Release();
  reader.join();
  EXPECT_TRUE(copied);
}

TEST_F(GuardedOptionsTest, AtTheProgramsEndAChangeThatCannotHaveTheLockChangesNothing) {
  auto settings = MakeLoaded();
  ASSERT_TRUE(settings->SetAutoRefresh(900));
  HeldLock holder(kLockSettings);
  ASSERT_TRUE(holder.Held());
  SignalProgramExit();
  ConnectionOptions wanted;
  wanted.UseProxy = 1;
  wanted.ProxyName = "late.proxy";
  bool connectionSet = true, periodSet = true;
  std::thread changer([&] {
    connectionSet = SetConnectionOptions(*settings, wanted);
    periodSet = settings->SetAutoRefresh(60);
  });
  changer.join();
  holder.Release();
  ClearProgramExit();
  EXPECT_FALSE(connectionSet);
  EXPECT_FALSE(periodSet);
  EXPECT_EQ(settings->LiveAutoRefresh(), 900);
  ConnectionOptions after;
  ASSERT_TRUE(CopyConnectionOptions(*settings, &after));
  EXPECT_NE(after.ProxyName, "late.proxy") << "nothing is written without the lock";
}

}  // namespace
