// CTimeRange: the local begin and end time of something timed (requests
// derive from it) with the milliseconds between them. Guarded like every
// CLockable record by the data lock when shared.
#pragma once
#include <cstdint>
#include <string>
#include "framework/Win.h"
#include "base/Lockable.h"

class CTimeRange : public CLockable {
public:
  SYSTEMTIME Begin = {};
  SYSTEMTIME End = {};

  // Store the current local time.
  void SetBegin() { ::GetLocalTime(&Begin); }
  void SetEnd() { ::GetLocalTime(&End); }
  // Milliseconds from Begin to End; 0 when End is before Begin (or either
  // is not a valid time).
  int64_t GetElapsedMs() const;
  // Appends "BT=yyyy.mm.dd<TAB>hh:mm:ss<TAB>ET=...<CR><LF>".
  void AppendText(std::string& out) const;
};
