// Money helpers: amounts live in the model as signed 32-bit whole cents of
// the auction's currency; doubles appear only at the edges (page texts, form
// values, display). Pure functions; any thread.
#pragma once

// cents x 0.01, not rounded.
double CentsToAmount(int cents);
// The amount in whole cents, rounded half away from zero at the first dropped
// decimal digit of the amount's six-decimal text (so 19.995 gives 2000). An
// amount beyond the range of int cents gives INT_MAX or INT_MIN.
int AmountToCents(double amount);
// How a typed amount read.
enum AmountReadResult : int {
  kAmountRead = 0,      // a number that fits int cents
  kAmountMissing = 1,   // no number at all (empty, blanks, letters, a sign alone)
  kAmountTooLarge = 2,  // a number whose cents do not fit int: never wrapped
};
// The leading decimal number of text (blanks and one sign before it) in whole
// cents, the digits past the cents dropped ("4.999" gives 499). cents gets
// the value only when it reads; otherwise it is set to 0.
int ReadAmountCents(const char* text, int* cents);
// "21474836.47": the largest amount int cents hold, for messages.
const char* LargestAmountText();

// a + b and a - b in cents, held at INT_MAX or INT_MIN where the exact
// result is beyond int: a price at the limit plus an increment stays the
// largest amount rather than turning into a huge negative one.
int AddCents(int a, int b);
int SubtractCents(int a, int b);
// Rounds half away from zero to the given number of decimals (0 or less: to a
// whole number), deciding on the value's six-decimal text rather than its
// binary form; 6 or more decimals return the value unchanged; an infinite or
// not-a-number value gives 0.
double RoundDecimals(double value, int decimals);
double RoundMoney(double value);
