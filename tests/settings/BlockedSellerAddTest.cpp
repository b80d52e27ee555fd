// Blocking a seller by a typed or picked name: the name is normalised, kept
// once, written at once, and a lock-5 time-out changes nothing.
#include <thread>

#include "settings/BlockedSeller.h"
#include "tests/settings/AppSettingsFixture.h"

namespace {
using BlockedSellerAddTest = AppSettingsFixture;

struct NormalCase {
  const char* typed;
  const char* normal;
};
}  // namespace

// Inner tabs are dropped while an inner space stays ("bob smith "), and text is lower-cased, so
// "Some\tSel\tler" becomes "someseller"; input that is only whitespace ends up empty.
TEST_F(BlockedSellerAddTest, NamesAreNormalised) {
  const NormalCase cases[] = {
      {"  SomeSeller\t ", "someseller"},
      {"Some\tSel\tler", "someseller"},
      {"ANNA", "anna"},
      {"  ", ""},
      {"\t\t", ""},
      {"bob smith ", "bob smith"},
      {"", ""},
  };
  for (const NormalCase& c : cases)
    EXPECT_EQ(CAppSettings::NormalizeSellerName(c.typed), c.normal) << c.typed;
  // A null name normalises to the empty string, like an empty or all-whitespace one.
  EXPECT_EQ(CAppSettings::NormalizeSellerName(nullptr), "");
}

TEST_F(BlockedSellerAddTest, AddKeepsOneRecordAndWritesTheListAtOnce) {
  {
    auto settings = MakeLoaded();
    CBlockedSeller* added = settings->AddBlockedSeller("  SomeSeller\t ");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name, "someseller");
    CBlockedSeller* known = nullptr;
    // The match is made after normalising, so "SOMESELLER" finds the record added from "
    // SomeSeller\t ". The add returns null and hands back the existing record through the
    // out-parameter.
    EXPECT_EQ(settings->AddBlockedSeller("SOMESELLER", &known), nullptr);
    EXPECT_EQ(known, added);
    // A name that normalises to empty is refused rather than stored.
    EXPECT_EQ(settings->AddBlockedSeller(" \t "), nullptr);
    EXPECT_NE(settings->AddBlockedSeller("Other"), nullptr);
    EXPECT_EQ(settings->BlockedSellers.GetSize(), 2);
  }
  // Nothing saved the settings: the list was written by the adds.
  auto loaded = MakeLoaded();
  ASSERT_EQ(loaded->BlockedSellers.GetSize(), 2);
  EXPECT_NE(loaded->FindBlockedSeller("someseller"), nullptr);
  EXPECT_NE(loaded->FindBlockedSeller("other"), nullptr);
  // Deleting returns 1, and it is written at once too: the third load sees one record.
  ASSERT_EQ(loaded->DeleteBlockedSeller(loaded->FindBlockedSeller("other")), 1);
  EXPECT_EQ(MakeLoaded()->BlockedSellers.GetSize(), 1);
}

TEST_F(BlockedSellerAddTest, LockHeldElsewhereAddsNothing) {
  auto settings = MakeLoaded();
  // Manual-reset events start unset. "taken" tells this thread that the holder owns the lock, and
  // "release" lets the holder go. The 20 s wait cap means the holder thread always ends.
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    AcquireLock(kLockSettings);
    ::SetEvent(taken);
    ::WaitForSingleObject(release, 20000);
    ReleaseLock(kLockSettings);
  });
  ::WaitForSingleObject(taken, 5000);
  // With the settings lock owned by the other thread, the add gives up and returns null.
  EXPECT_EQ(settings->AddBlockedSeller("anna"), nullptr);
  ::SetEvent(release);
  holder.join();
  ::CloseHandle(taken);
  ::CloseHandle(release);
  EXPECT_EQ(settings->BlockedSellers.GetSize(), 0);
  // The failed add left nothing behind, so the same name is accepted once the lock is free.
  EXPECT_NE(settings->AddBlockedSeller("anna"), nullptr);
}
