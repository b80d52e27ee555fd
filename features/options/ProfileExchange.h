// Dialog data exchange between a control and a value kept in the INI store:
// loading reads the stored value (the caller's default) into the caller's
// variable and shows it; saving takes the control's content back into the
// variable and writes it to the store. UI thread only.
#pragma once
#include <cstddef>

#include "framework/Win.h"

struct CDataExchange {
  HWND Dialog = nullptr;
  bool SaveAndValidate = false;  // false: load the controls
  bool Failed = false;           // a value was refused (the focus is on its control)
};

// Text of at most size - 1 characters, trailing blanks removed.
void DDX_ProfileText(CDataExchange* dx, const char* section, const char* key, int id, char* buffer,
                     size_t size, const char* defaultValue);
// A signed decimal number. Loading takes the stored value only while *value
// is 0. Saving refuses a text that is not a whole number ("Please enter an
// integer.") and leaves *value and the store alone.
void DDX_ProfileInt(CDataExchange* dx, const char* section, const char* key, int id, int* value,
                    int defaultValue);
// A check box's state.
void DDX_ProfileCheck(CDataExchange* dx, const char* section, const char* key, int id, int* value,
                      int defaultValue);

// The parse of DDX_ProfileInt: blanks and tabs around the digits, an
// optional sign, nothing else; a text that gives 0 must begin with "0" (after
// the blanks). False when the text is not such a number or does not fit.
bool ParseDialogInt(const char* text, int* value);
