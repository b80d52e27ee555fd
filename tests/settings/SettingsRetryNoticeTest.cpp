// Two saves left to the retry for the same caller are told as one answer.
// When the wider one (with the lists) fails and a narrower one after it
// (without them) succeeds, the user still hears of the failure: the
// narrower save did not write what the wider one left unwritten.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "settings/ProfileStore.h"
#include "settings/SettingsSaveNotice.h"
#include "settings/SettingsSaveRetry.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldLock.h"

namespace {

class SettingsRetryNoticeTest : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    RestartSettingsNotices();
  }
  void TearDown() override {
    FreeTheDisk();
    // No retry may outlive the test's settings object.
    EXPECT_TRUE(WaitForSettingsRetry(30000));
    SetStampedWriteSeam(nullptr);
    AppSettingsFixture::TearDown();
  }

  std::vector<std::string> Told() {
    std::lock_guard<std::mutex> hold(m_toldMutex);
    return m_told;
  }
  SettingsNoticeTell Tell() {
    return [this](HWND, const std::string& text) {
      std::lock_guard<std::mutex> hold(m_toldMutex);
      m_told.push_back(text);
    };
  }

private:
  std::mutex m_toldMutex;
  std::vector<std::string> m_told;
};

}  // namespace

TEST_F(SettingsRetryNoticeTest, ANarrowerSaveThatSucceedsLeavesAWiderOnesFailureToBeTold) {
  auto settings = MakeLoaded();
  const DWORD testThread = ::GetCurrentThreadId();
  HANDLE copied = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE goOn = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> retryCopies{0};
  // The retry's first save (with the lists) waits after its copy until the
  // second save has joined the notice; the disk fails for it only, and is
  // free again before the second save writes anything.
  SetStampedWriteSeam([&](uint64_t) {
    if (::GetCurrentThreadId() == testThread) return;
    if (++retryCopies == 1) {
      ::SetEvent(copied);
      ::WaitForSingleObject(goOn, 30000);
    } else {
      FreeTheDisk();
    }
  });

  {
    HeldLock holder(kLockSettings);
    ASSERT_TRUE(holder.Held());
    SaveSettingsTellingUser(*settings, 1, 1, nullptr, Tell());  // File > Save
    ASSERT_TRUE(SettingsRetryPending());
  }
  ASSERT_EQ(::WaitForSingleObject(copied, 30000), WAIT_OBJECT_0);
  {
    HeldLock holder(kLockSettings);
    ASSERT_TRUE(holder.Held());
    SaveSettingsTellingUser(*settings, 1, 0, nullptr, Tell());  // Options OK
  }
  EXPECT_EQ(PendingSettingsNotices(), 1) << "the second save joins the first one's notice";
  FillTheDisk();
  ::SetEvent(goOn);
  ASSERT_TRUE(WaitForSettingsRetry(30000));
  EXPECT_EQ(retryCopies.load(), 2) << "the retry made two saves";

  const std::vector<std::string> told = Told();
  ASSERT_EQ(told.size(), 1u) << "the failed save with the lists was not told";
  EXPECT_NE(told[0].find("the disk may be full"), std::string::npos) << told[0];
  ::CloseHandle(copied);
  ::CloseHandle(goOn);
}
