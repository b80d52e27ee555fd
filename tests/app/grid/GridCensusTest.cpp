// The auction grid's message census: every WM_UI_MESSAGE code and every
// WM_GRID_COMMAND sub-code that other windows, the core, the model and the
// workers send the grid has a row in the grid's tables, handled or dropped
// on purpose with the reason. Made-up codes answer "not handled".
#include "app/grid/AuctionGridCtrl.h"
#include "auctions/AuctionNotifyCodes.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/app/program/MainWindowFixture.h"

namespace {
const char* UseName(GridCodeUse use) {
  switch (use) {
    case GridCodeUse::kHandled: return "handled";
    case GridCodeUse::kIgnored: return "ignored";
    default: return "not handled";
  }
}
}  // namespace

TEST(GridCensus, EveryCodeSentToTheGridHasARow) {
  // WM_UI_MESSAGE, by sender: the core's file switch and the main window's
  // view forward (1); the request results of the bid pass, the refreshes and
  // the detail panel's pictures (5, 19, 21, 41, 54, 77, 78) and the worker's
  // start notice (6); the item dialog's previous and next (7); the core's
  // added auctions (8) and its select after an add (56, also the not-in-view
  // popup); the model's group limit (27), condition cancel (29) and snipe
  // cancel (57); the Auto delete page's "Delete All" (51).
  const int uiCodes[] = {kUiFileOpened,
                         kUiRequestDone,
                         kUiRequestStarted,
                         7,
                         kUiAuctionsAdded,
                         18,
                         kUiBidFinished,
                         kUiRefreshed,
                         27,
                         kUiConditionCancelled,
                         kUiPreBidFinished,
                         51,
                         kUiPictureLoaded,
                         kUiSelectAuction,
                         kUiSnipeCancelled,
                         kUiBatchRefreshed,
                         kUiResort};
  for (int code : uiCodes) {
    const char* why = nullptr;
    const GridCodeUse use = CAuctionGridCtrl::UiCodeUseOf(code, &why);
    EXPECT_NE(use, GridCodeUse::kUnknown) << "WM_UI_MESSAGE code " << code;
    if (use == GridCodeUse::kIgnored) {
      EXPECT_NE(why, nullptr) << "a dropped code says why: " << code;
    }
  }
  // WM_GRID_COMMAND, by sender: the model's redraw, removal and re-sort (3,
  // 9, 60; 60 also from "Group Bid"); the bid dialogs' select, add and bid
  // (18, 69, 74); the alert engine's row redraw (58) and the alert window's
  // bid (74); the detail panel's refresh and flag (62, 73); the item
  // dialog's delete and cancel (61, 67); the main window's commands and
  // timer (61, 63-71, 74-76, 79); the group pane's selection (66).
  const int commandCodes[] = {kNotifyRedrawRows,
                              kNotifyRemoveRows,
                              18,
                              58,
                              kNotifyResortRows,
                              61,
                              62,
                              63,
                              64,
                              65,
                              66,
                              67,
                              68,
                              69,
                              70,
                              71,
                              73,
                              74,
                              75,
                              76,
                              79};
  for (int code : commandCodes)
    EXPECT_STREQ(UseName(CAuctionGridCtrl::CommandCodeUseOf(code, nullptr)), "handled")
        << "sub-code " << code;

  // The negative controls, and the model's two posted cancel notices, which
  // name their auction by number and are handled.
  const struct {
    int code;
    bool ui;
    GridCodeUse use;
  } cases[] = {
      {9999, true, GridCodeUse::kUnknown},  {2, true, GridCodeUse::kUnknown},
      {-1, true, GridCodeUse::kUnknown},    {27, true, GridCodeUse::kHandled},
      {29, true, GridCodeUse::kHandled},    {2, false, GridCodeUse::kUnknown},
      {72, false, GridCodeUse::kUnknown},   {80, false, GridCodeUse::kUnknown},
      {9999, false, GridCodeUse::kUnknown},
  };
  for (const auto& c : cases) {
    const GridCodeUse use = c.ui ? CAuctionGridCtrl::UiCodeUseOf(c.code, nullptr)
                                 : CAuctionGridCtrl::CommandCodeUseOf(c.code, nullptr);
    EXPECT_STREQ(UseName(use), UseName(c.use)) << (c.ui ? "code " : "sub-code ") << c.code;
  }
}

TEST_F(MainWindowTest, TheRealGridDropsCodesWithoutARow) {
  realGrid = true;
  Open();
  HWND window = dlg->GetGridWindow();
  ASSERT_NE(window, nullptr);
  // A made-up code reaches no handler; a known one does (the grid answers
  // 1 row selected for the auction it knows, -1 for one it does not).
  CUiMessage message;
  EXPECT_EQ(SendUiMessage(&message, window, 9999, const_cast<char*>("220000000001"), 0), 0);
  CUiMessage known;
  EXPECT_EQ(SendUiMessage(&known, window, kUiSelectAuction, const_cast<char*>("220000000001"), 0), -1);
  CObjectList selection(false);
  EXPECT_EQ(::SendMessageA(window, WM_GRID_COMMAND, 72, reinterpret_cast<LPARAM>(&selection)), 0);
  EXPECT_EQ(::SendMessageA(window, WM_GRID_COMMAND, 66, reinterpret_cast<LPARAM>(&selection)), 0);
  EXPECT_TRUE(IsWindow(window));
}
