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
#include "base/EventLog.h"
#include "base/ItemNumber.h"
#include "base/SafeText.h"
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

// What a command that was not done tells the user: which file, why, and
// that the open file is as it was.
AuctionFileResult NotDone(int code, const char* format, const char* path, const std::string& why) {
  char head[MAX_PATH + 128];
  SafeFormat(head, sizeof(head), format, path != nullptr ? path : "");
  const std::string current = GetAuctionFile().GetFileName();
  return AuctionFileResult(code, std::string(head) + ": " + why + ".\n\nThe open file, " + current +
                                     ", and its auctions are as they were.");
}

// Why a pause of the housekeeping thread failed, naming who holds the file
// when anyone does (a pass's save, an import).
std::string PauseFailure() {
  const std::string holder = GetAuctionFileGate().Holder();
  std::string why = "the housekeeping thread did not finish its pass in time";
  if (!holder.empty()) why += " (" + DescribeGateBusy(holder) + ")";
  return why + "; try again in a moment";
}

std::string GateFailure(const std::string& holder) {
  return DescribeGateBusy(holder) + "; try again once it is done";
}

// Shows a command's not-done message (one message box) and returns the
// answer.
AuctionFileResult Told(HWND window, AuctionFileResult result) {
  if (!result.Message().empty())
    AskAuctionListUser(window, result.Message().c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  return result;
}

constexpr char kListsBusy[] = "the auction data were busy, so the auction list could not be emptied for it";

}  // namespace

AuctionFileResult CAppCore::NewAuctionFile(HWND owner) {
  std::string path;
  if (!GetAuctionFile().AskFileName(path, 0, owner)) return 0;
  return SwitchAuctionFile(path.c_str(), 1);
}

AuctionFileResult CAppCore::SwitchAuctionFile(const char* path, int newFile, int pauseSteps) {
  return Told(MainWindow, SwitchFileSilently(path, newFile, pauseSteps));
}

AuctionFileResult CAppCore::OpenAuctionFile(HWND owner) {
  std::string path;
  if (!GetAuctionFile().AskFileName(path, 1, owner)) return 0;
  return SwitchAuctionFile(path.c_str(), 0);
}

AuctionFileResult CAppCore::SwitchFileSilently(const char* path, int newFile, int pauseSteps) {
  const char* notDone = newFile ? "No new file was started as %s" : "The file %s was not opened";
  if (!PauseCycle(pauseSteps)) return NotDone(kAuctionFileBusy, notDone, path, PauseFailure());
  std::optional<CAuctionFileSwitch> gate;
  gate.emplace(newFile ? "File New" : "File Open", GateAttempts(pauseSteps));
  if (!gate->Held()) {
    const std::string holder = gate->BusyWith();
    gate.reset();
    ResumeCycle();
    return NotDone(kAuctionFileBusy, notDone, path, GateFailure(holder));
  }
  CAuctionFile& file = GetAuctionFile();
  // The current file is saved before anything is taken back: when it cannot
  // be written, its auctions and their requests stay as they are.
  const AuctionFileResult saved = file.SaveFile(0);
  if (!saved.Saved()) {
    gate.reset();
    ResumeCycle();
    const std::string text =
        DescribeAuctionSaveFailure(saved, file.GetFileName().c_str()) +
        (newFile ? "\n\nNo new file was started." : "\n\nThe other file was not opened.");
    return AuctionFileResult(saved.Code(), text);
  }
  // The queued work of the auctions that leave is taken back only once the
  // lists were emptied: a switch that is not made keeps every request.
  CObjectList leaving(false);
  GetAuctionList().VisitAuctions([&leaving](CAuctionItem* auction) { leaving.Add(auction); });
  const AuctionFileResult result = newFile ? file.NewFile(path) : file.OpenFile(path);
  if (result.NotCleared()) {
    // Nothing was read: the lists, the name, the file and the queue are the
    // old ones.
    gate.reset();
    ResumeCycle();
    return NotDone(result.Code(), notDone, path, kListsBusy);
  }
  CancelQueuedRequests(&leaving, 1);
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

AuctionFileResult CAppCore::SaveAuctionFileAs(HWND owner) {
  CAuctionFile& file = GetAuctionFile();
  std::string path;
  if (!file.AskFileName(path, 0, owner)) return 0;
  return Told(MainWindow, SaveAuctionFileUnder(path.c_str()));
}

AuctionFileResult CAppCore::SaveAuctionFileUnder(const char* path, int pauseSteps) {
  constexpr char kNotSaved[] = "The auctions were not saved to %s";
  // The autosave must not run between the change of name and the save.
  if (!PauseCycle(pauseSteps)) return NotDone(kAuctionFileBusy, kNotSaved, path, PauseFailure());
  std::optional<CAuctionFileSwitch> gate;
  gate.emplace("Save As", GateAttempts(pauseSteps));
  if (!gate->Held()) {
    const std::string holder = gate->BusyWith();
    gate.reset();
    ResumeCycle();
    return NotDone(kAuctionFileBusy, kNotSaved, path, GateFailure(holder));
  }
  CAuctionFile& file = GetAuctionFile();
  const std::string previous = file.GetFileName();
  file.SetFileName(path);
  // Written whether or not it changed: the new name must hold the file.
  const AuctionFileResult result = file.SaveFile(1);
  // A name that could not take the file is not kept: the auctions still
  // belong to the file they came from.
  if (!result.Saved()) file.SetFileName(previous.c_str());
  gate.reset();
  ResumeCycle();
  if (!result.Saved())
    return AuctionFileResult(result.Code(), DescribeAuctionSaveFailure(result, path) +
                                                "\n\nThe open file is still " + previous + ".");
  return result;
}

AuctionFileResult CAppCore::RestoreAuctionBackup(const CBackupEntry& entry, int pauseSteps) {
  return Told(MainWindow, RestoreSilently(entry, pauseSteps));
}

AuctionFileResult CAppCore::RestoreSilently(const CBackupEntry& entry, int pauseSteps) {
  constexpr char kNotRestored[] = "The backup %s was not restored";
  const char* name = entry.FileName.c_str();
  if (!PauseCycle(pauseSteps)) return NotDone(kAuctionFileBusy, kNotRestored, name, PauseFailure());
  AuctionFileResult result = kAuctionFileBusy;
  std::string holder;
  bool held = false;
  {
    CAuctionFileSwitch gate("Restore", GateAttempts(pauseSteps));
    held = gate.Held();
    if (held)
      result = GetAuctionFile().RestoreBackup(entry);
    else
      holder = gate.BusyWith();
  }
  ResumeCycle();
  if (!held) return NotDone(kAuctionFileBusy, kNotRestored, name, GateFailure(holder));
  if (result.NotCleared()) return NotDone(result.Code(), kNotRestored, name, kListsBusy);
  TellFileLoadProblem();
  return result;
}

AuctionAddResult CAppCore::AddAuctions(uint32_t source, const CObjectList& items, CObjectList* out,
                                       int flags) {
  CObjectList local(false);
  CObjectList& added = out != nullptr ? *out : local;
  const AuctionAddResult result = GetAuctionList().AddAuctions(source, ListWindow, items, &added, flags);
  // A busy add is no auction already loaded: the caller says why.
  if (!result.Done()) return result;
  if (result.AlreadyLoaded() && items.GetSize() == 1) {
    auto* auction = static_cast<CAuctionItem*>(items.GetAt(0));
    SendToWindow(ListWindow, kUiSelectAuction, auction->ItemNumber);
    const LRESULT shown =
        MainWindow != nullptr ? ::SendMessageA(MainWindow, WM_APP_EVENT, kAppAskShowAuction, 0) : 0;
    if (shown == 0)
      NotifyMainWindow(kAppShowBalloon, 18, reinterpret_cast<INT_PTR>(auction->ItemNumber),
                       "Auction %s is already loaded", auction->ItemNumber);
  } else if (result.Added() > 0) {
    SendToWindow(ListWindow, kUiAuctionsAdded, &added);
  }
  return result;
}

AuctionAddResult CAppCore::AddAuctionEntries(uint32_t source, const CObjectList& entries, CObjectList* out,
                                             int showExisting, int notify) {
  return AddAuctionEntries(source, nullptr, entries, nullptr, out, showExisting, notify);
}

AuctionAddResult CAppCore::AddAuctionEntries(uint32_t source, HWND window, const CObjectList& entries,
                                             const char* user, CObjectList* out, int showExisting,
                                             int notify) {
  CObjectList local(false);
  CObjectList& added = out != nullptr ? *out : local;
  CAuctionList& list = GetAuctionList();
  const AuctionAddResult result =
      list.AddAuctionEntries(source, window != nullptr ? window : ListWindow, entries, added, user, 0);
  // A busy add is no auction already loaded: the caller says why.
  if (!result.Done()) return result;
  if (result.AlreadyLoaded() && entries.GetSize() == 1) {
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
  } else if (result.Added() > 0) {
    SendToWindow(ListWindow, kUiAuctionsAdded, &added);
  }
  return result;
}

AuctionAddResult CAppCore::AddAuctionByNumber(const char* text, int groupId, int notify, bool quiet) {
  std::string typed = text != nullptr ? text : "";
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!typed.empty() && blank(static_cast<unsigned char>(typed.back()))) typed.pop_back();
  size_t first = 0;
  while (first < typed.size() && blank(static_cast<unsigned char>(typed[first]))) ++first;
  typed.erase(0, first);
  for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  char number[32] = {};
  if (NormalizeEbayUrl(typed.c_str(), number, sizeof(number)) != 0) {
    if (typed.size() >= sizeof(number) || !IsItemNumber(typed.c_str()))
      return AuctionAddResult::NoItemNumber();
    std::strcpy(number, typed.c_str());
  }
  CObjectList entries(true);
  auto* entry = new CItemEntry;
  std::strcpy(entry->ItemNumber, number);
  entry->GroupId = groupId == -1 ? 0 : groupId;
  entries.Add(entry);
  const AuctionAddResult result =
      AddAuctionEntries(0, nullptr, entries, nullptr, nullptr, quiet ? 0 : 1, quiet ? 0 : notify);
  if (result.Busy()) {
    const std::string told = result.NotAddedText(std::string("Auction ") + number);
    if (quiet)
      LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s", told.c_str());
    else
      AskAuctionListUser(MainWindow, told.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  }
  return result;
}
