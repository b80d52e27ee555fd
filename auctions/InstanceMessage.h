// InstanceMessage: what a second start of the program hands to the running
// copy by WM_COPYDATA (and what an import from an address is built from).
// The record crosses processes, so its layout is fixed byte for byte:
// 2088 bytes, little-endian 32-bit signed numbers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "framework/Win.h"

struct InstanceMessage {
  enum Kind : int32_t {
    KindNone = 0,
    KindAddAuction = 1,     // "<ADD_TW_ATEM>" block
    KindAddAuctionAlt = 2,  // "<ADD_TW_AAL_ITEM>" block, handled like 1
    KindSetClock = 3,       // "<SYNHRO_TIME>" block
  };
  static constexpr uint32_t kSize = 2088;
  static constexpr size_t kAddressSize = 2048;

  char Address[kAddressSize];  // item number or page address, zero-terminated
  int32_t Count;               // "<COUNT>": how many auctions to take from a list page, 0 none
  int32_t Kind;                // one of Kind
  int32_t Reserved1;
  int32_t Reserved2;
  int32_t Group;  // target bid group; 0 on the wire, filled by the receiver
  int32_t Reserved3;
  int32_t EbayTime;   // "<EBAY_TIME>": the clock's last synchronisation, seconds since 1970
  int32_t LocalTime;  // "<LOCAL_TIME>": the clock's offset, local minus eBay time, seconds
  int32_t Reserved4;
  int32_t Received;  // 1 when the record arrived by WM_COPYDATA

  InstanceMessage();

  // Copies the address in, cut to 2047 characters.
  void SetAddress(const char* text);
  // True when a WM_COPYDATA payload is a record of this kind (exact size and id).
  static bool IsRecordPayload(uintptr_t dataId, uint32_t dataSize);
  // The receiving side of WM_COPYDATA: another process wrote the record, so
  // besides its size and id its kind must be one of Kind and its address
  // text must end (a 0 byte) within its 2,048 bytes. A record that passes
  // is copied into out with Received set to 1; any other is refused (false)
  // and out is left as it was, so that nothing of it is used.
  static bool TakeReceived(const COPYDATASTRUCT& data, InstanceMessage* out);
};

static_assert(sizeof(InstanceMessage) == InstanceMessage::kSize, "wire size");
static_assert(offsetof(InstanceMessage, Count) == 2048, "wire layout");
static_assert(offsetof(InstanceMessage, Kind) == 2052, "wire layout");
static_assert(offsetof(InstanceMessage, Reserved1) == 2056, "wire layout");
static_assert(offsetof(InstanceMessage, Reserved2) == 2060, "wire layout");
static_assert(offsetof(InstanceMessage, Group) == 2064, "wire layout");
static_assert(offsetof(InstanceMessage, Reserved3) == 2068, "wire layout");
static_assert(offsetof(InstanceMessage, EbayTime) == 2072, "wire layout");
static_assert(offsetof(InstanceMessage, LocalTime) == 2076, "wire layout");
static_assert(offsetof(InstanceMessage, Reserved4) == 2080, "wire layout");
static_assert(offsetof(InstanceMessage, Received) == 2084, "wire layout");
