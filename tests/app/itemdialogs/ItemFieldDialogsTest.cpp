// The cost, flag and notes dialogs as real windows driven by messages over
// auction records: the shipping codes' round trip, typed amounts truncated
// to cents, a negative amount refused, differing item costs left alone, the
// flag hot key without a window, the flag list and its hot-key texts,
// notes with tabs, differing notes and Ctrl+Enter, and each dialog with the
// auction data busy.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/itemdialogs/FlagDlg.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/Money.h"
#include "base/SyncObjects.h"
#include "controls/tray/BalloonTip.h"
#include "resources/itemdialogs_ids.h"
#include "settings/AppSettings.h"
#include "settings/ItemFlag.h"
#include "site/Currency.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {
// Every text the code under test passes to AskUser lands here, in order; SetUp clears it, and
// tests compare it with the expected message and count how many were shown.
std::vector<std::string> g_asked;
// Stands in for the user's answer: it records the question and returns IDOK at once, so no message
// box waits for a click during a test.
int Answer(HWND, const char* text, const char*, UINT) {
  g_asked.push_back(text);
  return IDOK;
}

// Reads up to 1023 characters of a window's text into a string; longer text comes back cut short.
std::string Text(HWND window) {
  char text[1024] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Dispatches every message already queued for this thread and returns when the queue is empty;
// keystrokes sent to an edit may leave posted messages that take effect only once dispatched.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}
}  // namespace

// Each test gets sync objects of its own, AskUser routed to Answer, and a filled flag list;
// TearDown undoes these in reverse, after taking the test's records back out of the auction
// collection.
class ItemFieldDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The scope carries the process id, so the sync objects of one test process are kept apart
    // from those of another.
    const std::string scope = ".fields" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // A copy of the services as they were, put back in TearDown so the swapped AskUser does not
    // outlive the test.
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Answer;
    g_asked.clear();
    // Filled only when empty, so flags loaded earlier are kept; the flag tests read rows up to 7
    // of this list.
    if (GetAppSettings().ItemFlags.GetSize() == 0) FillItemFlags(GetAppSettings().ItemFlags);
  }
  void TearDown() override {
    // The records are the test's: taken out of the collection again.
    CAuctionList& list = GetAuctionList();
    // Detached rather than removed: the unique_ptrs in auctions own the records and free them
    // after this, so the collection must not keep pointers to them.
    for (const auto& a : auctions)
      if (const int at = ListedOf(list).IndexOf(a.get()); at >= 0) ListedOf(list).DetachAt(at);
    // Destroys any balloon a refusal left showing, so the next test starts without one.
    DestroyBalloon();
    GetAuctionListServices() = savedServices;
    GetSyncObjects().CloseSyncObjects();
  }
  // The record is owned by the test and also listed in the collection; Make of a number already
  // listed takes the older record out first, so loops that remake "110000000001" leave one record
  // of that number listed.
  CAuctionItem* Make(const char* number) {
    auctions.push_back(std::make_unique<CAuctionItem>());
    CAuctionItem* a = auctions.back().get();
    CopyItemText(a->ItemNumber, number);
    // In the collection, where OK finds it again by its number (the
    // newest record of a number is the one found).
    CAuctionList& list = GetAuctionList();
    // The older record stays alive in auctions and is only unlisted, so pointers the test still
    // holds to it remain valid.
    if (CAuctionItem* older = list.FindAuction(number); older != nullptr)
      ListedOf(list).DetachAt(ListedOf(list).IndexOf(older));
    ListedOf(list).Add(a);
    return a;
  }
  static HWND Combo(CDialog& dialog) { return dialog.GetDlgItem(IDC_ITEM_COST_AMOUNT); }
  // Sends the OK command straight to the dialog's window procedure, so it is handled before the
  // call returns, whether the dialog then closes or stays open.
  static void Ok(CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); }

  AuctionListServices savedServices;
  std::vector<std::unique_ptr<CAuctionItem>> auctions;
};

// Truncation, not rounding: "4.999" gives 499 and "0.29" gives 29 cents. Leading blanks and
// trailing non-digits are tolerated ("7.1x" gives 710), a bare fraction reads (".05" gives 5), and
// "-0.01" reads as a number, -1, leaving the refusal of negatives to the dialog.
TEST(ItemCostText, TypedAmountsAreTruncatedToCents) {
  struct Case {
    const char* text;
    bool number;
    int cents;
  } cases[] = {
      {"4.999", true, 499}, {"0.29", true, 29}, {"12", true, 1200}, {" 3.5", true, 350}, {"-0.01", true, -1},
      {"7.1x", true, 710},  {".05", true, 5},   {"abc", false, 0},  {"", false, 0},      {"-", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset to 99 so the cases that are no number prove the call writes 0 rather than leaving the
    // old value.
    int cents = 99;
    EXPECT_EQ(CItemCostDlg::ReadTypedCents(c.text, &cents), c.number);
    EXPECT_EQ(cents, c.cents);
  }
}

// Negative costs are shipping codes, shown by name in a five-entry list; opening and pressing OK
// without a change writes the same code back, and ShippingSource becomes 1 for any cost but 0.
TEST_F(ItemFieldDialogsTest, ShippingCodesMakeTheRoundTrip) {
  struct Case {
    int cost;
    const char* shown;
    int flag;
  } cases[] = {
      {0, "0.00", 0},     {-1, "FREE", 1},    {-2, "Calculate", 1}, {-3, "Digital delivery", 1},
      {-4, "Pick up", 1}, {1234, "12.34", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cost);
    // Each pass remakes the record, so every case starts from a record the previous dialog never
    // touched.
    CAuctionItem* a = Make("110000000001");
    a->ShippingCost = c.cost;
    CItemCostDlg dialog(CItemCostDlg::kModeShipping, {a}, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_ITEM_COST, nullptr));
    EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Text(Combo(dialog)), c.shown);
    EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_COST_CAPTION)), "Custom shipping:");
    Ok(dialog);
    // OK with an accepted value destroys the window, which the test checks before the record.
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(a->ShippingCost, c.cost);
    EXPECT_EQ(a->ShippingSource, c.flag);
  }
}

// The list entries map to codes out of numeric order: entry 2 gives -4, entry 3 gives -2 and entry
// 4 gives -3. Typed "FREE" reads as code -1 and "4.999" is truncated to 499; every selected record
// gets the same value.
TEST_F(ItemFieldDialogsTest, ChosenAndTypedShippingAndANegativeAmountRefused) {
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  struct Case {
    int entry;  // -1: type the text
    const char* typed;
    int cost;
  } cases[] = {{0, "", 0},  {1, "", -1},        {2, "", -4},     {3, "", -2},
               {4, "", -3}, {-1, "4.999", 499}, {-1, "FREE", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cost);
    CItemCostDlg dialog(CItemCostDlg::kModeShipping, {a, b}, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_ITEM_COST, nullptr));
    if (c.entry >= 0)
      ::SendMessageA(Combo(dialog), CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
    else
      ::SetWindowTextA(Combo(dialog), c.typed);
    Ok(dialog);
    EXPECT_EQ(a->ShippingCost, c.cost);
    EXPECT_EQ(b->ShippingCost, c.cost);
    // ShippingSource follows the cost: 0 for a cost of 0, otherwise 1.
    EXPECT_EQ(b->ShippingSource, c.cost != 0 ? 1 : 0);
  }

  // A known cost, so the refused entry below can be shown to leave both records as they were.
  a->ShippingCost = b->ShippingCost = 250;
  CItemCostDlg dialog(CItemCostDlg::kModeShipping, {a, b}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_ITEM_COST, nullptr));
  ::SetWindowTextA(Combo(dialog), "-0.01");
  // "-0.01" reads as -1 cents, the same value as the FREE code, so OK refuses it with a balloon
  // instead of storing it.
  Ok(dialog);
  EXPECT_TRUE(dialog.IsWindow()) << "a negative amount would become a shipping code";
  EXPECT_STREQ(GetBalloonText(), "Custom shipping: please enter an amount of 0 or more");
  EXPECT_EQ(a->ShippingCost, 250);
  // OK left the window open, so it is destroyed here before the dialog object goes out of scope.
  dialog.DestroyWindow();
}

// The range is that of an int in cents: 21474836.47 is INT_MAX cents and -21474836.48 is INT_MIN;
// one cent past either end, or a whole number such as 214748364 whose hundredfold exceeds the
// range, is kAmountTooLarge with cents set to 0, never a wrapped value. Leading zeros and a third
// decimal ("21474836.479") still read.
TEST(ItemCostText, AnAmountBeyondCentsIsNeverWrapped) {
  struct Case {
    const char* text;
    int read;
    int cents;
  } cases[] = {
      {"21474836.47", kAmountRead, 2147483647},
      {"-21474836.48", kAmountRead, INT_MIN},
      {"21474836.48", kAmountTooLarge, 0},
      {"-21474836.49", kAmountTooLarge, 0},
      {"99999999999999", kAmountTooLarge, 0},
      {"00000000000000000001.5", kAmountRead, 150},
      {"21474836.479", kAmountRead, 2147483647},
      {"214748364", kAmountTooLarge, 0},
      {"abc", kAmountMissing, 0},
      {"", kAmountMissing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int cents = 99;
    EXPECT_EQ(ReadAmountCents(c.text, &cents), c.read);
    EXPECT_EQ(cents, c.cents);
    // cents already holds this case's result, so only the boolean is compared: ReadTypedCents
    // accepts exactly the texts ReadAmountCents reads.
    EXPECT_EQ(CItemCostDlg::ReadTypedCents(c.text, &cents), c.read == kAmountRead);
  }
}

// Both modes refuse the same texts with a balloon that starts with the field's name, then ": ",
// then the reason; an accepted amount is stored and the dialog closes.
TEST_F(ItemFieldDialogsTest, CostAndShippingAmountsThatDoNotFitAreRefusedByName) {
  struct Case {
    const char* typed;
    bool taken;
    int cents;
    const char* refusal;  // after the field's name
  } cases[] = {
      {"abc", false, 0, "please enter an amount"},
      {"", false, 0, "please enter an amount"},
      {"-5.00", false, 0, "please enter an amount of 0 or more"},
      {"21474836.48", false, 0, "please enter an amount of at most 21474836.47"},
      {"99999999999999", false, 0, "please enter an amount of at most 21474836.47"},
      {"21474836.47", true, 2147483647, ""},
      {"12.34", true, 1234, ""},
  };
  for (int mode : {CItemCostDlg::kModeShipping, CItemCostDlg::kModeItemCost}) {
    const std::string field = mode == CItemCostDlg::kModeShipping ? "Custom shipping" : "Item Cost";
    for (const Case& c : cases) {
      SCOPED_TRACE(field + " " + c.typed);
      CAuctionItem* a = Make("110000000001");
      a->ShippingCost = 250;
      a->ItemCost = 375;
      CItemCostDlg dialog(mode, {a}, nullptr);
      ASSERT_TRUE(dialog.Create(IDD_ITEM_COST, nullptr));
      // Clears any balloon left from the previous case, so the text compared below belongs to this
      // OK.
      DestroyBalloon();
      ::SetWindowTextA(Combo(dialog), c.typed);
      Ok(dialog);
      // A reference to the field this mode edits, compared with its value before OK.
      int& stored = mode == CItemCostDlg::kModeShipping ? a->ShippingCost : a->ItemCost;
      const int before = mode == CItemCostDlg::kModeShipping ? 250 : 375;
      // The one place the modes differ: an empty shipping amount is refused, but an empty item
      // cost is taken as no change.
      if (mode == CItemCostDlg::kModeItemCost && c.typed[0] == '\0') {
        // An empty item cost changes nothing and closes.
        EXPECT_FALSE(dialog.IsWindow());
        EXPECT_EQ(stored, before);
        continue;
      }
      if (c.taken) {
        EXPECT_FALSE(dialog.IsWindow());
        EXPECT_EQ(stored, c.cents);
      } else {
        EXPECT_TRUE(dialog.IsWindow());
        EXPECT_EQ(stored, before);
        // A refusal touches neither field, not only the one being edited.
        EXPECT_EQ(a->ShippingCost, 250);
        EXPECT_EQ(a->ItemCost, 375);
        EXPECT_EQ(std::string(GetBalloonText()), field + ": " + c.refusal);
        dialog.DestroyWindow();
      }
    }
  }
}

// Records in two different currencies cannot share one custom shipping amount.
TEST_F(ItemFieldDialogsTest, DifferentCurrenciesRefuseCustomShipping) {
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  a->Currency = FindCurrency(1);
  b->Currency = FindCurrency(2);
  ASSERT_NE(a->Currency, b->Currency);
  a->ShippingCost = 100;
  CItemCostDlg dialog(CItemCostDlg::kModeShipping, {a, b}, nullptr);
  // DoModal returns IDCANCEL after one question through AskUser, which Answer records and answers
  // at once, and the cost stays as it was.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(g_asked,
            std::vector<std::string>{"Can not set custom shipping on auctions in different currencies."});
  EXPECT_EQ(a->ShippingCost, 100);
}

// The field shows a cost only when every record has the same one (250 shows "2.50"); differing
// costs show an empty field, and OK on it leaves each cost as it was. A typed "1.259" is truncated
// to 125 and written to both. The list part holds no entries in this mode.
TEST_F(ItemFieldDialogsTest, ItemCostShowsOnlyASharedCostAndAnEmptyFieldChangesNothing) {
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  struct Case {
    int costA, costB;
    const char* shown;
    const char* typed;  // null: leave the field
    int afterA, afterB;
  } cases[] = {
      {200, 300, "", nullptr, 200, 300},
      {250, 250, "2.50", nullptr, 250, 250},
      {200, 300, "", "1.259", 125, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    a->ItemCost = c.costA;
    b->ItemCost = c.costB;
    CItemCostDlg dialog(CItemCostDlg::kModeItemCost, {a, b}, nullptr);
    ASSERT_TRUE(dialog.Create(IDD_ITEM_COST, nullptr));
    EXPECT_EQ(Text(dialog.GetDlgItem(IDC_ITEM_COST_CAPTION)), "Item Cost");
    EXPECT_EQ(::SendMessageA(Combo(dialog), CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(Combo(dialog)), c.shown);
    if (c.typed != nullptr) ::SetWindowTextA(Combo(dialog), c.typed);
    Ok(dialog);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(a->ItemCost, c.afterA);
    EXPECT_EQ(b->ItemCost, c.afterB);
  }
}

// A flag id other than -1 acts as a hot key: DoModal writes that flag to every record, returns
// IDOK and leaves no window.
TEST_F(ItemFieldDialogsTest, AFlagHotKeySetsTheSelectionWithoutAWindow) {
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  CAuctionItem* c = Make("110000000003");
  a->FlagId = 2;
  CFlagDlg dialog({a, b, c}, 5, nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  for (const CAuctionItem* x : {a, b, c}) EXPECT_EQ(x->FlagId, 5);
}

// The hot-key texts: rows 0 to 9 read "Ctrl  + " and the digit, with two blanks, and from row 10
// on "Shift + " with the row less 9, so row 16 reads "Shift + 7".
TEST_F(ItemFieldDialogsTest, FlagListShowsEveryFlagWithItsHotKeyAndSetsTheChosenOne) {
  struct Row {
    int row, id;
    const char* key;
  } keys[] = {{0, 0, "Ctrl  + 0"}, {9, 9, "Ctrl  + 9"}, {10, 10, "Shift + 1"}, {16, 16, "Shift + 7"}};
  for (const Row& r : keys) {
    char text[32];
    CFlagDlg::FormatHotKey(r.row, r.id, text, sizeof(text));
    EXPECT_STREQ(text, r.key);
  }

  CAuctionItem* a = Make("110000000001");
  a->FlagId = 3;
  // -1 means no hot key, so the list is shown.
  CFlagDlg dialog({a}, -1, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_FLAG, nullptr));
  EXPECT_EQ(Text(dialog.m_hWnd), "Flag");
  HWND list = dialog.GetDlgItem(IDC_FLAG_LIST);
  const CObjectList& flags = GetAppSettings().ItemFlags;
  // One row for each flag in the settings, in the same order, as the loop below compares row by
  // row.
  ASSERT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), flags.GetSize());
  EXPECT_EQ(::SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT,
            LVS_EX_FULLROWSELECT);
  for (int row = 0; row < flags.GetSize(); ++row) {
    const auto* flag = static_cast<const CItemFlag*>(flags.GetAt(row));
    char name[160] = "", key[32] = "";
    LVITEMA item = {};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = sizeof(name);
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // The name column holds the flag's name after one leading blank.
    EXPECT_EQ(std::string(name), " " + flag->Name);
    item.iSubItem = 1;
    item.pszText = key;
    item.cchTextMax = sizeof(key);
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    char expected[32];
    CFlagDlg::FormatHotKey(row, flag->Id, expected, sizeof(expected));
    EXPECT_STREQ(key, expected);
  }
  // Searching from -1 finds the first selected row; it must be the row of the record's current
  // flag, id 3.
  const int selected = static_cast<int>(
      ::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
  ASSERT_GE(selected, 0);
  EXPECT_EQ(static_cast<const CItemFlag*>(flags.GetAt(selected))->Id, 3);

  // Row 7 is selected, then a double click is told to the dialog as WM_NOTIFY: the dialog writes
  // that row's flag and closes without OK.
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  ::SendMessageA(list, LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&state));
  NMHDR click = {list, IDC_FLAG_LIST, static_cast<UINT>(NM_DBLCLK)};
  dialog.SendMessage(WM_NOTIFY, IDC_FLAG_LIST, reinterpret_cast<LPARAM>(&click));
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(a->FlagId, static_cast<const CItemFlag*>(flags.GetAt(7))->Id);

  CFlagDlg none({a}, -1, nullptr);
  ASSERT_TRUE(none.Create(IDD_FLAG, nullptr));
  // Item -1 applies the state to every row; a zero state under the selected mask deselects them
  // all.
  LVITEMA cleared = {};
  cleared.stateMask = LVIS_SELECTED;
  ::SendMessageA(none.GetDlgItem(IDC_FLAG_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&cleared));
  // OK with no row selected writes flag 0.
  Ok(none);
  EXPECT_EQ(a->FlagId, 0) << "no row selected: no flag";
}

// The caption shows number and title in blue, with "<" and "&" of the title escaped and ">" left
// as it is. The counter counts characters against the 256 the edit allows; tabs are kept while
// editing but stored as blanks.
TEST_F(ItemFieldDialogsTest, OneNoteShowsTheAuctionAndStoresTabsAsBlanks) {
  CAuctionItem* a = Make("110000000001");
  a->SetTitle("Lamp <a href=\"x\">cheap</a> & shade");
  a->SetNotes("old note");
  CNotesDlg dialog({a}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_NOTES, nullptr));
  const std::string caption = dialog.Caption().GetHtmlText();
  EXPECT_EQ(caption,
            "<font color=\"blue\">110000000001 Lamp &lt;a href=\"x\">cheap&lt;/a> &amp; shade</font>");
  HWND edit = dialog.GetDlgItem(IDC_NOTES_EDIT);
  EXPECT_EQ(Text(edit), "old note");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_NOTES_COUNTER)), "8 / 256");
  EXPECT_EQ(::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 256);
  ::SetWindowTextA(edit, "one\ttwo\tthree");
  // A multi-line edit tells no change of a set text; typing would.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTES_EDIT, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
  // "one\ttwo\tthree" is 13 characters, each tab counted as one.
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_NOTES_COUNTER)), "13 / 256");
  Ok(dialog);
  EXPECT_STREQ(a->Notes, "one two three");

  // The caption's blue text is drawn.
  CNotesDlg again({a}, nullptr);
  // A second dialog over the same record, its caption painted into a memory bitmap the size of the
  // caption's client area.
  ASSERT_TRUE(again.Create(IDD_NOTES, nullptr));
  RECT rc;
  ::GetClientRect(again.Caption().m_hWnd, &rc);
  // The screen DC only serves as the model for the memory DC and bitmap, and is released as soon
  // as both exist.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  ::ReleaseDC(nullptr, screen);
  // The old bitmap is kept so it can be selected back before the new one is deleted; a bitmap
  // still selected into a DC cannot be deleted.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  again.Caption().Render(dc);
  int blue = 0;
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = 0; x < rc.right; ++x) {
      const COLORREF p = ::GetPixel(dc, x, y);
      // Pixels with strong blue and weak red and green count as the caption's blue text; more than
      // 10 of them means the text was drawn in its color.
      if (GetBValue(p) > 150 && GetRValue(p) < 100 && GetGValue(p) < 100) ++blue;
    }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  EXPECT_GT(blue, 10);
  // Nothing pressed OK or Cancel, so the dialog is still open and is destroyed here.
  again.DestroyWindow();
}

// Differing notes give a bold "Multiple auctions" caption and an empty edit, and OK writes that
// empty text to both records; equal notes are shown, the Clear button only empties the edit, and
// Cancel writes nothing back.
TEST_F(ItemFieldDialogsTest, DifferingNotesOpenEmptyAndOkClearsThem) {
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  a->SetNotes("first");
  b->SetNotes("second");
  CNotesDlg dialog({a, b}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_NOTES, nullptr));
  EXPECT_EQ(dialog.Caption().GetHtmlText(), "<font color=\"blue\"><b>Multiple auctions</b></font>");
  EXPECT_EQ(Text(dialog.GetDlgItem(IDC_NOTES_EDIT)), "");
  Ok(dialog);
  EXPECT_STREQ(a->Notes, "");
  EXPECT_STREQ(b->Notes, "");

  a->SetNotes("same");
  b->SetNotes("same");
  CNotesDlg shared({a, b}, nullptr);
  ASSERT_TRUE(shared.Create(IDD_NOTES, nullptr));
  EXPECT_EQ(Text(shared.GetDlgItem(IDC_NOTES_EDIT)), "same");
  // The Clear button's click, sent as the command the button would send.
  shared.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTES_CLEAR, BN_CLICKED), 0);
  EXPECT_EQ(Text(shared.GetDlgItem(IDC_NOTES_EDIT)), "");
  shared.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_STREQ(a->Notes, "same") << "Cancel writes nothing";
}

// Enter alone adds a line in the notes; with Ctrl held, it acts as OK and stores the text.
TEST_F(ItemFieldDialogsTest, CtrlEnterActsAsOk) {
  CAuctionItem* a = Make("110000000001");
  CNotesDlg dialog({a}, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_NOTES, nullptr));
  HWND edit = dialog.GetDlgItem(IDC_NOTES_EDIT);
  ::SetWindowTextA(edit, "call the seller");
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_TRUE(dialog.IsWindow()) << "Enter alone is a new line";
  BYTE keys[256];
  ASSERT_TRUE(::GetKeyboardState(keys));
  // Marks Ctrl as down in this thread's keyboard state, as GetKeyState will report it, without a
  // real key press.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  // Ctrl is put up again at once, so later tests do not see it held.
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  // Dispatches whatever the Ctrl+Enter handling posted before the window is checked.
  Pump();
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_STREQ(a->Notes, "call the seller");
}

namespace {
// One busy case: the dialog made and the user's entry made in it, what the
// dialog shows of that entry, and whether the record holds it.
struct BusyFieldCase {
  const char* name;
  // Makes the dialog over the record and puts the user's entry in it; null if the window could not
  // be made.
  std::function<std::unique_ptr<CDialog>(CAuctionItem*)> open;
  // Reads back what the dialog shows of the entry, to compare with entered.
  std::function<std::string(CDialog&)> shown;
  const char* entered;
  // True once the record holds the entry.
  std::function<bool(const CAuctionItem&)> written;
};

// The index of the first selected row as text, or "-1" when no row is selected.
std::string SelectedFlagRow(CDialog& dialog) {
  HWND list = dialog.GetDlgItem(IDC_FLAG_LIST);
  const int row = static_cast<int>(
      ::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
  return std::to_string(row);
}

// Makes a cost dialog in the given mode and types the amount into its box; null if the window
// could not be made.
std::unique_ptr<CDialog> OpenCost(int mode, CAuctionItem* a, const char* typed) {
  auto dialog = std::make_unique<CItemCostDlg>(mode, std::vector<CAuctionItem*>{a}, nullptr);
  if (!dialog->Create(IDD_ITEM_COST, nullptr)) return nullptr;
  ::SetWindowTextA(dialog->GetDlgItem(IDC_ITEM_COST_AMOUNT), typed);
  return dialog;
}

// One case for each dialog that writes a field: notes, custom shipping, item cost and flag list.
const BusyFieldCase kBusyFieldCases[] = {
    {"notes",
     [](CAuctionItem* a) -> std::unique_ptr<CDialog> {
       auto dialog = std::make_unique<CNotesDlg>(std::vector<CAuctionItem*>{a}, nullptr);
       if (!dialog->Create(IDD_NOTES, nullptr)) return nullptr;
       ::SetWindowTextA(dialog->GetDlgItem(IDC_NOTES_EDIT), "ask for photos");
       return dialog;
     },
     [](CDialog& d) { return Text(d.GetDlgItem(IDC_NOTES_EDIT)); }, "ask for photos",
     [](const CAuctionItem& a) { return std::string(a.Notes) == "ask for photos"; }},
    {"custom shipping", [](CAuctionItem* a) { return OpenCost(CItemCostDlg::kModeShipping, a, "4.50"); },
     [](CDialog& d) { return Text(d.GetDlgItem(IDC_ITEM_COST_AMOUNT)); }, "4.50",
     [](const CAuctionItem& a) { return a.ShippingCost == 450 && a.ShippingSource == 1; }},
    {"item cost", [](CAuctionItem* a) { return OpenCost(CItemCostDlg::kModeItemCost, a, "7.25"); },
     [](CDialog& d) { return Text(d.GetDlgItem(IDC_ITEM_COST_AMOUNT)); }, "7.25",
     [](const CAuctionItem& a) { return a.ItemCost == 725; }},
    {"flag list",
     [](CAuctionItem* a) -> std::unique_ptr<CDialog> {
       auto dialog = std::make_unique<CFlagDlg>(std::vector<CAuctionItem*>{a}, -1, nullptr);
       if (!dialog->Create(IDD_FLAG, nullptr)) return nullptr;
       LVITEMA state = {};
       state.stateMask = LVIS_SELECTED;
       state.state = LVIS_SELECTED;
       ::SendMessageA(dialog->GetDlgItem(IDC_FLAG_LIST), LVM_SETITEMSTATE, 6,
                      reinterpret_cast<LPARAM>(&state));
       return dialog;
     },
     &SelectedFlagRow, "6",
     [](const CAuctionItem& a) {
       // The flag of row 6, which the case selected.
       return a.FlagId == static_cast<const CItemFlag*>(GetAppSettings().ItemFlags.GetAt(6))->Id;
     }},
};
}  // namespace

// Another task holds the auction data past the wait when OK is pressed:
// nothing is written, one message says that the auctions are busy, and the
// dialog stays open with what the user typed or chose; the same OK once
// the data are free writes it. A flag hot key (no window) says the same and
// sets nothing.
TEST_F(ItemFieldDialogsTest, BusyAuctionDataKeepsTheDialogOpenWithWhatWasEntered) {
  // The one message expected when the lock cannot be had: no gone auctions listed and the lock
  // failure as reason.
  const std::string busy = GoneAuctionsText({}, kAuctionLockFailed);
  for (const BusyFieldCase& c : kBusyFieldCases) {
    SCOPED_TRACE(c.name);
    CAuctionItem* a = Make("110000000001");
    a->SetNotes("old note");
    a->ShippingCost = 250;
    a->ItemCost = 100;
    a->FlagId = 2;
    g_asked.clear();
    std::unique_ptr<CDialog> dialog = c.open(a);
    ASSERT_NE(dialog, nullptr);
    {
      // Holds the auction data for this scope, so OK cannot take the lock within its wait.
      HeldLock held(kLockData);
      ASSERT_TRUE(held.Held());
      Ok(*dialog);
    }
    EXPECT_TRUE(dialog->IsWindow()) << "the dialog stays open";
    EXPECT_EQ(c.shown(*dialog), c.entered) << "what the user entered is kept";
    // None of the four fields changes, whichever dialog was pressed.
    EXPECT_FALSE(c.written(*a));
    EXPECT_STREQ(a->Notes, "old note");
    EXPECT_EQ(a->ShippingCost, 250);
    EXPECT_EQ(a->ItemCost, 100);
    EXPECT_EQ(a->FlagId, 2);
    // Exactly one message, through AskUser, for the refused OK.
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], busy);
    // Free again: the same OK writes and closes.
    Ok(*dialog);
    EXPECT_FALSE(dialog->IsWindow());
    EXPECT_TRUE(c.written(*a));
    // The OK that writes asks nothing more.
    EXPECT_EQ(g_asked.size(), 1u);
  }

  // Make unlists the loop's last record of this number; two records with different flags, for the
  // hot key under the held lock.
  CAuctionItem* a = Make("110000000001");
  CAuctionItem* b = Make("110000000002");
  a->FlagId = 2;
  b->FlagId = 3;
  g_asked.clear();
  {
    HeldLock held(kLockData);
    ASSERT_TRUE(held.Held());
    CFlagDlg hotKey({a, b}, 5, nullptr);
    // The hot key also needs the lock: it returns IDCANCEL, still without a window, and changes no
    // flag.
    EXPECT_EQ(hotKey.DoModal(), IDCANCEL);
    EXPECT_EQ(hotKey.m_hWnd, nullptr);
  }
  EXPECT_EQ(a->FlagId, 2);
  EXPECT_EQ(b->FlagId, 3);
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_EQ(g_asked[0], busy);
}
