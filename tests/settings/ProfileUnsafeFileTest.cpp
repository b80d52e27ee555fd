// A settings file the system's reader cannot read safely: a section name of
// 32,767 characters or more makes the reader follow a pointer it never set
// when it is asked for that section, which the check of a file changed by
// the system's writer (a file holding a NUL byte) would do. Such a file is
// never changed: the write is refused and logged, the file keeps its bytes,
// its values still load, and the user is told once per file. A file whose
// long name stays below the guard, or one the line editor changes (no NUL),
// is written as any other. Of a file marked UTF-8 only the changes outside
// ASCII, which the system's writer would make, are refused, and the notice
// says so.
#include <string>
#include <vector>

#include "base/AppEvent.h"
#include "base/UiMessageCodes.h"
#include "settings/ProfileStore.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"

namespace {

constexpr char kRefusalLog[] = "too long to read safely";

// A settings file with a value to keep, a NUL byte in a line of its own
// when asked for, a section with a name of nameLength characters (the
// file's component, a backslash and as many 'S's as it takes) and a
// section after it.
std::string DamagedFile(const std::string& component, size_t nameLength, bool nul) {
  std::string text = "[" + component + "]\r\nKeep=kept\r\n";
  if (nul) text += std::string("Bin=a") + '\0' + "b\r\n";
  text += "[" + component + "\\" + std::string(nameLength - component.size() - 1, 'S') + "]\r\nK=1\r\n";
  text += "[" + component + "\\Tail]\r\nZ=2\r\n";
  return text;
}

struct UnsafeCase {
  const char* name;
  const char* component;  // the file is "<component>.ini"
  size_t nameLength;
  bool nul;
  bool refused;
};

const UnsafeCase kUnsafeCases[] = {
    {"NUL and a 40,000-character name", "Options", 40000, true, true},
    {"NUL and a 40,000-character name in the scheduled list", "Scheduled", 40000, true, true},
    {"NUL and a 32,767-character name", "Scheduled", 32767, true, true},
    {"NUL and a name just past the guard", "BlockedSellers", 16385, true, true},
    {"NUL and a name at the guard", "Views", 16384, true, false},
    {"NUL and a 1,000-character name", "Options", 1000, true, false},
    {"no NUL and a 40,000-character name", "Scheduled", 40000, false, false},
};

class ProfileUnsafeFileTest : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    // The main window's stand-in: it collects what the store posts.
    window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    SetMainWindowHandle(window);
    (void)TakeRefusedProfileFilesNotice();
  }
  void TearDown() override {
    SetMainWindowHandle(nullptr);
    ::DestroyWindow(window);
    AppSettingsFixture::TearDown();
  }

  // The refusal notices posted to the main window since the last call.
  int PostedNotices() {
    int posted = 0;
    MSG msg;
    while (::PeekMessageA(&msg, window, WM_APP_EVENT, WM_APP_EVENT, PM_REMOVE))
      if (msg.wParam == kAppSettingsFileRefused) ++posted;
    return posted;
  }

  HWND window = nullptr;
};

}  // namespace

TEST_F(ProfileUnsafeFileTest, AFileTheReaderCannotReadSafelyIsNeverChangedAndTheUserIsToldOnce) {
  std::string refusedFiles;
  for (size_t i = 0; i < std::size(kUnsafeCases); ++i) {
    const UnsafeCase& c = kUnsafeCases[i];
    SCOPED_TRACE(c.name);
    const std::string folder = m_temp.File("case" + std::to_string(i));
    ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    SetProfileFolder(folder.c_str());
    const std::string file = folder + "\\" + c.component + ".ini";
    const std::string text = DamagedFile(c.component, c.nameLength, c.nul);
    ASSERT_TRUE(WriteWholeFile(file, text));
    const std::string section = c.component;
    const int logged = LogLinesWith(kRefusalLog);

    // One write alone, then one in a batch.
    EXPECT_EQ(WriteProfileIntEx(section.c_str(), "Written", 5), c.refused ? 0 : 1);
    int committed = -1;
    bool filesFailed = false;
    {
      CProfileWriteBatch batch;
      EXPECT_EQ(WriteProfileIntEx(section.c_str(), "Batched", 6), 1);
      committed = batch.Commit();
      filesFailed = batch.FilesFailed();
    }
    EXPECT_EQ(committed, c.refused ? 0 : 1);
    EXPECT_EQ(filesFailed, c.refused);

    // What the file holds still loads, however it was refused.
    EXPECT_EQ(GetProfileStringEx(section.c_str(), "Keep", ""), "kept");
    EXPECT_EQ(GetProfileIntEx((section + "\\Tail").c_str(), "Z", 0), 2);
    if (c.refused) {
      EXPECT_TRUE(ReadWholeFile(file) == text) << "a refused file was changed";
      EXPECT_EQ(LogLinesWith(kRefusalLog), logged + 2) << LogTextsWith(kRefusalLog);
      EXPECT_EQ(GetProfileIntEx(section.c_str(), "Written", 0), 0);
      refusedFiles += "\n" + file;
    } else {
      EXPECT_EQ(LogLinesWith(kRefusalLog), logged) << LogTextsWith(kRefusalLog);
      EXPECT_EQ(GetProfileIntEx(section.c_str(), "Written", 0), 5);
      EXPECT_EQ(GetProfileIntEx(section.c_str(), "Batched", 0), 6);
    }
  }
  // One notice per refused file, however often it was refused, naming each
  // of them and no other.
  EXPECT_EQ(PostedNotices(), 4);
  const std::string notice = TakeRefusedProfileFilesNotice();
  for (size_t i = 0; i < std::size(kUnsafeCases); ++i) {
    const std::string file =
        m_temp.File("case" + std::to_string(i)) + "\\" + kUnsafeCases[i].component + ".ini";
    EXPECT_EQ(notice.find(file + "\n") != std::string::npos, kUnsafeCases[i].refused) << file << "\n"
                                                                                      << notice;
  }
  EXPECT_EQ(TakeRefusedProfileFilesNotice(), "");
  SetProfileFolder(m_temp.File("case0").c_str());
  EXPECT_EQ(WriteProfileIntEx("Options", "Again", 1), 0);
  EXPECT_EQ(PostedNotices(), 0);
  EXPECT_EQ(TakeRefusedProfileFilesNotice(), "");
}

// The settings' start over an Options.ini with a NUL byte and a section
// name of 40,000 characters, which crashed it: the options in the file
// load, the start's own write to the file is refused and logged, and the
// file keeps its bytes.
TEST_F(ProfileUnsafeFileTest, AStartOverSuchAnOptionsFileLoadsItsOptionsAndLeavesItAsItWas) {
  auto settings = Make();
  const std::string file = SettingsFile("Options.ini");
  const std::string text =
      "[Options\\General]\r\nSpineTime=9\r\nAutoRefresh=600\r\n" + DamagedFile("Options", 40000, true);
  ASSERT_TRUE(WriteWholeFile(file, text));
  ASSERT_TRUE(WriteWholeFile(SettingsFile("Views.ini"), "[Views\\MainViewFree]\r\nSecondSel=1352\r\n"));
  const int logged = LogLinesWith(kRefusalLog);
  settings->LoadSettings(nullptr, nullptr);
  EXPECT_EQ(settings->SpineTime, 9);
  EXPECT_EQ(settings->AutoRefresh, 600);
  EXPECT_EQ(GetProfileIntEx("Views\\MainViewFree", "SecondSel", 0), 1352);
  EXPECT_TRUE(ReadWholeFile(file) == text) << "the file was changed";
  EXPECT_GE(LogLinesWith(kRefusalLog), logged + 1) << LogTextsWith(kRefusalLog);
  EXPECT_EQ(PostedNotices(), 1);
  EXPECT_NE(TakeRefusedProfileFilesNotice().find(file), std::string::npos);
}

// A save of the settings that meets such a file names it as the reason,
// and does not blame the disk: every other file is written.
TEST_F(ProfileUnsafeFileTest, ASaveThatMeetsSuchAFileNamesItAndDoesNotBlameTheDisk) {
  auto settings = Make();
  const std::string file = SettingsFile("Options.ini");
  ASSERT_TRUE(WriteWholeFile(file, DamagedFile("Options", 40000, true)));
  settings->LoadSettings(nullptr, nullptr);
  const SettingsSaveResult saved = settings->SaveSettings(1, 1);
  ASSERT_TRUE(saved.WriteFailed());
  const std::string reason = saved.Reason(settings->GetSettingsFolder());
  EXPECT_EQ(reason.find("disk may be full"), std::string::npos) << reason;
  EXPECT_NE(reason.find(file), std::string::npos) << reason;
  const std::string told = saved.UserMessage(settings->GetSettingsFolder());
  EXPECT_NE(told.find(file), std::string::npos) << told;
}

// A file marked UTF-8 with more sections than the system's reader can check
// (2,001): only a change outside ASCII needs the system's writer, so only
// such a change is refused, named among the refused values, alone or in a
// batch; the line editor writes the others. A UTF-16 file as large takes
// no change at all. The notice says so of each: all changes of the one,
// only those outside ASCII of the other.
TEST_F(ProfileUnsafeFileTest, TheNoticeSaysOfEachFileWhatIsNotSaved) {
  auto sections = [](const char* component, bool wide) {
    std::string text = wide ? "" : "\xEF\xBB\xBF";
    for (int n = 0; n <= 2000; ++n)
      text += "[" + std::string(component) + "\\S" + std::to_string(n) + "]\r\nK=1\r\n";
    text += "[" + std::string(component) + "\\General]\r\nKeep=kept\r\n";
    if (!wide) return text;
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
      utf16 += c;
      utf16 += '\0';
    }
    return utf16;
  };
  SetProfileFolder(m_temp.Path().c_str());
  const std::string marked = m_temp.File("Options.ini");
  const std::string wide = m_temp.File("Views.ini");
  ASSERT_TRUE(WriteWholeFile(marked, sections("Options", false)));
  ASSERT_TRUE(WriteWholeFile(wide, sections("Views", true)));
  const std::string wideBytes = ReadWholeFile(wide);

  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Plain", "ascii"), 1);
  EXPECT_EQ(WriteProfileStringEx("Options\\General", "Accented", "caf\xE9"), 0);
  {
    CProfileWriteBatch batch;
    EXPECT_EQ(WriteProfileStringEx("Options\\General", "AlsoPlain", "more"), 1);
    EXPECT_EQ(WriteProfileStringEx("Options\\General", "AlsoAccented", "na\xEFve"), 1);
    EXPECT_EQ(batch.Commit(), 0);
    EXPECT_FALSE(batch.FilesFailed());
    EXPECT_EQ(batch.RefusedValues(), std::vector<std::string>{"[Options\\General] AlsoAccented"});
  }
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Plain", ""), "ascii");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "AlsoPlain", ""), "more");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Accented", "absent"), "absent");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "AlsoAccented", "absent"), "absent");
  EXPECT_EQ(GetProfileStringEx("Options\\General", "Keep", ""), "kept");

  EXPECT_EQ(WriteProfileIntEx("Views\\General", "GridLines", 1), 0);
  EXPECT_TRUE(ReadWholeFile(wide) == wideBytes) << "a refused file was changed";

  EXPECT_EQ(PostedNotices(), 2);
  const std::string notice = TakeRefusedProfileFilesNotice();
  EXPECT_NE(notice.find("so it was left as it was:\n" + wide +
                        "\nIts settings were read where they could be; changes to them are not saved until "
                        "the file is repaired or removed."),
            std::string::npos)
      << notice;
  EXPECT_NE(notice.find("characters outside ASCII (accented letters, for one):\n" + marked +
                        "\nIts other changes are saved. Changes to it that hold such characters are not "
                        "saved until the file is repaired or removed."),
            std::string::npos)
      << notice;
  EXPECT_EQ(notice.find(marked + "\nIts settings were read"), std::string::npos) << notice;
}
