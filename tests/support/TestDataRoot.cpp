/*
 * Both statics are made once per process, so the data root is set only on the first call.
 */
#include "tests/support/TestDataRoot.h"

#include "settings/AppSettings.h"
#include "tests/support/TestPaths.h"

const std::string& UseTestDataRoot() {
  static TempFolder folder;
  static const std::string root = [] {
    std::string path = folder.File("Tarnwick Free");
    SetAppDataRootForTests(path.c_str());
    return path;
  }();
  return root;
}
