// The model's posted notices about one auction (a group's snipes cancelled
// at its win limit, a snipe cancelled by its condition at the bid) name the
// auction by its item number, never by its pointer: the window reads them
// later, when the record may be gone.
#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionNotice.h"
#include "auctions/BidGroup.h"
#include "auctions/CyclePass.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "framework/MessageWindow.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {

struct Posted {
  int code = 0;
  void* data = nullptr;
};

// The window owns the notices of codes 27 and 29; the other codes' data
// (code 57's log entry) stays with its owner.
void FreeIfNotice(const Posted& posted) {
  if (posted.code == 27 || posted.code == kUiConditionCancelled) TakeAuctionNotice(posted.data);
}

class AuctionNoticeTest : public AuctionListFixture {
protected:
  void SetUp() override {
    AuctionListFixture::SetUp();
    window = std::make_unique<CMessageWindow>();
    ASSERT_TRUE(window->Create());
    m_list->NoticeWindow = window->m_hWnd;
  }
  void TearDown() override {
    for (const Posted& posted : TakePosted()) FreeIfNotice(posted);
    window.reset();
    AuctionListFixture::TearDown();
  }
  // The WM_UI_MESSAGEs posted to the window; the messages go back to the
  // pool, their data stays with the caller.
  std::vector<Posted> TakePosted() {
    std::vector<Posted> all;
    MSG msg;
    while (::PeekMessageA(&msg, window->m_hWnd, WM_UI_MESSAGE, WM_UI_MESSAGE, PM_REMOVE)) {
      auto* message = reinterpret_cast<CUiMessage*>(msg.lParam);
      all.push_back({static_cast<int>(msg.wParam), message->Data});
      ReleaseUiMessage(message);
    }
    return all;
  }
  std::unique_ptr<CMessageWindow> window;
};

class AuctionNoticeSender;
struct NoticeCase {
  const char* name;
  int code;
  // Makes the model post the code; returns the auction it must name.
  CAuctionItem* (*post)(AuctionNoticeSender& test, CAuctionList& list, HWND window);
};

class AuctionNoticeSender : public AuctionNoticeTest, public ::testing::WithParamInterface<NoticeCase> {
public:
  using AuctionNoticeTest::AddAuction;
  using AuctionNoticeTest::AddGroup;
  using AuctionNoticeTest::SetSecond;
};

CAuctionItem* GroupLimitReached(AuctionNoticeSender& t, CAuctionList& list, HWND) {
  CBidGroup* group = t.AddGroup(1);
  t.AddAuction("410000000001", kStateWon, 0, group->GroupId);
  CAuctionItem* snipe = t.AddAuction("410000000002", kStatePending, 10, group->GroupId);
  EXPECT_EQ(list.EnforceGroupLimit(group->GroupId, 0), 1);
  EXPECT_EQ(snipe->SnipeKind, kSnipeNone);
  return snipe;  // the last auction of the group looked at
}

CAuctionItem* ConditionCancelled(AuctionNoticeSender& t, CAuctionList& list, HWND window) {
  CAuctionItem* auction = t.AddAuction("420000000001", kStatePending, 10);
  CAuctionItem* other = t.AddAuction("420000000002", kStateWon);
  auction->ConditionType = 2;
  CopyItemText(auction->ConditionItem, other->ItemNumber);
  CCyclePass pass;
  pass.ListWindow = window;
  t.SetSecond(0);
  list.CheckAuctionsTick(pass);
  EXPECT_EQ(auction->SnipeKind, kSnipeNone);
  return auction;
}

TEST_P(AuctionNoticeSender, NamesTheAuctionByNumber) {
  const NoticeCase& c = GetParam();
  CAuctionItem* named = c.post(*this, *m_list, window->m_hWnd);
  ASSERT_NE(named, nullptr);
  const std::string number = named->ItemNumber;
  int found = 0;
  for (const Posted& posted : TakePosted()) {
    if (posted.code != c.code) {
      FreeIfNotice(posted);
      continue;
    }
    ++found;
    ASSERT_NE(posted.data, nullptr);
    ASSERT_NE(posted.data, static_cast<void*>(named)) << "the notice carries the record's pointer";
    const std::unique_ptr<AuctionNotice> notice = TakeAuctionNotice(posted.data);
    EXPECT_EQ(notice->ItemNumber, number);
  }
  EXPECT_EQ(found, 1);
}

INSTANTIATE_TEST_SUITE_P(Senders, AuctionNoticeSender,
                         ::testing::Values(NoticeCase{"GroupLimit", 27, &GroupLimitReached},
                                           NoticeCase{"Condition", kUiConditionCancelled,
                                                      &ConditionCancelled}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return info.param.name; });

TEST_F(AuctionNoticeTest, ANoticeThatCannotBePostedIsFreed) {
  // No window: nothing is posted, and nothing is left behind to leak.
  EXPECT_FALSE(PostAuctionNotice(nullptr, 27, "430000000001"));
  EXPECT_TRUE(PostAuctionNotice(window->m_hWnd, 27, "430000000001"));
  const std::vector<Posted> posted = TakePosted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(TakeAuctionNotice(posted[0].data)->ItemNumber, "430000000001");
}

}  // namespace
