/*
 * Keeps every log entry in memory as a lockable list and appends each as one tab-separated line to
 * log.txt in the log folder. System, bid-change and error entries also go to syslog.txt, and a
 * pointer to the stored entry is posted to the owner window. Init opens the files, so SetLogFolder
 * must come first; without a folder, entries are still kept and posted but nothing reaches disk.
 * Writes happen under kLockEventLog. The eBay clock and the item-number reader are function
 * pointers that other parts install into atomics. Files are flushed every 20 lines and moved to
 * ".old" once they grow past the set size.
 */
#include "base/EventLog.h"

#include "base/HookCensus.h"
#include <atomic>
#include <cstdarg>

#include "base/LogCategory.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "base/UiMessageCodes.h"
#include "resources/version.h"

namespace {
constexpr const char* kStampFormat = "%Y.%m.%d %H:%M:%S";
// The count is of lines written to log.txt. syslog.txt is flushed on the same count, so it flushes
// only when its line happens to come with such a multiple.
constexpr unsigned long kFlushEvery = 20;

std::atomic<CEventLog::EbayTimeSource> g_ebayTimeSource{nullptr};
std::atomic<CEventLog::ItemNumberReader> g_itemNumberReader{nullptr};

// Opens for appending, positioned at the end so that the position tells the
// file's size (the C runtime leaves an append stream at 0 until it flushes).
// Binary, so that each line's CR LF reaches the file as written.
FILE* OpenForAppend(const std::string& path) {
  FILE* file = fopen(path.c_str(), "ab");
  if (file != nullptr) _fseeki64(file, 0, SEEK_END);
  return file;
}

// Only these three categories are copied to syslog.txt.
bool IsSysLogCategory(int category) {
  return category == kLogSystem || category == kLogBidChanges || category == kLogErrors;
}
}  // namespace

CEventLog::CEventLog() : m_shownCategories(DefaultShownLogCategories()) {
  SetOwnsObjects(true);
}

CEventLog::~CEventLog() {
  CloseFiles();
}

void CEventLog::SetLogFolder(const char* folder) {
  // A null folder is stored as empty, and then Init opens no files.
  m_folder = folder != nullptr ? folder : "";
}

void CEventLog::SetMaxFileSizeKb(int kb) {
  // Set under the log lock because RotateIfLarge reads the size while it writes.
  if (!Lock(kLockEventLog)) return;
  m_maxFileSizeKb = kb;
  Unlock(kLockEventLog);
}

void CEventLog::SetEbayTimeSource(EbayTimeSource source) {
  // The clock is stored atomically, so it may be installed from any thread while entries are
  // written.
  g_ebayTimeSource = source;
}
void CEventLog::SetItemNumberReader(ItemNumberReader reader) {
  g_itemNumberReader = reader;
}

void CEventLog::SetShownCategories(int mask) {
  ::InterlockedExchange(&m_shownCategories, mask);
}
int CEventLog::GetShownCategories() const {
  return static_cast<int>(m_shownCategories);
}

void CEventLog::CopyItemNumber(const CAuctionItem* auction, char* out, size_t size) {
  // out is emptied first, so with no auction, no reader or a null number it is an empty string.
  out[0] = '\0';
  ItemNumberReader reader = g_itemNumberReader.load();
  if (auction == nullptr || reader == nullptr) return;
  const char* number = reader(auction);
  if (number != nullptr) SafeConcat(out, number, size);
}

int CEventLog::Init(CWinApp* app, HWND owner) {
  CLockableList::Init(app, owner);
  if (Lock(kLockEventLog)) {
    // Init may run again; files opened earlier are closed before the reopen.
    CloseFiles();
    if (!m_folder.empty()) {
      m_log.path = m_folder + "\\log.txt";
      m_sysLog.path = m_folder + "\\syslog.txt";
      m_log.file = OpenForAppend(m_log.path);
      m_sysLog.file = OpenForAppend(m_sysLog.path);
    }
    Unlock(kLockEventLog);
  }
  // Logged after Unlock because LogEvent takes the same lock through WriteLogEntry.
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 64, "%s program starting ..", TW_VERSION_TEXT);
  return 0;
}

int CEventLog::Close() {
  if (!Lock(kLockEventLog)) return 0;
  CloseFiles();
  Unlock(kLockEventLog);
  return 0;
}

void CEventLog::CloseFiles() {
  // Each pointer is set to null so that a second close, and the writes that test for null, skip
  // that file.
  for (LogFile* log : {&m_log, &m_sysLog}) {
    if (log->file != nullptr) fclose(log->file);
    log->file = nullptr;
  }
}

void CEventLog::FlushFiles() {
  if (!Lock(kLockEventLog)) return;
  if (m_log.file != nullptr) fflush(m_log.file);
  if (m_sysLog.file != nullptr) fflush(m_sysLog.file);
  Unlock(kLockEventLog);
}

void CEventLog::RotateIfLarge(LogFile& log) {
  // A size of 0 or less turns rotation off.
  if (log.file == nullptr || m_maxFileSizeKb <= 0) return;
  // The position is the file size because OpenForAppend moved to the end and writes only append.
  // With 1024 KB the file rotates once it passes 1048576 bytes; at exactly that size it stays.
  const long long size = _ftelli64(log.file);
  if (size <= static_cast<long long>(m_maxFileSizeKb) * 1024) return;
  fflush(log.file);
  fclose(log.file);
  const std::string old = log.path + ".old";
  // FALSE lets the copy overwrite an existing .old, so only one earlier file is kept.
  const bool copied = ::CopyFileA(log.path.c_str(), old.c_str(), FALSE) != 0;
  // Without the copy the file keeps growing rather than losing its lines.
  log.file = copied ? fopen(log.path.c_str(), "wb") : OpenForAppend(log.path);
}

CLogEntry* CEventLog::WriteLogEntry(const CLogEntry& entry, int filtered) {
  // The clock takes the data lock; ask it before taking the log's own lock so
  // that the two locks are never waited for in opposite orders.
  EbayTimeSource ebayTime = g_ebayTimeSource.load();
  // Without a clock source the eBay time is TimeNotSet, which the line writes as an empty stamp.
  const CTime ebayNow = ebayTime != nullptr ? ebayTime() : CTime(TimeNotSet);
  const CTime localNow = CurrentTime();

  if (!Lock(kLockEventLog)) return nullptr;

  // The copy is what the list keeps and what the window message points to; the caller's entry is
  // not changed.
  CLogEntry* stored = new CLogEntry(entry);
  if (stored->Auction != nullptr && stored->ItemNumber[0] == '\0')
    CopyItemNumber(stored->Auction, stored->ItemNumber, sizeof(stored->ItemNumber));
  // An entry with no result text shows its thread, such as TID12, until AppendLogResult replaces
  // it.
  if (stored->ResultText[0] == '\0')
    SafeFormat(stored->ResultText, sizeof(stored->ResultText), "TID%d", stored->Thread);
  stored->LocalTime = localNow;
  stored->EbayTime = ebayNow;
  Add(stored);

  const std::string local = stored->LocalTime.Format(kStampFormat);
  const std::string ebay =
      stored->EbayTime == CTime(TimeNotSet) ? std::string() : stored->EbayTime.Format(kStampFormat);
  char line[1024];
  const int length =
      SafeFormat(line, sizeof(line), "[%s]\t[%s]\t%s\t%s\t<%ld - %d>\t%d\t%d\t%d\t%lu\t\r\n", local.c_str(),
                 ebay.c_str(), stored->Auction != nullptr ? stored->ItemNumber : "", stored->Text,
                 static_cast<long>(stored->Thread), stored->Spare, stored->Category, stored->Kind,
                 stored->Icon, static_cast<unsigned long>(stored->Source));
  // The length is clamped to what the buffer holds. A negative length writes nothing, and a length
  // of 1100 writes 1023 bytes.
  const size_t bytes =
      length < 0 ? 0 : (static_cast<size_t>(length) < sizeof(line) ? length : sizeof(line) - 1);

  if (m_log.file != nullptr) {
    fwrite(line, 1, bytes, m_log.file);
    ++m_linesWritten;
    if (m_linesWritten % kFlushEvery == 0) fflush(m_log.file);
  }
  const bool toSysLog = IsSysLogCategory(stored->Category) && m_sysLog.file != nullptr;
  if (toSysLog) {
    fwrite(line, 1, bytes, m_sysLog.file);
    if (m_linesWritten % kFlushEvery == 0) fflush(m_sysLog.file);
  }
  // Rotation comes after the write, so the line that crossed the limit ends up in the .old copy.
  RotateIfLarge(m_log);
  if (toSysLog) RotateIfLarge(m_sysLog);

  const HWND owner = GetOwner();
  // filtered 0 always notifies the window. Otherwise the entry must be non-silent and its category
  // bit must be in the shown mask.
  const bool tell = filtered == 0 || (stored->Silent == 0 && (GetShownCategories() & stored->Category) != 0);
  // The lock is released before posting; PostMessageA does not wait for the window.
  Unlock(kLockEventLog);

  if (owner != nullptr && tell)
    ::PostMessageA(owner, WM_LOG_ENTRY, kLogNewEntry, reinterpret_cast<LPARAM>(stored));
  // Returned so the caller can later attach its result with AppendLogResult.
  return stored;
}

int CEventLog::AppendLogResult(CLogEntry* entry, int result, const char* format, ...) {
  // A null entry, such as WriteLogEntry's answer when it could not lock, returns 0.
  if (entry == nullptr) return 0;
  char text[128];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), format, args);
  va_end(args);

  if (!Lock(kLockEventLog)) return 0;
  char withThread[160];
  SafeFormat(withThread, sizeof(withThread), "%s TID%d", text, entry->Thread);
  // The text is cleared first so that SafeConcat writes the new result from the start instead of
  // after the old one.
  entry->ResultText[0] = '\0';
  SafeConcat(entry->ResultText, withThread, sizeof(entry->ResultText));
  entry->Result = result;
  // Unlike WriteLogEntry, the shown-category mask is not checked here; only Silent decides.
  const bool tell = entry->Silent == 0;
  const HWND owner = GetOwner();
  Unlock(kLockEventLog);

  if (owner != nullptr && tell)
    ::PostMessageA(owner, WM_LOG_ENTRY, kLogResultAdded, reinterpret_cast<LPARAM>(entry));
  return 1;
}

CEventLog& GetEventLog() {
  // The log is built once, on first use; Init must still be called to open the files.
  static CEventLog log;
  return log;
}

CLogEntry* AddLogEntry(const CLogEntry& entry, int filtered) {
  return GetEventLog().WriteLogEntry(entry, filtered);
}

CLogEntry* LogEventText(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
                        const char* text) {
  CLogEntry entry;
  entry.Fill(category, kind, auction, thread, icon, source, text);
  // filtered 1: the window hears of these entries only when they are non-silent and in a shown
  // category.
  return AddLogEntry(entry, 1);
}

CLogEntry* LogEvent(int category, int kind, CAuctionItem* auction, int thread, int icon, int source,
                    const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), format, args);
  va_end(args);
  return LogEventText(category, kind, auction, thread, icon, source, text);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CEventLog", [](CHookCensus& census) {
  // Registers both hook pointers with the census, each with its owner and what it supplies.
  TW_HOOK_VAR(census, "CEventLog", g_ebayTimeSource, LinkSource::kOwner,
              "the core at its start: the eBay clock's site time for each entry");
  TW_HOOK_VAR(census, "CEventLog", g_itemNumberReader, LinkSource::kOwner,
              "the auction record, as the program starts: an entry's item number");
});
}  // namespace
