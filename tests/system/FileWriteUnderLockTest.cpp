// The atomic file writer asks the lock order check before it writes: a file
// written while the writing thread holds a numbered lock is reported, one
// written with none held is not.
#include <gtest/gtest.h>

#include <string>

#include "base/SyncObjects.h"
#include "system/AtomicFileWriter.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/TestPaths.h"

TEST(FileWriteUnderLockTest, AWriteUnderANumberedLockIsReported) {
  std::string scope = ".write" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  TempFolder folder;
  const std::string path = folder.File("written.txt");
  struct Case {
    int lock;  // 0: none held
    bool checkFiles;
    bool breach;
  };
  for (const Case& c : {Case{0, true, false}, Case{kLockSettings, true, true}, Case{kLockData, true, true},
                        Case{kLockSettings, false, false}}) {
    SCOPED_TRACE(c.lock);
    LockOrderRecorder recorder(c.checkFiles);
    if (c.lock != 0) {
      ASSERT_EQ(AcquireLock(c.lock), 1);
    }
    EXPECT_EQ(WriteFileReplacing(path, "text"), 0);
    if (c.lock != 0) ReleaseLock(c.lock);
    const auto breaches = recorder.Breaches();
    ASSERT_EQ(breaches.size(), c.breach ? 1u : 0u);
    if (c.breach) {
      EXPECT_EQ(breaches[0], path + " is written while lock #" + std::to_string(c.lock) + " is held");
    }
  }
  EXPECT_EQ(ReadWholeFile(path), "text");
  GetSyncObjects().CloseSyncObjects();
}
