#include "settings/ProfileStore.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/Win.h"
#include "base/AppEvent.h"
#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "system/AtomicFileWriter.h"
#include "settings/ProfileCopyStamps.h"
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

// One value to set; a null value removes the key. A text names its "_Size"
// companion, and says whether it goes in plainly.
struct ValueChange {
  const char* Key;
  const char* Value;
  const char* SizeKey = nullptr;
  bool PlainText = false;
};

// A change kept until it is written: a value of a section, or its removal.
struct NotedChange {
  std::string Section;
  std::string Key;
  bool Removes = false;
  std::string Value;
  // The "_Size" companion of a text: a text refused is refused with it.
  std::string SizeKey;
  // A text written plainly: when it does not read back so, it is written in
  // the struct form instead.
  bool PlainText = false;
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
  // Values refused before they were noted (a text too long to store).
  std::vector<std::string> Refused;
  // The number of the copy the batch writes (StampCopy); 0 when none.
  uint64_t Serial = 0;
  // Whether the stamped-write seam has run for that copy.
  bool SeamRan = false;
};

WriteBatchState& ThisThreadsBatch() {
  thread_local WriteBatchState batch;
  return batch;
}

std::function<void(uint64_t)>& StampedWriteSeam() {
  static std::function<void(uint64_t)> stampedWriteSeam;
  return stampedWriteSeam;
}

// The number of the copy this thread's open batch writes (0: none); the
// seam runs once for it, before the first of its writes.
uint64_t StampedSerialAboutToWrite() {
  WriteBatchState& batch = ThisThreadsBatch();
  if (batch.Depth == 0 || batch.Serial == 0) return 0;
  if (!batch.SeamRan) {
    batch.SeamRan = true;
    if (StampedWriteSeam()) StampedWriteSeam()(batch.Serial);
  }
  return batch.Serial;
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

// The change that stands last for each section and key: what the file must
// give back once they are all made.
std::vector<const NotedChange*> FinalChanges(const std::vector<NotedChange>& changes) {
  std::unordered_map<std::string, size_t> last;
  std::vector<const NotedChange*> finals;
  for (const NotedChange& change : changes) {
    std::string name = change.Section + '\n' + change.Key;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [found, added] = last.try_emplace(std::move(name), finals.size());
    if (added)
      finals.push_back(&change);
    else
      finals[found->second] = &change;
  }
  return finals;
}

// The changes that do not read back through the profile reader the program
// loads with (the value as written, a removed key as absent), by section and
// key, each logged: read from readFrom, the file itself or the copy that
// is to take its place.
std::vector<NotedChange> UnreadChanges(const std::string& file, const std::string& readFrom,
                                       const std::vector<NotedChange>& changes) {
  static const char kAbsent[] = "\x7F(absent)\x7F";
  std::vector<NotedChange> unread;
  for (const NotedChange* change : FinalChanges(changes)) {
    const std::string& expected = change->Removes ? std::string(kAbsent) : change->Value;
    std::vector<char> read(std::max<size_t>(expected.size() + 2, sizeof(kAbsent) + 1));
    const DWORD length =
        ::GetPrivateProfileStringA(change->Section.c_str(), change->Key.c_str(), kAbsent, read.data(),
                                   static_cast<DWORD>(read.size()), readFrom.c_str());
    if (length == expected.size() && std::memcmp(read.data(), expected.data(), length) == 0) continue;
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Settings: %s of [%s] in %s does not read back as it was written", change->Key.c_str(),
             change->Section.c_str(), file.c_str());
    unread.push_back(*change);
  }
  return unread;
}

// The system keeps profile files it has read in a cache; it is told to let
// go of this one whenever the file is put in place by other means.
void ForgetCachedFile(const std::string& file) {
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
}

// Puts the old content back after a write that did not read back: what the
// file held before stays readable.
void RestoreFile(const std::string& file, const std::string& old, bool existed) {
  if (existed)
    WriteFileReplacing(file, old);
  else
    ::DeleteFileA(file.c_str());
  ForgetCachedFile(file);
}

// A file the line editor cannot change safely (UTF-16, NUL bytes, a value
// outside ASCII in a file marked UTF-8) is changed by the system's own
// writer, which reads and writes it as its reader does.
bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool OutsideAscii(const NotedChange& change) {
  return !IsAscii(change.Section) || !IsAscii(change.Key) || !IsAscii(change.Value);
}

bool NeedsSystemWriter(const std::string& old, const std::vector<NotedChange>& changes) {
  if (!ProfileTextIsEditable(old)) return true;
  if (!ProfileTextHasUtf8Mark(old)) return false;
  return std::any_of(changes.begin(), changes.end(), OutsideAscii);
}

// A list of zero-terminated names ending in an empty one, as the profile
// reader gives section and key names; the buffer grows until it holds all.
template <typename Read>
std::vector<std::string> NameList(Read read) {
  std::vector<char> list(4096);
  DWORD length = 0;
  for (;;) {
    length = read(list.data(), static_cast<DWORD>(list.size()));
    if (length + 2 < list.size() || list.size() >= (1u << 24)) break;
    list.resize(list.size() * 4);
  }
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && list[at] != '\0';) {
    names.emplace_back(&list[at]);
    at += static_cast<DWORD>(names.back().size()) + 1;
  }
  return names;
}

// Section and key as one name, in lower case: the reader compares names
// without regard to letter case.
std::string ViewName(const std::string& section, const std::string& key) {
  std::string name = section + '\n' + key;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// A file with more sections than this is not changed through the system's
// writer: checking it would cost the square of its size.
const size_t kMaxCheckedSections = 2000;

// The system's reader takes the section name it is asked for in its wide
// form, which holds at most 32,766 characters. Given a longer name (tried
// under Wine: 32,767 characters and more, whatever else the file holds) it
// reads through a pointer it never set and the program ends with a page
// fault, or, as luck has it, answers for another section. Only the check of
// a file changed by the system's writer hands it names taken from the file;
// a file with a longer name than this, far below that bound and far above
// the 127 characters a name the program writes can have, is not changed
// that way.
const size_t kMaxReaderNameChars = 16384;

// The files the store refused to change because the system's reader cannot
// read them safely, in the order refused, and whether the user was told.
// Of a file marked UTF-8 only the changes outside ASCII are refused (the
// line editor writes the others); of any other file every change.
struct RefusedFile {
  std::string Path;
  bool OnlyOutsideAscii = false;
  bool Told = false;
};
std::mutex& RefusedFilesMutex() {
  static std::mutex m;
  return m;
}
std::vector<RefusedFile>& RefusedFiles() {
  static std::vector<RefusedFile> files;
  return files;
}

// Notes a file refused; at its first refusal the main window is asked (by a
// posted message, so that no writer ever waits for the window) to tell the
// user.
void NoteRefusedFile(const std::string& file, bool onlyOutsideAscii) {
  {
    std::lock_guard<std::mutex> hold(RefusedFilesMutex());
    std::vector<RefusedFile>& files = RefusedFiles();
    if (std::any_of(files.begin(), files.end(),
                    [&file](const RefusedFile& f) { return SamePath(f.Path, file); }))
      return;
    files.push_back({file, onlyOutsideAscii, false});
  }
  if (HWND window = GetMainWindowHandle(); window != nullptr)
    ::PostMessageA(window, WM_APP_EVENT, kAppSettingsFileRefused, 0);
}

// The section names of a file as the profile reader gives them.
std::vector<std::string> SectionNames(const std::string& readFrom) {
  return NameList([&readFrom](char* out, DWORD size) {
    return ::GetPrivateProfileSectionNamesA(out, size, readFrom.c_str());
  });
}

// Whether the system's reader can check a file of these sections safely
// (see kMaxCheckedSections and kMaxReaderNameChars). When not, the log
// says so, and the user is told of the file: every change to it is
// refused, or with onlyOutsideAscii only those outside ASCII.
bool ReaderCanCheck(const std::string& file, const std::vector<std::string>& sections,
                    bool onlyOutsideAscii) {
  const char* fate =
      onlyOutsideAscii ? "its changes outside ASCII are not saved" : "the file is left as it was";
  if (sections.size() > kMaxCheckedSections) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Settings: %s holds %u sections, too many to change safely; %s", file.c_str(),
             static_cast<unsigned>(sections.size()), fate);
    NoteRefusedFile(file, onlyOutsideAscii);
    return false;
  }
  const auto longest =
      std::max_element(sections.begin(), sections.end(),
                       [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  if (longest != sections.end() && longest->size() > kMaxReaderNameChars) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Settings: %s holds a section name of %u characters, too long to read safely; %s", file.c_str(),
             static_cast<unsigned>(longest->size()), fate);
    NoteRefusedFile(file, onlyOutsideAscii);
    return false;
  }
  return true;
}

// Every value of the file as the profile reader gives it, by section and
// key (the first of a section or key named twice, as the reader takes it):
// one read of the section names and one of each section, so that the cost
// follows the file's size, not the number of values times it. Read from
// readFrom, the file itself or the copy that is to take its place. False
// when the file has too many sections to be checked.
using ReaderView = std::unordered_map<std::string, std::string>;
bool ReadWholeView(const std::string& file, const std::string& readFrom, ReaderView& view) {
  view.clear();
  const std::vector<std::string> sections = SectionNames(readFrom);
  if (!ReaderCanCheck(file, sections, false)) return false;
  std::unordered_map<std::string, bool> seen;
  for (const std::string& section : sections) {
    if (!seen.emplace(ViewName(section, std::string()), true).second) continue;
    for (const std::string& line : NameList([&](char*out, DWORD size) {
           return ::GetPrivateProfileSectionA(section.c_str(), out, size, readFrom.c_str());
         })) {
      const size_t equals = line.find('=');
      // A line without "=" is a key without a value; it is kept apart from
      // one with an empty value.
      view.emplace(ViewName(section, line.substr(0, equals)),
                   equals == std::string::npos ? std::string("\x7F") : line.substr(equals + 1));
    }
  }
  return true;
}

// The system's writer rewrites the whole file from what it read; in a file
// it reads with faults (broken UTF-16, say) that can change values it was
// not asked to touch. Every other value must read as before.
bool OthersKept(const std::string& file, const std::string& readFrom, const ReaderView& before,
                const std::vector<NotedChange>& changes) {
  ReaderView after;
  if (!ReadWholeView(file, readFrom, after)) return false;
  std::unordered_map<std::string, bool> changed;
  for (const NotedChange& change : changes) changed.emplace(ViewName(change.Section, change.Key), true);
  for (const auto& [name, value] : before) {
    if (changed.count(name) != 0) continue;
    const auto found = after.find(name);
    if (found != after.end() && found->second == value) continue;
    const size_t split = name.find('\n');
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Settings: writing %s would change %s of [%s]; the file is left as it was", file.c_str(),
             name.substr(split + 1).c_str(), name.substr(0, split).c_str());
    return false;
  }
  return true;
}

// What one write of a file came to: whether the file could be written, and
// the values refused because no form of them reads back.
struct FileWriteOutcome {
  bool Written = true;
  // Not written because the system's reader cannot read it safely.
  bool Unsafe = false;
  std::vector<std::string> Refused;
};

// "[section] key", as the user is told of a value.
std::string ValueName(const NotedChange& change) {
  return "[" + change.Section + "] " + change.Key;
}

bool SameValue(const NotedChange& change, const std::string& section, const std::string& key) {
  return SameName(change.Section, section.c_str()) && SameName(change.Key, key.c_str());
}

// After a write in which some changes did not read back: a plain text goes
// in the struct form next time (with its "_Size"); any other change, or a
// text that did not read back in the struct form either, is refused, its
// companion with it, so that the file keeps what it had for that value.
void AmendUnread(std::vector<NotedChange>& changes, const std::vector<NotedChange>& unread,
                 std::vector<std::string>& refused) {
  for (const NotedChange& failed : unread) {
    auto last = std::find_if(changes.rbegin(), changes.rend(), [&failed](const NotedChange& change) {
      return SameValue(change, failed.Section, failed.Key);
    });
    if (last == changes.rend()) continue;
    if (last->PlainText && !last->Removes &&
        last->Value.size() <= static_cast<size_t>(kMaxStoredTextLength)) {
      const std::string length = std::to_string(last->Value.size());
      last->Value = FormatProfileStruct(last->Value.data(), last->Value.size());
      last->PlainText = false;
      const std::string sizeKey = last->SizeKey;
      const size_t at = static_cast<size_t>(changes.rend() - last);  // just after the text
      auto size =
          std::find_if(changes.begin() + static_cast<std::ptrdiff_t>(at), changes.end(),
                       [&](const NotedChange& change) { return SameValue(change, failed.Section, sizeKey); });
      if (size != changes.end())
        size->Value = length;
      else
        changes.insert(changes.begin() + static_cast<std::ptrdiff_t>(at),
                       NotedChange{failed.Section, sizeKey, false, length, std::string(), false});
      continue;
    }
    const std::string sizeKey = last->SizeKey;
    refused.push_back(ValueName(failed));
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Settings: %s cannot be stored in a form that reads back; it keeps its stored value and the "
             "rest is written",
             refused.back().c_str());
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const NotedChange& change) {
                                   return SameValue(change, failed.Section, failed.Key) ||
                                          (!sizeKey.empty() && SameValue(change, failed.Section, sizeKey));
                                 }),
                  changes.end());
  }
}

// What one try of the system's writer came to.
enum class SystemWrite {
  kInPlace,      // the changed file is in place (or nothing needed changing)
  kNotReadBack,  // some changes did not read back (named): the file is as it was
  kUnsafe,       // the system's reader cannot read the file safely: left alone
  kFailed,       // a write failed or another value would change: as it was
};

// One try of the system's writer. It never writes in place: the file is
// copied whole beside itself ("<file>.edit"), the system writes the values
// that change into the copy, and only a copy in which every change reads
// back and every other value reads as before is flushed and put in the
// file's place in one step. A cut at any moment leaves the file as it was
// or the whole new one; the start removes a copy left behind.
SystemWrite WriteThroughSystem(const std::string& file, const std::string& old,
                               const std::vector<NotedChange>& changes, std::vector<NotedChange>& unread) {
  ForgetCachedFile(file);
  ReaderView before;
  if (!ReadWholeView(file, file, before)) return SystemWrite::kUnsafe;
  // The system's writer leaves a file alone when a value is set to what it
  // holds; so does this, which keeps a save that changes nothing from
  // writing the file.
  std::unordered_map<std::string, bool> changing;
  for (const NotedChange& change : changes) {
    const std::string name = ViewName(change.Section, change.Key);
    const auto found = before.find(name);
    const bool same =
        change.Removes ? found == before.end() : found != before.end() && found->second == change.Value;
    if (!same) changing.emplace(name, true);
  }
  if (changing.empty()) return SystemWrite::kInPlace;
  const std::string copy = file + kSystemWriterCopySuffix;
  if (WriteFileAnew(copy, old) != 0) return SystemWrite::kFailed;
  ForgetCachedFile(copy);
  bool written = true;
  for (const NotedChange& change : changes) {
    if (changing.count(ViewName(change.Section, change.Key)) == 0) continue;
    RunFileWriteStep("system write", copy);
    written = ::WritePrivateProfileStringA(change.Section.c_str(), change.Key.c_str(),
                                           change.Removes ? nullptr : change.Value.c_str(), copy.c_str()) &&
              written;
  }
  ForgetCachedFile(copy);
  SystemWrite result = SystemWrite::kFailed;
  if (written && OthersKept(file, copy, before, changes)) {
    unread = UnreadChanges(file, copy, changes);
    ForgetCachedFile(copy);
    if (!unread.empty()) {
      result = SystemWrite::kNotReadBack;
    } else {
      // PutFileInPlace removes the copy when it cannot put it in place.
      const bool inPlace = PutFileInPlace(copy, file) == 0;
      ForgetCachedFile(file);
      return inPlace ? SystemWrite::kInPlace : SystemWrite::kFailed;
    }
  }
  ::DeleteFileA(copy.c_str());
  return result;
}

// Tries of one file's write: the first writes every value in its form, a
// second one those that did not read back in the struct form, a third
// finds the file without the values refused.
const int kWriteTries = 3;

// Sets or removes values of a file (a text and its "_Size" companion change
// in the same new file): the file is read, changed in memory and put in
// place of the old one whole, so that a full disk or a crash leaves the old
// file as it was and a failed write is reported. Every change is then read
// back through the system's reader; a value that does not read back is
// written again in a form that does, or refused alone (named in the
// outcome) while the rest is written. Called under the store's lock.
std::function<bool(const std::string&, const std::string&)>& RefusalSeam() {
  static std::function<bool(const std::string&, const std::string&)> refusalSeam;
  return refusalSeam;
}

// Refuses each change that named() picks, with its "_Size" companion: it
// keeps its stored value, is named among the refused and logged (the log
// line ends with why).
void RefuseChanges(std::vector<NotedChange>& changes, std::vector<std::string>& refused,
                   const std::function<bool(const NotedChange&)>& named, const char* why) {
  std::vector<NotedChange> picked;
  for (const NotedChange& change : changes)
    if (named(change)) picked.push_back(change);
  for (const NotedChange& failed : picked) {
    refused.push_back(ValueName(failed));
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Settings: %s %s; it keeps its stored value",
             refused.back().c_str(), why);
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const NotedChange& change) {
                                   return SameValue(change, failed.Section, failed.Key) ||
                                          (!failed.SizeKey.empty() &&
                                           SameValue(change, failed.Section, failed.SizeKey));
                                 }),
                  changes.end());
  }
}

// The values the refusal seam names are refused as ones that read back in
// no form would be.
void RefuseBySeam(std::vector<NotedChange>& changes, std::vector<std::string>& refused) {
  if (!RefusalSeam()) return;
  RefuseChanges(
      changes, refused,
      [](const NotedChange& change) { return !change.Removes && RefusalSeam()(change.Section, change.Key); },
      "cannot be stored");
}

FileWriteOutcome WriteChanges(const std::string& file, const std::vector<NotedChange>& noted) {
  FileWriteOutcome outcome;
  std::vector<NotedChange> changes = noted;
  RefuseBySeam(changes, outcome.Refused);
  std::string old;
  const bool existed = ReadFileWhole(file, old);
  // A file that is there but cannot be read is never replaced.
  if (!existed && ::GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
    outcome.Written = false;
    return outcome;
  }
  bool systemWriter = existed && NeedsSystemWriter(old, changes);
  if (systemWriter && ProfileTextIsEditable(old) && !ReaderCanCheck(file, SectionNames(file), true)) {
    // Marked UTF-8, and too large for the system's reader to check: the
    // line editor writes what it can, the changes outside ASCII alone are
    // refused.
    RefuseChanges(changes, outcome.Refused, OutsideAscii,
                  "holds characters outside ASCII, which this file cannot take safely");
    systemWriter = false;
  }
  for (int attempt = 0; attempt < kWriteTries; ++attempt) {
    const bool removesOnly =
        std::all_of(changes.begin(), changes.end(), [](const NotedChange& change) { return change.Removes; });
    if (changes.empty() || (!existed && removesOnly)) return outcome;
    if (systemWriter) {
      std::vector<NotedChange> unread;
      const SystemWrite written = WriteThroughSystem(file, old, changes, unread);
      if (written == SystemWrite::kInPlace) return outcome;
      if (written != SystemWrite::kNotReadBack) {
        outcome.Written = false;
        outcome.Unsafe = written == SystemWrite::kUnsafe;
        return outcome;
      }
      AmendUnread(changes, unread, outcome.Refused);
      continue;
    }
    CProfileIniText text(old);
    bool wrote = false;
    for (const NotedChange& change : changes)
      wrote = text.SetValue(change.Section.c_str(), change.Key.c_str(),
                            change.Removes ? nullptr : change.Value.c_str()) ||
              wrote;
    if (wrote) {
      if (WriteFileReplacing(file, text.GetText()) != 0) {
        outcome.Written = false;
        return outcome;
      }
      ForgetCachedFile(file);
    }
    const std::vector<NotedChange> unread = UnreadChanges(file, file, changes);
    if (unread.empty()) return outcome;
    if (wrote) RestoreFile(file, old, existed);
    AmendUnread(changes, unread, outcome.Refused);
  }
  // Still not read back after every form was tried: nothing of it stays.
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Settings: %s is left as it was: its values do not read back",
           file.c_str());
  outcome.Written = false;
  return outcome;
}

// Stamps each change of a file written with the copy's number (refused
// ones kept their stored values, which a later copy may write).
void NoteWritten(const std::string& file, const std::vector<NotedChange>& changes,
                 const FileWriteOutcome& outcome, uint64_t serial) {
  for (const NotedChange& change : changes)
    if (std::find(outcome.Refused.begin(), outcome.Refused.end(), ValueName(change)) == outcome.Refused.end())
      ProfileCopyStamps().Wrote(file, change.Section, change.Key, serial);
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
    noted.push_back({section, change.Key, change.Value == nullptr, change.Value ? change.Value : "",
                     change.SizeKey ? change.SizeKey : "", change.PlainText});
  }
  WriteBatchState& batch = ThisThreadsBatch();
  if (batch.Depth == 0) {
    // A write made without a copy takes its place in the order of the
    // copies as it is made: no copy made before it writes over it.
    const uint64_t serial = CProfileCopyStamps::NextSerial();
    const FileWriteOutcome outcome = WriteChanges(file, noted);
    if (outcome.Written) NoteWritten(file, noted, outcome, serial);
    return outcome.Written && outcome.Refused.empty() ? 1 : 0;
  }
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

namespace {
// The characters the profile reader trims from both ends of a value: blank,
// tab, vertical tab, form feed, the end-of-file mark 0x1A and the line ends.
bool TrimmedByReader(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A' || c == '\r' || c == '\n';
}
}  // namespace

// A plain INI line cannot carry a line break (the text would end there and the
// rest would be read as further keys), and reading a plain value drops the
// characters the reader trims around it and a pair of quotes enclosing it
// ("blue vase" would come back as blue vase).
bool ProfileTextNeedsStructForm(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  if (std::strpbrk(text, "\r\n") != nullptr) return true;
  const size_t len = std::strlen(text);
  const char first = text[0], last = text[len - 1];
  if (TrimmedByReader(first) || TrimmedByReader(last)) return true;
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

int GetProfileListCount(const char* section, const char* countKey, std::initializer_list<const char*> stems,
                        int limit) {
  const int stored = GetProfileCountEx(section, countKey, limit);
  if (stored == 0) return 0;
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  const std::string file = FileOf(section);
  if (file.empty()) return 0;
  // One read of the section's key names, so that a count that says more
  // than the file holds costs no look-up of an absent entry.
  std::vector<std::string> keys = NameList([&](char* out, DWORD size) {
    return ::GetPrivateProfileStringA(section, nullptr, "", out, size, file.c_str());
  });
  for (const NotedFile& noted : ThisThreadsBatch().Files)
    if (SamePath(noted.Path, file))
      for (const NotedChange& change : noted.Changes)
        if (!change.Removes && SameName(change.Section, section)) keys.push_back(change.Key);
  int present = 0;
  for (const std::string& key : keys)
    for (const char* stem : stems) {
      const size_t length = std::strlen(stem);
      if (key.size() <= length || _strnicmp(key.c_str(), stem, length) != 0) continue;
      // "Name01" is no entry: indexes are written without leading zeros.
      if (key[length] == '0' && key.size() > length + 1) continue;
      long long index = 0;
      size_t at = length;
      for (; at < key.size() && key[at] >= '0' && key[at] <= '9' && index < stored; ++at)
        index = index * 10 + (key[at] - '0');
      if (at == key.size() && index < stored) present = std::max(present, static_cast<int>(index) + 1);
    }
  return present;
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
    if (len > (size_t)kMaxStoredTextLength) {
      // No form of it reads back: the reader takes no longer text.
      std::string name = std::string("[") + (section ? section : "") + "] " + (key ? key : "");
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "Settings: %s holds %u characters, more than can be stored; it keeps its stored value",
               name.c_str(), static_cast<unsigned>(len));
      if (ThisThreadsBatch().Depth > 0) ThisThreadsBatch().Refused.push_back(std::move(name));
      return 0;
    }
    // The value and its "_Size" go into the file together: a "_Size" that
    // says long never meets a plain line it cannot read.
    char lengthText[16];
    std::snprintf(lengthText, sizeof(lengthText), "%d", (int)len);
    return ChangeProfileValues(
        file, section, {{key, FormatProfileStruct(text, len).c_str(), sizeName}, {sizeName, lengthText}});
  }
  if (GetProfileIntEx(section, sizeName, 0) != 0)
    return ChangeProfileValues(file, section, {{sizeName, "0"}, {key, text, sizeName, true}});
  return ChangeProfileValues(file, section, {{key, text, sizeName, true}});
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

ProfileFileReplace ReplaceProfileFile(const std::string& path, const std::string& data) {
  uint64_t serial = StampedSerialAboutToWrite();
  std::lock_guard<std::recursive_mutex> hold(StoreMutex());
  // The new file takes the place of whatever this thread's batch noted for
  // the old one.
  std::vector<NotedFile>& noted = ThisThreadsBatch().Files;
  noted.erase(std::remove_if(noted.begin(), noted.end(),
                             [&path](const NotedFile& f) { return SamePath(f.Path, path); }),
              noted.end());
  CProfileCopyStamps& stamps = ProfileCopyStamps();
  if (serial == 0) {
    // Made without a copy: its place in the order is now.
    serial = CProfileCopyStamps::NextSerial();
  } else if (!stamps.MayReplace(path, serial)) {
    // A later copy of the whole file holds all this one would; later
    // values alone do not, and this file is not written.
    return stamps.ReplacedAfter(path, serial) ? ProfileFileReplace::kKept : ProfileFileReplace::kHeldBack;
  }
  if (WriteFileReplacing(path, data) != 0) return ProfileFileReplace::kFailed;
  // The system's profile cache must not go on serving the old content.
  ForgetCachedFile(path);
  stamps.Replaced(path, serial);
  return ProfileFileReplace::kWritten;
}

std::string TakeRefusedProfileFilesNotice() {
  std::vector<std::string> wholly, outsideAscii;
  {
    std::lock_guard<std::mutex> hold(RefusedFilesMutex());
    for (RefusedFile& file : RefusedFiles())
      if (!file.Told) {
        file.Told = true;
        (file.OnlyOutsideAscii ? outsideAscii : wholly).push_back(file.Path);
      }
  }
  // One paragraph per kind of refusal: its files, then what becomes of
  // their changes.
  std::string text;
  auto paragraph = [&text](const std::vector<std::string>& files, const char* one, const char* many,
                           const char* afterOne, const char* afterMany) {
    if (files.empty()) return;
    if (!text.empty()) text += "\n\n";
    text += files.size() == 1 ? one : many;
    for (const std::string& file : files) text += "\n" + file;
    text += files.size() == 1 ? afterOne : afterMany;
  };
  paragraph(
      wholly,
      "Tarnwick cannot change this settings file safely (it is damaged, or too large to check), so it "
      "was left as it was:",
      "Tarnwick cannot change these settings files safely (they are damaged, or too large to check), so "
      "they were left as they were:",
      "\nIts settings were read where they could be; changes to them are not saved until the file is "
      "repaired or removed.",
      "\nTheir settings were read where they could be; changes to them are not saved until the files "
      "are repaired or removed.");
  paragraph(outsideAscii,
            "Tarnwick cannot check this settings file safely (it is damaged, or too large to check), so it "
            "cannot take characters outside ASCII (accented letters, for one):",
            "Tarnwick cannot check these settings files safely (they are damaged, or too large to check), so "
            "they cannot take characters outside ASCII (accented letters, for one):",
            "\nIts other changes are saved. Changes to it that hold such characters are not saved until the "
            "file is repaired or removed.",
            "\nTheir other changes are saved. Changes to them that hold such characters are not saved until "
            "the files are repaired or removed.");
  return text;
}

void SetStampedWriteSeam(std::function<void(uint64_t serial)> seam) {
  StampedWriteSeam() = std::move(seam);
}

void SetValueRefusalSeam(std::function<bool(const std::string& section, const std::string& key)> seam) {
  RefusalSeam() = std::move(seam);
}

namespace {
// The census reads these where they are defined.
const HookRecordRegistration kHookCensus("ProfileStore", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "ProfileStore", "stampedWriteSeam", StampedWriteSeam(), LinkSource::kDefault,
                "a test seam; empty means a numbered copy is written without a pause");
  TW_HOOK_NAMED(census, "ProfileStore", "refusalSeam", RefusalSeam(), LinkSource::kDefault,
                "a test seam; empty means a value is refused only when it reads back in no form");
});
}  // namespace

CProfileWriteBatch::CProfileWriteBatch() : m_outer(ThisThreadsBatch().Depth == 0) {
  ++ThisThreadsBatch().Depth;
}

CProfileWriteBatch::~CProfileWriteBatch() {
  Commit();
}

void CProfileWriteBatch::StampCopy() {
  WriteBatchState& batch = ThisThreadsBatch();
  batch.Serial = CProfileCopyStamps::NextSerial();
  batch.SeamRan = false;
}

int CProfileWriteBatch::Commit() {
  if (!m_open) return m_result;
  uint64_t serial = m_outer ? StampedSerialAboutToWrite() : 0;
  m_open = false;
  WriteBatchState& batch = ThisThreadsBatch();
  --batch.Depth;
  if (!m_outer) return m_result;
  // A batch no copy numbered takes its place in the order as it is
  // written.
  if (serial == 0) serial = CProfileCopyStamps::NextSerial();
  batch.Serial = 0;
  batch.SeamRan = false;
  std::vector<NotedFile> files = std::move(batch.Files);
  batch.Files.clear();
  m_refused = std::move(batch.Refused);
  batch.Refused.clear();
  if (!m_refused.empty()) m_result = 0;
  for (NotedFile& file : files) {
    // Read again under the lock: what another thread wrote meanwhile stays.
    std::lock_guard<std::recursive_mutex> hold(StoreMutex());
    // A value a later copy of the settings wrote already keeps that copy's.
    CProfileCopyStamps& stamps = ProfileCopyStamps();
    std::vector<NotedChange>& changes = file.Changes;
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [&](const NotedChange& change) {
                                   return !stamps.MayWrite(file.Path, change.Section, change.Key, serial);
                                 }),
                  changes.end());
    FileWriteOutcome outcome = WriteChanges(file.Path, file.Changes);
    if (outcome.Written) NoteWritten(file.Path, file.Changes, outcome, serial);
    if (!outcome.Written) {
      m_result = 0;
      m_filesFailed = true;
      if (outcome.Unsafe)
        m_unsafeFiles.push_back(file.Path);
      else
        m_filesFailedOnDisk = true;
    }
    if (!outcome.Refused.empty()) m_result = 0;
    m_refused.insert(m_refused.end(), outcome.Refused.begin(), outcome.Refused.end());
  }
  return m_result;
}
