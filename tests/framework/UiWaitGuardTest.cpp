// The guard of the window thread's waits: a dialog run, a message box or a
// menu that opens while the thread is marked as waiting is counted once
// (named), whether the place that opens it announces it or not; outside a
// wait nothing is counted, and the marks nest.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"
#include "framework/UiWaitGuard.h"

namespace {
// A modal dialog that ends as soon as it is shown.
class EndingDialog : public CDialog {
public:
  CDialogTemplate tmpl{"Guarded dialog", WS_POPUP | WS_CAPTION, 10, 10, 100, 60};
  EndingDialog() { SetTemplate(tmpl.Get()); }

protected:
  bool OnInitDialog() override {
    ::PostMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
    return true;
  }
};

// A plain message box, answered by another thread as soon as it is there.
void ShowPlainBox(const char* caption) {
  std::thread answer([caption] {
    for (int i = 0; i < 1000; ++i) {
      if (HWND box = ::FindWindowA("#32770", caption); box != nullptr) {
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      ::Sleep(5);
    }
  });
  ::MessageBoxA(nullptr, "A box", caption, MB_OK);
  answer.join();
}

enum class Opens { kAnnouncedDialog, kAnnouncedBox, kPlainBox };
struct GuardCase {
  const char* name;
  int marks;  // how many waits the thread is inside
  Opens opens;
  int counted;
  const char* named;  // part of the name counted
};
}  // namespace

TEST(UiWaitGuard, MarksNestAndAreCounted) {
  const int begun = UiWaitsBegun();
  EXPECT_FALSE(IsInsideUiWait());
  {
    CUiWaitMark outer;
    {
      CUiWaitMark inner;
      EXPECT_TRUE(IsInsideUiWait());
    }
    EXPECT_TRUE(IsInsideUiWait());
  }
  EXPECT_FALSE(IsInsideUiWait());
  EXPECT_EQ(UiWaitsBegun(), begun + 2);
}

class UiWaitGuardTable : public ::testing::TestWithParam<GuardCase> {};

TEST_P(UiWaitGuardTable, CountsWhatOpensInsideAWaitOnce) {
  const GuardCase& c = GetParam();
  const int before = ModalsOpenedInsideWaits();
  auto open = [&c] {
    switch (c.opens) {
      case Opens::kAnnouncedDialog: {
        EndingDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
        break;
      }
      case Opens::kAnnouncedBox: {
        const CModalOpening opening("the test's box");
        ShowPlainBox("Guarded announced box");
        break;
      }
      case Opens::kPlainBox: ShowPlainBox("Guarded plain box"); break;
    }
  };
  if (c.marks == 0) {
    open();
  } else {
    CUiWaitMark outer;
    CUiWaitMark* inner = c.marks == 2 ? new CUiWaitMark : nullptr;
    open();
    delete inner;
  }
  EXPECT_FALSE(IsInsideUiWait());
  EXPECT_EQ(ModalsOpenedInsideWaits(), before + c.counted);
  if (c.counted > 0) {
    EXPECT_NE(LastModalOpenedInsideWait().find(c.named), std::string::npos) << LastModalOpenedInsideWait();
  }
  // Once the waits are over, the same opens uncounted.
  open();
  EXPECT_EQ(ModalsOpenedInsideWaits(), before + c.counted);
}

INSTANTIATE_TEST_SUITE_P(
    Opens, UiWaitGuardTable,
    ::testing::Values(GuardCase{"DialogOutsideAWait", 0, Opens::kAnnouncedDialog, 0, ""},
                      GuardCase{"PlainBoxOutsideAWait", 0, Opens::kPlainBox, 0, ""},
                      GuardCase{"DialogInsideAWait", 1, Opens::kAnnouncedDialog, 1, "the dialog"},
                      GuardCase{"AnnouncedBoxInsideAWait", 1, Opens::kAnnouncedBox, 1, "the test's box"},
                      GuardCase{"PlainBoxInsideAWait", 1, Opens::kPlainBox, 1, "a dialog box"},
                      GuardCase{"PlainBoxInsideNestedWaits", 2, Opens::kPlainBox, 1, "a dialog box"}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; });
