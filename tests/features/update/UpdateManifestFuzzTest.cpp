// The update manifest on mutated manifests (fields cut, repeated and
// dropped, huge sizes, invalid UTF-8, NUL bytes, long lines, CR-only and
// mixed line ends): the reader never crashes, and a manifest it accepts
// holds only what it may trust (an https address, a size within bounds, a
// 64-digit hash, a version). Fixed seed and count.
#include <gtest/gtest.h>

#include <string>

#include "features/update/UpdateManifest.h"
#include "tests/support/FuzzSupport.h"

TEST(UpdateManifestFuzz, MutatedManifestsAreTakenOnlyWhenTrustworthy) {
  const std::string seed =
      "# Tarnwick update\r\nversion=3.1.0\r\nurl=https://x.test/Tw3Update.exe\r\nsize=1500\r\n"
      "sha256=" +
      std::string(64, 'a') + "\r\nnotes=https://x.test/notes\r\n";
  CFuzzMutator mutator(20261214, {"version=", "url=", "size=", "sha256=", "notes=", "https://", "http://",
                                  "#", "=", "\r\n", "99999999999999999999", "-1", std::string(64, 'F')});
  const int kMutations = 5000;
  int accepted = 0;
  for (int i = 0; i < kMutations; ++i) {
    UpdateManifest m;
    if (ParseUpdateManifest(mutator.Mutate(seed), &m) != kManifestOk) continue;
    ++accepted;
    EXPECT_EQ(m.DownloadUrl.rfind("https://", 0), 0u) << i;
    EXPECT_GE(m.Size, 1);
    EXPECT_LE(m.Size, kMaxUpdateSize);
    EXPECT_EQ(m.Sha256.size(), 64u);
    EXPECT_TRUE(IsVersionText(m.Version)) << m.Version;
  }
  EXPECT_GT(accepted, 0);
}
