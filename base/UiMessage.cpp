/*
 * Keeps a process-wide pool of CUiMessage objects that are reused under a mutex. AllocUiMessage
 * hands out the first one not in use, or adds a new one. FreeUiMessage clears a message back to
 * unused, and the message stays in the pool. A send fills the caller's message and passes it to
 * the window through SendMessageA. A post takes a pooled message, marks it Pooled, and gives it to
 * the window's queue.
 */
#include "base/UiMessage.h"

#include <mutex>

#include "base/ObjectList.h"
#include "base/UiMessageCodes.h"

namespace {
// The pool's messages are never freed while the program runs. It is held
// only for a short scan, so a plain mutex without a time-out serves.
struct UiMessagePool {
  std::mutex mutex;
  CObjectList messages{true};
};

UiMessagePool& Pool() {
  static UiMessagePool pool;
  return pool;
}
}  // namespace

void CUiMessage::Clear(int flags) {
  Data = nullptr;
  Command = 0;
  Flags = flags;
  // Leaves every History slot empty so that AddFlags starts filling from the first one.
  for (int& h : History) h = 0;
  Pooled = 0;
  InUse = 0;
}

void CUiMessage::AddFlags(int flags) {
  if (flags == 0) return;
  Flags |= flags;
  // Each non-zero flags value is recorded in the first empty History slot; once all slots are
  // full, only Flags keeps changing.
  for (int& h : History) {
    if (h == 0) {
      h = flags;
      return;
    }
  }
}

CUiMessage* AllocUiMessage(int flags) {
  UiMessagePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.mutex);
  // A linear scan: the first message with InUse 0 is reused before a new one is made.
  for (CObject* object : pool.messages) {
    CUiMessage* message = static_cast<CUiMessage*>(object);
    if (message->InUse == 0) {
      message->Clear(flags);
      message->InUse = 1;
      return message;
    }
  }
  CUiMessage* message = new CUiMessage();
  message->Clear(flags);
  message->InUse = 1;
  pool.messages.Add(message);
  return message;
}

void FreeUiMessage(CUiMessage* message) {
  if (message == nullptr) return;
  std::lock_guard<std::mutex> guard(Pool().mutex);
  // Clear(0) sets InUse to 0, so the next AllocUiMessage may hand this message out again.
  message->Clear(0);
}

void ReleaseUiMessage(CUiMessage* message) {
  FreeUiMessage(message);
}

int GetUiMessagePoolSize() {
  UiMessagePool& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.mutex);
  return pool.messages.GetSize();
}

void FillUiMessage(CUiMessage* message, HWND window, int code, void* data, int flags) {
  (void)window;
  message->Data = data;
  message->Command = code;
  message->AddFlags(flags);
}

LRESULT SendUiMessageTo(CUiMessage* message, HWND window, int code, void* data, int flags) {
  FillUiMessage(message, window, code, data, flags);
  // The code travels both in the message and as wParam; the message's address is the lParam.
  return ::SendMessageA(window, WM_UI_MESSAGE, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(message));
}

LRESULT SendUiMessage(CUiMessage* message, HWND window, int code, void* data, int flags) {
  return SendUiMessageTo(message, window, code, data, flags);
}

BOOL PostUiMessageTo(HWND window, int code, void* data, int flags) {
  // A null window would post to the calling thread's own queue, where
  // nothing gives the message back.
  if (window == nullptr) return FALSE;
  CUiMessage* message = AllocUiMessage(0);
  message->Pooled = 1;
  FillUiMessage(message, window, code, data, flags);
  BOOL posted =
      ::PostMessageA(window, WM_UI_MESSAGE, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(message));
  // A message that was not posted reaches no window, so it goes back to the pool at once.
  if (!posted) FreeUiMessage(message);
  return posted;
}
