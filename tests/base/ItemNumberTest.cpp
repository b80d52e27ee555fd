/*
 * IsItemNumber accepts only text of six or more digits; null, empty, short, spaced or lettered
 * text is refused.
 */
#include <gtest/gtest.h>

#include "base/ItemNumber.h"

TEST(ItemNumber, SixOrMoreDigitsOnly) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"12345", false},       {"123456", true},   {"12345a", false}, {"", false},
      {"110123456789", true}, {" 123456", false}, {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsItemNumber(c.text), c.expected) << (c.text ? c.text : "null");
}
