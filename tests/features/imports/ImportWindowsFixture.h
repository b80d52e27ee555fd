// The import windows against the fake auction site: the program's own
// settings object in a test data folder whose Options.ini sends eBay's
// hosts to the fake, the fake with its list pages, the import runs' hooks
// pointed at this folder's windows, and message boxes recorded.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "engine/http/HttpStream.h"
#include "engine/imports/ImportServices.h"
#include "features/imports/ImportWindowServices.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "tests/features/options/OptionsTestHelpers.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeImportPages.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

namespace import_test {
// One message box as the import windows asked for it: its text and its MB_ style flags, appended
// in call order by RecordBox.
struct Box {
  std::string text;
  UINT type;
};
// A function-local static, so every test in the process shares one list; SetUp clears it, so each
// test sees only the boxes it caused.
inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}
// The button RecordBox reports as pressed. It is IDYES unless a test sets another, and SetUp puts
// IDYES back before each test.
inline int& BoxAnswer() {
  static int answer = IDYES;
  return answer;
}
// Takes the place of the import windows' message box: it stores the text and type, ignores the
// owner and caption, shows nothing and returns BoxAnswer().
inline int RecordBox(HWND, const char* text, const char*, UINT type) {
  Boxes().push_back({text, type});
  return BoxAnswer();
}
// Addresses the import windows asked to open, in order; SetUp clears them, and no browser is
// started.
inline std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}
inline void RecordOpen(const char* address) {
  Opened().push_back(address);
}

// Runs a function once on each dialog with a watched caption while the
// caller's modal loops run (a thread timer looks for them). Several
// captions can be watched at once; a caption seen again after its function
// ran is left alone unless watched again.
class DialogWatch {
public:
  // A thread timer with no window: Tick runs only while this thread dispatches messages, for
  // example inside a dialog's modal loop, and it looks for the dialogs about every 30 ms.
  DialogWatch() { m_timer = ::SetTimer(nullptr, 0, 30, &DialogWatch::Tick); }
  // Entries are static, so clearing them here stops one test's actions from firing during the
  // next.
  ~DialogWatch() {
    ::KillTimer(nullptr, m_timer);
    Entries().clear();
  }
  // Entries are only appended, so watching a caption again adds a fresh entry that can still fire
  // after the first one has run.
  void On(const char* caption, std::function<void(HWND)> action) {
    Entries().push_back({caption, std::move(action), false});
  }
  // True once any entry with this caption has run. It reads the static list, so it turns false
  // once the watch is destroyed.
  bool Seen(const char* caption) const {
    for (const Entry& e : Entries())
      if (e.caption == caption && e.done) return true;
    return false;
  }

private:
  struct Entry {
    std::string caption;
    std::function<void(HWND)> action;
    bool done;
  };
  // Kept static because the timer callback is a plain function with no object pointer; every
  // DialogWatch alive at once therefore shares this list.
  static std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
  }
  // At most one action runs per tick, because the loop breaks after the first hit; two watched
  // dialogs found together are handled on consecutive ticks.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    for (size_t i = 0; i < Entries().size(); ++i) {
      Entry& e = Entries()[i];
      if (e.done) continue;
      // "#32770" is the standard dialog window class, so only dialogs and message boxes whose
      // caption matches exactly are found.
      HWND found = ::FindWindowA("#32770", e.caption.c_str());
      if (found == nullptr || !::IsWindowVisible(found)) continue;
      // Marked done and copied before the call. The action may run a modal loop in which this
      // timer fires again, and a call to On may move the vector's elements, leaving e unusable.
      e.done = true;
      std::function<void(HWND)> action = e.action;
      action(found);
      break;
    }
  }
  UINT_PTR m_timer = 0;
};
}  // namespace import_test

class ImportWindowsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    // The process id in the scope name keeps test processes running side by side from sharing the
    // program's locks.
    std::string scope = ".imw" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    RegisterImportPages(site);
    CAppSettings& s = GetAppSettings();
    // The profile folder is set before the routing and the time-out are written, and LoadSettings
    // comes after both, so the loaded settings include them.
    SetProfileFolder(s.GetSettingsFolder().c_str());
    WriteSiteRouting(site);
    WriteProfileIntEx("Options\\Internet", "HTTPTimeOut", 0);
    s.LoadSettings(nullptr, nullptr);
    // Lists left in the folder by earlier tests are emptied; accounts come back only through
    // AddAccount.
    AccountsOf(s).RemoveAll();
    s.Favorites.RemoveAll();
    s.Scheduled.RemoveAll();
    s.BlockedSellers.RemoveAll();
    site.ClearFault();
    site.ClearRequests();
    site.WithState([](FakeSiteState& st) {
      st.Clear();
      return 0;
    });
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    // Reset to a default ImportServices before the four hooks are set, so no hook from an earlier
    // test survives; the import runs then use this folder's windows.
    GetImportServices() = ImportServices();
    ImportServices& windows = GetImportServices();
    windows.RunProgress = &RunImportProgressWindow;
    windows.ShowProgressText = &ShowImportProgressWindowText;
    windows.ShowMessage = &ShowImportProgressMessage;
    windows.RunSelectDialog = &RunImportSelectWindow;
    GetImportWindowServices() = ImportWindowServices();
    // Message boxes and opened addresses go to the recorders above, so nothing is shown or
    // launched.
    GetImportWindowServices().ShowMessage = &import_test::RecordBox;
    GetImportWindowServices().OpenAddress = &import_test::RecordOpen;
    import_test::Boxes().clear();
    import_test::Opened().clear();
    import_test::BoxAnswer() = IDYES;
    ClearProcessExit();
  }
  // Roughly the reverse of SetUp: the hooks are reset first, the fake stops before curl is cleaned
  // up, and the sync objects are closed last.
  void TearDown() override {
    ClearProcessExit();
    GetImportServices() = ImportServices();
    GetImportWindowServices() = ImportWindowServices();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    site.ClearFault();
    site.Stop();
    CleanupCurlGlobal();
    GetSyncObjects().CloseSyncObjects();
  }

  // Merges into the fake's values: given keys are overwritten and every other key keeps its value.
  void SetValues(const std::map<std::string, std::string>& values) {
    site.WithState([&](FakeSiteState& st) {
      for (const auto& [key, value] : values) st.values[key] = value;
      return 0;
    });
  }
  // Registers the account twice: in the program's settings, which receive the pointer and are not
  // followed by a delete here, and in the fake's state, so the fake accepts this user and
  // password.
  CEbayAccount* AddAccount(const char* user, const char* password, int isDefault = 1) {
    auto* account = new CEbayAccount;
    account->SetUserName(user);
    account->SetPassword(password);
    account->IsDefault = isDefault;
    AccountsOf(GetAppSettings()).Add(account);
    site.WithState([&](FakeSiteState& st) { return &st.AddAccount(user, password); });
    return account;
  }
  static std::vector<std::string> Numbers(int first, int count) {
    std::vector<std::string> out;
    // Numbers(3, 2) gives "120000000003" and "120000000004"; the long long literal keeps the sum
    // from overflowing int.
    for (int n = first; n < first + count; ++n) out.push_back(std::to_string(120000000000LL + n));
    return out;
  }
  static std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    // Join({"a","b"}) gives "a,b"; an empty vector gives "".
    for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
    return text;
  }
  static int GroupOf(const std::string& number) {
    CAuctionItem* auction = GetAuctionList().LookupAuction(number.c_str());
    // -100 when the number is not in the auction list, a value tests compare against to see that
    // it is absent.
    return auction ? auction->GroupId : -100;
  }

  FakeAuctionSite site;
};
