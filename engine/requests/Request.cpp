/*
 * Builds, copies and describes work requests. Each constructor starts from the default one, so
 * GetIt and Created begin as the not-set time. The destructor deletes Next, so freeing the head of
 * a chain frees the whole chain. A follow-up that must outlive its request has to be detached with
 * TakeNext first.
 */
#include "engine/requests/Request.h"

#include <cstring>

#include "engine/http/DumpStream.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

CRequest::CRequest() : GetIt(TimeNotSet.Get()), Created(TimeNotSet.Get()) {}

CRequest::CRequest(int type, CObject* item, HWND window, int priority, int message) : CRequest() {
  Type = type;
  Item = item;
  Window = window;
  Priority = priority;
  Message = message;
}

CRequest::~CRequest() {
  delete Next;
}

CRequest* CRequest::CopyWithoutNext() const {
  CRequest* copy = new CRequest();
  copy->Begin = Begin;
  copy->End = End;
  copy->Priority = Priority;
  copy->Type = Type;
  copy->Window = Window;
  copy->Item = Item;
  copy->ID = ID;
  copy->Message = Message;
  copy->Source = Source;
  copy->Param = Param;
  copy->Worker = Worker;
  copy->Tag = Tag;
  copy->Extra = Extra;
  copy->GetIt = GetIt;
  copy->Created = Created;
  copy->QueuedUs = QueuedUs;
  // ItemNumber is a fixed array, so the whole buffer, terminator included, is copied.
  std::memcpy(copy->ItemNumber, ItemNumber, sizeof(ItemNumber));
  return copy;
}

CRequest* CRequest::TakeNext() {
  CRequest* next = Next;
  Next = nullptr;
  return next;
}

int CRequest::Describe(CDumpStream* stream) {
  // Returns 0 without a stream and 1 once the header is written.
  if (stream == nullptr) return 0;
  char text[256];
  SafeFormat(text, sizeof(text),
             "CRequest\r\ntype=%d\tID=%d\tSource=%d\tPriority=%d\tNext=%d\tMessage=%d\r\n", Type, ID,
             static_cast<int>(Source), Priority, Next != nullptr ? 1 : 0, Message);
  stream->header += text;
  AppendText(stream->header);
  return 1;
}
