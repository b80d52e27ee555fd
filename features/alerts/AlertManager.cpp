/*
 * Turns auction changes into alerts and delivers them on a thread of its own. Deliver reads the
 * auction's, its group's and the global alert settings and a snapshot of the auction, each under
 * the record's lock #1. It then resolves the kind's delivery mask, builds the texts and queues
 * sound and mail tasks in the manager's own list under the alert queue lock. Notify writes the log
 * line and, as the mask says, the alert-window line, the grid redraw and a balloon. The alert
 * thread takes one task at a time, sounds first, and delivers it without holding any auction.
 * Messages posted to the UI carry item numbers or heap objects that the receiver frees.
 */
#include "features/alerts/AlertManager.h"

#include "base/HookCensus.h"
#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotice.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "auctions/GoneListing.h"
#include "base/AppEvent.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "features/alerts/AlertKinds.h"
#include "features/alerts/AlertServices.h"
#include "features/alerts/AlertText.h"
#include "features/alerts/DefaultAlertSounds.h"
#include "features/alerts/DlgSettingAlert.h"
#include "features/alerts/SmtpMailer.h"
#include "framework/MessageWindow.h"
#include "settings/AlertSettingsText.h"
#include "settings/AppSettings.h"
#include "settings/MailOptions.h"
#include "settings/ProfileStore.h"
#include "site/Currency.h"

namespace {
constexpr char kAlertSection[] = "Options\\Alerts";
constexpr int kAlertLogCategory = 1;
constexpr int kAlertLogIcon = 47;
constexpr int kMailLogCategory = 128;
constexpr int kMailLogIcon = 77;
constexpr int kUiAlertLine = 3;
// The delivery mask's "a line in the alert messages window".
constexpr int kMaskAlertLine = 0x10;
constexpr int kGridRedrawAlertRow = 58;
constexpr int kAppAlertBalloon = 710;
constexpr int kBalloonValue = 18;
// A private message that only the notice window handles; its lParam owns a PostedBalloon.
constexpr UINT kPostedBalloon = WM_APP + 0x50;
// Longer sound paths read from the INI are cut to this length and logged.
constexpr size_t kSoundPathChars = 255;

// The last level ResolveAlertMask falls back to when neither the auction nor its group has its own
// settings.
CAlertSettings g_global;
int g_muteAlert = 0;

// A balloon posted from another thread: the auction travels as its item
// number, since the record may be gone by the time the UI thread gets to it.
struct PostedBalloon {
  std::string text;
  std::string itemNumber;
};

// The record of a level with its lookups done under lock #1.
struct Levels {
  // False when the record's lock could not be taken; callers then deliver nothing.
  bool valid = false;
  bool hasGroup = false;
  CAlertSettings own, group;
};

// A null auction gives valid levels with neither an own nor a group level, so only the global
// level applies.
Levels ReadLevels(CAuctionItem* auction) {
  Levels levels;
  if (auction == nullptr) {
    levels.valid = true;
    return levels;
  }
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return levels;
  // The record's lock is lock #1, which the groups are read under too.
  AssumeDataLockHeld();
  levels.valid = true;
  levels.own = auction->AlertSettings;
  if (auction->GroupId != 0) {
    const CBidGroup* group = GetBidGroupList().FindGroup(auction->GroupId);
    if (group != nullptr) {
      levels.group = group->AlertSettings;
      levels.hasGroup = true;
    }
  }
  return levels;
}

// The mask and (found) the record of a kind, with the levels already read.
int Resolve(int kind, const Levels& levels, bool hasAuction, CAlertSettings* record, bool* found) {
  // found is false only for a kind that ResolveAlertMask refuses; otherwise some level, at worst
  // the global one, supplied the mask.
  const CAlertSettings* out = nullptr;
  const int mask = ResolveAlertMask(kind, hasAuction ? &levels.own : nullptr,
                                    levels.hasGroup ? &levels.group : nullptr, g_global, &out);
  *found = out != nullptr;
  if (out != nullptr && record != nullptr) *record = *out;
  return mask;
}

struct Snapshot {
  AlertFacts facts;
  int flagId = 0;
  // The listing is gone and its snipe was told as not placed: the lost
  // alert that said so was the last word on it.
  bool goneSettled = false;
};

// Copies the fields under lock #1 so the texts are built later without it. Returns false, with
// nothing read, when the lock is not taken.
bool ReadSnapshot(CAuctionItem* auction, Snapshot& s) {
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return false;
  AlertFacts& f = s.facts;
  f.ItemNumber = auction->ItemNumber;
  f.Title = auction->Title;
  f.Symbol = auction->Currency != nullptr ? auction->Currency->DisplaySymbol : "";
  f.CurrentPrice = auction->CurrentPrice;
  f.PreviousPrice = auction->PreviousPrice;
  f.Quantity = auction->Quantity;
  f.PreviousQuantity = auction->PreviousQuantity;
  f.BidCount = auction->BidCount;
  f.PreviousBidCount = auction->PreviousBidCount;
  f.SoldCount = auction->SoldCount;
  f.PreviousSoldCount = auction->PreviousSoldCount;
  // A bid that went out clears the prepared form, but the program was not
  // offline for it: the answer of eBay's bid page marks it as sent.
  f.HasPreparedBid = auction->PreparedResult == kPreparedBidReady || auction->BidSubmitted != 0;
  f.OwnHighBidder = (auction->ItemFlags & kItemOwnHighBidder) != 0;
  f.WebSnipePending = (auction->ItemFlags & kItemWebSnipePending) != 0;
  f.SnipeKind = auction->SnipeKind;
  // Example: a buy-it-now snipe with MaxBid 0 and BuyItNowPrice 25 reports 25 as the snipe amount.
  f.SnipeAmount =
      auction->SnipeKind == kSnipeBuyItNow && auction->MaxBid <= 0 ? auction->BuyItNowPrice : auction->MaxBid;
  f.OutcomeNotRead = auction->EndOutcomeUnread != 0;
  s.flagId = auction->FlagId;
  // Set only when the listing was not found at least once and the gone notice was marked settled.
  s.goneSettled = auction->NotFoundCount != 0 && auction->GoneTold == kGoneToldSettled;
  return true;
}

// A delivery's log line names the task's auction when the number still
// names one, found under lock #1 and logged while it is held; otherwise the
// line names none.
void LogDelivery(const std::string& itemNumber, const std::string& text) {
  bool logged = false;
  // The callback runs only when the number still finds an auction, so logged tells whether a
  // fallback line is needed.
  WithAuction(itemNumber.c_str(), kLookupCollection, [&](CAuctionItem& auction) {
    LogEvent(kMailLogCategory, 0, &auction, -1, kMailLogIcon, 0, "%s", text.c_str());
    logged = true;
  });
  if (!logged) LogEvent(kMailLogCategory, 0, nullptr, -1, kMailLogIcon, 0, "%s", text.c_str());
}

void ShowBalloonNow(const std::string& text, const std::string& itemNumber) {
  if (GetAlertServices().ShowBalloon != nullptr) {
    GetAlertServices().ShowBalloon(text.c_str(), itemNumber.c_str());
    return;
  }
  NotifyMainWindow(kAppAlertBalloon, kBalloonValue, reinterpret_cast<INT_PTR>(itemNumber.c_str()), "%s",
                   text.c_str());
}

// Cuts by bytes, not characters. Example: "abcdef" with 3 gives "abc"; null gives "".
std::string CutText(const char* text, size_t chars) {
  std::string out = text != nullptr ? text : "";
  if (out.size() > chars) out.resize(chars);
  return out;
}

// Created by the first Init and kept for the process, shared by every Init after it.
std::unique_ptr<CMessageWindow> g_noticeWindow;
}  // namespace

CAlertSettings& GetGlobalAlertSettings() {
  return g_global;
}

int ResolveAlertMask(int kind, const CAlertSettings* auction, const CAlertSettings* group,
                     const CAlertSettings& global, const CAlertSettings** out) {
  if (out != nullptr) *out = nullptr;
  // Kinds outside the table or the settings' arrays resolve to 0, with a null record.
  if (kind < 0 || kind >= CAlertSettings::kKindCount || FindAlertKind(kind) == nullptr) return 0;
  // Example: an auction level with Own set, a zero mask and Inherit set passes on to the group. An
  // own level with a zero mask and Inherit 0 stops the search with 0 and that level as the record.
  for (const CAlertSettings* level : {auction, group}) {
    if (level == nullptr || level->Own == 0) continue;
    if (out != nullptr) *out = level;
    if (level->Masks[kind] != 0) return level->Masks[kind];
    if (level->Inherit == 0) return 0;
  }
  if (out != nullptr) *out = &global;
  return global.Masks[kind];
}

// Direction 0 means falling to or below the threshold and 1 means rising to or above it. Example:
// direction 1, threshold 100, 90 then 100 crosses; 100 then 110 does not, as the threshold was
// already reached. Widening to long long lets thresholds above INT_MAX compare without wrapping.
bool ConditionCrossed(int direction, uint32_t threshold, int previous, int current) {
  const long long t = threshold, p = previous, c = current;
  if (direction == 0) return c <= t && t < p;
  if (direction == 1) return p < t && t <= c;
  // Any other direction never counts as crossing.
  return false;
}

int GetAlertSetting(int kind, CAuctionItem* auction, CAlertSettings* out) {
  const Levels levels = ReadLevels(auction);
  // If the auction's lock cannot be taken the mask is 0 and out is left untouched.
  if (!levels.valid) return 0;
  bool found = false;
  return Resolve(kind, levels, auction != nullptr, out, &found);
}

CAlertManager& GetAlertManager() {
  static CAlertManager manager;
  return manager;
}

CAlertManager::CAlertManager() {
  SetOwnsObjects(true);
}

CAlertManager::~CAlertManager() = default;

int CAlertManager::Init(CWinApp* app, HWND owner) {
  CLockableList::Init(app, owner);
  InstallDefaultAlertSounds(GetAppSettings().GetSettingsFolder());
  LoadAlertSettings(kAlertSection);
  // Notify compares threads with this id to choose between sending and posting, so Init must run
  // on the UI thread.
  m_uiThreadId = ::GetCurrentThreadId();
  if (!g_noticeWindow) {
    g_noticeWindow = std::make_unique<CMessageWindow>();
    // The handler owns the posted balloon and frees it after showing it; every other message is
    // left unhandled.
    g_noticeWindow->SetHandler([](UINT msg, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
      if (msg != kPostedBalloon) return 0;
      *handled = true;
      std::unique_ptr<PostedBalloon> balloon(reinterpret_cast<PostedBalloon*>(lp));
      ShowBalloonNow(balloon->text, balloon->itemNumber);
      return 0;
    });
    g_noticeWindow->Create("TarnwickAlertNotices");
  }
  m_noticeWindow = g_noticeWindow->m_hWnd;
  return 0;
}

int CAlertManager::SaveOptions() {
  return SaveAlertSettings(kAlertSection);
}

void CAlertManager::Notify(int mask, CAuctionItem* auction, const std::string& shortText,
                           const std::string& item, const std::string& title) {
  const bool uiThread = ::GetCurrentThreadId() == m_uiThreadId;
  // The log entry is stored and outlives this call, which is why its pointer can be posted.
  CLogEntry* entry = LogEventText(kAlertLogCategory, 0, auction, -1, kAlertLogIcon, 0, shortText.c_str());
  // The log keeps its entries for the life of the program, so the stored
  // one can travel in a posted message.
  if ((mask & 0x10) != 0 && entry != nullptr && m_alertWindow != nullptr) {
    if (uiThread) {
      CUiMessage message;
      SendUiMessageTo(&message, m_alertWindow, kUiAlertLine, entry, 0);
    } else {
      PostUiMessageTo(m_alertWindow, kUiAlertLine, entry, 0);
    }
  }
  // The grid redraws the row later, when the auction may be gone: it gets
  // the item number, which it looks up again (and frees the notice).
  if (m_gridWindow != nullptr) {
    // The grid frees the notice; when the post fails it is freed here instead.
    auto* redraw = new AuctionNotice{item};
    if (!::PostMessageA(m_gridWindow, WM_AUCTION_NOTIFY, kGridRedrawAlertRow,
                        reinterpret_cast<LPARAM>(redraw)))
      delete redraw;
  }
  // Mask bit 0x20 is the balloon. Other threads route it through the notice window, so before Init
  // has run no balloon is shown from them.
  if ((mask & 0x20) != 0) {
    // Example: "Outbid", item "123" and title "Lamp" give "Outbid\n123 Lamp".
    const std::string text = shortText + "\n" + item + " " + title;
    if (uiThread) {
      ShowBalloonNow(text, item);
    } else if (m_noticeWindow != nullptr) {
      auto* posted = new PostedBalloon{text, item};
      if (!::PostMessageA(m_noticeWindow, kPostedBalloon, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
    }
  }
}

int CAlertManager::FormatAlertText(int kind, CAuctionItem* auction) {
  return Deliver(kind, auction, false);
}

void CAlertManager::TellListingGone(CAuctionItem* auction, bool sent) {
  Snapshot snap;
  if (auction == nullptr || !ReadSnapshot(auction, snap)) return;
  // A line of the alert messages and the log, whatever the lost alert's
  // settings: no sound, no mail.
  Notify(kMaskAlertLine, auction, GoneListingLine(snap.facts, sent), snap.facts.ItemNumber, snap.facts.Title);
}

int CAlertManager::RaiseListingRemovedAlert(CAuctionItem* auction) {
  // Returns 1 when the lost alert was delivered. Otherwise the reason goes only to the log, and
  // the result is 0.
  if (Deliver(kAlertLost, auction, true) != 0) return 1;
  Snapshot snap;
  if (auction == nullptr || !ReadSnapshot(auction, snap)) return 0;
  snap.facts.ListingRemoved = true;
  LogEvent(kAlertLogCategory, 0, auction, -1, kAlertLogIcon, 0, "%s", LostAlertReason(snap.facts).c_str());
  return 0;
}

int CAlertManager::Deliver(int kind, CAuctionItem* auction, bool listingRemoved) {
  // A null auction returns before the pending alert is cleared.
  if (auction == nullptr) return 0;
  int result = 0;
  const Levels levels = ReadLevels(auction);
  Snapshot snap;
  if (levels.valid && ReadSnapshot(auction, snap)) {
    snap.facts.ListingRemoved = listingRemoved;
    // The snipe was told as not placed on a listing gone from the site:
    // the end's verdict adds no second lost alert.
    if (kind == kAlertLost && !listingRemoved && snap.goneSettled) {
      // The pending alert is cleared even here, so the end's verdict is not raised again.
      auction->SetPendingAlert(0, 1);
      return 0;
    }
    CAlertSettings record;
    bool found = false;
    int mask = Resolve(kind, levels, true, &record, &found);
    const AlertFacts& f = snap.facts;
    // A price change with no mask of its own tries the sibling kind, then the price condition
    // (kind 10). Example: kind 4 on a flagged auction tries 13 first. If 13 is also off and kind
    // 10 has direction 1 and threshold 50 while the price went from 45 to 55, kind 10's mask is
    // used.
    if (mask == 0 && (kind == 4 || kind == 5 || kind == 13)) {
      int tried = 0;
      // Kinds 4 and 5 try 13 only when the auction carries a flag; kind 13 always tries 5.
      if (snap.flagId != 0 && (kind == 4 || kind == 5))
        tried = 13;
      else if (kind == 13)
        tried = 5;
      if (tried != 0) {
        bool triedFound = false;
        const int triedMask = Resolve(tried, levels, true, nullptr, &triedFound);
        if (triedMask != 0) {
          mask = triedMask;
          kind = tried;
        }
      }
      if (mask == 0) {
        // Kind 10 is used only when its record was found and the price moved across its threshold.
        const int mask10 = Resolve(10, levels, true, &record, &found);
        if (found && f.PreviousPrice != f.CurrentPrice &&
            ConditionCrossed(record.PriceDirection, record.PriceThreshold, f.PreviousPrice, f.CurrentPrice)) {
          mask = mask10;
          kind = 10;
        }
      }
    }
    // A quantity condition with direction 0 or 1 delivers only when the quantity changed and
    // crossed the threshold. Other directions keep the mask as resolved.
    if (kind == 9 && found && (record.QuantityDirection == 0 || record.QuantityDirection == 1)) {
      if (f.PreviousQuantity == f.Quantity ||
          !ConditionCrossed(record.QuantityDirection, record.QuantityThreshold, f.PreviousQuantity,
                            f.Quantity))
        mask = 0;
    }
    const int row = FindAlertKindRow(kind);
    if (mask != 0 && row >= 0) {
      // The result is 1 once a mask and a row exist, even for a kind whose texts come out empty.
      result = 1;
      const AlertKind& kindRow = GetAlertKinds()[row];
      const CAppSettings& settings = GetAppSettings();
      AlertTexts texts;
      // A kind without texts (the scheduled import) delivers nothing.
      if (BuildAlertTexts(kind, kindRow.Name, AlertMinutesOf(kindRow), f, texts)) {
        // A sound needs mask bit 0x02, a sound file for the row, and mute off.
        const bool sound = (mask & 0x02) != 0 && kindRow.SoundFile[0] != '\0' && settings.AlertMute == 0;
        // The mail options are looked at once here for the address and format; the delivery
        // rereads them.
        const MailQueueFacts facts = LookAtMailForQueueing(settings);
        const bool mail = (mask & 0x04) != 0 && !facts.SendTo.empty();
        QueueAlertTo(row, sound, mail ? &facts : nullptr, texts.Short,
                     facts.PlainText ? texts.Plain : texts.Html, auction);
        if (!texts.Short.empty()) {
          auction->SetAlertText(kind, texts.Short.c_str(), 1);
          Notify(mask, auction, texts.Short, f.ItemNumber, f.Title);
        }
      }
    }
  }
  // Reached on every path past the null check, even when a lock could not be taken.
  auction->SetPendingAlert(0, 1);
  return result;
}

int CAlertManager::RaisePendingAlert(CAuctionItem* auction) {
  if (auction == nullptr) return 0;
  int kind = 0;
  {
    // The kind is read under the lock, which is released before FormatAlertText, since Deliver
    // takes it again itself.
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return 0;
    kind = auction->PendingAlert;
  }
  if (kind == 0) return 0;
  FormatAlertText(kind, auction);
  return 1;
}

int CAlertManager::QueueAlert(int row, bool sound, bool mail, const std::string& shortText,
                              const std::string& longText, CAuctionItem* auction) {
  const MailQueueFacts facts = LookAtMailForQueueing(GetAppSettings());
  return QueueAlertTo(row, sound, mail ? &facts : nullptr, shortText, longText, auction);
}

int CAlertManager::QueueAlertTo(int row, bool sound, const MailQueueFacts* mail, const std::string& shortText,
                                const std::string& longText, CAuctionItem* auction) {
  // A row out of range queues nothing and returns 0.
  if (row < 0 || row >= kAlertKindRows) return 0;
  // Tasks carry the item number, not the record, because the record may be gone when the task is
  // delivered.
  const std::string number = auction != nullptr ? auction->ItemNumber : "";
  std::vector<std::unique_ptr<CAlertTask>> tasks;
  if (sound) {
    auto task = std::make_unique<CAlertTask>();
    task->Kind = CAlertTask::kSound;
    task->ItemNumber = number;
    task->Target = CutText(GetAlertKinds()[row].SoundFile, 259);
    tasks.push_back(std::move(task));
  }
  if (mail != nullptr) {
    auto task = std::make_unique<CAlertTask>();
    task->Kind = CAlertTask::kMail;
    task->ItemNumber = number;
    task->ShortText = shortText;
    task->PlainText = mail->PlainText != 0;
    task->LongText = task->PlainText ? longText : "<html><body>" + longText + "</body></html>";
    task->Target = CutText(mail->SendTo.c_str(), 259);
    tasks.push_back(std::move(task));
  }
  if (tasks.empty()) return 0;
  // If the queue lock is not taken, the built tasks are freed with the vector and 0 is returned.
  if (!LockAlertQueue()) return 0;
  // The list takes each task over. The vector keeps its size, which gives the number of signals
  // below.
  for (auto& task : tasks) Add(task.release());
  UnlockAlertQueue();
  // One signal per queued task, given after the lock is released.
  for (size_t i = 0; i < tasks.size(); ++i) SignalAlertQueued();
  return static_cast<int>(tasks.size());
}

CAlertTask* CAlertManager::TakeNextAlert() {
  if (!LockAlertQueue()) return nullptr;
  CAlertTask* taken = nullptr;
  int index = -1;
  // The first sound task in queue order goes first; without one, the oldest task is taken.
  for (int i = 0; i < GetSize(); ++i) {
    if (static_cast<CAlertTask*>(GetAt(i))->Kind == CAlertTask::kSound) {
      index = i;
      break;
    }
  }
  if (index < 0 && GetSize() > 0) index = 0;
  // Detaching removes the task without freeing it; the caller owns it.
  if (index >= 0) taken = static_cast<CAlertTask*>(DetachAt(index));
  UnlockAlertQueue();
  return taken;
}

int CAlertManager::QueuedCount() {
  // Returns -1 when the lock cannot be taken, which is not the same as an empty queue.
  if (!LockAlertQueue()) return -1;
  const int count = GetSize();
  UnlockAlertQueue();
  return count;
}

void CAlertManager::DropQueued() {
  if (!LockAlertQueue()) return;
  DeleteAllObjects();
  UnlockAlertQueue();
}

void CAlertManager::DeliverTask(CAlertTask& task, CSmtpMailer& mailer) {
  // A task without a target is dropped silently.
  if (task.Target.empty()) return;
  const CAppSettings& settings = GetAppSettings();
  if (task.Kind == CAlertTask::kSound) {
    // Mute is checked again, so queued sounds stay silent once the user mutes alerts.
    if (settings.AlertMute != 0) return;
    // A missing file is logged, and playing is still attempted.
    if (::GetFileAttributesA(task.Target.c_str()) == INVALID_FILE_ATTRIBUTES)
      LogDelivery(task.ItemNumber, "Alert sound file not found: " + task.Target);
    PlayAlertSound(task.Target.c_str());
    return;
  }
  if (task.Kind != CAlertTask::kMail) return;
  // The e-mail set-up may change them meanwhile: one copy, taken whole
  // under lock #5 (not had only when the program ends).
  MailOptions mail;
  // When no copy can be had, the mail is dropped without a log line.
  if (!CopyMailOptions(settings, &mail)) return;
  // The address as the options say now (the queued one was a look taken
  // without the lock).
  const std::string target = mail.SendTo.empty() ? task.Target : CutText(mail.SendTo.c_str(), 259);
  // Incomplete settings are logged against the task's auction, and nothing is sent.
  if (mail.Server.empty() || mail.SendFrom.empty() || mail.ServerPort == 0) {
    LogDelivery(task.ItemNumber, "Send email error: please enter email settings");
    return;
  }
  mailer.SetServer(mail.Server.c_str(), mail.ServerPort);
  mailer.SetUseTls(mail.UseSSL);
  mailer.SetUseAuth(mail.UseAuth);
  mailer.SetUser(mail.User.c_str());
  mailer.SetPassword(mail.Pass.c_str());
  mailer.SetCaFile(settings.CaFile);
  mailer.SetSenderName("Tarnwick");
  mailer.SetSenderAddress(mail.SendFrom.c_str());
  mailer.SetReplyTo(mail.SendFrom.c_str());
  mailer.SetSubject("Tarnwick alert message");
  mailer.AddRecipient(target.c_str(), target.c_str());
  mailer.SetPriority(3);
  mailer.SetMailerName("Tarnwick");
  if (task.PlainText) {
    mailer.SetPlainBody(task.LongText.c_str());
  } else {
    mailer.SetPlainBody(task.ShortText.c_str());
    mailer.SetHtmlBody(task.LongText.c_str());
  }
  // The sending may take long: the auction is looked up for the line only
  // afterwards, never held meanwhile.
  if (mailer.SendMail())
    LogDelivery(task.ItemNumber, "Send alert email : " + task.ShortText);
  else
    LogDelivery(task.ItemNumber, std::string("Send email error : ") + mailer.GetErrorText());
  // Resets the mailer so the next task starts without this one's recipient and bodies.
  mailer.Reset();
}

DWORD WINAPI CAlertManager::AlertThreadProc(void* param) {
  auto* self = static_cast<CAlertManager*>(param);
  CSmtpMailer mailer;
  // The program's exit event aborts a transfer under way, so the thread can end during a long
  // send.
  mailer.SetAbortEvent(GetSyncObjects().GetExitEvent());
  for (;;) {
    // Only the exit result ends the loop. A wake that finds the queue empty delivers nothing and
    // waits again.
    if (WaitForQueuedAlert() == kWaitExit) break;
    std::unique_ptr<CAlertTask> task(self->TakeNextAlert());
    // The task is freed by its unique_ptr once delivered.
    if (task) self->DeliverTask(*task, mailer);
  }
  return 0;
}

int CAlertManager::StartAlertThread() {
  if (m_thread != nullptr) return 0;
  ClearProgramExit();
  // Created suspended, so the thread does not run until m_thread holds its handle.
  m_thread = ::CreateThread(nullptr, 0, &CAlertManager::AlertThreadProc, this, CREATE_SUSPENDED, nullptr);
  if (m_thread == nullptr) return 211;
  ::ResumeThread(m_thread);
  return 0;
}

int CAlertManager::StopAlertThread() {
  if (m_thread == nullptr) return 0;
  int forced = 0;
  if (::WaitForSingleObject(m_thread, kStopWaitMs) != WAIT_OBJECT_0) {
    // The caller must treat this as any forced stop: the thread may have
    // held a lock or been half-way through a mail transfer.
    ::TerminateThread(m_thread, 1);
    forced = 1;
  }
  ::CloseHandle(m_thread);
  m_thread = nullptr;
  // Returns 1 when the thread had to be terminated, otherwise 0.
  return forced;
}

void LoadAlertSettings(const char* section) {
  // The value already held is the default when the key is missing.
  g_muteAlert = GetProfileIntEx(section, "MuteAlert", g_muteAlert);
  const std::string folder = GetAppSettings().GetSettingsFolder();
  AlertKind* kinds = GetAlertKinds();
  for (int i = 0; i < kAlertKindRows; ++i) {
    AlertKind& row = kinds[i];
    // A row without a stored path gets its default file in the settings folder.
    const std::string fallback = folder + "\\" + row.DefaultSoundFile;
    // The keys are indexed by row, not by kind id.
    const std::string path = GetProfileStringIdx(section, "AlertFile", i, fallback.c_str());
    const std::string cut = CutText(path.c_str(), kSoundPathChars);
    if (cut.size() < path.size())
      LogEvent(kMailLogCategory, 0, nullptr, -1, kMailLogIcon, 0,
               "Alert sound file name cut to %d characters: %s", static_cast<int>(kSoundPathChars),
               cut.c_str());
    SafeFormat(row.SoundFile, sizeof(row.SoundFile), "%s", cut.c_str());
    if (IsEndingSoonKind(row.Id)) {
      // Only the ending-soon rows read minutes; a negative value is stored as 0.
      const int minutes = GetProfileIntIdx(section, "AlertEndTime", i, 10);
      SetAlertMinutes(row, minutes < 0 ? 0 : minutes);
    }
    // The global masks are reset to the defaults, keyed by id, before DefAlert is parsed, so a
    // stored string overrides them.
    g_global.Masks[row.Id] = row.DefaultMask;
  }
  char text[256];
  // The defaults just formatted are the fallback text, so a missing key leaves them in force.
  FormatAlertSettings(g_global, text, sizeof(text));
  const std::string stored = GetProfileStringEx(section, "DefAlert", text);
  ParseAlertSettings(g_global, stored.c_str());
  // A marker of '0' adds the alert-window bit to kinds 1 and 2. The marker then becomes '1', so a
  // saved and reloaded string is not changed again.
  if (g_global.Marker == '0') {
    g_global.Marker = '1';
    g_global.Masks[1] |= 0x10;
    g_global.Masks[2] |= 0x10;
  }
}

int SaveAlertSettings(const char* section) {
  // ok is the bitwise AND of every write's result.
  int ok = WriteProfileIntEx(section, "MuteAlert", g_muteAlert);
  ok &= WriteProfileIntEx(section, "ExportAlert", 1);
  const AlertKind* kinds = GetAlertKinds();
  for (int i = 0; i < kAlertKindRows; ++i) {
    ok &= WriteProfileStringIdx(section, "AlertFile", i, kinds[i].SoundFile);
    if (IsEndingSoonKind(kinds[i].Id))
      ok &= WriteProfileIntIdx(section, "AlertEndTime", i, kinds[i].MinutesBeforeEnd);
  }
  char text[256];
  FormatAlertSettings(g_global, text, sizeof(text));
  ok &= WriteProfileStringEx(section, "DefAlert", text);
  return ok;
}

int AlertSettingForModel(int kind, CAuctionItem* auction) {
  // A null record asks only for the mask.
  return GetAlertSetting(kind, auction, nullptr);
}

int AlertMinutesBeforeEnd(int kind) {
  const AlertKind* row = FindAlertKind(kind);
  // An unknown kind has 0 minutes.
  return row != nullptr ? AlertMinutesOf(*row) : 0;
}

void QueueAlertText(int kind, CAuctionItem* auction) {
  GetAlertManager().FormatAlertText(kind, auction);
}

void InitializeAlertEngine(CWinApp* app, HWND mainWindow) {
  GetAlertManager().Init(app, mainWindow);
}

int StartAlertEngineThread() {
  return GetAlertManager().StartAlertThread();
}

int StopAlertEngineThread() {
  return GetAlertManager().StopAlertThread();
}

int LoadAlertSettingsFromSection(const char* section) {
  LoadAlertSettings(section);
  // Always 1; loading reports no failure.
  return 1;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CMessageWindow", [](CHookCensus& census) {
  // True only after the first Init has created the notice window and set its handler.
  TW_HOOK_NAMED(census, "CMessageWindow", "m_handler",
                g_noticeWindow != nullptr && g_noticeWindow->HasHandler(), LinkSource::kOwner,
                "the alert engine as it starts: its window for balloons posted by other threads");
});
}  // namespace
