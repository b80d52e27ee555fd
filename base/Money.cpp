#include "base/Money.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

double CentsToAmount(int cents) {
  return cents * 0.01;
}

int AmountToCents(double amount) {
  const double cents = RoundDecimals(amount * 100.0, 0);
  // Converting a double outside int's range is undefined (on x86 it gives
  // INT_MIN, a huge negative amount): an amount too large for the model is
  // held at the largest one of its sign instead.
  if (cents >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (cents <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(cents);
}

int ReadAmountCents(const char* text, int* cents) {
  *cents = 0;
  if (text == nullptr) return kAmountMissing;
  const char* at = text;
  while (*at == ' ' || *at == '\t') ++at;
  bool negative = false;
  if (*at == '-' || *at == '+') negative = *at++ == '-';
  // Counted in cents as it goes; past INT_MAX (or INT_MIN's magnitude) the
  // amount cannot be held, however many digits follow.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long whole = 0;
  bool over = false;
  int digits = 0;
  for (; *at >= '0' && *at <= '9'; ++at, ++digits) {
    if (!over) whole = whole * 10 + (*at - '0');
    if (whole * 100 > limit) over = true;
  }
  long long fraction = 0;
  if (*at == '.') {
    ++at;
    for (int place = 0; *at >= '0' && *at <= '9'; ++at, ++digits, ++place)
      if (place < 2) fraction += (*at - '0') * (place == 0 ? 10 : 1);
  }
  if (digits == 0) return kAmountMissing;
  const long long value = whole * 100 + fraction;
  if (over || value > limit) return kAmountTooLarge;
  *cents = static_cast<int>(negative ? -value : value);
  return kAmountRead;
}

const char* LargestAmountText() {
  return "21474836.47";
}

int AddCents(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

int SubtractCents(int a, int b) {
  const long long difference = static_cast<long long>(a) - b;
  if (difference > INT_MAX) return INT_MAX;
  if (difference < INT_MIN) return INT_MIN;
  return static_cast<int>(difference);
}

double RoundMoney(double value) {
  return RoundDecimals(value, 2);
}

double RoundDecimals(double value, int decimals) {
  const int kept = decimals > 0 ? decimals : 0;
  // The step is read back from its decimal text so that it is the same
  // double the text arithmetic below works with.
  double step = 1.0;
  if (kept > 0) {
    std::string stepText = "0." + std::string(static_cast<size_t>(kept - 1), '0') + "1";
    step = strtod(stepText.c_str(), nullptr);
  }
  if (!std::isfinite(value)) value = 0.0;

  // Large enough for the six-decimal text of any finite double.
  char text[400];
  snprintf(text, sizeof(text), "%f", value);
  char* point = strchr(text, '.');
  if (point == nullptr) return value;
  const size_t digitsAfter = strlen(point + 1);
  if (digitsAfter <= static_cast<size_t>(kept)) return value;

  const char examined = point[1 + kept];
  point[kept > 0 ? 1 + kept : 0] = '\0';
  double result = strtod(text, nullptr);
  if (examined >= '5') result += value >= 0.0 ? step : -step;
  return result;
}
