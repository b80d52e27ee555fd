// The main window when the core cannot start (one of its named locks or
// events cannot be made): the user is told what failed, the window ends,
// and nothing stored is written over. And a start over a settings file the
// system's reader cannot read safely: the window starts, the options in it
// are read, and the user is told once that the file cannot be changed.
#include <string>

#include "base/SyncObjects.h"
#include "core/AppCore.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/LogLines.h"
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

namespace {
// Puts a settings file and the option read from it back as they were when
// the scope ends, so that the later tests of the program start over them.
class OptionsFileKept {
public:
  explicit OptionsFileKept(const std::string& file)
      : m_file(file),
        m_text(ReadWholeFile(file)),
        m_spineTime(
            static_cast<int>(::GetPrivateProfileIntA("Options\\General", "SpineTime", 15, file.c_str()))) {}
  ~OptionsFileKept() {
    WriteWholeFile(m_file, m_text);
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_file.c_str());
    GetAppSettings().SpineTime = m_spineTime;
  }
  const std::string& Text() const { return m_text; }

private:
  std::string m_file;
  std::string m_text;
  int m_spineTime;
};
}  // namespace

TEST_F(MainWindowTest, AStartOverAnOptionsFileTheReaderCannotReadSafelyTellsOnceWhichFile) {
  const std::string file = GetAppSettings().GetSettingsFolder() + "\\Options.ini";
  const OptionsFileKept kept(file);
  ASSERT_FALSE(kept.Text().empty());
  // The file as it was, with a NUL byte and a section name of 40,000
  // characters added, and one option changed.
  std::string damaged = "[Options\\General]\r\nSpineTime=11\r\n";
  damaged += std::string("[Options\\Damaged]\r\nBin=a") + '\0' + "b\r\n";
  damaged += "[Options\\" + std::string(40000, 'S') + "]\r\nK=1\r\n";
  damaged += kept.Text();
  ASSERT_TRUE(WriteWholeFile(file, damaged));
  const int logged = LogLinesWith("too long to read safely");

  Open();
  EXPECT_FALSE(IsGone());
  EXPECT_EQ(GetAppSettings().SpineTime, 11);
  EXPECT_TRUE(ReadWholeFile(file) == damaged) << "the file was changed";
  EXPECT_GT(LogLinesWith("too long to read safely"), logged);
  // Another write refused, once the window runs: nothing more is said.
  EXPECT_EQ(WriteProfileIntEx("Options\\General", "SpineTime", 12), 0);
  Pump(200);
  std::vector<std::string> told = boxes;
  told.insert(told.end(), balloons.begin(), balloons.end());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(file), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("cannot change this settings file safely"), std::string::npos) << told[0];
}
