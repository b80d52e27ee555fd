#include "settings/ProfileStore.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "framework/Win.h"
#include "base/EventLog.h"
#include "system/AtomicFileWriter.h"
#include "settings/ProfileIniText.h"

namespace {

// Value names (a key with "_Size" or an index) are formed into this many bytes.
const size_t kValueNameSize = 128;
// Only this many characters of a section name pick the file.
const size_t kSectionNameChars = 127;
// A plain INI value holds at most this many characters.
const size_t kPlainValueChars = 254;
// Larger "_Size" values are taken as damage, not as a text to allocate for.
const int kMaxStoredTextLength = 1 << 20;

std::recursive_mutex& StoreMutex() {
  static std::recursive_mutex m;
  return m;
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

// The file of a section; empty when no folder is set or the path is too long.
std::string FileOf(const char* section) {
  char path[MAX_PATH];
  if (!GetProfileFileName(section, path, sizeof(path))) return std::string();
  return path;
}

bool FormValueName(char (&name)[kValueNameSize], const char* format, const char* stem, int number) {
  int n = std::snprintf(name, sizeof(name), format, stem ? stem : "", number);
  return n > 0 && (size_t)n < sizeof(name);
}

bool FormSizeName(char (&name)[kValueNameSize], const char* key) {
  int n = std::snprintf(name, sizeof(name), "%s_Size", key ? key : "");
  return n > 0 && (size_t)n < sizeof(name);
}

// Windows' integer reading: optional blanks and sign, then the leading digits.
// The leading decimal number of a value as the Windows profile functions
// read it (blanks and one sign before it; "12abc" is 12, "abc" is 0). False
// when the number does not fit int: it is never wrapped.
bool ParseProfileInt(const char* text, int* value) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > limit) return false;
  }
  *value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

bool NeedsStructForm(const char* text, size_t len) {
  return len > kPlainValueChars || ProfileTextNeedsStructForm(text);
}

// One value to set; a null value removes the key.
struct ValueChange {
  const char* Key;
  const char* Value;
};

// A change kept until it is written: a value of a section, or its removal.
struct NotedChange {
  std::string Section;
  std::string Key;
  bool Removes = false;
  std::string Value;
};

// The changes of one file that this thread's open batch holds, in the
// order they were made.
struct NotedFile {
  std::string Path;
  std::vector<NotedChange> Changes;
};

struct WriteBatchState {
  int Depth = 0;
  std::vector<NotedFile> Files;
};

WriteBatchState& ThisThreadsBatch() {
  thread_local WriteBatchState batch;
  return batch;
}

bool SamePath(const std::string& a, const std::string& b) {
  return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Section and key names, as the profile functions compare them.
bool SameName(const std::string& a, const char* b) {
  return b != nullptr && ::lstrcmpiA(a.c_str(), b) == 0;
}

// The last change this thread's open batch holds for a key of a file, or
// null: reads of the batching thread see what it wrote.
const NotedChange* NotedChangeOf(const std::string& file, const char* section, const char* key) {
  WriteBatchState& batch = ThisThreadsBatch();
  for (const NotedFile& noted : batch.Files) {
    if (!SamePath(noted.Path, file)) continue;
    for (auto change = noted.Changes.rbegin(); change != noted.Changes.rend(); ++change)
      if (SameName(change->Section, section) && SameName(change->Key, key)) return &*change;
  }
  return nullptr;
}

// A plain value (at most size - 1 characters) as GetPrivateProfileString
// gives it: fallback when absent; the length copied.
DWORD ReadPlainValue(const std::string& file, const char* section, const char* key, const char* fallback,
                     char* out, DWORD size) {
  const NotedChange* noted = NotedChangeOf(file, section, key);
  if (noted == nullptr) return ::GetPrivateProfileStringA(section, key, fallback, out, size, file.c_str());
  // A value the store writes plainly reads back unchanged.
  const std::string& value = noted->Removes ? std::string(fallback ? fallback : "") : noted->Value;
  const size_t length = std::min<size_t>(value.size(), size - 1);
  std::memcpy(out, value.data(), length);
  out[length] = '\0';
  return static_cast<DWORD>(length);
}

bool ReadStructValue(const std::string& file, const char* section, const char* key, void* buffer,
                     size_t size) {
  const NotedChange* noted = NotedChangeOf(file, section, key);
  if (noted == nullptr)
    return ::GetPrivateProfileStructA(section, key, buffer, static_cast<UINT>(size), file.c_str()) != 0;
  return !noted->Removes && ParseProfileStruct(noted->Value, buffer, size);
}

// Sets or removes values of a file (a text and its "_Size" companion change
// in the same new file): the file is read, changed in memory and put in
// place of the old one whole, so that a full disk or a crash leaves the old
// file as it was and a failed write is reported. The system keeps profile
// files it has read in a cache; it is told to let go of this one once the
// new file is in place. Called under the store's lock.
int WriteChanges(const std::string& file, const std::vector<NotedChange>& changes) {
  bool removesOnly = true;
  for (const NotedChange& change : changes)
    if (!change.Removes) removesOnly = false;
  std::string old;
  if (!ReadFileWhole(file, old)) {
    // A file that is there but cannot be read is never replaced.
    if (::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
    if (removesOnly) return 1;
    old.clear();
  }
  CProfileIniText text(std::move(old));
  bool changed = false;
  for (const NotedChange& change : changes)
    changed = text.SetValue(change.Section.c_str(), change.Key.c_str(),
                            change.Removes ? nullptr : change.Value.c_str()) ||
              changed;
  if (!changed) return 1;
  if (WriteFileReplacing(file, text.GetText()) != 0) return 0;
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
  return 1;
}

// Changes values of one section: at once, or, while this thread has a batch
// open, noted for the batch's one write of the file. Called under the
// store's lock.
int ChangeProfileValues(const std::string& file, const char* section,
                        std::initializer_list<ValueChange> changes) {
  if (file.empty() || !section) return 0;
  std::vector<NotedChange> noted;
  for (const ValueChange& change : changes) {
    if (!change.Key || !*change.Key) return 0;
    noted.push_back({section, change.Key, change.Value == nullptr, change.Value ? change.Value : ""});
  }
  WriteBatchState& batch = ThisThreadsBatch();
  if (batch.Depth == 0) return WriteChanges(file, noted);
  auto found = std::find_if(batch.Files.begin(), batch.Files.end(),
                            [&file](const NotedFile& f) { return SamePath(f.Path, file); });
  if (found == batch.Files.end()) {
    batch.Files.push_back({file, {}});
    found = batch.Files.end() - 1;
  }
  found->Changes.insert(found->Changes.end(), noted.begin(), noted.end());
  return 1;
}

int ChangeProfileValue(const std::string& file, const char* section, const char* key, const char* value) {
  return ChangeProfileValues(file, section, {{key, value}});
}

}  // namespace

// A plain INI line cannot carry a line break (the text would end there and the
// rest would be read as further keys), and reading a plain value drops the
// blanks around it and a pair of quotes enclosing it ("blue vase" would come
// back as blue vase).
bool ProfileTextNeedsStructForm(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  if (std::strpbrk(text, "\r\n") != nullptr) return true;
  const size_t len = std::strlen(text);
  const char first = text[0], last = text[len - 1];
  if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return true;
  return (first == '"' || first == '\'') && len > 1 && last == first;
}

void SetProfileFolder(const char* folder) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string f = folder ? folder : "";
  while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  Folder() = f;
}

std::string GetProfileFolder() {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  return Folder();
}

int GetProfileFileName(const char* section, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  std::string folder = GetProfileFolder();
  if (folder.empty() || !section) return 0;
  std::string first(section, strnlen(section, kSectionNameChars));
  size_t slash = first.find('\\');
  if (slash != std::string::npos) first.resize(slash);
  int n = std::snprintf(out, size, "%s\\%s.ini", folder.c_str(), first.c_str());
  if (n < 0 || (size_t)n >= size) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

int GetProfileIntEx(const char* section, const char* key, int defaultValue) {
  return GetProfileIntInRange(section, key, defaultValue, INT_MIN, INT_MAX);
}

int GetProfileIntInRange(const char* section, const char* key, int defaultValue, int low, int high) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  if (file.empty()) return defaultValue;
  char text[64];
  DWORD len = ReadPlainValue(file, section, key, "", text, sizeof(text));
  if (len == 0) return defaultValue;
  int value = 0;
  const bool fits = ParseProfileInt(text, &value);
  if (fits && value >= low && value <= high) return value;
  // A damaged or hand-edited value: the field keeps its default, and the
  // log says which key was not taken.
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Settings: %s of [%s] is %s, outside %d..%d; %d is used",
           key ? key : "", section ? section : "", text, low, high, defaultValue);
  return defaultValue;
}

int WriteProfileIntEx(const char* section, const char* key, int value) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  if (file.empty()) return 0;
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return ChangeProfileValue(file, section, key, text);
}

int GetProfileCountEx(const char* section, const char* key, int limit) {
  const int stored = GetProfileIntEx(section, key, 0);
  if (stored >= 0 && stored <= limit) return stored;
  const int kept = stored < 0 ? 0 : limit;
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Settings: %s of [%s] is %d; %d is used", key ? key : "",
           section ? section : "", stored, kept);
  return kept;
}

std::string GetProfileStringEx(const char* section, const char* key, const char* defaultValue) {
  const std::string fallback = defaultValue ? defaultValue : "";
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  if (file.empty()) return fallback;
  char sizeName[kValueNameSize];
  if (!FormSizeName(sizeName, key)) return fallback;
  int length = GetProfileIntEx(section, sizeName, 0);
  if (length != 0) {
    if (length < 0 || length > kMaxStoredTextLength) return fallback;
    std::vector<char> data((size_t)length);
    if (!ReadStructValue(file, section, key, data.data(), data.size())) return fallback;
    std::string text(data.data(), strnlen(data.data(), data.size()));
    return text.empty() ? fallback : text;
  }
  char text[kPlainValueChars + 1];
  ReadPlainValue(file, section, key, fallback.c_str(), text, sizeof(text));
  return text;
}

int WriteProfileStringEx(const char* section, const char* key, const char* text) {
  if (!text) text = "";
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  char sizeName[kValueNameSize];
  if (file.empty() || !FormSizeName(sizeName, key)) return 0;
  size_t len = std::strlen(text);
  if (NeedsStructForm(text, len)) {
    if (len > (size_t)kMaxStoredTextLength) return 0;
    // The value and its "_Size" go into the file together: a "_Size" that
    // says long never meets a plain line it cannot read.
    char lengthText[16];
    std::snprintf(lengthText, sizeof(lengthText), "%d", (int)len);
    return ChangeProfileValues(file, section,
                               {{key, FormatProfileStruct(text, len).c_str()}, {sizeName, lengthText}});
  }
  if (GetProfileIntEx(section, sizeName, 0) != 0)
    return ChangeProfileValues(file, section, {{sizeName, "0"}, {key, text}});
  return ChangeProfileValue(file, section, key, text);
}

int DeleteProfileValueEx(const char* section, const char* key) {
  if (!key || !*key) return 0;
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  char sizeName[kValueNameSize];
  if (file.empty() || !FormSizeName(sizeName, key)) return 0;
  // A null value removes the key; removing a key that is not there succeeds.
  return ChangeProfileValues(file, section, {{key, nullptr}, {sizeName, nullptr}});
}

int GetProfileStructEx(const char* section, const char* key, void* buffer, size_t size) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  if (file.empty() || !buffer) return 0;
  return ReadStructValue(file, section, key, buffer, size) ? 1 : 0;
}

int WriteProfileStructEx(const char* section, const char* key, const void* buffer, size_t size) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  std::string file = FileOf(section);
  if (file.empty() || !buffer) return 0;
  return ChangeProfileValue(file, section, key, FormatProfileStruct(buffer, size).c_str());
}

int WriteProfileStringIdx(const char* section, const char* stem, int index, const char* text) {
  char name[kValueNameSize];
  if (!FormValueName(name, "%s%d", stem, index)) return 0;
  return WriteProfileStringEx(section, name, text);
}

int WriteProfileIntIdx(const char* section, const char* stem, int index, int value) {
  char name[kValueNameSize];
  if (!FormValueName(name, "%s%d", stem, index)) return 0;
  return WriteProfileIntEx(section, name, value);
}

std::string GetProfileStringIdx(const char* section, const char* stem, int index, const char* defaultValue) {
  char name[kValueNameSize];
  if (!FormValueName(name, "%s%d", stem, index)) return defaultValue ? defaultValue : "";
  return GetProfileStringEx(section, name, defaultValue);
}

char* GetProfileStringIdxBuf(const char* section, const char* stem, int index, char* buffer, size_t size,
                             const char* defaultValue) {
  if (!buffer || size == 0) return buffer;
  std::string text = GetProfileStringIdx(section, stem, index, defaultValue);
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return buffer;
}

int GetProfileIntIdx(const char* section, const char* stem, int index, int defaultValue) {
  char name[kValueNameSize];
  if (!FormValueName(name, "%s%d", stem, index)) return defaultValue;
  return GetProfileIntEx(section, name, defaultValue);
}

int DeleteProfileValueIdx(const char* section, const char* stem, int index) {
  char name[kValueNameSize];
  if (!FormValueName(name, "%s%d", stem, index)) return 0;
  return DeleteProfileValueEx(section, name);
}

int ReplaceProfileFile(const std::string& path, const std::string& data) {
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  // The new file takes the place of whatever this thread's batch noted for
  // the old one.
  std::vector<NotedFile>& noted = ThisThreadsBatch().Files;
  noted.erase(std::remove_if(noted.begin(), noted.end(),
                             [&path](const NotedFile& f) { return SamePath(f.Path, path); }),
              noted.end());
  if (WriteFileReplacing(path, data) != 0) return 0;
  // The system's profile cache must not go on serving the old content.
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return 1;
}

CProfileWriteBatch::CProfileWriteBatch() : m_outer(ThisThreadsBatch().Depth == 0) {
  ++ThisThreadsBatch().Depth;
}

CProfileWriteBatch::~CProfileWriteBatch() {
  Commit();
}

int CProfileWriteBatch::Commit() {
  if (!m_open) return m_result;
  m_open = false;
  WriteBatchState& batch = ThisThreadsBatch();
  --batch.Depth;
  if (!m_outer) return m_result;
  std::vector<NotedFile> files = std::move(batch.Files);
  batch.Files.clear();
  for (const NotedFile& file : files) {
    // Read again under the lock: what another thread wrote meanwhile stays.
    std::lock_guard<std::recursive_mutex> hold(StoreMutex());
    if (!WriteChanges(file.Path, file.Changes)) m_result = 0;
  }
  return m_result;
}
