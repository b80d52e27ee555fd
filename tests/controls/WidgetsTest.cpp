// The small widgets: the button bar's table and layout, the cue edit's look
// (pixels), enabling a page's controls, the Warning dialog, closing open
// dialogs at exit, the drop-down button with its pane, and the long-lived
// tooltip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/buttons/ButtonBar.h"
#include "controls/edits/CueEdit.h"
#include "controls/buttons/DropDownButton.h"
#include "controls/tray/LongToolTip.h"
#include "controls/dialogs/WarningDlg.h"
#include "controls/dialogs/WindowHelpers.h"
#include "framework/GdiObjects.h"
#include "resources/resource.h"
#include "tests/controls/edits/EditTestSupport.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/controls/resources/widget_test_ids.h"
#include "tests/support/WindowCapture.h"

namespace {
// Each test builds a dialog or window from an in-memory template, attaches a library widget to it,
// drives it with sent messages, real input or pixel captures, and destroys what it created. The
// button bar tests share a fixture whose hidden placeholder static is passed to the bar's Create,
// and a menu-prepare hook that reports into two globals. The Warning test answers its modal dialog
// from a thread timer that writes what it saw into a global script. The pane classes record each
// call as a string, so the order of opening, hiding and commands can be checked.
constexpr int kPlaceholderId = 700, kCueId = 710, kOtherEditId = 711;

// Fills only the id, caption, alignment and hidden flag; every other field keeps the
// default-constructed value, and a hidden value of 0 means shown.
ButtonDefinition Def(int id, const char* caption, int align = 0, int hidden = 0) {
  ButtonDefinition d;
  d.commandId = id;
  // lstrcpynA copies at most sizeof(caption) - 1 characters and always writes a terminator, so a
  // long caption is truncated.
  lstrcpynA(d.caption, caption, sizeof(d.caption));
  d.alignment = align;
  d.hidden = hidden;
  return d;
}

// SetUp opens a 300x60 dialog holding one invisible static and creates the bar from that static's
// id.
class ButtonBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Bar", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 60);
    tmpl.AddItem("STATIC", "", kPlaceholderId, WS_CHILD, 0, 0, 300, 16);
    ASSERT_TRUE(host.Open(tmpl));
    ASSERT_TRUE(bar.Create(kPlaceholderId, host.m_hWnd));
  }
  // The static hook is cleared first so that a hook set by one test is not called while a later
  // test fills its bar.
  void TearDown() override {
    CButtonBar::SetMenuPrepareHook(nullptr);
    bar.DestroyWindow();
    host.DestroyWindow();
  }
  // Changes only the width; the height is fixed at 24 and the position and z-order are kept, so
  // any change in the layout comes from the width alone.
  void SetWidth(int cx) { ::SetWindowPos(bar.m_hWnd, nullptr, 0, 0, cx, 24, SWP_NOZORDER | SWP_NOMOVE); }
  // GetWindowRect gives screen coordinates; mapping both corners into the bar makes the lefts and
  // rights comparable with the bar's own edges, e.g. 2 for the first button.
  RECT ButtonRect(int id) {
    RECT rc = {};
    ::GetWindowRect(bar.GetButton(id)->m_hWnd, &rc);
    ::MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  CWidgetTestHost host;
  CButtonBar bar;
};

// The hook lambda captures nothing, so it reports the menu and id it was given through these
// globals.
CTWMenu* g_preparedMenu = nullptr;
UINT g_preparedId = 0;
}  // namespace

// 25 definitions plus a terminating default definition; only the first 20 may be kept, so 1019
// sits at index 19 and 1020 is not found.
TEST_F(ButtonBarTest, TableIsCutAtTwentyAndTextsAreCopiedBounded) {
  std::vector<ButtonDefinition> table;
  for (int i = 0; i < 25; ++i) table.push_back(Def(1000 + i, "B"));
  // The first caption and tooltip buffers are filled with no terminator; the caption must come
  // back as 63 'A's.
  std::memset(table[0].caption, 'A', sizeof(table[0].caption));
  std::memset(table[0].tooltip, 'T', sizeof(table[0].tooltip));
  // SetButtons takes no count, so this empty definition ends the table.
  table.push_back(ButtonDefinition());
  bar.SetButtons(table.data());
  EXPECT_EQ(bar.GetButtonCount(), 20);
  EXPECT_EQ(bar.FindButton(1019), 19);
  EXPECT_EQ(bar.FindButton(1020), -1);
  // A width of 3000 leaves room for every button, so the first one is shown with its caption as
  // its window text.
  SetWidth(3000);
  bar.ShowDefaultButtons();
  // The buffer is larger than 63 characters, so any truncation seen is the bar's and not
  // GetWindowTextA's.
  char caption[128] = {};
  ::GetWindowTextA(bar.GetButton(1000)->m_hWnd, caption, sizeof(caption));
  EXPECT_EQ(std::string(caption), std::string(63, 'A'));
}

// The display order ends in -1, and ReplaceButton returns 1 only when the old id was shown.
TEST_F(ButtonBarTest, ReplaceAnswersWhetherTheOldIdWasShown) {
  ButtonDefinition table[] = {Def(1001, "Hidden", 0, 1), Def(1002, "Two"), Def(1003, "Three"),
                              ButtonDefinition()};
  bar.SetButtons(table);
  bar.ShowDefaultButtons();
  EXPECT_EQ(bar.GetDisplayOrder()[0], 1002);
  EXPECT_EQ(bar.GetDisplayOrder()[1], 1003);
  EXPECT_EQ(bar.GetDisplayOrder()[2], -1);
  EXPECT_EQ(bar.GetButton(1001), nullptr) << "a hidden definition makes no button";
  // 1001 is not displayed, so nothing is replaced, 0 is returned and the order keeps 1002 first.
  EXPECT_EQ(bar.ReplaceButton(1001, 1003), 0);
  EXPECT_EQ(bar.GetDisplayOrder()[0], 1002);
  // 1002 is shown, so 1001 takes its slot even though its definition is hidden.
  EXPECT_EQ(bar.ReplaceButton(1002, 1001), 1);
  EXPECT_EQ(bar.GetDisplayOrder()[0], 1001);
}

// The left buttons start at x = 2 and are kGap apart; the right-aligned one ends at the bar's
// right edge.
TEST_F(ButtonBarTest, LayoutPlacesLeftAndRightButtonsAndHidesAnOverlappingRightOne) {
  ButtonDefinition table[] = {Def(1001, "First"), Def(1002, "Second"),
                              Def(1003, "Right", CButtonBar::kAlignRight), ButtonDefinition()};
  table[1].iconId = IDI_TEST_RED;
  bar.SetButtons(table);
  SetWidth(400);
  bar.ShowDefaultButtons();
  const RECT first = ButtonRect(1001), second = ButtonRect(1002), right = ButtonRect(1003);
  EXPECT_EQ(first.left, 2);
  EXPECT_EQ(second.left, first.right + CButtonBar::kGap);
  HDC dc = ::GetDC(bar.m_hWnd);
  // The text is measured in the dialog's font, the one the button widths are expected to be
  // computed in.
  HFONT font = reinterpret_cast<HFONT>(host.SendMessage(WM_GETFONT));
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE text = {};
  ::GetTextExtentPoint32A(dc, "Second", 6, &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(bar.m_hWnd, dc);
  // The width is 1 + kGap + the text width, plus 16 for the icon and 4 more; with text.cx = 40 it
  // must be 61 + kGap.
  EXPECT_EQ(second.right - second.left, 1 + CButtonBar::kGap + text.cx + 16 + 4)
      << "the icon widens the button";
  EXPECT_EQ(right.right, 400);
  EXPECT_TRUE(::IsWindowVisible(bar.GetButton(1003)->m_hWnd));
  EXPECT_TRUE(::IsWindowEnabled(bar.GetButton(1003)->m_hWnd));
  // With 20 px left after the second button the right button would overlap it, so it is hidden and
  // disabled while the left ones stay.
  SetWidth(second.right + 20);
  EXPECT_FALSE(::IsWindowVisible(bar.GetButton(1003)->m_hWnd)) << "it would overlap the left buttons";
  EXPECT_FALSE(::IsWindowEnabled(bar.GetButton(1003)->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(bar.GetButton(1002)->m_hWnd));
}

// The hook is installed before the buttons are made; by the time ShowDefaultButtons returns, it
// must have been called with the menu id and a menu that has a handle.
TEST_F(ButtonBarTest, CommandsGoOnToTheParentAndMenusAreMadeWithTheHook) {
  g_preparedMenu = nullptr;
  g_preparedId = 0;
  CButtonBar::SetMenuPrepareHook([](CTWMenu* menu, UINT id) {
    g_preparedMenu = menu;
    g_preparedId = id;
  });
  ButtonDefinition table[] = {Def(1001, "Go"), Def(1002, "Menu"), ButtonDefinition()};
  table[1].menuId = IDR_TEST_DROPMENU;
  bar.SetButtons(table);
  SetWidth(300);
  bar.ShowDefaultButtons();
  EXPECT_EQ(g_preparedId, static_cast<UINT>(IDR_TEST_DROPMENU));
  ASSERT_NE(g_preparedMenu, nullptr);
  EXPECT_NE(g_preparedMenu->GetSafeHmenu(), nullptr);
  EXPECT_TRUE(bar.GetButton(1002)->HasMenu());
  // The bar passes the click on to its parent; the 50 ms pump lets the notification reach the host
  // before CountCommand counts it.
  bar.GetButton(1001)->SendMessage(BM_CLICK);
  real_input::PumpFor(50);
  EXPECT_EQ(host.CountCommand(1001, BN_CLICKED), 1);
  // A check value of -1 toggles the check: 0 becomes 1 and then 0 again.
  bar.SetButtonCheck(1001, -1);
  EXPECT_EQ(bar.GetButton(1001)->GetCheck(), 1);
  bar.SetButtonCheck(1001, -1);
  EXPECT_EQ(bar.GetButton(1001)->GetCheck(), 0);
  bar.EnableButton(1001, FALSE);
  EXPECT_FALSE(::IsWindowEnabled(bar.GetButton(1001)->m_hWnd));
}

namespace {
// SetUp adds a second edit so the focus can be moved off the cue edit; Pixels renders the cue edit
// and counts one colour over the whole capture.
class CueEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    CDialogTemplate tmpl("Cue", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 60);
    tmpl.AddItem("EDIT", "", kCueId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10,
                 150, 14);
    tmpl.AddItem("EDIT", "", kOtherEditId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 30, 150, 14);
    ASSERT_TRUE(host.Open(tmpl));
    ASSERT_TRUE(cue.Subclass(host.GetDlgItem(kCueId)));
  }
  void TearDown() override { host.DestroyWindow(); }
  int Pixels(COLORREF colour) {
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(cue.m_hWnd));
    return capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, colour);
  }

  CWidgetTestHost host;
  CCueEdit cue;
};
}  // namespace

TEST_F(CueEditTest, CueIsGreyWhenEmptyAndUnfocusedAndNeverWhileFocused) {
  // The template does not ask for WS_CLIPSIBLINGS, so the test expects it to be present once the
  // edit is subclassed.
  EXPECT_TRUE(::GetWindowLongA(cue.m_hWnd, GWL_STYLE) & WS_CLIPSIBLINGS);
  real_input::FocusWindow(host.GetDlgItem(kOtherEditId));
  // Empty and unfocused: more than 10 pixels in the cue colour show that the cue is drawn.
  EXPECT_GT(Pixels(CCueEdit::kCueColour), 10);
  real_input::FocusWindow(cue.m_hWnd);
  EXPECT_TRUE(cue.HasFocusMark());
  EXPECT_EQ(Pixels(CCueEdit::kCueColour), 0);
  // Types into the focused cue edit with real key presses.
  edit_test::Type("123");
  EXPECT_EQ(Pixels(CCueEdit::kCueColour), 0);
  EXPECT_GT(Pixels(RGB(0, 0, 0)), 5) << "typed text in black";
  real_input::FocusWindow(host.GetDlgItem(kOtherEditId));
  EXPECT_FALSE(cue.HasFocusMark());
  EXPECT_EQ(Pixels(CCueEdit::kCueColour), 0) << "a text hides the cue";
  // Emptying the text while the edit is unfocused brings the cue back.
  cue.SetText("");
  EXPECT_GT(Pixels(CCueEdit::kCueColour), 10);
}

TEST_F(CueEditTest, ATextIsDrawnByTheEditItselfWithItsScrollAndSelection) {
  // A long address: the edit scrolls to its caret and highlights a
  // selection, as any edit; the box never paints the text over it.
  const char kAddress[] = "https://www.ebay.com/itm/Ships-wheel-clock-brass-and-oak-nautical/220000000777";
  real_input::FocusWindow(cue.m_hWnd);
  cue.SetText(kAddress);
  // end is both the caret position after the last character and the selection end used below.
  const int end = lstrlenA(kAddress);
  CWindowCapture atStart, atEnd;
  ::SendMessageA(cue.m_hWnd, EM_SETSEL, 0, 0);
  ::SendMessageA(cue.m_hWnd, EM_SCROLLCARET, 0, 0);
  ASSERT_TRUE(atStart.Render(cue.m_hWnd));
  ::SendMessageA(cue.m_hWnd, EM_SETSEL, end, end);
  ::SendMessageA(cue.m_hWnd, EM_SCROLLCARET, 0, 0);
  ASSERT_TRUE(atEnd.Render(cue.m_hWnd));
  // Counts the pixels that differ between the caret-at-start and caret-at-end captures; more than
  // 20 show that the edit scrolled.
  int differing = 0;
  for (int y = 0; y < atStart.Height(); ++y)
    for (int x = 0; x < atStart.Width(); ++x)
      if (atStart.Pixel(x, y) != atEnd.Pixel(x, y)) ++differing;
  EXPECT_GT(differing, 20) << "the caret at the end shows the address's end";
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  // With the caret at the end and nothing selected, there are no highlight-coloured pixels;
  // selecting 0 to -1 then selects the whole text.
  EXPECT_EQ(Pixels(highlight), 0);
  ::SendMessageA(cue.m_hWnd, EM_SETSEL, 0, -1);
  EXPECT_GT(Pixels(highlight), 50) << "the selection is highlighted";
  // Without the focus, a text is still the edit's own.
  real_input::FocusWindow(host.GetDlgItem(kOtherEditId));
  EXPECT_EQ(Pixels(CCueEdit::kCueColour), 0);
  EXPECT_GT(Pixels(RGB(0, 0, 0)), 5);
}

// Disabling the page leaves statics and list views enabled and keeps the edit enabled but
// read-only, while buttons are disabled; enabling undoes both.
TEST(WindowHelpers, EnableChildControlsMakesEditsReadOnlyAndLeavesStaticsAndListsAlone) {
  CWidgetTestHost host;
  CDialogTemplate tmpl("Page", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100);
  tmpl.AddItem("STATIC", "Label", 801, WS_CHILD | WS_VISIBLE, 5, 5, 50, 10);
  tmpl.AddItem("SysListView32", "", 802, WS_CHILD | WS_VISIBLE | LVS_REPORT, 5, 20, 80, 40);
  tmpl.AddItem("EDIT", "text", 803, WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 5, 60, 14);
  tmpl.AddItem("BUTTON", "Push", 804, WS_CHILD | WS_VISIBLE, 100, 30, 50, 14);
  ASSERT_TRUE(host.Open(tmpl));
  EnableChildControls(host.m_hWnd, FALSE);
  EXPECT_TRUE(::IsWindowEnabled(host.GetDlgItem(801)));
  EXPECT_TRUE(::IsWindowEnabled(host.GetDlgItem(802)));
  EXPECT_TRUE(::IsWindowEnabled(host.GetDlgItem(803)));
  EXPECT_TRUE(::GetWindowLongA(host.GetDlgItem(803), GWL_STYLE) & ES_READONLY);
  EXPECT_FALSE(::IsWindowEnabled(host.GetDlgItem(804)));
  EnableChildControls(host.m_hWnd, TRUE);
  EXPECT_FALSE(::GetWindowLongA(host.GetDlgItem(803), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(::IsWindowEnabled(host.GetDlgItem(804)));
  // EnableAndShow switches visibility and enabled state together.
  EnableAndShow(host.GetDlgItem(804), FALSE);
  EXPECT_FALSE(::IsWindowVisible(host.GetDlgItem(804)));
  EXPECT_FALSE(::IsWindowEnabled(host.GetDlgItem(804)));
  EnableAndShow(host.GetDlgItem(804), TRUE);
  EXPECT_TRUE(::IsWindowVisible(host.GetDlgItem(804)));
  EXPECT_TRUE(::IsWindowEnabled(host.GetDlgItem(804)));
  // HasPopupStyle is true for the WS_POPUP dialog and false for a child control.
  EXPECT_TRUE(HasPopupStyle(host.m_hWnd));
  EXPECT_FALSE(HasPopupStyle(host.GetDlgItem(801)));
  host.DestroyWindow();
}

namespace {
// check and answer tell the timer how to reply; boxVisible, boxEnabled and text hold what it saw
// in the dialog.
struct WarningScript {
  bool check = false;
  int answer = IDYES;
  bool boxVisible = true;
  bool boxEnabled = true;
  std::string text;
};
WarningScript g_warning;

// Runs on the thread timer inside the modal loop; until a visible "Warning" window of the standard
// dialog class exists it returns, and it kills itself before answering so that the dialog is
// answered once.
void CALLBACK AnswerWarning(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA("#32770", "Warning");
  if (dialog == nullptr || !::IsWindowVisible(dialog)) return;
  ::KillTimer(nullptr, id);
  HWND box = ::GetDlgItem(dialog, IDC_WARNING_NOSHOW);
  g_warning.boxVisible = ::IsWindowVisible(box) != FALSE;
  g_warning.boxEnabled = ::IsWindowEnabled(box) != FALSE;
  char text[256] = {};
  ::GetDlgItemTextA(dialog, IDC_WARNING_TEXT, text, sizeof(text));
  g_warning.text = text;
  if (g_warning.check) ::CheckDlgButton(dialog, IDC_WARNING_NOSHOW, BST_CHECKED);
  ::PostMessageA(dialog, WM_COMMAND, g_warning.answer, 0);
}

// DoModal blocks, so the answering timer is set first; with a null window and id 0 the system
// picks the id returned here.
INT_PTR RunWarning(int* flag) {
  CWarningDlg dialog("Delete the selected auctions?", flag, nullptr);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &AnswerWarning);
  INT_PTR result = dialog.DoModal();
  ::KillTimer(nullptr, timer);
  return result;
}
}  // namespace

// Without a flag pointer the box is hidden and disabled, and Yes is returned as it was posted.
TEST(WarningDlg, WithoutAFlagTheBoxIsHiddenAndYesStoresTheNegatedCheck) {
  g_warning = WarningScript();
  EXPECT_EQ(RunWarning(nullptr), IDYES);
  EXPECT_FALSE(g_warning.boxVisible);
  EXPECT_FALSE(g_warning.boxEnabled);
  EXPECT_EQ(g_warning.text, "Delete the selected auctions?");

  // On Yes the flag becomes the negation of the box: checked gives 0, unchecked gives 1; on No a
  // flag of 1 stays 1.
  struct Case {
    bool check;
    int answer;
    int flagBefore, flagAfter;
    INT_PTR result;
  } cases[] = {
      {true, IDYES, 1, 0, IDYES},
      {false, IDYES, 0, 1, IDYES},
      {true, IDNO, 1, 1, IDNO},
  };
  for (const Case& c : cases) {
    g_warning = WarningScript();
    g_warning.check = c.check;
    g_warning.answer = c.answer;
    int flag = c.flagBefore;
    EXPECT_EQ(RunWarning(&flag), c.result);
    EXPECT_TRUE(g_warning.boxVisible);
    EXPECT_EQ(flag, c.flagAfter);
  }
}

namespace {
// A modeless dialog that counts its IDCANCEL commands and closes on them
// unless told to stay.
class CCancelCounter : public CDialog {
public:
  // Counts every IDCANCEL, including those of a dialog that stays open.
  int cancels = 0;
  bool stays = false;
  CDialogTemplate tmpl;
  CCancelCounter(const char* title, DWORD style, bool stay) : stays(stay), tmpl(title, style, 0, 0, 80, 40) {}
  bool Open(HWND parent) {
    SetTemplate(tmpl.Get());
    return Create(0, parent);
  }

protected:
  // Commands other than IDCANCEL return false; a dialog that stays still counts the cancel.
  bool OnCommand(WORD id, WORD, HWND) override {
    if (id != IDCANCEL) return false;
    ++cancels;
    if (!stays) ::DestroyWindow(m_hWnd);
    return true;
  }
};
}  // namespace

// Five dialogs hang off the main window: a child and two popups that close, and a popup and a
// child that stay open.
TEST(WindowHelpers, CloseOpenDialogsClosesWhatItCanAndEndsWithOneThatStays) {
  CWnd main;
  CWnd::CreateArgs args;
  args.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  args.x = args.y = 10;
  args.cx = 400;
  args.cy = 300;
  ASSERT_TRUE(main.Create(args));
  CCancelCounter child("Pane", WS_CHILD | WS_BORDER | WS_VISIBLE, false);
  CCancelCounter first("First", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, false);
  CCancelCounter second("Second", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, false);
  CCancelCounter stubborn("Stays", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, true);
  CCancelCounter stubbornChild("Stays too", WS_CHILD | WS_BORDER | WS_VISIBLE, true);
  ASSERT_TRUE(child.Open(main.m_hWnd));
  ASSERT_TRUE(first.Open(main.m_hWnd));
  ASSERT_TRUE(second.Open(main.m_hWnd));
  ASSERT_TRUE(stubborn.Open(main.m_hWnd));
  ASSERT_TRUE(stubbornChild.Open(main.m_hWnd));
  // The test expects each dialog to get exactly one IDCANCEL, those that stay open included.
  CloseOpenDialogs(main.m_hWnd);
  EXPECT_FALSE(child.IsWindow());
  EXPECT_FALSE(first.IsWindow());
  EXPECT_FALSE(second.IsWindow());
  EXPECT_EQ(first.cancels, 1);
  EXPECT_EQ(second.cancels, 1);
  EXPECT_TRUE(stubborn.IsWindow());
  EXPECT_EQ(stubborn.cancels, 1) << "each window is asked once";
  EXPECT_EQ(stubbornChild.cancels, 1);
  EXPECT_TRUE(main.IsWindow()) << "the window itself is not cancelled";
  // The dialogs that refused to close are destroyed by the test before the main window.
  stubborn.DestroyWindow();
  stubbornChild.DestroyWindow();
  main.DestroyWindow();
}

namespace {
// Records "show n", "at l,t,r,b" and "command id" strings in the order the pane receives them.
class CRecordingPane : public CPaneDlg {
public:
  std::vector<std::string> calls;
  CDialogTemplate tmpl{"Pane", WS_POPUP | WS_BORDER, 0, 0, 80, 60};
  // After the base CreatePane, whose result is ignored, the pane creates its own modeless dialog
  // with the owner's window as parent; the return value is that of Create.
  bool CreatePane(CWnd* owner, DWORD flags) override {
    CPaneDlg::CreatePane(owner, flags);
    SetTemplate(tmpl.Get());
    return Create(0, owner->m_hWnd);
  }
  void ShowPane(int show) override {
    calls.push_back("show " + std::to_string(show));
    ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
  void ShowPaneAt(int left, int top, int right, int bottom) override {
    calls.push_back("at " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) +
                    "," + std::to_string(bottom));
    // SW_SHOWNOACTIVATE shows the pane without taking activation away from the dialog.
    ShowWindow(SW_SHOWNOACTIVATE);
  }

protected:
  bool OnCommand(WORD id, WORD, HWND) override {
    calls.push_back("command " + std::to_string(id));
    return true;
  }
};
}  // namespace

// Clicks at x = 60 fall on the pane part and clicks at x = 5 inside the 20-px split part; the
// tooltip is expected to hold one tool per part.
TEST(DropDownButton, OpensAndClosesItsPaneAndSendsTheSplitCommand) {
  CWidgetTestHost host;
  CDialogTemplate tmpl("Drop", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 60);
  tmpl.AddItem("BUTTON", "Views", 900, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 14);
  ASSERT_TRUE(host.Open(tmpl));
  CDropDownButton button;
  ASSERT_TRUE(button.Subclass(host.GetDlgItem(900)));
  CRecordingPane pane;
  button.AttachPane(&pane, 0);
  ASSERT_TRUE(pane.IsWindow());
  EXPECT_EQ(pane.GetOwnerWindow(), button.m_hWnd);
  button.SetSplitPart(20, 1234, "Left part");
  button.SetToolTipText("Views");
  EXPECT_EQ(::SendMessageA(button.GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 2);
  RECT rc = {};
  button.GetWindowRect(&rc);
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  ASSERT_EQ(pane.calls.size(), 1u);
  // The pane is opened at the button's screen rectangle, taken before the click.
  EXPECT_EQ(pane.calls[0], "at " + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," +
                               std::to_string(rc.right) + "," + std::to_string(rc.bottom));
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  ASSERT_EQ(pane.calls.size(), 2u);
  // A second press on the pane part hides the open pane instead of opening it again.
  EXPECT_EQ(pane.calls[1], "show 0");
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(pane.calls.size(), 3u);
  // The split part's command, 1234, reaches the pane.
  EXPECT_EQ(pane.calls[2], "command 1234");
  button.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(60, 5));
  ASSERT_EQ(pane.calls.size(), 4u);
  // A right-button release on the pane part sends the pane-menu command to the pane.
  EXPECT_EQ(pane.calls[3], "command " + std::to_string(CDropDownButton::kPaneMenuCommand));
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(button.m_hWnd));
  // Grey separator pixels are expected both kSeparatorOffset from the right edge and at x = 20,
  // where the split part ends.
  EXPECT_EQ(capture.Pixel(capture.Width() - CDropDownButton::kSeparatorOffset, capture.Height() / 2),
            RGB(0xB2, 0xB2, 0xB2));
  EXPECT_EQ(capture.Pixel(20, capture.Height() / 2), RGB(0xB2, 0xB2, 0xB2)) << "the split separator";
  pane.DestroyWindow();
  host.DestroyWindow();
}

TEST(LongToolTip, WrapsAtThreeHundredAndStaysAMinute) {
  CWidgetTestHost host;
  CDialogTemplate tmpl("Tip", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 40);
  ASSERT_TRUE(host.Open(tmpl));
  CLongToolTip tip;
  ASSERT_TRUE(tip.Create(host.m_hWnd, 0));
  // The tip wraps at 300 px and its auto-pop delay is 60000 ms, one minute.
  EXPECT_EQ(tip.SendMessage(TTM_GETMAXTIPWIDTH), 300);
  EXPECT_EQ(tip.SendMessage(TTM_GETDELAYTIME, TTDT_AUTOPOP), 60000);
  tip.DestroyWindow();
  host.DestroyWindow();
}

TEST(Widgets, NoGdiObjectLeftBehind) {
  // Every widget is created and destroyed inside the block below, so their destructors have run
  // before the second count.
  const long before = GetLiveGdiObjectCount();
  {
    CWidgetTestHost host;
    CDialogTemplate tmpl("Widgets", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 80);
    tmpl.AddItem("STATIC", "", kPlaceholderId, WS_CHILD, 0, 0, 300, 16);
    tmpl.AddItem("EDIT", "", kCueId, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 30, 150, 14);
    tmpl.AddItem("BUTTON", "Views", 900, WS_CHILD | WS_VISIBLE, 10, 50, 80, 14);
    ASSERT_TRUE(host.Open(tmpl));
    CButtonBar bar;
    ASSERT_TRUE(bar.Create(kPlaceholderId, host.m_hWnd));
    ButtonDefinition table[] = {Def(1001, "First"), Def(1002, "Right", CButtonBar::kAlignRight),
                                ButtonDefinition()};
    table[0].iconId = IDI_TEST_RED;
    bar.SetButtons(table);
    bar.ShowDefaultButtons();
    CCueEdit cue;
    ASSERT_TRUE(cue.Subclass(host.GetDlgItem(kCueId)));
    CDropDownButton drop;
    ASSERT_TRUE(drop.Subclass(host.GetDlgItem(900)));
    CWindowCapture capture;
    // 1000 renders of each widget make even a small per-paint leak show; Relayout runs when i is
    // 0, 100, ..., 900, ten times in all.
    for (int i = 0; i < 1000; ++i) {
      ASSERT_TRUE(capture.Render(bar.GetButton(1001)->m_hWnd));
      ASSERT_TRUE(capture.Render(bar.m_hWnd));
      ASSERT_TRUE(capture.Render(cue.m_hWnd));
      ASSERT_TRUE(capture.Render(drop.m_hWnd));
      if (i % 100 == 0) bar.Relayout();
    }
    bar.DestroyWindow();
    host.DestroyWindow();
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
}

namespace {
// A pane that closes when it loses the focus, as the views pane does.
class CFocusPane : public CRecordingPane {
public:
  // Taking the focus after the base records "at" lets a later focus loss close the pane.
  void ShowPaneAt(int left, int top, int right, int bottom) override {
    CRecordingPane::ShowPaneAt(left, top, right, bottom);
    ::SetFocus(m_hWnd);
  }

protected:
  // Only a visible pane records "lost focus" and hides; the message is always passed on to the
  // base.
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_KILLFOCUS && IsWindowVisible()) {
      calls.push_back("lost focus");
      ShowWindow(SW_HIDE);
    }
    return CRecordingPane::OnMessage(msg, wp, lp, result);
  }
};
}  // namespace

// The press that closes a pane takes the focus from it first; the pane must
// then stay closed rather than open again for the same press.
TEST(DropDownButton, ASecondPressClosesAPaneThatClosesOnFocusLoss) {
  CWidgetTestHost host;
  CDialogTemplate tmpl("Drop", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 60);
  tmpl.AddItem("BUTTON", "Views", 900, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 14);
  ASSERT_TRUE(host.Open(tmpl));
  CDropDownButton button;
  ASSERT_TRUE(button.Subclass(host.GetDlgItem(900)));
  CFocusPane pane;
  button.AttachPane(&pane, 0);
  // The first press opens the pane, and ShowPaneAt gives it the focus.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  ASSERT_TRUE(pane.IsWindowVisible());
  ASSERT_EQ(::GetFocus(), pane.m_hWnd);
  // This press takes the focus from the pane, which hides itself; the button must not then treat
  // the pane as closed and open it again.
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
  button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  EXPECT_FALSE(pane.IsWindowVisible());
  int opened = 0;
  // Counts calls starting with "at ": rfind at position 0 matches only a prefix.
  for (const std::string& call : pane.calls) opened += call.rfind("at ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(opened, 1) << "opened once only";
  pane.DestroyWindow();
  host.DestroyWindow();
}
