/*
 * Records, per file of the INI store keyed by its upper-cased path, the highest copy number that
 * wrote each value, the highest that wrote anything, and the highest that put the whole file in
 * place. Before a write the store asks MayWrite or MayReplace with its copy's number. After the
 * write it reports Wrote or Replaced, and these only ever raise the stored numbers. The numbers
 * come from one process-wide atomic counter.
 */
#include "settings/ProfileCopyStamps.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string ValueName(const std::string& section, const std::string& key) {
  return Upper(section) + '\n' + Upper(key);
}

}  // namespace

uint64_t CProfileCopyStamps::NextSerial() {
  static std::atomic<uint64_t> last{0};
  // The first number is 1, so a stamp of 0 means that no copy has written yet.
  return ++last;
}

const CProfileCopyStamps::FileStamps* CProfileCopyStamps::Find(const std::string& file) const {
  auto found = m_files.find(Upper(file));
  return found == m_files.end() ? nullptr : &found->second;
}

bool CProfileCopyStamps::MayWrite(const std::string& file, const std::string& section, const std::string& key,
                                  uint64_t serial) const {
  const FileStamps* stamps = Find(file);
  if (stamps == nullptr) return true;
  // A later whole-file replace blocks this copy, even for values that no copy wrote one by one.
  if (stamps->Replaced > serial) return false;
  auto value = stamps->Values.find(ValueName(section, key));
  return value == stamps->Values.end() || value->second <= serial;
}

void CProfileCopyStamps::Wrote(const std::string& file, const std::string& section, const std::string& key,
                               uint64_t serial) {
  FileStamps& stamps = m_files[Upper(file)];
  uint64_t& value = stamps.Values[ValueName(section, key)];
  // Taking the max means an older copy that reaches the disk late never lowers a stamp.
  value = std::max(value, serial);
  stamps.Newest = std::max(stamps.Newest, serial);
}

bool CProfileCopyStamps::MayReplace(const std::string& file, uint64_t serial) const {
  const FileStamps* stamps = Find(file);
  return stamps == nullptr || stamps->Newest <= serial;
}

bool CProfileCopyStamps::ReplacedAfter(const std::string& file, uint64_t serial) const {
  const FileStamps* stamps = Find(file);
  return stamps != nullptr && stamps->Replaced > serial;
}

void CProfileCopyStamps::Replaced(const std::string& file, uint64_t serial) {
  FileStamps& stamps = m_files[Upper(file)];
  stamps.Replaced = std::max(stamps.Replaced, serial);
  stamps.Newest = std::max(stamps.Newest, serial);
}

CProfileCopyStamps& ProfileCopyStamps() {
  static CProfileCopyStamps stamps;
  return stamps;
}
