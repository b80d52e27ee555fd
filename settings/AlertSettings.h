// CAlertSettings: one level of alert settings (the global default, a bid
// group's or an auction's own): whether the level applies, whether it falls
// through to the next level, the delivery mask of each alert kind and the
// price and quantity thresholds. A plain 96-byte record held by value inside
// every auction record and bid group and copied whole; guarded by whatever
// guards its holder (lock #1 for auctions and groups).
// Its text form (for the INI store and the auction file) belongs to the
// alert engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct CAlertSettings {
  static constexpr int kKindCount = 20;

  uint8_t Own;                // this level's settings apply
  uint8_t Inherit;            // a kind this level leaves at 0 goes on to the next level
  uint8_t Masks[kKindCount];  // delivery mask per alert kind id
  uint8_t QuantityDirection;  // 0 falls to or below, 1 rises to or above
  uint32_t QuantityThreshold;
  uint8_t PriceDirection;
  uint32_t PriceThreshold;  // cents
  char Marker;              // '1'
  char Reserved[63];        // 62 '0' characters and a terminator

  CAlertSettings() { Reset(); }
  void Reset() {
    Own = 0;
    Inherit = 1;
    std::memset(Masks, 0, sizeof(Masks));
    QuantityDirection = 0;
    QuantityThreshold = 0;
    PriceDirection = 0;
    PriceThreshold = 0;
    Marker = '1';
    std::memset(Reserved, '0', sizeof(Reserved) - 1);
    Reserved[sizeof(Reserved) - 1] = '\0';
  }
};
#pragma pack(pop)

static_assert(sizeof(CAlertSettings) == 96, "the alert settings block is 96 bytes");
static_assert(offsetof(CAlertSettings, QuantityThreshold) == 23);
static_assert(offsetof(CAlertSettings, PriceThreshold) == 28);
static_assert(offsetof(CAlertSettings, Marker) == 32);
static_assert(offsetof(CAlertSettings, Reserved) == 33);
