// A record that left the collection is freed only after the window was told
// and handled the notice. A notice that cannot be posted (a full queue) is
// no notice handled: the record stays, and the sweep posts the notice again.
#include "auctions/AuctionItemPool.h"
#include "auctions/AuctionNotifyCodes.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {
int g_postsRefused = 0;

BOOL RefusePost(HWND, UINT, WPARAM, LPARAM) {
  ++g_postsRefused;
  return FALSE;
}

class LeaveNoticeTest : public AuctionListFixture {};
}  // namespace

TEST_F(LeaveNoticeTest, NoticeThatCannotBePostedKeepsTheRecord) {
  const HWND notices =
      ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(notices, nullptr);
  m_list->NoticeWindow = notices;
  CAuctionItem* auction = AddAuction("242000000001");
  const size_t blocks = AuctionItemPool::BlocksInUse();
  g_postsRefused = 0;
  GetAuctionListServices().PostNotice = &RefusePost;

  const uint64_t acknowledged = m_list->GetAcknowledgedLeave();
  EXPECT_EQ(m_list->RemoveForGood(CObjectList(auction, false), 0), 1);
  EXPECT_EQ(g_postsRefused, 1);
  EXPECT_EQ(m_list->GetAcknowledgedLeave(), acknowledged);
  // Still refused at the sweep: nothing freed, the notice tried again.
  EXPECT_EQ(m_list->SweepRemovedItems(), 0);
  EXPECT_EQ(g_postsRefused, 2);
  EXPECT_EQ(std::string(auction->ItemNumber), "242000000001");

  // The queue takes posts again: the next sweep posts the notice; the record
  // goes once the window handled it.
  GetAuctionListServices().PostNotice = nullptr;
  EXPECT_EQ(m_list->SweepRemovedItems(), 0);
  MSG message;
  ASSERT_TRUE(::PeekMessageA(&message, notices, WM_AUCTIONS_LEFT, WM_AUCTIONS_LEFT, PM_REMOVE));
  m_list->AcknowledgeLeave(static_cast<uint64_t>(message.wParam));
  EXPECT_EQ(m_list->SweepRemovedItems(), 1);
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), blocks - 1);
  m_list->NoticeWindow = nullptr;
  ::DestroyWindow(notices);
}
