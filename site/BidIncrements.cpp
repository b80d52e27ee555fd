/*
 * Gives the bid increment in cents for a price in cents, by currency. LadderOf maps a currency id
 * to a table of price bounds and increments, and GetBidIncrement walks that table to the first
 * bound that the price falls under. Ids without a table get a tenth of the price. The tables are
 * read-only constants.
 */
#include "site/BidIncrements.h"

#include <climits>
#include <cstddef>

#include "base/Money.h"

namespace {

struct Step {
  int boundCents;  // upper bound of the price for this step
  int incrementCents;
};

struct Ladder {
  const Step* steps;  // the last step's bound is INT_MAX
  bool inclusive;     // bounds are "at or below" rather than "below"
};

// Whole currency units to cents: U(25) is 2500.
constexpr int U(int units) {
  return units * 100;
}

constexpr Step kDollarSteps[] = {  // US, Australian, Canadian, Malaysian, Singapore dollar; zloty
    {U(1), 5},     {U(5), 25},      {U(25), 50},     {U(100), 100},   {U(250), 250},
    {U(500), 500}, {U(1000), 1000}, {U(2500), 2500}, {U(5000), 5000}, {INT_MAX, 10000}};
constexpr Step kPoundSteps[] = {{U(1), 5},       {U(5), 20},      {U(15), 50},    {U(60), 100},
                                {U(150), 200},   {U(300), 500},   {U(600), 1000}, {U(1500), 2000},
                                {U(3000), 5000}, {INT_MAX, 10000}};
constexpr Step kEuroSteps[] = {  // euro, Swiss franc
    {U(50), 50},
    {U(500), 100},
    {U(1000), 500},
    {U(5000), 1000},
    {INT_MAX, 5000}};
// Some tables give their increments in whole units too: U(25) here is an increment of 2500 cents.
constexpr Step kRupeeSteps[] = {
    {U(100), U(25)},    {U(500), U(50)},    {U(1000), U(75)},   {U(2000), U(100)},   {U(4000), U(150)},
    {U(10000), U(200)}, {U(25000), U(300)}, {U(50000), U(500)}, {U(100000), U(750)}, {INT_MAX, U(2000)}};
constexpr Step kYuanSteps[] = {{U(40), U(1)},    {U(200), U(5)},   {U(500), U(10)},    {U(1000), U(15)},
                               {U(2000), U(25)}, {U(5000), U(50)}, {U(10000), U(100)}, {INT_MAX, U(200)}};
constexpr Step kYenSteps[] = {{U(120), U(5)},       {U(600), U(30)},      {U(3000), U(60)},
                              {U(12000), U(120)},   {U(30000), U(240)},   {U(60000), U(600)},
                              {U(120000), U(1200)}, {U(300000), U(3000)}, {U(600000), U(7500)},
                              {INT_MAX, U(12000)}};
constexpr Step kHongKongSteps[] = {{U(5), 10},       {U(25), 20},     {U(100), 50},    {U(250), 100},
                                   {U(500), 200},    {U(1000), 500},  {U(2500), 1000}, {U(5000), 2000},
                                   {U(10000), 5000}, {INT_MAX, 10000}};
constexpr Step kTaiwanSteps[] = {
    {U(500), U(15)}, {U(2500), U(30)}, {U(5000), U(50)}, {U(25000), U(100)}, {INT_MAX, U(200)}};

// The inclusive flag decides where a price equal to a bound goes. With dollars, 1.00 falls in the
// second step (25 cents); with yen, 120 still falls in the first step (5 yen).
Ladder LadderOf(int currencyId) {
  switch (currencyId) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 9:
    case 17: return {kDollarSteps, false};
    case 2: return {kPoundSteps, false};
    case 4:
    case 5: return {kEuroSteps, false};
    case 7: return {kRupeeSteps, false};
    case 10: return {kYuanSteps, true};
    case 11: return {kYenSteps, true};
    case 12:
    case 18: return {kHongKongSteps, false};
    case 15: return {kTaiwanSteps, true};
    // Unknown ids give no table, and GetBidIncrement then answers with a tenth of the price.
    default: return {nullptr, false};
  }
}

}  // namespace

int GetBidIncrement(int currencyId, int priceCents) {
  Ladder ladder = LadderOf(currencyId);
  // A tenth of the price, taken through the money conversions: a price of 12.34 gives about 1.23,
  // returned as cents by AmountToCents.
  if (ladder.steps == nullptr) return AmountToCents(CentsToAmount(priceCents) * 0.1);
  // The loop needs no end test, because each table ends with an INT_MAX step that returns whatever
  // the price is.
  for (const Step* step = ladder.steps;; ++step) {
    if (step->boundCents == INT_MAX) return step->incrementCents;
    // A dollar example: 3000 cents is not below 100, 500 or 2500 but is below 10000, so the
    // increment is 100 cents.
    bool within = ladder.inclusive ? priceCents <= step->boundCents : priceCents < step->boundCents;
    if (within) return step->incrementCents;
  }
}
