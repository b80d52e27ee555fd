// The option table: one row per option that the settings object loads and
// saves by itself, with its INI section and key, its default and the limits
// a loaded value is brought into. Fixed; any thread may read it.
#pragma once
#include <climits>
#include <cstddef>

#include "settings/AppOptions.h"

enum OptionKind { kOptionInt, kOptionText, kOptionSecret };

// Flags of a row.
enum : int {
  kOptionReadOnly = 1,  // loaded, never written by SaveSettings
  kOptionMail = 2,      // "Options\Alerts": written by SaveMailSettings only
};

struct OptionRow {
  const char* Section;
  const char* Key;
  OptionKind Kind;
  size_t Offset;  // of the field in AppOptions
  size_t Size;    // text fields: the buffer size
  int DefaultInt;
  const char* DefaultText;
  int Flags;
  // Integer fields: the range a loaded value must be in (a value outside is
  // refused and the default kept).
  int Low = INT_MIN;
  int High = INT_MAX;
};

// The rows in writing order; *count receives their number.
const OptionRow* GetOptionTable(int* count);
// The row of a key in a section, or null.
const OptionRow* FindOption(const char* section, const char* key);

inline int& OptionInt(AppOptions& options, const OptionRow& row) {
  return *reinterpret_cast<int*>(reinterpret_cast<char*>(&options) + row.Offset);
}
inline char* OptionText(AppOptions& options, const OptionRow& row) {
  return reinterpret_cast<char*>(&options) + row.Offset;
}

// Sets every option to its default (HideMainIcon as given: it depends on the
// Windows version), the split AutoRefresh included.
void SetDefaultOptions(AppOptions& options, int hideMainIconDefault);
