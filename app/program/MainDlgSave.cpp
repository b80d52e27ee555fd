// The main window's save of the auction file for File > Save and before the
// program ends: a save that did not write is never passed over in silence.
#include <memory>
#include <string>

#include "app/program/MainDlg.h"
#include "auctions/AuctionFile.h"
#include "core/AppCore.h"
#include "core/DocumentCommands.h"

bool CMainDlg::SaveAuctionsOrAsk(int exiting) {
  // What of the settings was not saved now goes into this command's one
  // message; what a save left for the settings to be free does not save is
  // told over this window when it comes.
  struct SettingsNotSaved {
    bool Now = true;
    std::string Text;
  };
  auto settings = std::make_shared<SettingsNotSaved>();
  AuctionFileResult result = SaveSettingsAndAuctions(m_hWnd, [this, settings](HWND, const std::string& text) {
    if (settings->Now)
      settings->Text = text;
    else
      Ask(text.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  });
  settings->Now = false;
  if (result.Saved() && !settings->Text.empty())
    Ask(settings->Text.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  while (!result.Saved()) {
    // A save under another name says itself which file and why; the save
    // of the open file is described here.
    std::string text = !result.Message().empty()
                           ? result.Message()
                           : DescribeAuctionSaveFailure(result, GetAuctionFile().GetFileName().c_str());
    if (!settings->Text.empty()) text = settings->Text + "\n\n" + text;
    // Told once: a second try under another name is about the auctions.
    settings->Text.clear();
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
