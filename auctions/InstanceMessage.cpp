#include "auctions/InstanceMessage.h"

#include <cstring>

InstanceMessage::InstanceMessage() {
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
