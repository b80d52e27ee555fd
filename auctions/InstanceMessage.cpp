/*
 * Builds, fills and checks the fixed-layout record that a second start of the program passes to
 * the running copy through WM_COPYDATA.
 */
#include "auctions/InstanceMessage.h"

#include <cstring>

InstanceMessage::InstanceMessage() {
  // Every byte is zeroed, the reserved fields and the unused tail of Address included, so a record
  // sent as built carries no leftover memory.
  std::memset(this, 0, sizeof(*this));
}

void InstanceMessage::SetAddress(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > kAddressSize - 1) n = kAddressSize - 1;
  if (n) std::memcpy(Address, text, n);
  Address[n] = '\0';
}

bool InstanceMessage::IsRecordPayload(uintptr_t dataId, uint32_t dataSize) {
  return dataId == kSize && dataSize == kSize;
}

bool InstanceMessage::TakeReceived(const COPYDATASTRUCT& data, InstanceMessage* out) {
  if (out == nullptr || data.lpData == nullptr || !IsRecordPayload(data.dwData, data.cbData)) return false;
  // Checked on a copy: the sender's buffer is read once.
  InstanceMessage record;
  std::memcpy(&record, data.lpData, sizeof(record));
  if (record.Kind < KindNone || record.Kind > KindSetClock) return false;
  // Refused unless a 0 byte lies within the 2048 address bytes, so string reads of Address stop
  // inside the field.
  if (std::memchr(record.Address, '\0', kAddressSize) == nullptr) return false;
  record.Received = 1;
  *out = record;
  return true;
}
