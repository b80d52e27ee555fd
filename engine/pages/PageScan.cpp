#include "engine/pages/PageScan.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr size_t npos = std::string::npos;
}  // namespace

size_t CPageScan::Find(std::string_view what, size_t from) {
  if (what.empty() || from >= page_.size()) return page_.find(what.data(), from, what.size());
  Known* known = nullptr;
  for (Known& k : known_)
    if (k.what == what) {
      known = &k;
      break;
    }
  if (!known) {
    known_.push_back({std::string(what), {}});
    known = &known_.back();
  }
  std::vector<Stretch>& stretches = known->stretches;
  auto next = std::upper_bound(stretches.begin(), stretches.end(), from,
                               [](size_t at, const Stretch& stretch) { return at < stretch.from; });
  if (next != stretches.begin()) {
    const Stretch& before = *std::prev(next);
    if (before.found == npos || from <= before.found) return before.found;
  }
  if (next == stretches.end()) {
    const size_t found = page_.find(what.data(), from, what.size());
    stretches.push_back({from, found});
    return found;
  }
  // Only the stretch up to the next known one needs a look.
  const size_t found = FindBefore(page_, what, from, next->from);
  if (found == npos) {
    // No occurrence before the next stretch: that stretch now begins here.
    next->from = from;
    return next->found;
  }
  stretches.insert(next, {from, found});
  return found;
}

size_t CPageScan::TagOpenBefore(size_t at) {
  if (at >= page_.size()) at = page_.empty() ? 0 : page_.size() - 1;
  size_t stop = 0;
  bool reuse = false;
  if (walkedFrom_ != npos) {
    if (at >= walkedFrom_) {
      stop = walkedFrom_;
      reuse = true;
    } else if (walkedOpen_ <= at && page_[walkedOpen_] == '<') {
      // No '<' lies between the last answer and the last question.
      return walkedOpen_;
    }
  }
  size_t open = at;
  while (open > stop && page_[open] != '<') --open;
  if (reuse && open == stop) open = walkedOpen_;
  walkedFrom_ = at;
  walkedOpen_ = open;
  return open;
}

size_t FindBefore(const std::string& text, std::string_view what, size_t from, size_t limit) {
  if (limit > text.size()) limit = text.size();
  if (from >= limit) return npos;
  // An occurrence that starts before `limit` ends before limit + size - 1.
  size_t viewEnd = what.empty() ? limit : limit + what.size() - 1;
  if (viewEnd > text.size()) viewEnd = text.size();
  return std::string_view(text.data(), viewEnd).find(what, from);
}
