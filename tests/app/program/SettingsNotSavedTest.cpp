// Every save of the settings that the user asks for and that is not made is
// told: through Options OK, the mail set-up's OK, File > Save and a
// settings import, with the settings busy (lock #5 held by another task past
// the wait; the save made once they are free then fails on the disk too), a
// file that cannot be written (a full disk) or a value that cannot be
// stored. Each time exactly one message names what was not saved and why,
// and nothing is reported saved that was not: the value on disk is still the
// old one. The windows are the program's own, over its main window.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/SyncObjects.h"
#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "features/alerts/EmailSetupDlg.h"
#include "features/options/OptionsDlg.h"
#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/MailOptions.h"
#include "settings/ProfileStore.h"
#include "settings/SettingsSaveRetry.h"
#include "system/AtomicFileWriter.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

enum class Path { kOptionsOk, kMailSetup, kFileSave, kSettingsImport };
enum class Outcome { kBusy, kWriteFailed, kValueRefused };

struct NotSavedCase {
  const char* name;
  Path path;
  Outcome outcome;
  // What the message says was not saved, and why.
  const char* what;
  const char* why;
};

void PrintTo(const NotSavedCase& c, std::ostream* os) {
  *os << c.name;
}

const NotSavedCase kCases[] = {
    {"OptionsOkBusy", Path::kOptionsOk, Outcome::kBusy, "settings were not saved", "could not be written"},
    {"OptionsOkWriteFailed", Path::kOptionsOk, Outcome::kWriteFailed, "settings were not saved",
     "could not be written"},
    {"OptionsOkValueRefused", Path::kOptionsOk, Outcome::kValueRefused, "settings could be saved",
     "[Options\\AutoDelete] DeletedItemsDays"},
    {"MailSetupBusy", Path::kMailSetup, Outcome::kBusy, "mail settings", "in use by another task"},
    {"MailSetupWriteFailed", Path::kMailSetup, Outcome::kWriteFailed, "mail settings were not saved",
     "could not be written"},
    {"MailSetupValueRefused", Path::kMailSetup, Outcome::kValueRefused, "mail settings could be saved",
     "[Options\\Alerts] eMailServer"},
    {"FileSaveBusy", Path::kFileSave, Outcome::kBusy, "settings were not saved", "could not be written"},
    {"FileSaveWriteFailed", Path::kFileSave, Outcome::kWriteFailed, "settings were not saved",
     "could not be written"},
    {"FileSaveValueRefused", Path::kFileSave, Outcome::kValueRefused, "settings could be saved",
     "[Options\\AutoDelete] DeletedItemsDays"},
    {"SettingsImportBusy", Path::kSettingsImport, Outcome::kBusy, "settings were not saved",
     "could not be written"},
    {"SettingsImportWriteFailed", Path::kSettingsImport, Outcome::kWriteFailed, "settings were not saved",
     "could not be written"},
    {"SettingsImportValueRefused", Path::kSettingsImport, Outcome::kValueRefused, "settings could be saved",
     "[Options\\AutoDelete] DeletedItemsDays"},
};

// The values the rows change, and what each becomes.
constexpr int kOldDays = 20;
constexpr int kNewDays = 27;
constexpr char kOldServer[] = "smtp.old.example";
constexpr char kNewServer[] = "smtp.changed.example";

// What the windows of the test told the user, whichever window told it.
std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}

int RecordOptionsMessage(HWND, const char* text, const char*, UINT) {
  Told().push_back(text);
  return IDOK;
}

void RecordTransferMessage(HWND, const char* text, UINT) {
  Told().push_back(text);
}

std::string g_importFile;
bool ChooseImportFile(HWND, bool, std::string& path) {
  path = g_importFile;
  return true;
}

class SettingsNotSavedTest : public MainWindowTest, public ::testing::WithParamInterface<NotSavedCase> {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    Told().clear();
    GetOptionsServices() = OptionsServices();
    GetOptionsServices().ShowMessage = &RecordOptionsMessage;
    GetSettingsTransferDialogHooks() = SettingsTransferDialogHooks();
    GetSettingsTransferDialogHooks().ShowMessage = &RecordTransferMessage;
    GetSettingsTransferDialogHooks().ChooseFile = &ChooseImportFile;
  }
  void TearDown() override {
    FreeTheDisk();
    SetValueRefusalSeam(nullptr);
    // No retry may outlive the test.
    EXPECT_TRUE(WaitForSettingsRetry(30000));
    GetOptionsServices() = OptionsServices();
    GetSettingsTransferDialogHooks() = SettingsTransferDialogHooks();
    MainWindowTest::TearDown();
  }

  // Everything the user was told: the main window's boxes and the dialogs'.
  std::vector<std::string> AllTold() const {
    std::vector<std::string> all = boxes;
    all.insert(all.end(), Told().begin(), Told().end());
    return all;
  }

  std::string IniValue(const char* file, const char* section, const char* key) const {
    char text[256] = "";
    const std::string path = GetAppSettings().GetSettingsFolder() + "\\" + file;
    ::GetPrivateProfileStringA(section, key, "<absent>", text, sizeof(text), path.c_str());
    return text;
  }
  // The value of the row on disk.
  std::string Stored(Path path) const {
    return path == Path::kMailSetup ? IniValue("Options.ini", "Options\\Alerts", "eMailServer")
                                    : IniValue("Options.ini", "Options\\AutoDelete", "DeletedItemsDays");
  }
  static std::string NewValue(Path path) {
    return path == Path::kMailSetup ? kNewServer : std::to_string(kNewDays);
  }
};

}  // namespace

TEST_P(SettingsNotSavedTest, OneMessageSaysWhatWasNotSavedAndWhy) {
  const NotSavedCase& c = GetParam();
  Open();
  CAppSettings& settings = GetAppSettings();
  {
    CSettingsLockHold lock;
    ASSERT_TRUE(lock.Held());
    settings.DeletedItemsDays = kOldDays;
  }
  // An earlier case's mail set-up left the new server in use, which its
  // program end stored.
  MailOptions oldMail;
  ASSERT_TRUE(CopyMailOptions(settings, &oldMail));
  oldMail.Server = kOldServer;
  ASSERT_TRUE(SetMailOptions(settings, oldMail));
  if (c.path == Path::kSettingsImport) {
    // The file to import holds the new value; the live one is the old.
    g_importFile = UseTestDataRoot() + "\\NotSavedImport.txt";
    {
      CSettingsLockHold lock;
      settings.DeletedItemsDays = kNewDays;
    }
    ASSERT_EQ(ExportSettings(settings, GroupBit(kGroupAutoDelete), g_importFile.c_str()), kTransferOk);
    CSettingsLockHold lock;
    settings.DeletedItemsDays = kOldDays;
  }
  ASSERT_TRUE(settings.SaveSettings(1, 1).Saved());
  ASSERT_TRUE(settings.SaveMailSettings().Saved());
  const std::string before = Stored(c.path);
  ASSERT_NE(before, NewValue(c.path));
  HWND main = dlg->m_hWnd;

  // The window of the row, opened over the main window with the new value
  // typed in.
  COptionsDlg options(main, kOptionsAutoDelete);
  CEmailSetupDlg mail(main);
  CSettingsTransferDlg import(CSettingsTransferDlg::kImport, 0, main);
  HWND window = nullptr;
  switch (c.path) {
    case Path::kOptionsOk: {
      ASSERT_TRUE(options.Create());
      options.GetSheet().SetActivePage(kOptionsAutoDelete);
      Pump();
      ::SetDlgItemTextA(options.GetPage(kOptionsAutoDelete)->m_hWnd, IDC_OPT_HISTORY_DAYS,
                        std::to_string(kNewDays).c_str());
      window = options.m_hWnd;
      break;
    }
    case Path::kMailSetup:
      ASSERT_TRUE(mail.Create(IDD_EMAIL_SETUP, main));
      ::SetDlgItemTextA(mail.m_hWnd, IDC_MAIL_SERVER, kNewServer);
      window = mail.m_hWnd;
      break;
    case Path::kFileSave: {
      CSettingsLockHold lock;
      settings.DeletedItemsDays = kNewDays;
      window = main;
      break;
    }
    case Path::kSettingsImport:
      ASSERT_TRUE(import.Create());
      window = import.m_hWnd;
      break;
  }
  Pump();
  ASSERT_TRUE(AllTold().empty());

  // The outcome, and the user's command.
  std::unique_ptr<HeldLock> holder;
  if (c.outcome == Outcome::kBusy) holder = std::make_unique<HeldLock>(kLockSettings);
  if (c.outcome == Outcome::kWriteFailed) FillTheDisk();
  if (c.outcome == Outcome::kValueRefused)
    SetValueRefusalSeam([](const std::string&, const std::string& key) {
      return key == "DeletedItemsDays" || key == "eMailServer";
    });
  answer = IDNO;
  switch (c.path) {
    case Path::kOptionsOk:
      ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_OPT_OK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(window, IDC_OPT_OK)));
      break;
    case Path::kFileSave: ::SendMessageA(main, WM_COMMAND, ID_CMD_SAVE, 0); break;
    default:
      ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
      break;
  }
  Pump();
  if (holder != nullptr) {
    if (c.path != Path::kMailSetup) {
      // A busy save waits for the settings: nothing is said yet. Once they
      // are free the disk fails too, and that is told.
      EXPECT_TRUE(AllTold().empty()) << AllTold()[0];
      FillTheDisk();
    }
    holder->Release();
    ASSERT_TRUE(WaitForSettingsRetry(30000));
    PumpUntil([&] { return !AllTold().empty(); }, 5000);
  }
  // Time for a second message, which must not come.
  Pump(500);
  FreeTheDisk();
  SetValueRefusalSeam(nullptr);

  const std::vector<std::string> told = AllTold();
  ASSERT_EQ(told.size(), 1u) << (told.empty() ? std::string("nothing was told")
                                              : told[0] + "\n--\n" + told.back());
  EXPECT_NE(told[0].find(c.what), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(c.why), std::string::npos) << told[0];
  EXPECT_EQ(Stored(c.path), before) << "reported or not, the value on disk is the old one";
  // The mail set-up stays open with what was typed, so that the user can
  // try again.
  if (c.path == Path::kMailSetup) {
    EXPECT_TRUE(::IsWindow(mail.m_hWnd));
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SettingsNotSavedTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NotSavedCase>& info) { return info.param.name; });
