// The alert engine: the global alert settings, the resolution of an alert
// kind's delivery mask for an auction (auction, bid group, global), the
// building of an alert's texts with its deliveries (log line, alert window,
// grid row, tray balloon), and the queue of sound and mail tasks that the
// alert thread plays and sends.
//
// Threads: FormatAlertText runs on the thread that saw the event (the UI
// thread, the housekeeping pass), never with lock #1 held; it reads the
// auction under lock #1 itself. The queue is guarded by lock #3. Windows are
// reached from other threads only by posted messages, so no thread waits on
// the UI while the UI waits on a lock. The global record and the kinds
// table are changed on the UI thread only.
#pragma once
#include <string>

#include "base/LockableList.h"
#include "settings/AlertSettings.h"
#include "settings/MailOptions.h"
#include "framework/Win.h"

class CAuctionItem;
class CWinApp;
class CSmtpMailer;

// One queued delivery; owned by the queue until the alert thread takes it.
class CAlertTask : public CObject {
public:
  enum : int { kSound = 2, kMail = 4 };
  int Kind = 0;
  // The auction's key, never its pointer: the task waits in the queue while
  // the auction may be deleted, and its log lines find it again by number.
  std::string ItemNumber;
  std::string ShortText;
  std::string LongText;
  bool PlainText = false;  // a mail's long text is plain (else HTML)
  std::string Target;      // the sound file, or the recipient's address
};

// The global record and the mute value kept with it.
CAlertSettings& GetGlobalAlertSettings();

// The effective mask of a kind given the three levels (null for a level
// that is not there); *out names the record that gave it.
int ResolveAlertMask(int kind, const CAlertSettings* auction, const CAlertSettings* group,
                     const CAlertSettings& global, const CAlertSettings** out);
// Whether a value crossed a threshold from previous to current in a
// direction (0 falling to or below, 1 rising to or above).
bool ConditionCrossed(int direction, uint32_t threshold, int previous, int current);
// The effective mask of a kind for an auction; out (may be null) gets a copy
// of the record that gave it. 0 for a kind outside 0-20 or without a row.
int GetAlertSetting(int kind, CAuctionItem* auction, CAlertSettings* out);

class CAlertManager : public CLockableList {
public:
  static constexpr DWORD kStopWaitMs = 2500;

  CAlertManager();
  ~CAlertManager() override;

  // Loads "Options\Alerts" and makes the notice window on this (the UI) thread.
  int Init(CWinApp* app, HWND owner) override;
  int SaveOptions() override;
  void SetWindows(HWND alertWindow, HWND gridWindow) {
    m_alertWindow = alertWindow;
    m_gridWindow = gridWindow;
  }
  HWND GetAlertWindow() const { return m_alertWindow; }
  HWND GetGridWindow() const { return m_gridWindow; }

  // 1 when the kind's row exists and a mask applies (something was
  // delivered or queued), else 0. Clears the auction's pending alert.
  int FormatAlertText(int kind, CAuctionItem* auction);
  // The lost alert of an auction whose listing the site no longer has and
  // whose snipe or Buy It Now is over without having gone out (the record
  // left, the bid met the missing listing, or the answers closed it): its
  // reason names the auction, the amount and "not placed" ("not made").
  // When lost alerts do not apply to the auction, the reason alone goes to
  // the event log, so the user is told either way. 1 when the alert
  // applied, else 0.
  int RaiseListingRemovedAlert(CAuctionItem* auction);
  // The line of its own (event log and alert messages, no sound, no mail)
  // of a listing the site does not show now that holds the user's snipe or
  // Buy It Now: it stays set and is tried at its time, or (sent) its bid
  // went out and how it ended cannot be read.
  void TellListingGone(CAuctionItem* auction, bool sent);
  // The auction's pending alert, when it has one: 1, else 0.
  int RaisePendingAlert(CAuctionItem* auction);
  // Queues the sound and/or mail task of a kind's row; nothing when lock #3
  // is not had within its wait. Returns the number queued.
  int QueueAlert(int row, bool sound, bool mail, const std::string& shortText, const std::string& longText,
                 CAuctionItem* auction);
  // The first sound task, else the oldest task; null when none or lock #3
  // was not had. The caller owns it.
  CAlertTask* TakeNextAlert();
  // Tasks waiting, under lock #3 (-1 without the lock).
  int QueuedCount();
  void DropQueued();

  // 0, or 211 when the thread cannot be made.
  int StartAlertThread();
  // Waits 2.5 s for the thread (the exit event is set by the caller), then
  // ends it if it is still running. 1 when it had to be ended so, else 0.
  int StopAlertThread();
  bool IsThreadRunning() const { return m_thread != nullptr; }
  // One task as the alert thread handles it.
  void DeliverTask(CAlertTask& task, CSmtpMailer& mailer);

private:
  // QueueAlert with the mail options already looked at (null: no mail), so
  // that the body's form and the wrapping come from one look.
  int QueueAlertTo(int row, bool sound, const MailQueueFacts* mail, const std::string& shortText,
                   const std::string& longText, CAuctionItem* auction);
  static DWORD WINAPI AlertThreadProc(void* param);
  int Deliver(int kind, CAuctionItem* auction, bool listingRemoved);
  void Notify(int mask, CAuctionItem* auction, const std::string& shortText, const std::string& item,
              const std::string& title);

  HANDLE m_thread = nullptr;
  HWND m_alertWindow = nullptr;
  HWND m_gridWindow = nullptr;
  HWND m_noticeWindow = nullptr;
  DWORD m_uiThreadId = 0;
};

CAlertManager& GetAlertManager();

// "Options\Alerts": the mute value, each row's sound file and minutes, and
// the global record ("DefAlert", with the one-time migration of its marker).
void LoadAlertSettings(const char* section);
int SaveAlertSettings(const char* section);
// The alert engine's answers to the model, the core and the settings
// transfer (the program links them at start-up): the effective setting of
// a kind for an auction, the minutes before the end of an ending-soon kind,
// raising an alert; the engine's start and its thread; "Options\Alerts" read
// from another section (1).
int AlertSettingForModel(int kind, CAuctionItem* auction);
int AlertMinutesBeforeEnd(int kind);
void QueueAlertText(int kind, CAuctionItem* auction);
void InitializeAlertEngine(CWinApp* app, HWND mainWindow);
int StartAlertEngineThread();
int StopAlertEngineThread();
int LoadAlertSettingsFromSection(const char* section);
