/*
 * Posts a notice that carries an auction's item number; the receiving window owns it only when the
 * post succeeds.
 */
#include "auctions/AuctionNotice.h"

#include "base/UiMessage.h"

BOOL PostAuctionNotice(HWND window, int code, const char* itemNumber) {
  auto notice = std::make_unique<AuctionNotice>();
  notice->ItemNumber = itemNumber != nullptr ? itemNumber : "";
  if (!PostUiMessageTo(window, code, notice.get(), 0)) return FALSE;
  notice.release();
  return TRUE;
}
