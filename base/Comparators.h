// Three-way comparators for sorting lists of records: negative, 0 or
// positive. Pure functions; any thread.
#pragma once
#include "framework/Time.h"

int CompareInt(int a, int b);
// Byte-wise, as strcmp.
int CompareText(const char* a, const char* b);
// 0 equal, 1 when a is later, else -1.
int CompareTimes(const CTime& a, const CTime& b);
