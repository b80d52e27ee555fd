// Money in whole cents and decimal rounding, half away from zero on the
// six-decimal text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Money.h"

TEST(Money, AmountToCents) {
  struct Case {
    double amount;
    int cents;
  };
  // Rounds half away from zero (19.995 gives 2000, -0.005 gives -1, 0.1 + 0.2 gives 30); past the
  // int range the cents are held at INT_MAX or INT_MIN by sign.
  const Case cases[] = {
      {19.995, 2000},
      {0.004, 0},
      {-0.005, -1},
      {0.005, 1},
      {12.34, 1234},
      {0.1 + 0.2, 30},
      {-12.345, -1235},
      {0.0, 0},
      {1e6, 100000000},
      // Beyond int cents: held at the limit of the amount's sign, never wrapped.
      {21474836.47, 2147483647},
      {30000000.0, 2147483647},
      {1e300, 2147483647},
      {-21474836.48, -2147483647 - 1},
      {-30000000.0, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AmountToCents(c.amount), c.cents) << c.amount;
}

TEST(Money, SumsAreHeldAtTheLimits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int a, b, sum, difference;
  };
  // Sums and differences are clamped, not wrapped: kMax + 10000 stays kMax, and -5 - kMax is held
  // at kMin.
  const Case cases[] = {
      {1000, 50, 1050, 950},      {kMax, 10000, kMax, kMax - 10000}, {kMax - 5, 5, kMax, kMax - 10},
      {kMin, -1, kMin, kMin + 1}, {kMin, 1, kMin + 1, kMin},         {kMax, kMin, -1, kMax},
      {-5, kMax, kMax - 5, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddCents(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(SubtractCents(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

TEST(Money, CentsToAmountDoesNotRound) {
  // The cents are divided by 100 with no rounding.
  EXPECT_DOUBLE_EQ(CentsToAmount(1999), 19.99);
  EXPECT_DOUBLE_EQ(CentsToAmount(-5), -0.05);
}

TEST(Money, RoundDecimals) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // Negative decimals act as 0 (2.45 with -1 gives 2.0), and 1.25 to one decimal gives 1.3.
  const Case cases[] = {
      {2.345, 2, 2.35}, {-2.345, 2, -2.35}, {2.344, 2, 2.34}, {2.5, 0, 3.0},
      {-2.5, 0, -3.0},  {2.45, -1, 2.0},    {1.25, 1, 1.3},   {7.0, 2, 7.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RoundDecimals(c.value, c.decimals), c.expected, 1e-9) << c.value << " " << c.decimals;
  // RoundMoney rounds to two decimals: 19.995 gives 20.0.
  EXPECT_NEAR(RoundMoney(19.995), 20.0, 1e-9);
}

TEST(Money, SixOrMoreDecimalsKeepTheValue) {
  // At six decimals or more the value comes back exactly as given.
  EXPECT_EQ(RoundDecimals(1.23456789, 6), 1.23456789);
  EXPECT_EQ(RoundDecimals(1.23456789, 9), 1.23456789);
}

TEST(Money, NonFiniteRoundsToZero) {
  // Infinite and NaN values give 0.
  EXPECT_EQ(RoundDecimals(std::numeric_limits<double>::infinity(), 2), 0.0);
  EXPECT_EQ(RoundDecimals(-std::numeric_limits<double>::infinity(), 0), 0.0);
  EXPECT_EQ(RoundDecimals(std::nan(""), 2), 0.0);
}
