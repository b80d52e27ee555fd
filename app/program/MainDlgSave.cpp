// The main window's save of the auction file for File > Save and before the
// program ends: a save that did not write is never passed over in silence.
#include <string>

#include "app/program/MainDlg.h"
#include "auctions/AuctionFile.h"
#include "core/AppCore.h"
#include "core/DocumentCommands.h"

bool CMainDlg::SaveAuctionsOrAsk(int exiting) {
  AuctionFileResult result = SaveSettingsAndAuctions(m_hWnd);
  while (!result.Saved()) {
    // A save under another name says itself which file and why; the save
    // of the open file is described here.
    std::string text = !result.Message().empty()
                           ? result.Message()
                           : DescribeAuctionSaveFailure(result, GetAuctionFile().GetFileName().c_str());
    text += exiting ? "\n\nSave the auctions in another place before the program ends?\n"
                      "(No ends the program without saving them; Cancel keeps it running.)"
                    : "\n\nSave the auctions in another place?";
    const int answer = Ask(text.c_str(), "Tarnwick", (exiting ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONWARNING);
    if (answer == IDCANCEL) return false;
    if (answer != IDYES) return true;
    std::string path;
    // A cancelled file dialog asks again.
    if (GetAuctionFile().AskFileName(path, 0, m_hWnd))
      result = GetAppCore().SaveAuctionFileUnder(path.c_str());
  }
  // Written, with something to tell (its name was not recorded for the
  // next start).
  if (!result.Message().empty()) Ask(result.Message().c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  return true;
}
