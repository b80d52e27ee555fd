/*
 * Maps a conditional bid's condition type to its fixed words through one switch, with no state.
 */
#include "auctions/ConditionText.h"

const char* GetConditionText(int type) {
  switch (type) {
    case 1: return "auction is won";
    case 2: return "auction is lost";
    case 3: return "auction has no bids";
    default: return "Invalid conditional";
  }
}
