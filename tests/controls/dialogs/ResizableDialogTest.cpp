// Resizable dialogs, pages and sheets as real windows: anchored controls
// after resizes by messages, the minimum size, the grip, the placement kept
// in the registry profile, the child sheet at its placeholder, and the
// dialog helpers (closing, fonts, enabling groups, panes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/dialogs/BaseDialog.h"
#include "controls/dialogs/PaneDlg.h"
#include "controls/dialogs/ResizablePage.h"
#include "controls/dialogs/ResizableSheet.h"
#include "controls/dialogs/WindowHelpers.h"
#include "framework/App.h"
#include "framework/DialogTemplate.h"
#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace {
// Control ids shared by the dialog, page and sheet templates. kPlaceholder marks where the child
// sheet is placed.
enum { kFixed = 101, kGrow = 102, kCorner = 103, kCentre = 104, kList = 105, kPlaceholder = 106 };

// A 200x120 dialog-unit dialog with five children covering the anchoring cases. The visibility
// flag lets the placement tests start hidden and check whether loading a placement shows the
// dialog.
CDialogTemplate MakeTemplate(bool visible = true) {
  CDialogTemplate t("Resizable", WS_POPUP | WS_CAPTION | WS_SYSMENU | (visible ? WS_VISIBLE : 0), 20, 20, 200,
                    120);
  t.AddItem("STATIC", "Fixed", kFixed, WS_VISIBLE | SS_LEFT, 5, 5, 40, 10);
  t.AddItem("EDIT", "", kGrow, WS_VISIBLE | WS_BORDER, 5, 20, 100, 60);
  t.AddItem("BUTTON", "OK", kCorner, WS_VISIBLE | BS_PUSHBUTTON, 150, 100, 40, 14);
  t.AddItem("BUTTON", "Mid", kCentre, WS_VISIBLE | BS_PUSHBUTTON, 80, 5, 40, 12);
  t.AddItem("LISTBOX", "", kList, WS_VISIBLE | WS_BORDER, 120, 20, 60, 40);
  return t;
}

// The test dialog records how it was closed and, when section is set, loads a saved placement with
// the given show command.
class TestDialog : public CBaseDialog {
public:
  CDialogTemplate tmpl;
  int closedWith = -1;
  const char* section = nullptr;
  int showCommand = -1;
  // tmpl is initialised in the initialiser list, before the constructor body passes tmpl.Get() on.
  // The template lives as long as the dialog.
  explicit TestDialog(bool visible = true) : tmpl(MakeTemplate(visible)) { SetTemplate(tmpl.Get()); }

protected:
  // Fixed keeps its place; grow stretches with the bottom-right corner; corner moves with it;
  // centre follows the horizontal middle; list follows the right edge. The placement loads after
  // the anchors are recorded, and the placement test checks that the restored size moves the
  // anchored controls.
  bool OnInitDialog() override {
    CBaseDialog::OnInitDialog();
    AddAnchor(kFixed, AnchorTopLeft, AnchorTopLeft);
    AddAnchor(kGrow, AnchorTopLeft, AnchorBottomRight);
    AddAnchor(kCorner, AnchorBottomRight);
    AddAnchor(kCentre, AnchorTopCenter);
    AddAnchor(kList, AnchorTopRight);
    if (section != nullptr) LoadPlacement(section, "Size", 0, showCommand);
    return true;
  }
  void OnCancel() override {
    closedWith = IDCANCEL;
    CBaseDialog::OnCancel();
  }
};

// Converts the child's screen rectangle into its parent's client coordinates. Both corners are
// mapped as two POINTs.
RECT ChildRect(HWND parent, int id) {
  RECT rc = {};
  ::GetWindowRect(::GetDlgItem(parent, id), &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

SIZE ClientSize(HWND hwnd) {
  RECT rc = {};
  ::GetClientRect(hwnd, &rc);
  return {rc.right, rc.bottom};
}

// Changes only the outer size, leaving the position, z-order and activation as they are.
void Resize(HWND hwnd, int cx, int cy) {
  ::SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Width(const RECT& rc) {
  return rc.right - rc.left;
}
int Height(const RECT& rc) {
  return rc.bottom - rc.top;
}

// An application object for the registry profile, with a key of its own.
struct ProfileApp {
  CWinApp app;
  ProfileApp() {
    app.SetRegistryKey("TarnwickTests", "Resizable");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnwickTests\\Resizable");
  }
  ~ProfileApp() { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnwickTests\\Resizable"); }
};
}  // namespace

TEST(ResizableDialog, AnchoredControlsFollowTheFrameByTheirAnchors) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  HWND h = dlg.m_hWnd;
  RECT fixed0 = ChildRect(h, kFixed), grow0 = ChildRect(h, kGrow), corner0 = ChildRect(h, kCorner),
       centre0 = ChildRect(h, kCentre), list0 = ChildRect(h, kList);
  SIZE c0 = ClientSize(h);
  RECT wr = {};
  dlg.GetWindowRect(&wr);

  struct Step {
    int dx, dy;
  };
  // Each step is measured from the original layout, not from the step before. For a client that
  // grows from 300 to 421 pixels wide, the centred button moves by 421*50/100 - 300*50/100 = 210 -
  // 150 = 60.
  for (Step s : {Step{120, 80}, Step{37, 11}, Step{300, 200}}) {
    Resize(h, Width(wr) + s.dx, Height(wr) + s.dy);
    SIZE c = ClientSize(h);
    // The growth is taken from the client area, since anchors follow the client, not the outer
    // frame.
    int dw = c.cx - c0.cx, dh = c.cy - c0.cy;
    ASSERT_GT(dw, 0);
    RECT fixed = ChildRect(h, kFixed), grow = ChildRect(h, kGrow), corner = ChildRect(h, kCorner),
         centre = ChildRect(h, kCentre), list = ChildRect(h, kList);
    EXPECT_TRUE(::EqualRect(&fixed, &fixed0)) << s.dx;
    EXPECT_EQ(grow.left, grow0.left);
    EXPECT_EQ(grow.top, grow0.top);
    EXPECT_EQ(grow.right, grow0.right + dw);
    EXPECT_EQ(grow.bottom, grow0.bottom + dh);
    EXPECT_EQ(corner.left, corner0.left + dw);
    EXPECT_EQ(corner.top, corner0.top + dh);
    EXPECT_EQ(Width(corner), Width(corner0));
    EXPECT_EQ(Height(corner), Height(corner0));
    // Centred: the centre moves by half the growth (integer division of each term).
    EXPECT_EQ(centre.left, centre0.left + c.cx * 50 / 100 - c0.cx * 50 / 100);
    EXPECT_EQ(Width(centre), Width(centre0));
    EXPECT_EQ(centre.top, centre0.top);
    EXPECT_EQ(list.left, list0.left + dw);
    EXPECT_EQ(list.top, list0.top);
  }
  dlg.DestroyWindow();
}

// A second anchor for the same control replaces its record. The record count stays the same, and
// fixed now moves by the full growth in both directions.
TEST(ResizableDialog, AnchoringTwiceKeepsTheLaterRecord) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  HWND h = dlg.m_hWnd;
  size_t before = dlg.Layout().Records().size();
  dlg.AddAnchor(kFixed, AnchorBottomRight);  // replaces the top-left record
  EXPECT_EQ(dlg.Layout().Records().size(), before);
  RECT fixed0 = ChildRect(h, kFixed);
  SIZE c0 = ClientSize(h);
  RECT wr = {};
  dlg.GetWindowRect(&wr);
  Resize(h, Width(wr) + 50, Height(wr) + 30);
  SIZE c = ClientSize(h);
  RECT fixed = ChildRect(h, kFixed);
  EXPECT_EQ(fixed.left, fixed0.left + c.cx - c0.cx);
  EXPECT_EQ(fixed.top, fixed0.top + c.cy - c0.cy);
  dlg.DestroyWindow();
}

// The minimum track size is the window's size at creation and is reported through
// WM_GETMINMAXINFO. A programmatic resize to 30x30 is clamped to it, and SetMinTrackSize replaces
// it.
TEST(ResizableDialog, CannotShrinkBelowItsInitialSize) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  RECT wr = {};
  dlg.GetWindowRect(&wr);
  EXPECT_EQ(dlg.GetMinTrackSize().x, Width(wr));
  EXPECT_EQ(dlg.GetMinTrackSize().y, Height(wr));
  MINMAXINFO mmi = {};
  dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, Width(wr));
  EXPECT_EQ(mmi.ptMinTrackSize.y, Height(wr));
  // A sizing frame resize passes through the minimum.
  ::SetWindowPos(dlg.m_hWnd, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
  RECT after = {};
  dlg.GetWindowRect(&after);
  EXPECT_GE(Width(after), Width(wr));
  EXPECT_GE(Height(after), Height(wr));
  POINT smaller = {50, 40};
  dlg.SetMinTrackSize(&smaller);
  dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 50);
  // The template has no WS_THICKFRAME, so the resizable dialog added the sizing frame itself.
  EXPECT_TRUE(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_THICKFRAME);
  dlg.DestroyWindow();
}

// The grip fills the client's bottom-right corner with the width of a vertical scroll bar. A point
// in it hit-tests as HTBOTTOMRIGHT; one 30 pixels up and left of it does not. The grip is drawn
// with shadow lines, not drawn while maximised, and hidden by ShowSizeGrip(FALSE).
TEST(ResizableDialog, TheGripAnswersHitTestsAndIsNotDrawnWhenMaximised) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  RECT grip = dlg.GetGripRect();
  SIZE c = ClientSize(dlg.m_hWnd);
  EXPECT_EQ(grip.right, c.cx);
  EXPECT_EQ(grip.bottom, c.cy);
  EXPECT_EQ(Width(grip), ::GetSystemMetrics(SM_CXVSCROLL));
  POINT in = {grip.left + 2, grip.top + 2};
  ::ClientToScreen(dlg.m_hWnd, &in);
  EXPECT_EQ(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(in.x, in.y)), HTBOTTOMRIGHT);
  POINT out = {grip.left - 30, grip.top - 30};
  ::ClientToScreen(dlg.m_hWnd, &out);
  EXPECT_NE(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(out.x, out.y)), HTBOTTOMRIGHT);

  // The grip's dark diagonal lines (COLOR_3DSHADOW) show in its corner.
  COLORREF shadow = ::GetSysColor(COLOR_3DSHADOW);
  CWindowCapture cap;
  ASSERT_TRUE(cap.Render(dlg.m_hWnd));
  EXPECT_GT(cap.CountColor(grip, shadow), 3);

  dlg.ShowWindow(SW_MAXIMIZE);
  real_input::PumpFor(30);
  ASSERT_TRUE(::IsZoomed(dlg.m_hWnd));
  RECT g2 = dlg.GetGripRect();
  ASSERT_TRUE(cap.Render(dlg.m_hWnd));
  EXPECT_EQ(cap.CountColor(g2, shadow), 0);
  dlg.ShowSizeGrip(FALSE);
  dlg.ShowWindow(SW_RESTORE);
  real_input::PumpFor(30);
  POINT in2 = {dlg.GetGripRect().left + 2, dlg.GetGripRect().top + 2};
  ::ClientToScreen(dlg.m_hWnd, &in2);
  EXPECT_NE(dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(in2.x, in2.y)), HTBOTTOMRIGHT);
  dlg.DestroyWindow();
}

// On destroy the dialog writes its placement under the section as six comma-separated numbers:
// left, top, right, bottom, show state and flags. A second dialog reopens at the saved size and
// left edge. A third, with show command -1, comes back maximised because the second was maximised
// when it closed.
TEST(ResizableDialog, PlacementIsSavedOnDestroyAndRestored) {
  ProfileApp profile;
  RECT saved = {};
  {
    TestDialog dlg;
    dlg.section = "Views\\Test";
    ASSERT_TRUE(dlg.Create());
    ::SetWindowPos(dlg.m_hWnd, nullptr, 111, 77, 500, 333, SWP_NOZORDER);
    dlg.GetWindowRect(&saved);
    dlg.DestroyWindow();
  }
  std::string text = profile.app.GetProfileString("Views\\Test", "Size", "");
  int l, t, r, b, show, flags;
  ASSERT_EQ(std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &l, &t, &r, &b, &show, &flags), 6) << text;
  EXPECT_EQ(r - l, 500);
  EXPECT_EQ(b - t, 333);
  EXPECT_EQ(show, SW_SHOWNORMAL);
  {
    TestDialog dlg;
    dlg.section = "Views\\Test";
    ASSERT_TRUE(dlg.Create());
    RECT now = {};
    dlg.GetWindowRect(&now);
    EXPECT_EQ(Width(now), 500);
    EXPECT_EQ(Height(now), 333);
    EXPECT_EQ(now.left, saved.left);
    // The anchored controls followed the restored size.
    RECT corner = ChildRect(dlg.m_hWnd, kCorner);
    EXPECT_GT(corner.left, ClientSize(dlg.m_hWnd).cx - 120);
    dlg.ShowWindow(SW_MAXIMIZE);
    dlg.DestroyWindow();
  }
  {
    TestDialog dlg;  // -1: the saved show state, maximised
    dlg.section = "Views\\Test";
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(::IsZoomed(dlg.m_hWnd));
    dlg.DestroyWindow();
  }
}

// Entries with fewer than six fields, an empty entry or non-numbers leave the dialog exactly at
// its template place and hidden. A six-field entry is applied. With show command -1 the dialog is
// also shown; with 0 it is placed but stays hidden.
TEST(ResizableDialog, BadPlacementEntriesLeaveOrRepairThePlace) {
  ProfileApp profile;
  RECT templ = {};
  {
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.GetWindowRect(&templ);
    dlg.DestroyWindow();
  }
  struct Case {
    const char* entry;
    int showCommand;
    bool moves;
    bool visible;
  };
  // The template makes a dialog about 306 pixels wide and none gets smaller:
  // the saved places are wider.
  for (Case c :
       {Case{"10,10,500,400,1", -1, false, true}, Case{"", -1, false, true}, Case{"a,b,c", -1, false, true},
        Case{"10,10,500,400,9,0", -1, true, true}, Case{"10,10,500,400,1,0", 0, true, false}}) {
    profile.app.WriteProfileString("Views\\Bad", "Size", c.entry);
    TestDialog dlg(false);
    dlg.section = "Views\\Bad";
    dlg.showCommand = c.showCommand;
    ASSERT_TRUE(dlg.Create());
    RECT now = {};
    dlg.GetWindowRect(&now);
    if (c.moves) {
      // The width comes from the entry: 500 - 10 = 490.
      EXPECT_EQ(Width(now), 490) << c.entry;
      EXPECT_FALSE(::IsZoomed(dlg.m_hWnd)) << c.entry;
    } else {
      EXPECT_TRUE(::EqualRect(&now, &templ)) << c.entry;
    }
    EXPECT_EQ(dlg.IsWindowVisible() != 0, c.visible && c.moves) << c.entry;
    dlg.DestroyWindow();
  }
  // A place on no monitor comes back onto the screen.
  profile.app.WriteProfileString("Views\\Bad", "Size", "-5000,-5000,-4500,-4600,1,0");
  TestDialog dlg;
  dlg.section = "Views\\Bad";
  ASSERT_TRUE(dlg.Create());
  RECT now = {};
  dlg.GetWindowRect(&now);
  EXPECT_EQ(Width(now), 500);
  EXPECT_NE(::MonitorFromRect(&now, MONITOR_DEFAULTTONULL), nullptr);
  dlg.DestroyWindow();
}

// SetFontOnChildren gives every child the same font. WM_WORKER_DONE clears a non-null worker
// handle and closes the dialog through OnCancel, so it ends as cancelled and its window is gone.
// CloseDialog(IDOK) also reaches OnCancel.
TEST(ReceiverDialog, CloseAndWorkerDoneEndAsCancelledAndFontsReachEveryChild) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  HFONT font = static_cast<HFONT>(::GetStockObject(ANSI_FIXED_FONT));
  dlg.SetFontOnChildren(font);
  for (int id : {kFixed, kGrow, kCorner, kCentre, kList})
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(dlg.GetDlgItem(id), WM_GETFONT, 0, 0)), font) << id;
  dlg.m_workerThread = reinterpret_cast<HANDLE>(1);
  dlg.SendMessage(WM_WORKER_DONE, 1, 0);
  EXPECT_EQ(dlg.m_workerThread, nullptr);
  EXPECT_EQ(dlg.closedWith, IDCANCEL);
  EXPECT_FALSE(dlg.IsWindow());

  TestDialog second;
  ASSERT_TRUE(second.Create());
  second.CloseDialog(IDOK);
  EXPECT_EQ(second.closedWith, IDCANCEL);
}

// Disabling the group makes the edit read-only instead of disabled, leaves the static and the list
// view enabled, and disables the button and the list box. Enabling removes the read-only style and
// enables the button again.
TEST(WindowHelpers, EnableChildControlsMakesEditsReadOnlyAndLeavesStaticsAndListViews) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.Create());
  HWND lv = ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, dlg.m_hWnd, nullptr,
                              nullptr, nullptr);
  EnableChildControls(dlg.m_hWnd, FALSE);
  EXPECT_TRUE(::IsWindowEnabled(dlg.GetDlgItem(kGrow)));
  EXPECT_TRUE(::GetWindowLongA(dlg.GetDlgItem(kGrow), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(::IsWindowEnabled(dlg.GetDlgItem(kFixed)));
  EXPECT_TRUE(::IsWindowEnabled(lv));
  EXPECT_FALSE(::IsWindowEnabled(dlg.GetDlgItem(kCorner)));
  EXPECT_FALSE(::IsWindowEnabled(dlg.GetDlgItem(kList)));
  EnableChildControls(dlg.m_hWnd, TRUE);
  EXPECT_FALSE(::GetWindowLongA(dlg.GetDlgItem(kGrow), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(::IsWindowEnabled(dlg.GetDlgItem(kCorner)));
  dlg.DestroyWindow();
}

namespace {
// Records each pane notice's wParam and lParam, and passes every message on to the base window
// procedure.
struct OwnerWnd : CWnd {
  std::vector<std::pair<WPARAM, LPARAM>> notices;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PANE_NOTICE) notices.push_back({wp, lp});
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class TestPane : public CPaneDlg {
public:
  CDialogTemplate tmpl{"Pane", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60};
  TestPane() { SetTemplate(tmpl.Get()); }
};
}  // namespace

// After CreatePane and Create, the pane keeps the flags it was given. ClosePane hides the pane
// instead of destroying it and sends its owner exactly one notice: kPaneClosedCode with the pane's
// window handle.
TEST(PaneDlg, ClosingHidesAndTellsTheOwner) {
  OwnerWnd owner;
  CWnd::CreateArgs a;
  a.style = WS_POPUP;
  ASSERT_TRUE(owner.Create(a));
  TestPane pane;
  ASSERT_TRUE(pane.CreatePane(&owner, 0x24));
  ASSERT_TRUE(pane.Create(0, owner.m_hWnd));
  EXPECT_EQ(pane.GetPaneFlags(), 0x24u);
  ASSERT_TRUE(pane.IsWindowVisible());
  pane.ClosePane();
  EXPECT_FALSE(pane.IsWindowVisible());
  ASSERT_EQ(owner.notices.size(), 1u);
  EXPECT_EQ(owner.notices[0].first, kPaneClosedCode);
  EXPECT_EQ(owner.notices[0].second, reinterpret_cast<LPARAM>(pane.m_hWnd));
  pane.DestroyWindow();
  owner.DestroyWindow();
}

namespace {
// A page whose edit stretches and whose button follows the bottom-right corner when the page is
// resized.
class TestPage : public CBasePropertyPage {
public:
  CDialogTemplate tmpl{"Page", WS_CHILD | WS_CAPTION, 0, 0, 160, 90};
  TestPage() {
    tmpl.AddItem("EDIT", "", kGrow, WS_VISIBLE | WS_BORDER, 5, 5, 100, 40);
    tmpl.AddItem("BUTTON", "B", kCorner, WS_VISIBLE | BS_PUSHBUTTON, 110, 70, 40, 14);
    SetTemplate(tmpl.Get());
  }
  bool OnInitDialog() override {
    CBasePropertyPage::OnInitDialog();
    AddAnchor(kGrow, AnchorTopLeft, AnchorBottomRight);
    AddAnchor(kCorner, AnchorBottomRight);
    return true;
  }
};

// Counts how often the sheet's apply hook runs.
class TestSheet : public CBasePropertySheet {
public:
  int applied = 0;
  void OnApplyHook() override { ++applied; }
};

// The placeholder static marks where the child sheet goes. SetButtonsFixed(TRUE) keeps the sheet's
// buttons in place. Anchoring the sheet top-left to bottom-right makes it grow with the host.
class SheetHost : public CBaseDialog {
public:
  CDialogTemplate tmpl{"Host", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 260, 180};
  TestSheet sheet;
  TestPage page1, page2;
  SheetHost() {
    tmpl.AddItem("STATIC", "", kPlaceholder, 0, 10, 10, 10, 10);
    SetTemplate(tmpl.Get());
  }
  bool OnInitDialog() override {
    CBaseDialog::OnInitDialog();
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.SetButtonsFixed(TRUE);
    sheet.CreateAtPlaceholder(kPlaceholder, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0);
    AddAnchor(sheet.m_hWnd, AnchorTopLeft, AnchorBottomRight);
    return true;
  }
};
}  // namespace

// The child sheet sits 7 pixels up and left of its placeholder. Growing the host by 60 by 40 grows
// the active page by the same amount and moves the page's anchored controls with it, while the OK
// button keeps its place relative to the sheet.
TEST(ResizableSheet, AChildSheetSitsAtItsPlaceholderAndItsPageFollowsTheCorner) {
  SheetHost host;
  ASSERT_TRUE(host.Create());
  ASSERT_TRUE(host.sheet.IsWindow());
  EXPECT_TRUE(::GetWindowLongA(host.sheet.m_hWnd, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(::GetParent(host.sheet.m_hWnd), host.m_hWnd);
  RECT holder = ChildRect(host.m_hWnd, kPlaceholder);
  RECT sheetRc = {};
  ::GetWindowRect(host.sheet.m_hWnd, &sheetRc);
  ::MapWindowPoints(nullptr, host.m_hWnd, reinterpret_cast<POINT*>(&sheetRc), 2);
  EXPECT_EQ(sheetRc.left, holder.left - 7);
  EXPECT_EQ(sheetRc.top, holder.top - 7);

  HWND page = host.sheet.GetActivePageWnd();
  ASSERT_EQ(page, host.page1.m_hWnd);
  HWND ok = host.sheet.GetDlgItem(IDOK);
  RECT ok0 = {}, page0 = {}, grow0 = ChildRect(page, kGrow), corner0 = ChildRect(page, kCorner);
  ::GetWindowRect(ok, &ok0);
  ::GetWindowRect(page, &page0);
  RECT okRel0 = ok0;
  ::MapWindowPoints(nullptr, host.sheet.m_hWnd, reinterpret_cast<POINT*>(&okRel0), 2);

  RECT wr = {};
  host.GetWindowRect(&wr);
  Resize(host.m_hWnd, Width(wr) + 60, Height(wr) + 40);
  RECT page1 = {};
  ::GetWindowRect(page, &page1);
  EXPECT_EQ(Width(page1), Width(page0) + 60);
  EXPECT_EQ(Height(page1), Height(page0) + 40);
  RECT grow = ChildRect(page, kGrow), corner = ChildRect(page, kCorner);
  EXPECT_EQ(Width(grow), Width(grow0) + 60);
  EXPECT_EQ(corner.left, corner0.left + 60);
  EXPECT_EQ(corner.top, corner0.top + 40);
  RECT okRel = {};
  ::GetWindowRect(ok, &okRel);
  ::MapWindowPoints(nullptr, host.sheet.m_hWnd, reinterpret_cast<POINT*>(&okRel), 2);
  EXPECT_TRUE(::EqualRect(&okRel, &okRel0));  // fixed buttons stay

  // Apply reaches the sheet's hook through the active page only.
  host.sheet.SendMessage(PSM_APPLY);
  // A single PSM_APPLY runs the hook exactly once.
  EXPECT_EQ(host.sheet.applied, 1);
  host.DestroyWindow();
}

// A modeless popup sheet gets its initial width as its minimum. Its OK button follows the
// bottom-right corner by the growth of the client area and keeps its width.
TEST(ResizableSheet, AModelessSheetMovesItsButtonsWithTheCorner) {
  TestSheet sheet;
  TestPage page;
  sheet.AddPage(&page);
  ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE));
  HWND ok = sheet.GetDlgItem(IDOK);
  ASSERT_NE(ok, nullptr);
  RECT ok0 = ChildRect(sheet.m_hWnd, IDOK);
  SIZE c0 = ClientSize(sheet.m_hWnd);
  RECT wr = {};
  sheet.GetWindowRect(&wr);
  EXPECT_EQ(sheet.GetMinTrackSize().x, Width(wr));
  Resize(sheet.m_hWnd, Width(wr) + 70, Height(wr) + 30);
  SIZE c = ClientSize(sheet.m_hWnd);
  RECT ok1 = ChildRect(sheet.m_hWnd, IDOK);
  EXPECT_EQ(ok1.left, ok0.left + c.cx - c0.cx);
  EXPECT_EQ(ok1.top, ok0.top + c.cy - c0.cy);
  EXPECT_EQ(Width(ok1), Width(ok0));
  sheet.DestroyWindow();
}
