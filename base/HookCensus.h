// The census of the links through which code calls upward or out of its
// layer: process-wide records of functions (services, hooks, seams) that a
// higher folder, a test or the owner itself fills. Each record registers
// itself where it is defined, with a describer that reads it as it stands
// (a static HookRecordRegistration in its own .cpp), so that the census finds
// every record the program links in. Reading changes nothing and calls no
// link. The composition root (app/program/CompositionRoot.h) adds the main window's
// own seams and writes the census out. UI thread (the describers read the
// records without locks, as the links are set before the threads start).
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

// Who fills a member.
enum class LinkSource {
  kRoot,     // set by the composition root (ComposeProgram / ComposeMainWindow)
  kOwner,    // set by the object it points at, or by its own owner, for its life
  kDefault,  // stays empty on purpose: empty means the real call
};

struct HookCensusRow {
  const char* Record;
  const char* Member;
  bool Filled;
  LinkSource Source;
  // kOwner: who sets it and when; kDefault: why it stays empty.
  const char* Why;
  // The member's and the record's sizes, so that a test sees a member that
  // has no row (0 for a record that also holds other values than links).
  size_t MemberSize;
  size_t RecordSize;
};

// Whether a link is set.
template <typename F>
bool IsLinkSet(F* function) {
  return function != nullptr;
}
template <typename F>
bool IsLinkSet(const std::function<F>& function) {
  return static_cast<bool>(function);
}
template <typename F>
bool IsLinkSet(const std::atomic<F*>& function) {
  return function.load() != nullptr;
}
template <typename T>
bool IsLinkSet(const std::vector<T>& links) {
  return !links.empty();
}
inline bool IsLinkSet(HWND window) {
  return window != nullptr;
}
inline bool IsLinkSet(bool on) {
  return on;
}

// The rows of the records being read.
class CHookCensus {
public:
  void Add(const HookCensusRow& row) { m_rows.push_back(row); }
  const std::vector<HookCensusRow>& Rows() const { return m_rows; }

private:
  std::vector<HookCensusRow> m_rows;
};

// One member of a record that holds links only (its size counts toward the
// record's), and of a record that also holds other values (it does not).
#define TW_HOOK_ROW(census, record, instance, member, source, why)                       \
  (census).Add(HookCensusRow{record, #member, IsLinkSet((instance).member), source, why, \
                             sizeof((instance).member), sizeof(instance)})
#define TW_HOOK_ROW_MIXED(census, record, instance, member, source, why) \
  (census).Add(HookCensusRow{record, #member, IsLinkSet((instance).member), source, why, 0, 0})
// A link read through an expression (a private member, a function-local
// static), under the name it is declared with.
#define TW_HOOK_NAMED(census, record, name, value, source, why) \
  (census).Add(HookCensusRow{record, name, IsLinkSet(value), source, why, 0, 0})
// A link kept in a variable of its file (not in a record).
#define TW_HOOK_VAR(census, record, variable, source, why) \
  (census).Add(HookCensusRow{record, #variable, IsLinkSet(variable), source, why, 0, 0})

// Reasons many records give.
constexpr char kMessageBoxSeamReason[] = "a test seam; empty means MessageBoxA";

using HookRecordDescriber = void (*)(CHookCensus& census);

// A static object of the file that defines a record: adds the record's
// describer to the census for the life of the program.
class HookRecordRegistration {
public:
  HookRecordRegistration(const char* record, HookRecordDescriber describe);
};

// Every registered record read now, in registration order per file.
std::vector<HookCensusRow> TakeRegisteredHookCensus();
// The names the records registered under.
std::vector<std::string> RegisteredHookRecords();
