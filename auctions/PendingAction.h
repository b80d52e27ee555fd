// CPendingAction: a web-snipe action that waits for the main window to send
// it to the web snipe server. Owned by the auction collection's
// PendingActions list and guarded by lock #1 like the list.
#pragma once
#include "framework/Time.h"
#include "base/Lockable.h"

enum PendingActionKind : int {
  kActionSendWebSnipe = 1,
  kActionDelete = 2,
  kActionWithdraw = 3,
};

class CPendingAction : public CLockable {
public:
  char ItemNumber[32] = {};
  CTime Time;    // UTC time when queued
  int Kind = 0;  // a PendingActionKind
};
