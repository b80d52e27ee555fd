// CAppCore's document commands: File New, Open and Save As, and adding
// auctions by record, by entry and by what the user typed.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "core/AppCore.h"
#include "core/CoreServices.h"
#include "core/DocumentCommands.h"
#include "engine/pages/HtmlText.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/ItemEntry.h"
#include "base/AppEvent.h"
#include "base/ItemNumber.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"

namespace {

// The gate's waits a command waits for the auction file: as long as it
// waits for the housekeeping thread's pause, and at least one.
int GateAttempts(int pauseSteps) {
  const int ms = pauseSteps * static_cast<int>(CAppCore::kPauseStepMs);
  const int attempts = ms / static_cast<int>(CAuctionFileGate::kWaitMs);
  return attempts < 1 ? 1 : attempts;
}

// What the list window gets with code 1 after a file was switched.
int g_fileOpenedRecord[5] = {2, 0, -1, 0, 0};

LRESULT SendToWindow(HWND window, int code, void* data) {
  if (window == nullptr || !::IsWindow(window)) return 0;
  CUiMessage message;
  return SendUiMessage(&message, window, code, data, 0);
}

}  // namespace

int CAppCore::NewAuctionFile(HWND owner) {
  std::string path;
  if (!GetAuctionFile().AskFileName(path, 0, owner)) return 0;
  return SwitchAuctionFile(path.c_str(), 1);
}

int CAppCore::OpenAuctionFile(HWND owner) {
  std::string path;
  if (!GetAuctionFile().AskFileName(path, 1, owner)) return 0;
  return SwitchAuctionFile(path.c_str(), 0);
}

int CAppCore::SwitchAuctionFile(const char* path, int newFile, int pauseSteps) {
  if (!PauseCycle(pauseSteps)) return 0;
  std::optional<CAuctionFileSwitch> gate;
  gate.emplace(newFile ? "File New" : "File Open", GateAttempts(pauseSteps));
  if (!gate->Held()) {
    ResumeCycle();
    return 0;
  }
  CAuctionFile& file = GetAuctionFile();
  // The current file is saved before anything is taken back: when it cannot
  // be written, its auctions and their requests stay as they are.
  const int saved = file.SaveFile(0);
  if (saved != 0 && saved != 1) {
    gate.reset();
    ResumeCycle();
    const std::string text =
        DescribeAuctionSaveFailure(saved, file.GetFileName().c_str()) +
        (newFile ? "\n\nNo new file was started." : "\n\nThe other file was not opened.");
    AskAuctionListUser(MainWindow, text.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
    return saved;
  }
  CancelQueuedRequests(nullptr, 1);
  const int result = newFile ? file.NewFile(path) : file.OpenFile(path);
  SendToWindow(ListWindow, kUiFileOpened, g_fileOpenedRecord);
  gate.reset();
  ResumeCycle();
  if (!newFile) TellFileLoadProblem();
  return result;
}

void CAppCore::TellFileLoadProblem() {
  // A file that was not taken, or lines of it that were not, are never
  // passed over in silence: the list would look empty or short.
  const std::string& message = GetAuctionFile().GetLoadMessage();
  if (!message.empty()) AskAuctionListUser(MainWindow, message.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
}

int CAppCore::SaveAuctionFileAs(HWND owner) {
  CAuctionFile& file = GetAuctionFile();
  std::string path;
  if (!file.AskFileName(path, 0, owner)) return 0;
  return SaveAuctionFileUnder(path.c_str());
}

int CAppCore::SaveAuctionFileUnder(const char* path, int pauseSteps) {
  // The autosave must not run between the change of name and the save.
  if (!PauseCycle(pauseSteps)) return kAuctionFileBusy;
  std::optional<CAuctionFileSwitch> gate;
  gate.emplace("Save As", GateAttempts(pauseSteps));
  if (!gate->Held()) {
    ResumeCycle();
    return kAuctionFileBusy;
  }
  CAuctionFile& file = GetAuctionFile();
  const std::string previous = file.GetFileName();
  file.SetFileName(path);
  // Written whether or not it changed: the new name must hold the file.
  const int result = file.SaveFile(1);
  // A name that could not take the file is not kept: the auctions still
  // belong to the file they came from.
  if (result != 0 && result != 1) file.SetFileName(previous.c_str());
  gate.reset();
  ResumeCycle();
  return result;
}

int CAppCore::RestoreAuctionBackup(const CBackupEntry& entry, int pauseSteps) {
  if (!PauseCycle(pauseSteps)) return kAuctionFileBusy;
  int result = kAuctionFileBusy;
  bool held = false;
  {
    CAuctionFileSwitch gate("Restore", GateAttempts(pauseSteps));
    held = gate.Held();
    if (held) result = GetAuctionFile().RestoreBackup(entry);
  }
  ResumeCycle();
  if (!held) return result;
  TellFileLoadProblem();
  return result;
}

int CAppCore::AddAuctions(uint32_t source, const CObjectList& items, CObjectList* out, int flags) {
  CObjectList local(false);
  CObjectList& added = out != nullptr ? *out : local;
  const int before = added.GetSize();
  GetAuctionList().AddAuctions(source, ListWindow, items, &added, flags);
  const int count = added.GetSize() - before;
  if (count == 0 && items.GetSize() == 1) {
    auto* auction = static_cast<CAuctionItem*>(items.GetAt(0));
    SendToWindow(ListWindow, kUiSelectAuction, auction->ItemNumber);
    const LRESULT shown =
        MainWindow != nullptr ? ::SendMessageA(MainWindow, WM_APP_EVENT, kAppAskShowAuction, 0) : 0;
    if (shown == 0)
      NotifyMainWindow(kAppShowBalloon, 18, reinterpret_cast<INT_PTR>(auction->ItemNumber),
                       "Auction %s is already loaded", auction->ItemNumber);
  } else if (count > 0) {
    SendToWindow(ListWindow, kUiAuctionsAdded, &added);
  }
  return count;
}

int CAppCore::AddAuctionEntries(uint32_t source, const CObjectList& entries, CObjectList* out,
                                int showExisting, int notify) {
  return AddAuctionEntries(source, nullptr, entries, nullptr, out, showExisting, notify);
}

int CAppCore::AddAuctionEntries(uint32_t source, HWND window, const CObjectList& entries, const char* user,
                                CObjectList* out, int showExisting, int notify) {
  CObjectList local(false);
  CObjectList& added = out != nullptr ? *out : local;
  const int before = added.GetSize();
  CAuctionList& list = GetAuctionList();
  list.AddAuctionEntries(source, window != nullptr ? window : ListWindow, entries, added, user, 0);
  const int count = added.GetSize() - before;
  if (count == 0 && entries.GetSize() == 1) {
    const auto* entry = static_cast<const CItemEntry*>(entries.GetAt(0));
    // Looked up under lock #1 (the housekeeping thread's daily auto-delete
    // may be taking auctions out of the list), and its texts copied: the
    // popup and the balloon come later.
    CAuctionItem* auction = nullptr;
    std::string number, title;
    WithAuction(entry->ItemNumber, kLookupCollection, [&](CAuctionItem& found) {
      auction = &found;
      number = found.ItemNumber;
      title = found.Title;
    });
    if (auction != nullptr && showExisting) {
      if (MainWindow != nullptr) ::SendMessageA(MainWindow, WM_APP_EVENT, kAppAuctionAlreadyLoaded, 0);
      POINT at = {};
      ::GetCursorPos(&at);
      if (CoreShowNotInViewPopup(at.x, at.y, MainWindow, number.c_str(), static_cast<int>(source), 0) == -1)
        CoreShowNotInViewPopup(at.x, at.y, MainWindow, number.c_str(), static_cast<int>(source), 1);
    }
    if (auction != nullptr && notify)
      NotifyMainWindow(kAppShowBalloon, 18, reinterpret_cast<INT_PTR>(number.c_str()),
                       "Auction %s is already loaded\n%s", number.c_str(), title.c_str());
  } else if (count > 0) {
    SendToWindow(ListWindow, kUiAuctionsAdded, &added);
  }
  return count;
}

int CAppCore::AddAuctionByNumber(const char* text, int groupId, int notify) {
  std::string typed = text != nullptr ? text : "";
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!typed.empty() && blank(static_cast<unsigned char>(typed.back()))) typed.pop_back();
  size_t first = 0;
  while (first < typed.size() && blank(static_cast<unsigned char>(typed[first]))) ++first;
  typed.erase(0, first);
  for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  char number[32] = {};
  if (NormalizeEbayUrl(typed.c_str(), number, sizeof(number)) != 0) {
    if (typed.size() >= sizeof(number) || !IsItemNumber(typed.c_str())) return 0;
    std::strcpy(number, typed.c_str());
  }
  CObjectList entries(true);
  auto* entry = new CItemEntry;
  std::strcpy(entry->ItemNumber, number);
  entry->GroupId = groupId == -1 ? 0 : groupId;
  entries.Add(entry);
  AddAuctionEntries(0, entries, nullptr, 1, notify);
  return 1;
}
