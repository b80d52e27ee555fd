// The quick start guide and the licence viewer: the first-run mark, the
// captions and buttons of each page, each document streamed whole and once,
// and Print without a printer.
#include <gtest/gtest.h>

#include <richedit.h>

#include "features/options/RichTextViewDlg.h"
#include "features/options/RtfDocument.h"
#include "features/options/WizardSheet.h"
#include "base/SafeText.h"
#include "framework/App.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/RealInput.h"

using namespace options_test;

namespace {
// Control ids this test looks up with GetDlgItem on the sheet to find its Back, Next and Finish
// buttons.
constexpr int kBackButton = 0x3023;
constexpr int kNextButton = 0x3024;
constexpr int kFinishButton = 0x3025;

// A button counts as usable only if it exists, is visible and is enabled; a hidden Back button
// therefore reads false.
bool Usable(HWND sheet, int id) {
  HWND button = ::GetDlgItem(sheet, id);
  return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
}

// Asks for the text length first, then allocates one extra byte for the terminator. The resize to
// strlen drops whatever part of that allocation the control left unused.
std::string RichText(HWND edit) {
  GETTEXTLENGTHEX length = {GTL_DEFAULT, CP_ACP};
  LRESULT size = ::SendMessageA(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  GETTEXTEX get = {static_cast<DWORD>(text.size()), GT_DEFAULT, CP_ACP, nullptr, nullptr};
  ::SendMessageA(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()));
  text.resize(strlen(text.c_str()));
  return text;
}

// Counts overlapping matches by searching again from at + 1; for example, "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The byte size of the "TXT" resource with this id, or 0 if there is none. Tests compare it with
// the number of bytes streamed.
size_t ResourceSize(UINT id) {
  HRSRC found = ::FindResourceA(GetResourceInstance(), MAKEINTRESOURCEA(id), "TXT");
  return found ? ::SizeofResource(GetResourceInstance(), found) : 0;
}
}  // namespace

class WizardAndViewerTest : public OptionsFixture {
protected:
  // The registry key includes the process id, so separate test processes keep separate FirstRun
  // values. An app object is created only when none exists yet.
  void SetUp() override {
    OptionsFixture::SetUp();
    m_profile = "TarnwickTests\\Wizard" + std::to_string(::GetCurrentProcessId());
    if (GetApp() == nullptr) m_app = std::make_unique<CWinApp>();
    GetApp()->SetRegistryKey("TarnwickTests", ("Wizard" + std::to_string(::GetCurrentProcessId())).c_str());
  }
  void TearDown() override {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + m_profile).c_str());
    m_app.reset();
    OptionsFixture::TearDown();
  }
  std::unique_ptr<CWinApp> m_app;
  std::string m_profile;
};

TEST_F(WizardAndViewerTest, TheGuideMarksTheFirstRunAndWalksItsFivePages) {
  EXPECT_EQ(GetApp()->GetProfileInt("Options\\General", "FirstRun", 0), 0u);
  CWizardSheet wizard(settings.get());
  ASSERT_TRUE(wizard.Create(nullptr, 0, 0));
  Pump();
  HWND sheet = wizard.m_hWnd;
  // Creating and showing the sheet is enough to set FirstRun to 1; no page has to be visited.
  EXPECT_EQ(GetApp()->GetProfileInt("Options\\General", "FirstRun", 0), 1u);
  EXPECT_EQ(WindowText(sheet), "Quick Start Guide - Page 1 of 5");

  struct Step {
    const char* heading;
    bool back, next, finish;
  } steps[] = {
      {"Quick Start Guide", false, true, false},     {"Adding eBay Auctions", true, true, false},
      {"Placing bids on eBay", true, true, false},   {"Main Screen", true, true, false},
      {"Additional Information", true, false, true},
  };
  // The resource each page streams, in page order, matching the steps above.
  const UINT documents[] = {IDR_TXT_QUICK_START, IDR_TXT_ADDING, IDR_TXT_BIDDING, IDR_TXT_MAIN_SCREEN,
                            IDR_TXT_MORE_INFO};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    wizard.SetActivePage(i);
    Pump();
    CDlgInfoPageWizard& page = wizard.GetInfoPage(i);
    ASSERT_NE(page.m_hWnd, nullptr);
    char expected[64];
    SafeFormat(expected, sizeof(expected), "Quick Start Guide - Page %d of 5", i + 1);
    EXPECT_EQ(WindowText(sheet), expected);
    EXPECT_EQ(Usable(sheet, kBackButton), steps[i].back);
    EXPECT_EQ(Usable(sheet, kNextButton), steps[i].next);
    EXPECT_EQ(Usable(sheet, kFinishButton), steps[i].finish);
    EXPECT_EQ(page.GetDocument(), documents[i]);
    // The page streamed exactly the resource's size, meaning the whole document.
    EXPECT_EQ(page.GetStreamedSize(), ResourceSize(documents[i]));
    std::string text = RichText(::GetDlgItem(page.m_hWnd, IDC_RICHTEXT));
    // rfind with position 0 tests that the text starts with the heading. Counting the heading once
    // more shows the document was not streamed twice.
    EXPECT_EQ(text.rfind(steps[i].heading, 0), 0u) << text.substr(0, 60);
    EXPECT_EQ(Occurrences(text, steps[i].heading), 1u);
    EXPECT_NE(text.find("Tarnwick"), std::string::npos);
  }
  ::DestroyWindow(sheet);
}

namespace {
// Keys as a user presses them in the running guide, one step a timer tick:
// Enter in the text goes to the next page, Tab leaves the text for the
// buttons, Escape ends the guide. A key that does nothing is noted, and the
// step goes on by itself, so that the guide always ends.
struct GuideByKeys {
  // step is the stage DriveGuideStep handles next. ticks counts the timer ticks since the stage
  // last advanced and serves as the wait counter.
  int step = 0, ticks = 0;
  // Set while a step runs, so a tick delivered by the messages that step pumps returns at once.
  bool busy = false;
  std::string firstFocus, focusAfterTab;
  // The names of keys that had no effect; each entry forced the guide on through PSM_PRESSBUTTON
  // instead.
  std::vector<std::string> stuck;
};
GuideByKeys g_guide;

std::string FocusClass() {
  char name[64] = {};
  ::GetClassNameA(::GetFocus(), name, sizeof(name));
  return name;
}

// The guide's sheet and its caption ("Quick Start Guide - Page n of 5").
HWND FindGuide(std::string* caption) {
  struct Search {
    HWND found = nullptr;
    std::string caption;
  } search;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM lp) -> BOOL {
        char text[128] = {};
        ::GetWindowTextA(window, text, sizeof(text));
        if (!::IsWindowVisible(window) || std::string(text).rfind("Quick Start Guide", 0) != 0) return TRUE;
        auto* s = reinterpret_cast<Search*>(lp);
        s->found = window;
        s->caption = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  *caption = search.caption;
  return search.found;
}

// The rich text control of whichever page the sheet currently shows.
HWND GuideText(HWND sheet) {
  return ::GetDlgItem(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)),
                      IDC_RICHTEXT);
}

void DriveGuideStep(HWND sheet, const std::string& shown);

// Called every 80 ms from within the modal loop of DoModal. Once the guide has closed, FindGuide
// returns null and the tick does nothing.
void CALLBACK DriveGuideByKeys(HWND, UINT, UINT_PTR, DWORD) {
  std::string shown;
  HWND sheet = FindGuide(&shown);
  // Giving the focus pumps messages, and this tick with them: one at a time.
  if (sheet == nullptr || g_guide.busy) return;
  ++g_guide.ticks;
  g_guide.busy = true;
  DriveGuideStep(sheet, shown);
  g_guide.busy = false;
}

// A key pressed without pumping here: the guide's own loop takes it, as it
// takes a user's.
void Press(WORD vk) {
  real_input::KeyDown(vk);
  real_input::KeyUp(vk);
}

void DriveGuideStep(HWND sheet, const std::string& shown) {
  switch (g_guide.step) {
    case 0:
      // Waits for page 1, gives the real focus to the focused window (or to the sheet if nothing
      // has focus), records that window's class, then presses Enter.
      if (shown != "Quick Start Guide - Page 1 of 5") return;
      real_input::FocusWindow(::GetFocus() != nullptr ? ::GetFocus() : sheet);
      g_guide.firstFocus = FocusClass();
      Press(VK_RETURN);
      break;
    case 1:
      if (shown != "Quick Start Guide - Page 2 of 5") {
        // Waits 25 ticks (about 2 s at 80 ms) for Enter to reach page 2. After that it notes
        // "Enter" as stuck and presses Next directly so the run can go on.
        if (g_guide.ticks < 25) return;
        g_guide.stuck.push_back("Enter");
        ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      }
      ::SetFocus(GuideText(sheet));
      Press(VK_TAB);
      break;
    case 2:
      // Waits 3 ticks so the Tab key is handled before the focus is read.
      if (g_guide.ticks < 3) return;
      g_guide.focusAfterTab = FocusClass();
      ::SetFocus(GuideText(sheet));
      Press(VK_ESCAPE);
      break;
    default:
      // Reached after Escape. If the guide is still open 25 ticks later, "Escape" is noted and
      // Cancel is pressed, so DoModal always returns.
      if (g_guide.ticks < 25) return;
      g_guide.stuck.push_back("Escape");
      ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return;
  }
  // Every step that is handled resets ticks, so the next step's waits count from this point.
  ++g_guide.step;
  g_guide.ticks = 0;
}
}  // namespace

TEST_F(WizardAndViewerTest, TheKeyboardMovesOnFromTheGuidesText) {
  // Resets all state left by earlier runs in the same process.
  g_guide = GuideByKeys();
  CWizardSheet wizard(settings.get());
  // A thread timer with no window; its callback runs inside the message loop of DoModal, which
  // returns once the guide is closed.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 80, &DriveGuideByKeys);
  wizard.DoModal();
  ::KillTimer(nullptr, timer);
  // RichEdit20A is the class of the guide's text control.
  EXPECT_EQ(g_guide.firstFocus, "RichEdit20A") << "the guide starts in its text";
  EXPECT_EQ(g_guide.focusAfterTab, "Button");
  EXPECT_TRUE(g_guide.stuck.empty()) << "keys that did nothing: " << ::testing::PrintToString(g_guide.stuck);
}

TEST_F(WizardAndViewerTest, CancelOnTheFirstPageStillMarksTheFirstRun) {
  CWizardSheet wizard(settings.get());
  ASSERT_TRUE(wizard.Create(nullptr, 0, 0));
  Pump();
  HWND sheet = wizard.m_hWnd;
  ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  Pump();
  EXPECT_EQ(GetApp()->GetProfileInt("Options\\General", "FirstRun", 0), 1u);
  // The sheet may already be destroyed by Cancel, so it is destroyed here only if it still exists.
  if (::IsWindow(sheet)) ::DestroyWindow(sheet);
}

TEST_F(WizardAndViewerTest, DocumentsAreStreamedWholeAndOnce) {
  // Loads the library that provides the RichEdit20A class, which has to be loaded before the
  // window below can be created.
  LoadRichEditLibrary();
  HWND edit = ::CreateWindowExA(0, "RichEdit20A", "", WS_POPUP | ES_MULTILINE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  for (UINT id : {IDR_TXT_QUICK_START, IDR_TXT_LICENSE}) {
    SCOPED_TRACE(id);
    size_t size = StreamRtfResource(edit, id);
    const RtfStreamStats& stats = LastRtfStreamStats();
    EXPECT_EQ(size, ResourceSize(id));
    EXPECT_EQ(stats.DocumentSize, size);
    EXPECT_EQ(stats.BytesHanded, size);
    // Blocks as the control asked for them (it may stop asking after a
    // short block instead of taking the empty answer).
    ASSERT_GT(stats.LargestRequest, 0u);
    // Ceiling division. For example, if the largest request were 4096 bytes, 7722 bytes would need
    // 2 blocks, so Calls would have to be 2 or 3.
    size_t blocks = (size + stats.LargestRequest - 1) / stats.LargestRequest;
    EXPECT_GE(static_cast<size_t>(stats.Calls), blocks);
    EXPECT_LE(static_cast<size_t>(stats.Calls), blocks + 1);
  }
  EXPECT_EQ(ResourceSize(IDR_TXT_LICENSE), 7722u);
  // After the loop the stats belong to the licence, which needs more than one request.
  EXPECT_GE(LastRtfStreamStats().Calls, 2);  // longer than one block
  ::DestroyWindow(edit);
}

TEST_F(WizardAndViewerTest, TheLicenceViewerShowsTheWholeTextAndPrintWithoutAPrinterReports) {
  CRichTextViewDlg viewer(nullptr);
  ASSERT_TRUE(viewer.Create());
  EXPECT_EQ(WindowText(viewer.m_hWnd), "Tarnwick License Agreement");
  std::string text = RichText(::GetDlgItem(viewer.m_hWnd, IDC_RICHTEXT));
  EXPECT_EQ(text.rfind("TARNWICK END-USER LICENSE AGREEMENT", 0), 0u) << text.substr(0, 60);
  EXPECT_EQ(Occurrences(text, "1. Grant of license."), 1u);
  EXPECT_EQ(Occurrences(text, "21. Notices."), 1u);
  EXPECT_EQ(text.find("twnote"), std::string::npos);
  EXPECT_EQ(LastRtfStreamStats().BytesHanded, 7722u);
  // It opens at the top with nothing selected and OK holding the focus.
  HWND rich = ::GetDlgItem(viewer.m_hWnd, IDC_RICHTEXT);
  // Both start at 1, so the test fails if EM_GETSEL writes nothing.
  DWORD selStart = 1, selEnd = 1;
  ::SendMessageA(rich, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  EXPECT_EQ(selStart, 0u);
  EXPECT_EQ(selEnd, 0u);
  EXPECT_EQ(::SendMessageA(rich, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(viewer.m_hWnd, IDOK));
  // With no printer, Print reports one message. Calling Print again returns false and adds a
  // second message, and the viewer stays open.
  Click(viewer.m_hWnd, IDC_RICHTEXT_PRINT);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "No printer is installed.");
  EXPECT_FALSE(viewer.Print());
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_TRUE(::IsWindow(viewer.m_hWnd));
  Click(viewer.m_hWnd, IDOK);
  EXPECT_FALSE(::IsWindow(viewer.m_hWnd));
}
