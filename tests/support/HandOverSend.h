// A second start's hand-over of an item number to the running copy's
// window, sent as the start sends it: a WM_COPYDATA record that the window
// answers non-zero when it took it.
#pragma once
#include <string>

#include "auctions/InstanceMessage.h"
#include "framework/Win.h"

// Whether the window took the hand-over within timeoutMs.
inline bool SendHandOver(HWND window, const std::string& number, DWORD timeoutMs) {
  InstanceMessage record;
  record.SetAddress(number.c_str());
  record.Kind = InstanceMessage::KindAddAuction;
  COPYDATASTRUCT data = {InstanceMessage::kSize, InstanceMessage::kSize, &record};
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                               timeoutMs, &answer) != 0 &&
         answer != 0;
}
