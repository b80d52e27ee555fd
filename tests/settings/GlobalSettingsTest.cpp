// The global settings object of a test program lives in a temporary folder.
#include <gtest/gtest.h>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "tests/support/TestDataRoot.h"

TEST(GlobalSettingsTest, TestProgramsUseATemporaryDataRoot) {
  const std::string& root = UseTestDataRoot();
  CAppSettings& settings = GetAppSettings();
  EXPECT_EQ(settings.GetDataRoot(), root);
  EXPECT_NE(root, GetDefaultDataRoot());
  EXPECT_NE(::GetFileAttributesA((root + "\\Settings").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(std::string(GetAppSettingsFolder()), root + "\\Settings");
  EXPECT_EQ(std::string(GetAppTempFolder()), root + "\\Temp");
  EXPECT_EQ(std::string(GetAppDataFolderPath()), root + "\\Data");
  char buffer[260];
  GetAppDataRoot(buffer);
  EXPECT_EQ(std::string(buffer), root);
  // Once the object exists the root can no longer change.
  EXPECT_EQ(SetAppDataRootForTests("C:\\elsewhere"), 0);
  EXPECT_EQ(&GetAppSettings(), &settings);
}
