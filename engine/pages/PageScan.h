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
  // text established where they can.
  size_t Find(std::string_view what, size_t from);

  // The last '<' at or before `at`; 0 when there is none (the readers take
  // the page's start as the element's opening then).
  size_t TagOpenBefore(size_t at);

private:
  // No occurrence of `what` starts in [from, found); found is npos when
  // none starts at or after `from`.
  struct Known {
    std::string what;
    size_t from;
    size_t found;
  };

  const std::string& page_;
  std::vector<Known> known_;
  size_t walkedFrom_ = std::string::npos;
  size_t walkedOpen_ = 0;
};

// The first occurrence of `what` that starts at or after `from` and before
// `limit`; npos when there is none. Searches no further than it must.
size_t FindBefore(const std::string& text, std::string_view what, size_t from, size_t limit);
