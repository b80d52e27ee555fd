#include "base/UiReceiver.h"

void* CUiReceiver::TakeMessage(int code, CUiMessage* message, int flags) {
  (void)code;
  if (message == nullptr) return nullptr;
  message->AddFlags(flags != 0 ? flags : DefaultFlags);
  LastPooled = message->Pooled;
  message->Pooled = 0;
  return message->Data;
}

LRESULT CUiReceiver::HandleUiMessage(WPARAM wp, LPARAM lp) {
  const int code = static_cast<int>(wp);
  CUiMessage* message = reinterpret_cast<CUiMessage*>(lp);
  // A code sent without a message (a label's "APP:" link sends only its
  // stored code) is a notice of its own: the handler gets it with no data.
  if (message == nullptr) return OnUiMessage(code, nullptr, nullptr);
  void* data = TakeMessage(code, message, 0);
  // Kept locally: a handler that pumps messages may take another one.
  const int pooled = LastPooled;
  LRESULT answer = OnUiMessage(code, data, message);
  if (pooled) ReleaseUiMessage(message);
  return answer;
}
