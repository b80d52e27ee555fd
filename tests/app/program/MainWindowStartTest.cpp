// The main window when the core cannot start (one of its named locks or
// events cannot be made): the user is told what failed, the window ends,
// and nothing stored is written over.
#include <string>

#include "base/SyncObjects.h"
#include "core/AppCore.h"
#include "resources/resource.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

TEST_F(MainWindowTest, FailedCoreStartSaysWhatFailedEndsAndLeavesTheFileAlone) {
  const std::string file = UseTestDataRoot() + "\\Window.tw3";
  const std::string kept = "the user's auctions, as they were\r\n";
  ASSERT_TRUE(WriteWholeFile(file, kept));
  // Another kind of object already holds the cookie mutex's name (an
  // earlier window's objects are closed first, or they would hold it).
  GetSyncObjects().CloseSyncObjects();
  const std::string name = "Tarnwick.Cookie.2" + GetAppCore().SyncScope;
  HANDLE squatter = ::CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(squatter, nullptr);

  dlg = std::make_unique<CMainDlg>();
  dlg->Seams.StartEngineThreads = false;
  dlg->Seams.MessageBox = [this](HWND, const char* text, const char*, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  dlg->SetGridWindow(grid);
  dlg->Create(IDD_MAIN, nullptr);
  Pump(200);
  ::CloseHandle(squatter);

  EXPECT_TRUE(IsGone());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Tarnwick could not start"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("cookie mutex"), std::string::npos) << boxes[0];
  EXPECT_EQ(ReadWholeFile(file), kept);
}
