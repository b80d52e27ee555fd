// One transfer (or the request's own record) kept in a page dump: its
// number, a header text (request line, form body, stage lines) and the
// content (the answer page). Owned by its CPageDump; used only by the
// worker thread that owns that dump.
#pragma once
#include <string>

class CDumpStream {
public:
  int number = 0;
  std::string header;
  std::string content;
};
