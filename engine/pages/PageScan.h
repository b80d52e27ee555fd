// A page together with what the searches on it have already found out. A
// reader that steps through a marker that repeats asks the scan instead of the
// page, so that no stretch of the page is searched twice for the same text
// and the reading time stays linear in the page's size however often the
// marker repeats. The page must not change while a scan of it is in use.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class CPageScan {
public:
  explicit CPageScan(const std::string& page) : page_(page) {}
  CPageScan(const CPageScan&) = delete;
  CPageScan& operator=(const CPageScan&) = delete;

  const std::string& Page() const { return page_; }

  // page.find(what, from), answered from what earlier searches for the same
  // text established where they can: every stretch searched once is known,
  // whatever order the questions come in, so no stretch is searched twice
  // for one text.
  size_t Find(std::string_view what, size_t from);

  // The last '<' at or before `at`; 0 when there is none (the readers take
  // the page's start as the element's opening then).
  size_t TagOpenBefore(size_t at);

private:
  // Stretches searched for `what`, sorted by where they begin: no
  // occurrence starts in [from, found), and found is the first at or after
  // from (npos when none starts there or later). Stretches do not overlap.
  // A reader walking forward adds each at the end.
  struct Stretch {
    size_t from;
    size_t found;
  };
  struct Known {
    std::string what;
    std::vector<Stretch> stretches;
  };

  const std::string& page_;
  std::vector<Known> known_;
  size_t walkedFrom_ = std::string::npos;
  size_t walkedOpen_ = 0;
};

// The first occurrence of `what` that starts at or after `from` and before
// `limit`; npos when there is none. Searches no further than it must.
size_t FindBefore(const std::string& text, std::string_view what, size_t from, size_t limit);
