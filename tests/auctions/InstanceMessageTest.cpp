#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include "auctions/InstanceMessage.h"

TEST(InstanceMessage, NewRecordIsAllZero) {
  // Fill the storage first so the constructor has to clear it.
  alignas(InstanceMessage) unsigned char storage[sizeof(InstanceMessage)];
  std::memset(storage, 0xAB, sizeof(storage));
  auto* msg = new (storage) InstanceMessage();
  for (size_t i = 0; i < sizeof(storage); ++i) ASSERT_EQ(storage[i], 0) << "byte " << i;
  EXPECT_EQ(msg->Kind, InstanceMessage::KindNone);
}

TEST(InstanceMessage, AddressIsCutTo2047Characters) {
  InstanceMessage msg;
  std::string longText(3000, '7');
  msg.SetAddress(longText.c_str());
  EXPECT_EQ(std::strlen(msg.Address), 2047u);
  EXPECT_EQ(msg.Count, 0);  // the field behind the text is untouched
  msg.SetAddress("123456789012");
  EXPECT_STREQ(msg.Address, "123456789012");
}

TEST(InstanceMessage, ReceiverTakesOnlyExactRecords) {
  struct Case {
    uintptr_t id;
    uint32_t size;
    bool taken;
  } cases[] = {{2088, 2088, true}, {2088, 2087, false}, {2088, 2089, false}, {0, 2088, false}};
  for (const Case& c : cases)
    EXPECT_EQ(InstanceMessage::IsRecordPayload(c.id, c.size), c.taken) << c.id << "/" << c.size;
}

TEST(InstanceMessage, WireBytesAreLittleEndianAtFixedOffsets) {
  InstanceMessage msg;
  msg.Kind = InstanceMessage::KindSetClock;
  msg.EbayTime = 0x01020304;
  msg.LocalTime = -2;
  const auto* b = reinterpret_cast<const unsigned char*>(&msg);
  EXPECT_EQ(b[2052], 3);
  EXPECT_EQ(b[2072], 0x04);
  EXPECT_EQ(b[2075], 0x01);
  EXPECT_EQ(b[2076], 0xFE);
  EXPECT_EQ(b[2079], 0xFF);
}
