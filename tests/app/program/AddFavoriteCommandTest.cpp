// "Add to Favorites..." (command 1375, also the browser pane's "Add"): the
// "Add Favorite" dialog opens on the address the browser pane shows and OK
// adds that search favourite; without a pane the address is typed into the
// dialog, and OK with none adds nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ChangedFlags.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/program/StandInBrowser.h"
#include "tests/support/MessagePump.h"

namespace {

// Reads at most 2047 characters of one dialog control's text.
std::string ItemText(HWND window, int id) {
  char text[2048] = {};
  ::GetDlgItemTextA(window, id, text, sizeof(text));
  return text;
}

// Runs the action on each showing of the "Add Favorite" dialog while a
// modal loop runs (from a thread timer).
std::function<void(HWND)> g_onDialog;
int g_showings = 0;
// Runs on each tick of the thread timer. The timer message is dispatched by whatever loop is
// pumping, the dialog's modal loop included. The "Add Favorite" dialog is found by the standard
// dialog class and its title. A window property marks it as handled, so each showing runs the
// action once, although the timer keeps firing while the dialog stays open.
void CALLBACK LookForDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND found = ::FindWindowA("#32770", "Add Favorite");
  if (found == nullptr || !::IsWindowVisible(found) || !g_onDialog) return;
  if (::GetPropA(found, "tw.test.seen") != nullptr) return;
  ::SetPropA(found, "tw.test.seen", reinterpret_cast<HANDLE>(1));
  ++g_showings;
  g_onDialog(found);
}

class AddFavoriteCommandTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    g_showings = 0;
    GetStandInBrowserState() = {};
    UseStandInBrowser();
    GetAppSettings().Favorites.RemoveAll();
    SetImportsChanged(0, 1);
    m_timer = ::SetTimer(nullptr, 0, 40, &LookForDialog);
  }
  // Stops the timer and drops the action before the favourites are cleared. The browser factory is
  // reset after the base fixture's teardown.
  void TearDown() override {
    ::KillTimer(nullptr, m_timer);
    g_onDialog = nullptr;
    GetAppSettings().Favorites.RemoveAll();
    SetImportsChanged(0, 1);
    MainWindowTest::TearDown();
    SetBrowserControlFactory(nullptr);
  }
  static std::vector<CImportSource*> Favourites() {
    std::vector<CImportSource*> out;
    // Every favourites entry is cast to CImportSource.
    for (CObject* object : GetAppSettings().Favorites) out.push_back(static_cast<CImportSource*>(object));
    return out;
  }
  UINT_PTR m_timer = 0;
};

}  // namespace

TEST_F(AddFavoriteCommandTest, TheBrowserPanesAddressBecomesTheSearchFavourite) {
  Open();
  // EnsureBrowserPane creates the pane when there is none.
  CBrowserPage* page = dlg->EnsureBrowserPane();
  ASSERT_NE(page, nullptr);
  const char kShown[] = "https://www.ebay.com/sch/i.html?_nkw=brass+lamp";
  const char kTyped[] = "https://www.ebay.com/sch/i.html?_nkw=oil+lamp";
  // The page's LocationURL when the browser gives one, else the address box.
  const struct {
    const char* location;
    const char* box;
    const char* expected;
    bool throughPageButton;
  } cases[] = {
      {kShown, "", kShown, true},
      {"", kTyped, kTyped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    GetAppSettings().Favorites.RemoveAll();
    SetImportsChanged(0, 1);
    GetStandInBrowserState().location = c.location;
    page->OnDocumentComplete();
    if (*c.box) ::SetDlgItemTextA(page->m_hWnd, IDC_BROWSER_ADDRESS, c.box);
    std::string offered;
    // The action reads the offered address, names the favourite and presses OK.
    g_onDialog = [&](HWND dialog) {
      offered = ItemText(dialog, IDC_IMP_FAV_URL);
      ::SetDlgItemTextA(dialog, IDC_IMP_NAME, "Lamps");
      ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    };
    // The first case goes through the page's Add button, the second through the main window's
    // command; both end in the same dialog.
    if (c.throughPageButton)
      ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BROWSER_ADD_FAVORITE, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, IDC_BROWSER_ADD_FAVORITE)));
    else
      ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD_FAVORITE, 0);
    // SendMessage returns only after the dialog's modal loop ends, so offered has been filled in
    // by then.
    EXPECT_EQ(offered, c.expected);
    std::vector<CImportSource*> added = Favourites();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->Type, 4);
    EXPECT_EQ(added[0]->Folder, 0);
    EXPECT_EQ(added[0]->Parent, 0);
    EXPECT_EQ(added[0]->Name, "Lamps");
    EXPECT_EQ(added[0]->Url, c.expected);
    EXPECT_GT(added[0]->ID, 0);
    // Adding a favourite sets the imports-changed flag.
    EXPECT_EQ(IsImportsChanged(), 1);
  }
}

TEST_F(AddFavoriteCommandTest, WithoutABrowserPaneAnEmptyAddressAddsNothing) {
  // With canCreate false no browser pane exists, so the dialog opens with an empty address.
  GetStandInBrowserState().canCreate = false;
  Open();
  ASSERT_EQ(dlg->GetBrowserPage(), nullptr);
  const char kTyped[] = "https://www.ebay.com/sch/i.html?_nkw=clock";
  // OK with the empty address keeps the dialog open; then either Cancel or
  // an address typed by the user.
  const struct {
    const char* typed;
    size_t favourites;
  } cases[] = {{nullptr, 0}, {kTyped, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    GetAppSettings().Favorites.RemoveAll();
    SetImportsChanged(0, 1);
    std::string offered;
    bool stayedOpen = false;
    // A blank address ("  ") with OK must leave the dialog showing. The action then either cancels
    // or types an address and presses OK.
    g_onDialog = [&](HWND dialog) {
      offered = ItemText(dialog, IDC_IMP_FAV_URL);
      ::SetDlgItemTextA(dialog, IDC_IMP_NAME, "Clocks");
      ::SetDlgItemTextA(dialog, IDC_IMP_FAV_URL, "  ");
      ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      stayedOpen = ::IsWindowVisible(dialog) != FALSE;
      if (c.typed == nullptr) {
        ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      } else {
        ::SetDlgItemTextA(dialog, IDC_IMP_FAV_URL, c.typed);
        ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
      }
    };
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_ADD_FAVORITE, 0);
    EXPECT_EQ(offered, "");
    EXPECT_TRUE(stayedOpen) << "OK without an address closed the dialog";
    std::vector<CImportSource*> added = Favourites();
    ASSERT_EQ(added.size(), c.favourites);
    if (c.typed != nullptr) {
      EXPECT_EQ(added[0]->Url, c.typed);
    }
    // The imports-changed flag is set only when a favourite was added.
    EXPECT_EQ(IsImportsChanged(), c.typed != nullptr ? 1 : 0);
  }
  // Two showings, one per case; the window property keeps each from being counted twice.
  EXPECT_EQ(g_showings, 2);
}
