// Messages offered to the window objects before dispatch: the walk from a
// window up through its parents, the application's loop and a modal
// dialog's loop (through the message-filter hook).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"

namespace {
const UINT kProbe = WM_APP + 77;
std::vector<std::string> g_seen;

class Recording : public CWnd {
public:
  explicit Recording(const char* name, bool consume = false) : m_name(name), m_consume(consume) {}
  int dispatched = 0;
  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message != kProbe) return false;
    g_seen.push_back(m_name);
    return m_consume;
  }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kProbe) ++dispatched;
    return CWnd::WindowProc(msg, wp, lp);
  }

private:
  std::string m_name;
  bool m_consume;
};

// A top-level window, a child with an object and a grandchild without one.
struct Tree {
  Recording top{"top"}, child;
  HWND grandchild = nullptr;
  explicit Tree(bool childConsumes) : child("child", childConsumes) {
    CWnd::CreateArgs a;
    a.title = "Top";
    a.x = a.y = 10;
    a.cx = 200;
    a.cy = 100;
    top.Create(a);
    a.style = WS_CHILD | WS_VISIBLE;
    a.parent = top;
    a.x = a.y = 0;
    a.cx = 100;
    a.cy = 50;
    child.Create(a);
    grandchild = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, child, nullptr,
                                   nullptr, nullptr);
  }
  ~Tree() { top.DestroyWindow(); }
};

MSG Probe(HWND hwnd) {
  MSG msg = {};
  msg.hwnd = hwnd;
  msg.message = kProbe;
  return msg;
}
}  // namespace

TEST(PreTranslate, TheWalkGoesFromTheWindowUpToItsTopLevelNearestFirst) {
  Tree tree(false);
  g_seen.clear();
  MSG msg = Probe(tree.grandchild);
  EXPECT_FALSE(CWnd::WalkPreTranslateTree(&msg));
  EXPECT_EQ(g_seen, (std::vector<std::string>{"child", "top"}));

  // An owned popup does not hand its messages to its owner.
  Recording popup("popup");
  CWnd::CreateArgs a;
  a.style = WS_POPUP;
  a.parent = tree.top;
  a.x = a.y = 0;
  a.cx = a.cy = 10;
  ASSERT_TRUE(popup.Create(a));
  g_seen.clear();
  msg = Probe(popup);
  CWnd::WalkPreTranslateTree(&msg);
  EXPECT_EQ(g_seen, std::vector<std::string>{"popup"});
  popup.DestroyWindow();
}

TEST(PreTranslate, AWindowThatConsumesTheMessageEndsTheWalk) {
  Tree tree(true);
  g_seen.clear();
  MSG msg = Probe(tree.grandchild);
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(&msg));
  EXPECT_EQ(g_seen, std::vector<std::string>{"child"});
}

TEST(PreTranslate, TheApplicationsLoopOffersEveryMessageAndDropsConsumedOnes) {
  CWinApp app;
  Tree tree(true);
  g_seen.clear();
  ::PostMessageA(tree.child, kProbe, 0, 0);
  ::PostMessageA(tree.top, kProbe, 0, 0);
  ::PostQuitMessage(5);
  EXPECT_EQ(app.Run(), 5);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"child", "top"}));
  EXPECT_EQ(tree.child.dispatched, 0);  // consumed
  EXPECT_EQ(tree.top.dispatched, 1);
}

namespace {
// A modal dialog that records what its loop offered it, then ends.
class ProbeDialog : public CDialog {
public:
  CDialogTemplate tmpl{"Probe", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60};
  int offered = 0;
  ProbeDialog() {
    tmpl.AddItem("EDIT", "", 300, WS_VISIBLE | WS_BORDER, 5, 5, 60, 12);
    SetTemplate(tmpl.Get());
  }
  bool PreTranslateMessage(MSG* msg) override {
    if (msg->message == kProbe && msg->hwnd == GetDlgItem(300)) ++offered;
    if (msg->message == kProbe + 1) EndDialog(IDOK);
    return false;
  }

protected:
  bool OnInitDialog() override {
    ::PostMessageA(GetDlgItem(300), kProbe, 0, 0);
    ::PostMessageA(m_hWnd, kProbe + 1, 0, 0);
    return true;
  }
};

class ModalApp : public CWinApp {
public:
  int offered = -1;
  bool InitInstance() override {
    ProbeDialog dlg;
    dlg.DoModal();
    offered = dlg.offered;
    return false;
  }
};
}  // namespace

TEST(PreTranslate, AModalDialogsLoopOffersItsMessagesThroughTheFilterHook) {
  ModalApp app;
  CWinApp::Main(::GetModuleHandleA(nullptr), "", SW_SHOW);
  EXPECT_EQ(app.offered, 1);
}

namespace {
// A modeless dialog with an edit that records the commands the dialog
// manager sends it.
class ModelessKeys : public CDialog {
public:
  CDialogTemplate tmpl{"Keys", WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 10, 100, 60};
  std::vector<WORD> commands;
  ModelessKeys() {
    tmpl.AddItem("EDIT", "", 300, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 5, 5, 60, 12);
    tmpl.AddItem("EDIT", "", 301, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 5, 20, 60, 12);
    SetTemplate(tmpl.Get());
  }
  void PostKey(int id, WPARAM vk) { ::PostMessageA(GetDlgItem(id), WM_KEYDOWN, vk, 1); }

protected:
  bool OnCommand(WORD id, WORD, HWND) override {
    if (id == IDOK || id == IDCANCEL) commands.push_back(id);  // not the edits' own notices
    return true;
  }
};

// Runs a modal dialog while a modeless one is open, as the program runs its
// tool windows beside the main window; ends when the modal one gets the
// probe message.
class ModalWithModeless : public CWinApp {
public:
  ModelessKeys modeless;
  std::vector<WORD> commands;
  bool InitInstance() override {
    if (!modeless.Create()) return false;
    modeless.PostKey(300, VK_ESCAPE);
    modeless.PostKey(300, VK_RETURN);
    ProbeDialog dlg;  // ends at its own probe, posted after the keys
    dlg.DoModal();
    commands = modeless.commands;
    modeless.DestroyWindow();
    return false;
  }
};
}  // namespace

TEST(PreTranslate, AModelessDialogGetsItsKeysInsideAnotherDialogsModalLoop) {
  ModalWithModeless app;
  CWinApp::Main(::GetModuleHandleA(nullptr), "", SW_SHOW);
  EXPECT_EQ(app.commands, (std::vector<WORD>{IDCANCEL, IDOK}));
}

TEST(PreTranslate, AModelessDialogGetsItsKeysInTheApplicationsLoop) {
  CWinApp app;
  ModelessKeys modeless;
  ASSERT_TRUE(modeless.Create());
  ::SetFocus(modeless.GetDlgItem(300));
  modeless.PostKey(300, VK_TAB);
  modeless.PostKey(300, VK_ESCAPE);
  ::PostQuitMessage(0);
  app.Run();
  EXPECT_EQ(::GetFocus(), modeless.GetDlgItem(301)) << "Tab moves to the next field";
  EXPECT_EQ(modeless.commands, std::vector<WORD>{IDCANCEL});
  modeless.DestroyWindow();
}
