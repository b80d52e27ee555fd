// The windows the program hands to each other at start-up, run for real on
// Xvfb from the main window: the options dialog and the quick start wizard
// from their commands and on the first run, the options' column dialog and
// grid, the sign-in test's result window, and the bid group dialog with its
// Alerts page and its "Group Bid". Modal windows are found by their caption
// from a thread timer while their modal loop runs and answered by messages.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program/AboutDlg.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "app/itemdialogs/ItemDlg.h"
#include "app/grid/NotInViewPopup.h"
#include "app/program/CompositionRoot.h"
#include "app/program/ProgramWindows.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "engine/imports/ImportServices.h"
#include "features/alerts/DlgSettingAlert.h"
#include "features/imports/ImportWindowServices.h"
#include "features/options/OptionsDlg.h"
#include "features/options/OptionsServices.h"
#include "features/options/TestEbayLogin.h"
#include "resources/eventlog_ids.h"
#include "resources/resource.h"
#include "resources/itemdetail_ids.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
// One expected modal window: the leading text of its caption and the action taken on its handle
// once it is shown.
struct Step {
  std::string caption;
  std::function<void(HWND)> act;
};
// The queue shared by StepDriver, which fills and clears it, and DriveSteps, which takes from its
// front; it is global because a thread timer's callback gets no pointer of its own.
std::deque<Step> g_steps;

// A shown dialog of this thread whose caption starts with the text.
HWND FindShownDialog(const std::string& caption) {
  // Carries the caption in and the result out through EnumThreadWindows' LPARAM, since the
  // callback is a lambda without captures.
  struct Search {
    const std::string* caption;
    HWND found;
  } search{&caption, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM lp) -> BOOL {
        // The LPARAM is the address of the enclosing function's search.
        auto* s = reinterpret_cast<Search*>(lp);
        // Captions longer than 255 characters are cut, so only their first 255 characters can
        // match.
        char text[256] = {}, kind[32] = {};
        ::GetWindowTextA(window, text, sizeof(text));
        ::GetClassNameA(window, kind, sizeof(kind));
        // "#32770" is the standard dialog class, so only shown dialog boxes and property sheets
        // match; rfind at position 0 is a prefix test, so "Alert : 170000000901" matches a caption
        // that goes on after it.
        if (::IsWindowVisible(window) && std::string(kind) == "#32770" &&
            std::string(text).rfind(*s->caption, 0) == 0) {
          s->found = window;
          // Stops at the first match, so of two matching dialogs the one enumerated first is
          // returned.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // nullptr when no shown dialog of this thread matches.
  return search.found;
}

// Steps run in order, each once its window is shown; a step's action may
// open the next modal window, whose step then runs from inside it.
void CALLBACK DriveSteps(HWND, UINT, UINT_PTR, DWORD) {
  // With nothing queued each tick does nothing until the driver kills the timer.
  if (g_steps.empty()) return;
  // Only the front step is looked for, so steps run strictly in order; a later step's window shown
  // early waits until the front step's window has been handled.
  HWND found = FindShownDialog(g_steps.front().caption);
  // Not shown yet: looked for again on the next tick, 40 ms later.
  if (found == nullptr) return;
  // Moved out and popped before the action runs, because the action may start a nested modal loop
  // in which this timer fires again; the next step must then be at the front, and this window must
  // not be handled twice.
  Step step = std::move(g_steps.front());
  g_steps.pop_front();
  step.act(found);
}

// Owns the timer and the steps for one scope; only one may live at a time, since a second would
// replace the first's steps in g_steps.
class StepDriver {
public:
  // A timer with no window belongs to this thread and is dispatched by whatever message loop runs
  // here, including the modal loop of a dialog the test itself opens.
  explicit StepDriver(std::vector<Step> steps) {
    g_steps.assign(steps.begin(), steps.end());
    // SetTimer with a null window picks a new id, which is kept for KillTimer.
    m_timer = ::SetTimer(nullptr, 0, 40, &DriveSteps);
  }
  // Kills the timer and drops steps that never ran, so none of them can act on a later test's
  // windows.
  ~StepDriver() {
    ::KillTimer(nullptr, m_timer);
    g_steps.clear();
  }
  // Steps not yet run; 0 after the call that should have shown them means every expected window
  // appeared and was acted on.
  size_t Left() const { return g_steps.size(); }

private:
  UINT_PTR m_timer = 0;
};

// The property sheet a dialog embeds (the dialog itself for a sheet).
HWND SheetOf(HWND dialog) {
  // Only a property sheet answers PSM_GETTABCONTROL with a nonzero handle, so a sheet is its own
  // sheet; otherwise the dialog's direct children are tried, one level deep.
  if (::SendMessageA(dialog, PSM_GETTABCONTROL, 0, 0) != 0) return dialog;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::SendMessageA(child, PSM_GETTABCONTROL, 0, 0) != 0) return child;
  // No sheet on the dialog or among its direct children.
  return nullptr;
}

// The selected tab's index, which is the index of the page shown.
int CurrentTab(HWND sheet) {
  return static_cast<int>(::SendMessageA(
      reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETCURSEL, 0, 0));
}

// The sheet's page count, read from its tab control.
int TabCount(HWND sheet) {
  return static_cast<int>(::SendMessageA(
      reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMCOUNT, 0, 0));
}

// A page title is read into 64 characters, so longer titles come back cut.
std::string TabText(HWND sheet, int index) {
  char text[64] = {};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ::SendMessageA(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMA,
                 static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Selects the page by index and returns the page window now current, so its controls can be
// reached by id.
HWND ShowPage(HWND sheet, int index) {
  ::SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// BM_CLICK runs the button's handler before returning, including any modal dialog it opens, whose
// step the timer then meets inside that dialog's loop.
void Click(HWND window, int id) {
  ::SendMessageA(::GetDlgItem(window, id), BM_CLICK, 0, 0);
}

// IDCANCEL sent straight to the window, which closes a dialog whether or not it has a Cancel
// button.
void Cancel(HWND window) {
  ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
}

// Reads up to 511 characters of the control's text.
std::string ItemText(HWND window, int id) {
  char text[512] = {};
  ::GetDlgItemTextA(window, id, text, sizeof(text));
  return text;
}
}  // namespace

TEST_F(MainWindowTest, OptionsAndWizardOpenFromTheirCommands) {
  LinkProgramWindows();
  RegisterAlertOptionsPage();
  realDialogs = true;
  Open();
  // Each command has to be available before it is sent below.
  for (UINT id : {ID_CMD_OPTIONS, ID_CMD_ADD_USER, ID_CMD_QUICK_START})
    EXPECT_TRUE(dlg->IsCommandAvailable(id)) << id;
  EXPECT_TRUE(dlg->Bars().IsEnabled(kBarMain, ID_CMD_OPTIONS));

  // Each command and the page its options start on (-1: the wizard).
  const struct {
    // page is -1 for the wizard, whose current tab is not compared.
    UINT command;
    const char* caption;
    int page;
  } cases[] = {
      {ID_CMD_OPTIONS, "Options", kOptionsGeneral},
      {ID_CMD_ADD_USER, "Options", kOptionsUsers},
      {ID_CMD_QUICK_START, "Quick Start Guide", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // -2 is a value no case expects, so a step that never ran also fails the page check.
    int page = -2, pages = 0;
    // page and pages are written inside the modal loop that the SendMessage below starts, before
    // that call returns.
    StepDriver driver({{c.caption, [&](HWND window) {
                          HWND sheet = SheetOf(window);
                          page = c.page < 0 ? -1 : CurrentTab(sheet);
                          pages = TabCount(sheet);
                          // The wizard is itself a sheet and is closed by pressing its own Cancel;
                          // the options dialog gets IDCANCEL on its outer window.
                          if (c.page < 0)
                            ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                          else
                            Cancel(window);
                        }}});
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, c.command, 0);
    // The sent command returns only after the modal dialog has closed, so its step must have run
    // by now.
    EXPECT_EQ(driver.Left(), 0u) << "the dialog did not show";
    EXPECT_EQ(page, c.page);
    // The wizard has 5 pages, the options 8.
    EXPECT_EQ(pages, c.page < 0 ? 5 : 8) << "the options end with the Alerts page";
    EXPECT_EQ(FindShownDialog(c.caption), nullptr);
  }
  // boxes holds the message boxes the fixture saw.
  EXPECT_TRUE(boxes.empty()) << "no restart question after a cancelled options dialog";
}

TEST_F(MainWindowTest, FirstRunShowsTheWizardThenTheUsersPage) {
  LinkProgramWindows();
  realDialogs = true;
  // FirstRun is set to 0 before Open so the start-up takes its first-run path; afterwards it must
  // read 1.
  app.WriteProfileInt("Options\\General", "FirstRun", 0);
  std::vector<std::string> shown;
  // The wizard's step comes first, so the options step can only run after the wizard was seen.
  StepDriver driver({{"Quick Start Guide",
                      [&](HWND sheet) {
                        shown.push_back("wizard");
                        ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                      }},
                     {"Options", [&](HWND window) {
                        // Records the options' tab index; "options2" means they opened on tab 2.
                        shown.push_back("options" + std::to_string(CurrentTab(SheetOf(window))));
                        Cancel(window);
                      }}});
  Open();
  // Here the windows come during the start-up, after Open, so messages are pumped for up to 10 s
  // until both steps ran.
  ASSERT_TRUE(PumpUntil([&] { return driver.Left() == 0; }, 10000));
  EXPECT_EQ(shown, (std::vector<std::string>{"wizard", "options2"}));
  EXPECT_EQ(app.GetProfileInt("Options\\General", "FirstRun", 0), 1) << "offered once";
}

TEST_F(MainWindowTest, ClosingTheProgramDuringTheFirstRunGuideEndsIt) {
  // The user closes the main window while the guide is up: the program
  // ends, and neither the options nor anything else of the first run opens.
  LinkProgramWindows();
  realDialogs = true;
  app.WriteProfileInt("Options\\General", "FirstRun", 0);
  std::vector<std::string> shown;
  StepDriver driver({{"Quick Start Guide",
                      [&](HWND) {
                        shown.push_back("wizard");
                        // The start loaded the settings: closing ends the program.
                        GetAppSettings().MinimizeOnClose = 0;
                        ::PostMessageA(dlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                      }},
                     {"Options", [&](HWND window) {
                        shown.push_back("options");
                        Cancel(window);
                      }}});
  // Set before Open, since the main window is expected to be gone before the start-up is over.
  mayEndDuringStart = true;
  Open();
  ASSERT_TRUE(PumpUntil([&] { return IsGone(); }, 10000)) << "the program did not end";
  EXPECT_EQ(shown, (std::vector<std::string>{"wizard"}));
  // The options step never ran and no options dialog is left shown.
  EXPECT_EQ(FindShownDialog("Options"), nullptr);
}

namespace {
// The previous version's registry profile, as it left it: its user id and
// one option to take over. Removed again when the scope ends.
class PreviousVersionProfile {
public:
  // Writes UID 4711, AutoDelete 1 and AutoDeleteDays 9 below kOldProfileKey; the test expects
  // exactly 1 and 9 to be taken over.
  PreviousVersionProfile() {
    Put("Options", "UID", 4711);
    Put("Options\\AutoDelete", "AutoDelete", 1);
    Put("Options\\AutoDelete", "AutoDeleteDays", 9);
  }
  // Removes the whole key with every subkey and value, including any written under it during the
  // test.
  ~PreviousVersionProfile() { ::RegDeleteTreeA(HKEY_CURRENT_USER, kOldProfileKey); }

private:
  // Creates the section key under kOldProfileKey, with any missing parents; ASSERT_EQ in a void
  // function only returns from Put, so a failed create is reported and the constructor goes on to
  // the next value.
  static void Put(const char* section, const char* name, DWORD value) {
    const std::string path = std::string(kOldProfileKey) + "\\" + section;
    HKEY key = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(key);
  }
};
}  // namespace

TEST_F(MainWindowTest, FirstRunAfterAPreviousVersionTakesItsSettingsOverOnce) {
  LinkProgramWindows();
  realDialogs = true;
  PreviousVersionProfile previous;
  CAppSettings& settings = GetAppSettings();
  // The values before the test, given back by Restore.
  const int autoDelete = settings.AutoDelete, autoDeleteDays = settings.AutoDeleteDays;
  // Values other than 1 and 9, so the checks below show that the take-over changed them.
  settings.AutoDelete = 0;
  settings.AutoDeleteDays = 30;
  // The options go back as they were; the window's close saves them so.
  struct Restore {
    // Its destructor restores the hooks and both options on every exit from the test, including a
    // failed ASSERT.
    SettingsTransferDialogHooks hooks = GetSettingsTransferDialogHooks();
    int autoDelete, autoDeleteDays;
    ~Restore() {
      GetSettingsTransferDialogHooks() = hooks;
      GetAppSettings().AutoDelete = autoDelete;
      GetAppSettings().AutoDeleteDays = autoDeleteDays;
    }
  } restore{GetSettingsTransferDialogHooks(), autoDelete, autoDeleteDays};
  // Static so the ShowMessage lambda can reach it without captures, and cleared since a static
  // keeps its entries between runs.
  static std::vector<std::string> told;
  told.clear();
  // Messages are recorded instead of shown.
  GetSettingsTransferDialogHooks().ShowMessage = [](HWND, const char* text, UINT) { told.push_back(text); };

  app.WriteProfileInt("Options\\General", "FirstRun", 0);
  std::vector<std::string> shown;
  int offered = 0;
  {
    // The braces end the driver, killing its timer and dropping its steps, before the second
    // start.
    StepDriver driver({{"Quick Start Guide",
                        [&](HWND sheet) {
                          shown.push_back("wizard");
                          ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                        }},
                       {"Import from Tarnwick", [&](HWND window) {
                          shown.push_back("old settings");
                          // Counts the groups the import dialog lists in IDC_TRANSFER_GROUPS.
                          offered = static_cast<int>(
                              ::SendDlgItemMessageA(window, IDC_TRANSFER_GROUPS, LB_GETCOUNT, 0, 0));
                          ::SendMessageA(window, WM_COMMAND, IDOK, 0);
                        }}});
    Open();
    ASSERT_TRUE(PumpUntil([&] { return driver.Left() == 0; }, 10000)) << "the old settings were not offered";
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"wizard", "old settings"})) << "not the options dialog";
  EXPECT_EQ(offered, kOldSettingsGroupCount);
  EXPECT_EQ(settings.AutoDelete, 1) << "taken over from the previous version";
  EXPECT_EQ(settings.AutoDeleteDays, 9);
  // Exactly one message from the import, with this text.
  EXPECT_EQ(told, (std::vector<std::string>{"Import completed."}));
  EXPECT_EQ(app.GetProfileInt("Options\\General", "FirstRun", 0), 1) << "offered once";

  // The second start offers nothing: no wizard, no import.
  dlg->CloseProgram();
  Pump();
  dlg.reset();
  ClearProgramExit();
  {
    // Neither step should run; since only the front step is looked for, a wizard shown alone would
    // not be matched by its step here.
    StepDriver driver({{"Import from Tarnwick",
                        [&](HWND window) {
                          shown.push_back("old settings again");
                          Cancel(window);
                        }},
                       {"Quick Start Guide", [&](HWND sheet) {
                          shown.push_back("wizard again");
                          ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                        }}});
    Open();
    // Gives the start-up time to show any window it would.
    Pump(300);
  }
  // Still 2 entries; on failure the message names the last one.
  EXPECT_EQ(shown.size(), 2u) << shown.back();
  // No second import message.
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(MainWindowTest, OptionsPagesReachTheColumnDialogAndTheGrid) {
  LinkProgramWindows();
  realDialogs = true;
  Open();
  // The options' grid hook is set and returns the main window's grid.
  ASSERT_NE(GetOptionsServices().AuctionGridWindow, nullptr);
  EXPECT_EQ(GetOptionsServices().AuctionGridWindow(), dlg->GetGridWindow());
  bool columns = false;
  std::string columnCaption;
  StepDriver driver({{"Options",
                      [&](HWND window) {
                        HWND sheet = SheetOf(window);
                        EXPECT_EQ(CurrentTab(sheet), kOptionsAdvanced);
                        HWND page =
                            reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                        // The column dialog opens modally inside the options dialog's loop, so the
                        // second step runs nested and Click returns only after it is cancelled.
                        Click(page, IDC_OPT_GRID_COLUMNS);
                        Cancel(window);
                      }},
                     {"Auction Grid Columns", [&](HWND window) {
                        // The window is shown when the step finds it.
                        columns = ::IsWindowVisible(window) != 0;
                        char text[64] = {};
                        ::GetWindowTextA(window, text, sizeof(text));
                        columnCaption = text;
                        Cancel(window);
                      }}});
  dlg->ShowOptions(kOptionsAdvanced);
  EXPECT_EQ(driver.Left(), 0u);
  EXPECT_TRUE(columns) << "the Advanced page's Grid Columns opened the column dialog";
  EXPECT_EQ(columnCaption, "Auction Grid Columns");
}

TEST_F(MainWindowTest, SignInTestResultsShowInTheTestAccountWindow) {
  LinkProgramWindows();
  Open();
  // The test-account hook must be set once the program has opened.
  TestAccountDialogFn show = GetTestAccountDialog();
  ASSERT_NE(show, nullptr);
  // With allowSaveAnyway 1 the Save anyway button shows and returns kSaveAnywayResult; with 0 it
  // is hidden and OK returns IDOK.
  const struct {
    int allowSaveAnyway;
    int press;
    INT_PTR result;
  } cases[] = {{1, IDC_SAVE_ANYWAY, kSaveAnywayResult}, {0, IDOK, IDOK}};
  for (const auto& c : cases) {
    std::string message;
    bool saveAnywayShown = false;
    StepDriver driver({{"Test eBay account", [&](HWND window) {
                          message = ItemText(window, IDC_MESSAGE_TEXT);
                          saveAnywayShown = ::IsWindowVisible(::GetDlgItem(window, IDC_SAVE_ANYWAY)) != 0;
                          Click(window, c.press);
                        }}});
    // Runs the window modally and returns the pressed button's result.
    EXPECT_EQ(show(dlg->m_hWnd, "Sign in failed", c.allowSaveAnyway), c.result);
    EXPECT_EQ(message, "Sign in failed");
    // The button's visibility follows the flag.
    EXPECT_EQ(saveAnywayShown, c.allowSaveAnyway != 0);
  }
}

TEST_F(MainWindowTest, GroupPropertiesEditTheGroupsAlertsAndGroupBidOpensTheMultipleBidDialog) {
  LinkProgramWindows();
  Open();
  // Group 7 with its own record (Own 1, Inherit 0), so the Alerts page opens on the custom choice.
  auto* group = new CBidGroup(7, "seven", -1);
  group->AlertSettings.Own = 1;
  group->AlertSettings.Inherit = 0;
  GetBidGroupList().Add(group);
  // Two open auctions are put into group 7.
  for (const char* number : {"170000000001", "170000000002"}) AddAuction(number, kStateOpen)->GroupId = 7;
  ASSERT_NE(GetAuctionListServices().RunGroupPropertiesDialog, nullptr);

  std::vector<std::string> tabs;
  int customShown = -1, inheritShown = -1;
  std::string multipleRange;
  bool multipleShown = false;
  StepDriver driver({{"Group properties",
                      [&](HWND window) {
                        HWND sheet = SheetOf(window);
                        for (int i = 0; i < TabCount(sheet); ++i) tabs.push_back(TabText(sheet, i));
                        // Page 1 is the Alerts page, as the tab check below expects.
                        HWND alerts = ShowPage(sheet, 1);
                        customShown = ::IsDlgButtonChecked(alerts, IDC_ALERT_CUSTOM);
                        inheritShown = ::IsDlgButtonChecked(alerts, IDC_ALERT_INHERIT);
                        // Switches the page to the inherited record, which OK then writes into the
                        // group.
                        Click(alerts, IDC_ALERT_INHERIT);
                        HWND main = ShowPage(sheet, 0);
                        // Group Bid opens the multiple bid dialog modally from inside the sheet,
                        // so its step runs nested before IDOK closes the properties.
                        Click(main, IDC_GROUP_BID);
                        ::SendMessageA(window, WM_COMMAND, IDOK, 0);
                      }},
                     {"Multiple bid", [&](HWND window) {
                        multipleShown = true;
                        multipleRange = ItemText(window, IDC_MULTI_RANGE);
                        Cancel(window);
                      }}});
  // 1 after the dialog was left with OK.
  EXPECT_EQ(GetAuctionListServices().RunGroupPropertiesDialog(7, dlg->m_hWnd), 1);
  EXPECT_EQ(driver.Left(), 0u);
  EXPECT_EQ(tabs, (std::vector<std::string>{"Main", "Alerts"}));
  EXPECT_EQ(customShown, BST_CHECKED) << "the page shows the group's own record";
  EXPECT_EQ(inheritShown, BST_UNCHECKED);
  // Own stays 1 while Inherit becomes 1.
  EXPECT_EQ(group->AlertSettings.Own, 1);
  EXPECT_EQ(group->AlertSettings.Inherit, 1) << "OK copied the page's record into the group";
  EXPECT_TRUE(multipleShown);
  EXPECT_FALSE(multipleRange.empty());
  // No resort was sent to the grid after the group bid's dialog was cancelled.
  for (const RecordedMessage& m : gridMessages)
    EXPECT_FALSE(m.message == WM_AUCTION_NOTIFY && m.wParam == kNotifyResortRows) << "a cancelled group bid";
  GetBidGroupList().RemoveAll();
}

namespace {
// Manual-reset event, set by the step once the progress dialog has been seen.
HANDLE g_seen = nullptr;

// Ends once the test has seen the progress dialog.
int EndWhenSeen(CImportTask&) {
  ::WaitForSingleObject(g_seen, 10000);
  return 1;
}
}  // namespace

// A run before any import command (a scheduled or handed-over one) has the
// same windows as one started from the import sheet.
TEST_F(MainWindowTest, ImportRunsHaveTheirWindowsFromStartUp) {
  // The import hooks are saved and reset to their defaults, so any window shown has to come from
  // LinkProgramWindows; both are put back at the end.
  const ImportServices savedRun = GetImportServices();
  const ImportWindowServices savedWindows = GetImportWindowServices();
  GetImportServices() = ImportServices();
  GetImportWindowServices() = ImportWindowServices();
  LinkProgramWindows();
  Open();

  // Manual reset, created unset.
  g_seen = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CImportTask job;
  job.Limit = 0;
  job.Message = 1;
  // Each window the run's hooks open, seen and closed; the headless
  // defaults would show none.
  const struct {
    // Each case's run opens its window modally, and the step meets it inside that loop.
    const char* caption;
    std::function<void()> run;
  } cases[] = {
      {"Importing current page only", [&] { EXPECT_EQ(RunImportProgress(&EndWhenSeen, job, 1), 1); }},
      {"Select auctions to import", [&] { EXPECT_EQ(RunImportSelectDialog(job), 0); }},
      {"Add Bid Group", [&] { EXPECT_EQ(ImportAddBidGroup(dlg->m_hWnd, nullptr), 0); }},
      {"Flag",
       [&] {
         // The flag value the chooser starts from.
         int flag = 2;
         EXPECT_EQ(ImportChooseFlag(dlg->m_hWnd, &flag), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    bool shown = false;
    StepDriver driver({{c.caption, [&](HWND window) {
                          shown = true;
                          // The progress dialog closes itself when its work ends.
                          if (std::string(c.caption) == "Importing current page only")
                            ::SetEvent(g_seen);
                          else
                            Cancel(window);
                        }}});
    // Returns after the window has closed.
    c.run();
    EXPECT_TRUE(shown) << "no window: the hook still has its headless default";
  }
  ::CloseHandle(g_seen);
  GetImportServices() = savedRun;
  GetImportWindowServices() = savedWindows;
}

namespace {
// The selected auction when exactly one is selected; nullptr for none or several.
CAuctionItem* OnlySelected(CMainDlg& dlg) {
  CObjectList list(false);
  dlg.Grid().GetSelectedAuctions(list);
  return list.GetSize() == 1 ? static_cast<CAuctionItem*>(list.GetAt(0)) : nullptr;
}

// Sends kMainViewChanged with a record whose mask marks only ViewId as set.
void ShowView(CMainDlg& dlg, int viewId) {
  ViewRecord view;
  view.Mask = ViewRecord::kViewValid;
  view.ViewId = viewId;
  CUiMessage message;
  SendUiMessageTo(&message, dlg.m_hWnd, kMainViewChanged, &view, 0);
}
}  // namespace

// "Test", "Test Bid" and "Move to another file" work on the grid's
// selection; with nothing selected they do nothing.
TEST_F(MainWindowTest, DiagnosticCommandsActOnTheGridsSelection) {
  realGrid = true;
  Open();
  // A default account, added to the settings and removed at the end.
  auto* account = new CEbayAccount();
  account->SetUserName("tester");
  account->SetPassword("secret");
  account->IsDefault = 1;
  AccountsOf(GetAppSettings()).Add(account);
  // Added with 3600, the figure the lead check below starts from.
  CAuctionItem* open = AddAuction("170000000701", kStateOpen, 0, 3600);
  CAuctionItem* fixed = AddAuction("170000000702", kStateOpen, 0, 3600);
  fixed->ListingKind = kListingFixedPrice;
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  std::vector<int> moveAnswers;
  int moves = 0;
  int movedCount = 0;
  // Replaces the move dialog: counts calls, records how many numbers it got and returns the next
  // queued answer; each call takes one answer, so moveAnswers needs one for every call made.
  dlg->Seams.MoveAuctionsToFile = [&](const std::vector<std::string>& numbers, HWND) {
    ++moves;
    movedCount = static_cast<int>(numbers.size());
    const int answer = moveAnswers.front();
    moveAnswers.erase(moveAnswers.begin());
    return answer;
  };

  ASSERT_EQ(OnlySelected(*dlg), nullptr);
  for (UINT id : {ID_CMD_TEST, ID_CMD_TEST_BID, ID_CMD_MOVE_TO_FILE})
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, id, 0);
  EXPECT_EQ(moves, 0) << "nothing selected: no file is asked for";
  EXPECT_EQ(open->ItemFlags & 0x800, 0);
  EXPECT_EQ(open->SnipeKind, 0);

  ASSERT_GE(dlg->Grid().SelectAuction(open), 0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TEST, 0);
  EXPECT_NE(open->ItemFlags & 0x800, 0) << "the test mark";

  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TEST_BID, 0);
  EXPECT_EQ(open->SnipeKind, kSnipeAtBidTime);
  EXPECT_GT(open->MaxBid, 0);
  EXPECT_LT(open->MaxBid, open->GetMinimumBid(1)) << "a test bid is one eBay refuses";
  // Worked numbers: from 3600 the lead has to come out at 3540, give or take 5, so between 3535
  // and 3545.
  EXPECT_NEAR(open->GetLeadSeconds(), 3600 - 60, 5);
  // Selecting fixed replaces open in the selection, so the moves below act on fixed alone.
  ASSERT_GE(dlg->Grid().SelectAuction(fixed), 0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_TEST_BID, 0);
  EXPECT_EQ(fixed->SnipeKind, 0) << "fixed-price listings get no test bid";

  // A move the user cancels keeps the auction; a finished one takes it out.
  moveAnswers = {kMoveCancelled, kMoveDone};
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MOVE_TO_FILE, 0);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(movedCount, 1);
  // After the cancelled move fixed is still listed.
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(fixed), 0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MOVE_TO_FILE, 0);
  EXPECT_EQ(moves, 2);
  EXPECT_LT(ListedOf(GetAuctionList()).IndexOf(fixed), 0) << "moved auctions leave this file";
  // open was not selected and stays listed.
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(open), 0);
  AccountsOf(GetAppSettings()).Remove(account);
}

// A click in the not-in-view popup shows the All view and selects the
// auction there.
TEST_F(MainWindowTest, NotInViewPopupClickChangesTheViewAndSelects) {
  LinkProgramWindows();
  realGrid = true;
  Open();
  AddAuction("170000000801", kStateOpen);
  CAuctionItem* won = AddAuction("170000000802", kStateWon);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  // View 1 does not include the won auction, so it is not in view.
  ShowView(*dlg, 1);  // Open auctions
  // The popup for the won auction at 40,40; -1 is the expected result, and the popup window must
  // exist afterwards.
  ASSERT_EQ(ShowNotInViewPopup(40, 40, "170000000802", 0, 1), -1);
  ASSERT_TRUE(GetNotInViewPopup().IsWindow());
  // A button-up inside the popup, at 5,5 in its client area.
  GetNotInViewPopup().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  // Lets whatever the click posted run before the selection is read.
  Pump();
  EXPECT_EQ(OnlySelected(*dlg), won);
}

// "Log settings" in the log pane opens the options on the Event Log page.
TEST_F(MainWindowTest, LogPaneSettingsOpenTheOptions) {
  realGrid = true;
  Open();
  std::vector<int> pages;
  // Records the page asked for instead of running the options.
  dlg->Seams.RunOptions = [&](HWND, int page) {
    pages.push_back(page);
    return 0;
  };
  ::SendMessageA(dlg->LogPane().List().m_hWnd, WM_COMMAND, ID_LOG_SETTINGS, 0);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], kOptionsEventLog);
}

// A view change filters the new view by the search box's text once.
TEST_F(MainWindowTest, ViewChangeAppliesTheSearchFilterAgain) {
  realGrid = true;
  Open();
  std::vector<std::string> searched;
  // Records each text filtered instead of filtering the grid.
  dlg->SearchBox().Filter = [&](const char* text) {
    searched.push_back(text);
    return 1;
  };
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_SEARCH, "bell");
  ShowView(*dlg, 1);
  EXPECT_EQ(searched, std::vector<std::string>{"bell"});
  ::SetDlgItemTextA(dlg->m_hWnd, IDC_MAIN_SEARCH, "");
  ShowView(*dlg, kViewAll);
  EXPECT_EQ(searched.size(), 1u) << "an empty box filters nothing";
}

// The detail panel's and the item dialog's "Custom alert" and "Group
// properties" buttons open the auction's alert set-up and its group's
// properties; each dialog is found by its caption and cancelled.
TEST_F(MainWindowTest, DetailButtonsOpenTheAlertSetUpAndTheGroupProperties) {
  LinkProgramWindows();
  Open();
  // Made after the start-up's load, which replaces the groups the detail
  // panel saw when it was made.
  GetBidGroupList().Add(new CBidGroup(7, "seven", -1));
  CAuctionItem* auction = AddAuction("170000000901", kStateOpen);
  auction->GroupId = 7;
  // The detail pane must exist after this call.
  dlg->ShowSecondPane(1352, 0);
  CAuctionPanelDlg* panel = dlg->DetailPane();
  ASSERT_NE(panel, nullptr);
  panel->SetSelection({auction});
  CItemDlg item(dlg->m_hWnd);
  // A modeless item dialog on the same auction, shown and pumped so its buttons are live.
  ASSERT_TRUE(item.CreateModeless({auction}, dlg->m_hWnd));
  ::ShowWindow(item.m_hWnd, SW_SHOW);
  Pump();

  const struct {
    const char* window;
    HWND dialog;
    int button;
    const char* caption;
  } cases[] = {
      {"detail panel", panel->m_hWnd, IDC_INFO_CUSTOM_ALERT, "Alert : 170000000901"},
      {"detail panel", panel->m_hWnd, IDC_INFO_GROUP_PROPERTIES, "Group properties"},
      {"item dialog", item.m_hWnd, IDC_INFO_CUSTOM_ALERT, "Alert : 170000000901"},
      {"item dialog", item.m_hWnd, IDC_INFO_GROUP_PROPERTIES, "Group properties"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.caption);
    // The button has to exist and be enabled, or the click would do nothing.
    HWND button = ::GetDlgItem(c.dialog, c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(::IsWindowEnabled(button));
    std::string title;
    HWND owner = nullptr;
    StepDriver driver({{c.caption, [&](HWND window) {
                          char text[128] = {};
                          ::GetWindowTextA(window, text, sizeof(text));
                          title = text;
                          owner = ::GetWindow(window, GW_OWNER);
                          Cancel(window);
                        }}});
    ::SendMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(driver.Left(), 0u) << "the dialog did not show";
    EXPECT_EQ(title.rfind(c.caption, 0), 0u) << title;
    // The dialog is owned by the root window of the panel or item dialog that was clicked.
    EXPECT_EQ(owner, ::GetAncestor(c.dialog, GA_ROOT));
    EXPECT_EQ(FindShownDialog(c.caption), nullptr) << "closed again";
  }
  // The modeless dialog is destroyed by hand.
  item.DestroyWindow();
  GetBidGroupList().RemoveAll();
}

// The About box shows the maker's address as a link in its HTML label.
TEST_F(MainWindowTest, AboutBoxShowsTheAddressAsALink) {
  Open();
  char address[512] = {};
  ::LoadStringA(GetResourceInstance(), IDS_WEBSITE_URL, address, sizeof(address));
  ASSERT_NE(address[0], '\0');
  std::string markup;
  std::vector<std::string> targets;
  int linkPixels = 0, beyondPixels = -1;
  StepDriver driver({{"About Tarnwick", [&](HWND window) {
                        HWND label = ::GetDlgItem(window, IDC_ABOUT_WEBSITE);
                        // nullptr when the label is not a CHtmlStatic; markup then stays empty and
                        // the markup check fails.
                        auto* html = dynamic_cast<CHtmlStatic*>(CWnd::FromHandle(label));
                        if (html != nullptr) {
                          markup = html->GetHtmlText();
                          CWindowCapture capture;
                          if (capture.Render(label) && !html->LinkRects().empty()) {
                            targets = html->LinkTargets();
                            RECT link = html->LinkRects()[0];
                            // The span runs from the first link rectangle's left to the last one's
                            // right, so a link drawn in several rectangles counts as one.
                            for (const RECT& r : html->LinkRects()) link.right = r.right;
                            const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
                            linkPixels = capture.CountColor(link, text);
                            // Everything from 2 pixels right of the link to the capture's edge;
                            // text-coloured pixels there mean markup drawn as text.
                            const RECT beyond = {link.right + 2, 0, capture.Width(), capture.Height()};
                            beyondPixels = capture.CountColor(beyond, text);
                          }
                        }
                        Cancel(window);
                      }}});
  ::SendMessageA(dlg->m_hWnd, WM_SYSCOMMAND, 256, 0);
  EXPECT_EQ(driver.Left(), 0u) << "the About box did not show";
  // The label's markup is exactly what FormatAboutLink makes of the address.
  EXPECT_EQ(markup, FormatAboutLink(address));
  ASSERT_FALSE(targets.empty()) << "the address is a link";
  // Each link's target is the address itself.
  for (const std::string& target : targets) EXPECT_EQ(target, address) << "the quotes are not part of it";
  EXPECT_GT(linkPixels, 0) << "the address is drawn";
  EXPECT_EQ(beyondPixels, 0) << "no markup is drawn as text";
}
