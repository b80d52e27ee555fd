// SnipeView: what one turn of the bid pass's walk reads of an auction, read
// for every auction under one lock #1 at the start of the pass. A plain copy
// owned by the pass (CCyclePass); the walk reads it without any lock.
#pragma once
#include "framework/Time.h"

struct SnipeView {
  int state = 0;
  int snipeKind = 0;
  int itemFlags = 0;
  int statusFlags = 0;
  int conditionType = 0;
  int activity = 0;
  int parseResult = 0;
  int endOutcomeUnread = 0;
  int endReasks = 0;
  int ebayFees = 0;
  int endHandled = 0;
  int flagId = 0;
  int bidCount = 0;
  int alertFlags = 0;
  bool fixedPrice = false;
  CTime endTime;
  CTime nextRefresh;
  CTime bidTime;
  // What the asks after an unread end count from (the end unless later).
  CTime reaskFrom;
};
