// The settings transfer dialogs as real windows on the test display, driven
// by messages: each mode's title, checks and OK text, the check list's clicks
// and drawing, and the messages of failing files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ObjectList.h"
#include "core/SettingsTransferDlg.h"
#include "resources/resource.h"
#include "settings/BlockedSeller.h"
#include "tests/settings/AppSettingsFixture.h"

namespace {

// Path the file-choice hook hands back; an empty value makes ChooseForTest return false, which the
// tests use as a cancelled choice.
std::string g_chosen;
std::vector<std::string> g_messages;
// Stays -1 until the AddEntries hook is called, so a test can tell "never called" from "called
// with no entries"; SetUp resets it each test.
int g_addedEntries = -1;

// Stands in for the file dialog: the bool argument and owner are ignored, and the path is written
// only when a choice is made.
bool ChooseForTest(HWND, bool, std::string& path) {
  if (g_chosen.empty()) return false;
  path = g_chosen;
  return true;
}
void RecordMessage(HWND, const char* text, UINT) {
  g_messages.push_back(text);
}
// Records how many entries reached the hook and reports them all as added, so GetImportedCount is
// expected to equal this size.
int RecordEntries(CObjectList& entries) {
  g_addedEntries = entries.GetSize();
  return entries.GetSize();
}

// Text past 511 characters is cut off by the fixed buffer, so checks on long texts see only that
// prefix.
std::string TextOf(HWND window) {
  char text[512] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Dark pixels in a rectangle of a window's rendering.
int DarkPixels(HWND window, const RECT& area) {
  RECT rc;
  ::GetClientRect(window, &rc);
  HDC screen = ::GetDC(window);
  HDC mem = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  ::PrintWindow(window, mem, PW_CLIENTONLY);
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      COLORREF c = ::GetPixel(mem, x, y);
      // A pixel counts as dark when R+G+B is under 200: black (0,0,0) counts, mid grey
      // (128,128,128) sums to 384 and does not.
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
    }
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(window, screen);
  return dark;
}

// Every test runs with the hooks swapped in, so no real file dialog or message box opens and each
// outcome is read from the globals.
class SettingsTransferDlgTest : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    g_chosen.clear();
    g_messages.clear();
    g_addedEntries = -1;
    auto& hooks = GetSettingsTransferDialogHooks();
    hooks.ChooseFile = &ChooseForTest;
    hooks.ShowMessage = &RecordMessage;
    hooks.AddEntries = &RecordEntries;
    m_settings = MakeLoaded();
  }
  void TearDown() override {
    // Assigning a default-constructed hooks value drops the test hooks before the settings they
    // were used with are released.
    GetSettingsTransferDialogHooks() = SettingsTransferDialogHooks();
    m_settings.reset();
    AppSettingsFixture::TearDown();
  }
  std::unique_ptr<CAppSettings> m_settings;
};

TEST_F(SettingsTransferDlgTest, ExportModeListsEveryGroupCheckedAndWritesTheFile) {
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kExport, 0, nullptr, m_settings.get());
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(TextOf(dlg), "Tarnwick 3 - Export");
  EXPECT_EQ(TextOf(dlg.GetDlgItem(IDOK)), "OK");
  EXPECT_TRUE(::IsWindowVisible(dlg.GetDlgItem(IDC_TRANSFER_GROUPS)));
  EXPECT_FALSE(::IsWindowVisible(dlg.GetDlgItem(IDC_TRANSFER_SAMPLE)));
  CCheckListBox& list = dlg.GetGroupList();
  // Eight groups in a fixed order; the import test below relies on this order for its indexes 3
  // and 5.
  ASSERT_EQ(list.GetCount(), 8);
  const char* names[] = {"Favorites search",
                         "Favorites seller",
                         "Scheduled import",
                         "Blocked sellers",
                         "Users",
                         "Auto delete",
                         "Colors",
                         "Alerts"};
  char text[64];
  for (int i = 0; i < 8; ++i) {
    list.SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, names[i]);
    EXPECT_TRUE(list.GetCheck(i));
  }
  // A click on the second item's box clears it; the drawing shows it.
  RECT item;
  list.SendMessage(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // x=5 falls inside the check box at the item's left edge, and y is the middle of the second
  // item, so the click toggles that item's check.
  LPARAM at = MAKELPARAM(5, (item.top + item.bottom) / 2);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  list.SendMessage(WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_TRUE(list.GetCheck(0));
  RECT first, second;
  list.SendMessage(LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  // Only a strip one menu-check height plus 2 wide is compared, so the item texts do not enter the
  // count; the checked first box should draw more dark pixels than the cleared second.
  int box = ::GetSystemMetrics(SM_CYMENUCHECK) + 2;
  first.right = box;
  second = item;
  second.right = box;
  EXPECT_GT(DarkPixels(list, first), DarkPixels(list, second));

  // The blocked seller is added after the dialog was created, so finding it in the file shows that
  // the export reads the settings when OK is pressed.
  m_settings->BlockedSellers.Add(new CBlockedSeller("spammer"));
  g_chosen = m_temp.File("export.txt");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  EXPECT_NE(ReadWholeFile(g_chosen).find("spammer"), std::string::npos);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(SettingsTransferDlgTest, ExportToAnUncreatableFileSaysSoAndStaysOpen) {
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kExport, 0, nullptr, m_settings.get());
  ASSERT_TRUE(dlg.Create());
  // The folder does not exist, so the file cannot be created; the dialog reports this and stays
  // open for another choice.
  g_chosen = m_temp.File("missing folder\\out.txt");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Unable to create file " + g_chosen);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  dlg.DestroyWindow();
}

TEST_F(SettingsTransferDlgTest, ImportModeChecksTheGroupsTheFileHolds) {
  std::string file = m_temp.File("in.txt");
  // The file holds only the blocked sellers and auto delete sections, which match list indexes 3
  // and 5, the only ones expected checked.
  WriteWholeFile(file,
                 "[export\\BlockedSellers]\r\nSize=1\r\nName0=spammer\r\n"
                 "[export\\Options\\AutoDelete]\r\nAutoDelete=1\r\n");
  g_chosen = file;
  // In import mode the file is chosen and read during Create, so g_chosen must be set before it.
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kImport, 0, nullptr, m_settings.get());
  ASSERT_TRUE(dlg.Create());
  ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(TextOf(dlg), "Tarnwick 3 - Import");
  CCheckListBox& list = dlg.GetGroupList();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list.GetCheck(i), i == 3 || i == 5) << i;
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  EXPECT_NE(m_settings->FindBlockedSeller("spammer"), nullptr);
  EXPECT_EQ(m_settings->AutoDelete, 1);
}

TEST_F(SettingsTransferDlgTest, ImportOfAFileThatCannotBeOpenedSaysSoAndCloses) {
  g_chosen = m_temp.File("gone.txt");
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kImport, 0, nullptr, m_settings.get());
  // Create's result is not asserted here: an unopenable file makes the dialog report it and close
  // itself, so no window remains.
  dlg.Create();
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Unable to open file " + g_chosen);
  // A cancelled file choice closes the dialog without a word.
  g_chosen.clear();
  g_messages.clear();
  CSettingsTransferDlg cancelled(CSettingsTransferDlg::kImport, 0, nullptr, m_settings.get());
  cancelled.Create();
  EXPECT_FALSE(::IsWindow(cancelled.m_hWnd));
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(SettingsTransferDlgTest, CustomImportShowsTheSampleAndImportsTheFile) {
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kCustomImport, 7, nullptr, m_settings.get());
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOW);
  EXPECT_EQ(TextOf(dlg), "Tarnwick 3 - Custom import");
  EXPECT_EQ(TextOf(dlg.GetDlgItem(IDOK)), "Import");
  EXPECT_FALSE(::IsWindowVisible(dlg.GetDlgItem(IDC_TRANSFER_GROUPS)));
  EXPECT_FALSE(::IsWindowEnabled(dlg.GetDlgItem(IDC_TRANSFER_GROUPS)));
  EXPECT_TRUE(::IsWindowVisible(dlg.GetDlgItem(IDC_TRANSFER_SAMPLE)));
  std::string sample = TextOf(dlg.GetDlgItem(IDC_TRANSFER_SAMPLE));
  EXPECT_EQ(sample.rfind("Sample file formats\r\nImport auctions only:\r\n", 0), 0u);
  EXPECT_NE(sample.find("012656972555;40.00;"), std::string::npos);

  g_chosen = m_temp.File("missing.txt");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Unable to open file " + g_chosen);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));

  g_chosen = m_temp.File("items.txt");
  // Three lines yield two entries at the hook; the test expects only two of them to be passed on
  // and counted.
  WriteWholeFile(g_chosen, "123456789;\r\n234567890;12.00;\r\n12345;\r\n");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(g_addedEntries, 2);
  EXPECT_EQ(dlg.GetImportedCount(), 2);
}

// Records the entries but answers kCustomImportBusy, which the dialog treats as nothing added: it
// says so, stays open and leaves its imported count at 0.
int AnswerBusy(CObjectList& entries) {
  g_addedEntries = entries.GetSize();
  return kCustomImportBusy;
}

// Entries that could not be added now are said so, and the dialog stays open
// for the same import again.
TEST_F(SettingsTransferDlgTest, CustomImportWhoseEntriesCouldNotBeAddedSaysSoAndStaysOpen) {
  GetSettingsTransferDialogHooks().AddEntries = &AnswerBusy;
  CSettingsTransferDlg dlg(CSettingsTransferDlg::kCustomImport, 7, nullptr, m_settings.get());
  ASSERT_TRUE(dlg.Create());
  g_chosen = m_temp.File("items.txt");
  WriteWholeFile(g_chosen, "123456789;\r\n234567890;12.00;\r\n");
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(g_addedEntries, 2);
  ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(dlg.GetImportedCount(), 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_NE(g_messages[0].find("were not added"), std::string::npos) << g_messages[0];

  // With the normal hook back, a second OK on the same dialog and file adds both entries and
  // closes it.
  GetSettingsTransferDialogHooks().AddEntries = &RecordEntries;
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  EXPECT_EQ(dlg.GetImportedCount(), 2);
}

TEST_F(SettingsTransferDlgTest, OldSettingsDialogOffersSixGroupsAndReportsCompletion) {
  std::string key = m_testKey + "\\NoOldVersion";
  CImportOldSettingsDlg dlg(nullptr, m_settings.get(), key.c_str());
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(TextOf(dlg), "Import from Tarnwick");
  ASSERT_EQ(dlg.GetGroupList().GetCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(dlg.GetGroupList().GetCheck(i));
  // With all six groups checked, OK closes the dialog after exactly one completion message.
  dlg.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Import completed.");
}

}  // namespace
