// The colour picker and its popup: placement under the picker, keys, ending
// by Enter, Escape, a click outside and the colour dialog, the messages to
// the picker's parent in their order, and the look of the initial cell.
#include <gtest/gtest.h>

#include <vector>

#include "controls/colour/ColourPicker.h"
#include "controls/colour/ColourPopup.h"
#include "framework/GdiObjects.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/support/WindowCapture.h"

namespace {
// The picker's control id. The tests expect it as the lParam of the picker's notifications.
constexpr int kPickerId = 400;
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlack = RGB(0, 0, 0);

// Each test gets a dialog holding one push button, subclassed as a picker whose colour starts as
// red.
class ColourPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The popup opens at the screen's top left, where an earlier test may
    // have left the cursor: a popup that appears under it takes the cursor's
    // cell as a move of the selection. The tests that want the mouse move it
    // themselves.
    real_input::MoveMouseTo(POINT{::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1});
    // A 200x120 dialog-unit host whose only control becomes the picker.
    CDialogTemplate tmpl("Colours", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 120);
    tmpl.AddItem("BUTTON", "Text", kPickerId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 60,
                 12);
    ASSERT_TRUE(host.Open(tmpl));
    ASSERT_TRUE(picker.Subclass(host.GetDlgItem(kPickerId)));
    picker.SetColour(kRed);
  }
  // Destroys a popup a test left open, such as one that failed before pressing Escape, before the
  // host goes away.
  void TearDown() override {
    if (picker.GetPopupWindow() != nullptr) ::DestroyWindow(picker.GetPopupWindow());
    host.DestroyWindow();
  }
  // Clearing the records first lets the tests index host.records from the opening onward. The
  // click runs through a short pump, and the popup's handle is cast back to its class. The result
  // is null when no popup exists or the cast fails, which the tests assert against.
  CColourPopup* Open() {
    host.records.clear();
    picker.SendMessage(BM_CLICK);
    real_input::PumpFor(30);
    return dynamic_cast<CColourPopup*>(CWnd::FromHandle(picker.GetPopupWindow()));
  }
  // The key arrives synchronously, so the popup's current cell and colour can be read right after
  // the call.
  static void Key(CColourPopup* popup, WPARAM vk) { popup->SendMessage(WM_KEYDOWN, vk, 0); }

  CWidgetTestHost host;
  CColourPicker picker;
};

// A row and column pair used as a step's expected destination.
struct Cell {
  int row, column;
};
}  // namespace

// The arrow sits one edge width inside the client's right side. The client height is the arrow's
// height plus an edge above and below, with a zero margin. More than 20 red pixels left of the
// arrow show the swatch.
TEST_F(ColourPickerTest, PickerIsSizedForItsArrow) {
  RECT rc = {};
  picker.GetClientRect(&rc);
  const RECT arrow = picker.GetArrowRect();
  EXPECT_EQ(arrow.right, rc.right - ::GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(rc.bottom, arrow.bottom - arrow.top + 2 * ::GetSystemMetrics(SM_CYEDGE) + 2 * 0);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(picker.m_hWnd));
  EXPECT_GT(capture.CountColor(RECT{0, 0, arrow.left, rc.bottom}, kRed), 20) << "the swatch";
}

// The popup opens with its top-left corner at the picker's bottom-left corner. The opening sends
// one selection change carrying the picker id. The arrow keys wrap around: left from column 0 goes
// to column 7 and right back again; up from row 0 and down from the last row go to the more box;
// from the more box, down goes to (0, 0), up to the last row, and left to (last, 7).
TEST_F(ColourPickerTest, PopupOpensUnderThePickerAndKeysMoveTheCurrentCell) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(picker.IsPopupOpen());
  RECT button = {}, window = {};
  picker.GetWindowRect(&button);
  popup->GetWindowRect(&window);
  EXPECT_EQ(window.left, button.left);
  EXPECT_EQ(window.top, button.bottom);
  ASSERT_EQ(host.Count(WM_CPN_SELCHANGE), 1) << "the parent hears of the opening";
  EXPECT_EQ(host.records[0].lp, kPickerId);
  EXPECT_EQ(popup->InitialRow(), 2) << "red is in the third row";
  EXPECT_EQ(popup->InitialColumn(), 0);
  const int last = popup->Rows() - 1;
  const int more = CColourPopup::kMoreBox;
  struct Step {
    WPARAM key;
    Cell to;
  } steps[] = {
      {VK_DOWN, {0, 0}},    {VK_LEFT, {0, 7}},      {VK_RIGHT, {0, 0}},        {VK_UP, {more, more}},
      {VK_DOWN, {0, 0}},    {VK_UP, {more, more}},  {VK_UP, {last, 0}},        {VK_DOWN, {more, more}},
      {VK_LEFT, {last, 7}}, {VK_UP, {last - 1, 7}}, {VK_RIGHT, {last - 1, 0}},
  };
  for (const Step& s : steps) {
    Key(popup, s.key);
    EXPECT_EQ(popup->CurrentRow(), s.to.row) << s.key;
    EXPECT_EQ(popup->CurrentColumn(), s.to.column) << s.key;
    EXPECT_GE(popup->CurrentRow(), -2);
  }
  // Eleven key moves plus the opening give 12 selection-change notifications.
  EXPECT_EQ(host.Count(WM_CPN_SELCHANGE), 1 + 11) << "every move reaches the parent";
  EXPECT_EQ(picker.GetColour(), kRed) << "without tracking the picker keeps its colour";
}

// Escape closes the popup and puts back the colour the popup opened with. The parent hears, in
// order: the opening change, the move, close-up, cancel with the initial colour in wParam as
// records[3], and a final change.
TEST_F(ColourPickerTest, EscapeRestoresTheInitialColour) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Key(popup, VK_DOWN);
  EXPECT_EQ(popup->GetChosenColour(), kBlack);
  Key(popup, VK_ESCAPE);
  real_input::PumpFor(20);
  EXPECT_EQ(picker.GetPopupWindow(), nullptr);
  EXPECT_FALSE(picker.IsPopupOpen());
  EXPECT_EQ(picker.GetColour(), kRed);
  const std::vector<UINT> expected = {WM_CPN_SELCHANGE, WM_CPN_SELCHANGE, WM_CPN_CLOSEUP, WM_CPN_SELENDCANCEL,
                                      WM_CPN_SELCHANGE};
  EXPECT_EQ(host.UserMessages(), expected);
  EXPECT_EQ(host.records[3].wp, kRed);
}

// Enter takes the current cell, here black after one step down. The notification order matches
// Escape's, with SELENDOK in fourth place carrying the colour and the picker id.
TEST_F(ColourPickerTest, EnterEndsWithTheCurrentColour) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Key(popup, VK_DOWN);
  Key(popup, VK_RETURN);
  real_input::PumpFor(20);
  EXPECT_EQ(picker.GetColour(), kBlack);
  const std::vector<UINT> expected = {WM_CPN_SELCHANGE, WM_CPN_SELCHANGE, WM_CPN_CLOSEUP, WM_CPN_SELENDOK,
                                      WM_CPN_SELCHANGE};
  EXPECT_EQ(host.UserMessages(), expected);
  EXPECT_EQ(host.records[3].wp, kBlack);
  EXPECT_EQ(host.records[3].lp, kPickerId);
}

TEST_F(ColourPickerTest, ClickOutsideCancelsAndTheMouseSelectsCells) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Cell (1, 3) maps to table index 11, that is 1 times the row length of 8 plus 3, the same
  // row-major order the tooltips and cell loops use.
  const RECT cell = popup->CellRect(1, 3);
  popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 4, cell.top + 4));
  EXPECT_EQ(popup->CurrentRow(), 1);
  EXPECT_EQ(popup->CurrentColumn(), 3);
  EXPECT_EQ(popup->GetChosenColour(), CColourPopup::TableColour(11));
  // A button release at (-40, -40) lies outside the popup. It cancels: one SELENDCANCEL, no
  // SELENDOK, and the picker keeps red.
  popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-40, -40));
  real_input::PumpFor(20);
  EXPECT_EQ(picker.GetPopupWindow(), nullptr);
  EXPECT_EQ(picker.GetColour(), kRed);
  EXPECT_EQ(host.Count(WM_CPN_SELENDCANCEL), 1);
  EXPECT_EQ(host.Count(WM_CPN_SELENDOK), 0);

  popup = Open();
  ASSERT_NE(popup, nullptr);
  const RECT green = popup->CellRect(1, 3);
  popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(green.left + 4, green.top + 4));
  // A release inside the hovered cell ends with that cell's colour as the picker's new colour.
  popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(green.left + 4, green.top + 4));
  real_input::PumpFor(20);
  EXPECT_EQ(picker.GetColour(), CColourPopup::TableColour(11)) << "a click inside takes the cell";
}

namespace {
// Closes the colour dialog with Cancel from inside its modal loop. The test
// host is a dialog too, shown on this thread; the colour dialog is the one
// with an owner (the popup's). Until it is up, the timer goes on waiting.
void CALLBACK CancelColourDialog(HWND, UINT, UINT_PTR id, DWORD) {
  // The dialog class "#32770" matches both the host and the colour dialog. Only the colour dialog
  // has an owner. Returning FALSE stops the enumeration at the first match.
  struct Finder {
    static BOOL CALLBACK Each(HWND w, LPARAM lp) {
      char cls[32] = {};
      ::GetClassNameA(w, cls, sizeof(cls));
      if (lstrcmpA(cls, "#32770") == 0 && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) != nullptr) {
        *reinterpret_cast<HWND*>(lp) = w;
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &Finder::Each, reinterpret_cast<LPARAM>(&dialog));
  // The colour dialog is not up yet, so the timer is kept and fires again.
  if (dialog == nullptr) return;
  ::KillTimer(nullptr, id);
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}
}  // namespace

// Down then up lands on the more box, and Enter there opens the colour dialog. Cancelling that
// dialog ends the popup with SELENDOK carrying the initial red, not with a cancel.
TEST_F(ColourPickerTest, CancelledColourDialogGivesTheInitialColourAsASelection) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Key(popup, VK_DOWN);
  Key(popup, VK_UP);
  ASSERT_EQ(popup->CurrentRow(), CColourPopup::kMoreBox);
  // The timer runs at its shortest, so it fires while the popup is still
  // closing and before the colour dialog is up, as on a loaded machine.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CancelColourDialog);
  // The key is sent, so the call returns only after the colour dialog's modal loop has ended. By
  // then the callback has normally stopped its timer already.
  Key(popup, VK_RETURN);
  ::KillTimer(nullptr, timer);
  real_input::PumpFor(20);
  EXPECT_EQ(picker.GetPopupWindow(), nullptr);
  EXPECT_EQ(picker.GetColour(), kRed);
  ASSERT_EQ(host.Count(WM_CPN_SELENDOK), 1);
  EXPECT_EQ(host.Count(WM_CPN_SELENDCANCEL), 0);
  for (const CWidgetTestHost::Record& r : host.records) {
    if (r.msg == WM_CPN_SELENDOK) {
      EXPECT_EQ(r.wp, kRed);
    }
  }
}

// The cell of the initial colour is drawn in the 3D light colour. The test needs that colour to
// differ from the face colour, or the count would mean nothing. Each cell is shrunk by one pixel
// so its edges are not counted.
TEST_F(ColourPickerTest, InitialColourOutsideTheTableSinksNoCell) {
  const COLORREF light = ::GetSysColor(COLOR_3DLIGHT);
  ASSERT_NE(light, ::GetSysColor(COLOR_3DFACE));
  auto lightCells = [&](CColourPopup* popup) {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(popup->m_hWnd));
    int cells = 0;
    for (int i = 0; i < CColourPopup::kColours; ++i) {
      RECT rc = popup->CellRect(i / CColourPopup::kColumns, i % CColourPopup::kColumns);
      ::InflateRect(&rc, -1, -1);
      if (capture.CountColor(rc, light) > 0) ++cells;
    }
    return cells;
  };
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(lightCells(popup), 1) << "the initial colour's cell";
  Key(popup, VK_ESCAPE);
  // A colour that is not in the table starts the popup at the more box, and no cell is drawn
  // light.
  picker.SetColour(RGB(10, 20, 30));
  popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->InitialRow(), CColourPopup::kMoreBox);
  EXPECT_EQ(lightCells(popup), 0);
  Key(popup, VK_ESCAPE);
  EXPECT_EQ(picker.GetColour(), RGB(10, 20, 30));
}

// In mode 1 the data exchange reads and writes the text colour, while the picker's main colour
// stays red. The popup opens at the text colour's cell, row 0 column 5. One step right and Enter
// store black as the text colour, which the saving exchange then reads back.
TEST_F(ColourPickerTest, TextModeAndDataExchange) {
  picker.SetMode(1);
  COLORREF value = RGB(0, 0, 139);
  DDX_ColourPicker(false, host.m_hWnd, kPickerId, value);
  EXPECT_EQ(picker.GetTextColour(), RGB(0, 0, 139));
  EXPECT_EQ(picker.GetColour(), kRed);
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->InitialRow(), 0) << "the popup starts from the text colour";
  EXPECT_EQ(popup->InitialColumn(), 5);
  Key(popup, VK_RIGHT);
  Key(popup, VK_RETURN);
  COLORREF saved = 0;
  DDX_ColourPicker(true, host.m_hWnd, kPickerId, saved);
  EXPECT_EQ(saved, kBlack);
  EXPECT_EQ(picker.GetColour(), kRed);
}

// The popup's tip window holds one tool per colour cell, with the cell's index as the tool id.
// Tool 36 names its colour, including the trailing space.
TEST_F(ColourPickerTest, TooltipsNameTheColours) {
  CColourPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetToolTipWindow(), nullptr);
  EXPECT_EQ(::SendMessageA(popup->GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), CColourPopup::kColours);
  char text[80] = {};
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.hwnd = popup->m_hWnd;
  ti.uId = 36;
  ti.lpszText = text;
  ::SendMessageA(popup->GetToolTipWindow(), TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(text, "Pale green ");
  Key(popup, VK_ESCAPE);
}

// A picker made from a plain BUTTON window is rendered 1000 times with a changing red value. It
// then opens and closes its popup 20 times, rendering each popup 50 times. The live GDI count must
// come back to where it started.
TEST_F(ColourPickerTest, NoGdiObjectLeftBehind) {
  const long before = GetLiveGdiObjectCount();
  {
    CColourPicker second;
    HWND hwnd = ::CreateWindowExA(0, "BUTTON", "x", WS_CHILD | WS_VISIBLE, 10, 40, 60, 20, host.m_hWnd,
                                  reinterpret_cast<HMENU>(401), nullptr, nullptr);
    ASSERT_TRUE(second.Subclass(hwnd));
    CWindowCapture capture;
    for (int i = 0; i < 1000; ++i) {
      second.SetColour(RGB(i % 256, 0, 0));
      ASSERT_TRUE(capture.Render(second.m_hWnd));
    }
    for (int i = 0; i < 20; ++i) {
      second.SendMessage(BM_CLICK);
      CColourPopup* popup = dynamic_cast<CColourPopup*>(CWnd::FromHandle(second.GetPopupWindow()));
      ASSERT_NE(popup, nullptr);
      for (int j = 0; j < 50; ++j) capture.Render(popup->m_hWnd);
      popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
    second.DestroyWindow();
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
}
