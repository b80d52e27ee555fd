#include "engine/pages/PageScan.h"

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
    size_t found = page_.find(what.data(), from, what.size());
    known_.push_back({std::string(what), from, found});
    return found;
  }
  if (known->from <= from && (known->found == npos || from <= known->found)) return known->found;
  size_t found;
  if (from < known->from) {
    // Only the stretch before the known one needs a look.
    found = FindBefore(page_, what, from, known->from);
    if (found == npos) found = known->found;
  } else {
    found = page_.find(what.data(), from, what.size());
  }
  known->from = from;
  known->found = found;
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
