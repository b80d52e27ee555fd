// Bounded formatting and joining never write past the buffer and always
// leave it terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/SafeText.h"

namespace {
// A buffer with guard bytes after the part handed out.
struct Guarded {
  char bytes[32];
  Guarded() { memset(bytes, '#', sizeof(bytes)); }
  bool GuardIntact(size_t from) const {
    for (size_t i = from; i < sizeof(bytes); ++i)
      if (bytes[i] != '#') return false;
    return true;
  }
};
}  // namespace

TEST(SafeFormat, FitsCutsAndTerminates) {
  struct Case {
    size_t size;
    const char* text;
    int expectedResult;
    const char* expectedBuffer;
  };
  const Case cases[] = {
      {16, "hello", 5, "hello"},
      {6, "hello", 5, "hello"},  // exactly fits with its terminator
      {5, "hello", 5, "hell"},   // one too long
      {1, "hello", 5, ""},       // room for the terminator only
      {8, "a long text", 11, "a long "},
  };
  for (const Case& c : cases) {
    Guarded g;
    int r = SafeFormat(g.bytes, c.size, "%s", c.text);
    EXPECT_EQ(r, c.expectedResult) << c.size << " " << c.text;
    EXPECT_STREQ(g.bytes, c.expectedBuffer) << c.size << " " << c.text;
    EXPECT_TRUE(g.GuardIntact(c.size)) << c.size << " " << c.text;
  }
}

TEST(SafeFormat, ZeroSizeWritesNothing) {
  Guarded g;
  EXPECT_EQ(SafeFormat(g.bytes, 0, "%d", 12345), -1);
  EXPECT_TRUE(g.GuardIntact(0));
}

TEST(SafeFormat, FormatsNumbers) {
  char buffer[64];
  SafeFormat(buffer, sizeof(buffer), "<%ld - %d> %.2f %lld", 7L, -1, 1.5, 1234567890123LL);
  EXPECT_STREQ(buffer, "<7 - -1> 1.50 1234567890123");
}

TEST(SafeConcat, AppendsWithinRoomAndLimit) {
  struct Case {
    const char* start;
    const char* text;
    size_t limit;
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"ab", "cd", 0, 16, "abcd"},     {"ab", "cdefgh", 0, 5, "abcd"},  // cut to the room
      {"abcd", "x", 0, 5, "abcd"},                                      // one free place: nothing appended
      {"ab", "cdefgh", 3, 16, "abcd"},                                  // limit 3: at most 2 characters
      {"ab", "cdefgh", 1, 16, "ab"},  // limit 1: room for the terminator only
      {"", "xyz", 0, 4, "xyz"},        {"", "", 0, 4, ""},
  };
  for (const Case& c : cases) {
    Guarded g;
    strcpy(g.bytes, c.start);
    char* r = SafeConcatN(g.bytes, c.text, c.limit, c.size);
    EXPECT_EQ(r, g.bytes);
    EXPECT_STREQ(g.bytes, c.expected) << c.start << "+" << c.text << " limit " << c.limit;
    EXPECT_TRUE(g.GuardIntact(c.size)) << c.start << "+" << c.text;
  }
}

TEST(SafeConcat, UnterminatedBufferGetsTerminatedNotOverrun) {
  Guarded g;
  memset(g.bytes, 'z', 8);
  SafeAppend(g.bytes, "more", 8);
  EXPECT_EQ(strlen(g.bytes), 7u);
  EXPECT_TRUE(g.GuardIntact(8));
}

TEST(SafeConcat, SafeAppendAndSafeConcatAreUnlimited) {
  char buffer[16] = "x";
  SafeConcat(buffer, "yz", sizeof(buffer));
  SafeAppend(buffer, "0123456789abcdef", sizeof(buffer));
  EXPECT_STREQ(buffer, "xyz0123456789ab");
}
