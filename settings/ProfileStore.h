// The INI profile store: every option, list and counter of the program is read
// and written here by section and key. The file is picked from the section:
// one "<first component>.ini" in the Settings folder per first component of
// the section name ("Options\Users" lives in Options.ini, "Favorites" in
// Favorites.ini). Values are read through the Windows private-profile
// functions and written in their layout, but never in place: each write puts
// a whole new file in place of the old one (AtomicFileWriter.h), so a full
// disk or a crash leaves the old file whole and the write reports 0. A file
// the line editor cannot change (UTF-16, a NUL byte, a value outside ASCII
// in a file marked UTF-8) is changed by the system's writer in a whole copy
// beside it, which then takes its place the same way.
//
// Texts of 255 characters or more (and texts that a plain INI line would not
// give back as they are: see ProfileTextNeedsStructForm) are written in the
// Windows struct form (hex bytes and a checksum) with their length in the
// companion "<key>_Size".
//
// Every value written is read back through the system's reader. A plain
// text that does not read back (a byte the reader changes in the user's code
// page) is written again in the struct form; a value that reads back in no
// form is refused alone: it keeps its stored value, its name goes to the log
// (and to the batch's list of refused values), and the rest of the file is
// written, so that it never blocks a later write.
//
// Any thread may call the store. Each call, including the read-modify-write of
// a text and its "_Size" companion, runs under the store's own lock, so writes
// from several threads to one file lose nothing; so does every replacement of
// a whole file (ReplaceProfileFile). Callers still hold their numbered lock
// (5 settings, 3 statistics) for their own data. A save of many values opens
// a CProfileWriteBatch, so that each file is written once.
//
// Until SetProfileFolder has named the Settings folder, reads give their
// defaults and writes fail: nothing is ever written beside the program or at
// a drive's root.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Whether a text of any length must be written in the struct form because a
// plain value would not read back unchanged: it holds a line break, begins or
// ends with a character the reader trims (blank, tab, vertical tab, form
// feed, 0x1A), or is enclosed in a pair of the same quotes.
bool ProfileTextNeedsStructForm(const char* text);

// Names the Settings folder (no trailing backslash). The settings object calls
// this once it has created its data folders; tests point it at a TempFolder.
// An empty or null folder switches the store off again.
void SetProfileFolder(const char* folder);
std::string GetProfileFolder();

// The INI file of a section, "<folder>\<first component>.ini", into out
// (bounded, terminated). Returns 1, or 0 with an empty out when no folder is
// set or the path does not fit.
int GetProfileFileName(const char* section, char* out, size_t size);

// Signed decimal integer; the default when the value is absent or empty.
// A number that does not fit int is refused: the default is given and a
// log line names the key.
int GetProfileIntEx(const char* section, const char* key, int defaultValue);
// The same, with the field's range low..high: a value outside it is refused
// the same way.
int GetProfileIntInRange(const char* section, const char* key, int defaultValue, int low, int high);

// Bounds for counts read from a settings file: no real list comes near them,
// and a damaged or edited count must not make a load run for hours.
constexpr int kProfileAccountLimit = 100;
constexpr int kProfileListLimit = 5000;
// Counters that number entries (the next favourite id): far from overflow.
constexpr int kProfileCounterLimit = 100000000;
// A stored count (0 when absent) kept within 0..limit; a count outside is
// logged with its section and key and read as the nearer bound.
int GetProfileCountEx(const char* section, const char* key, int limit);
// The number of entries of a list to read: the stored count (as
// GetProfileCountEx reads it), but no more than the entries the section
// holds, one past the highest index n of a value "<stem><n>" of one of the
// stems. A count larger than the entries present (edited, or damaged)
// reads only those; it costs one read of the section's key names.
int GetProfileListCount(const char* section, const char* countKey, std::initializer_list<const char*> stems,
                        int limit);
// Returns 1 when written, 0 on failure.
int WriteProfileIntEx(const char* section, const char* key, int value);

// Text of any length (see above); the default when absent, or when a long
// text's struct value cannot be read (checksum or size mismatch) or is empty.
// Plain values give at most 254 characters.
std::string GetProfileStringEx(const char* section, const char* key, const char* defaultValue);
// Returns 1 when written, 0 on failure or when the text was refused (longer
// than 1 MiB, or read back in no form).
int WriteProfileStringEx(const char* section, const char* key, const char* text);

// Removes a value and, when there is one, its "_Size" companion, so that
// nothing of a text stays in the file. Returns 1 when both are gone (also
// when there was nothing to remove), 0 on failure.
int DeleteProfileValueEx(const char* section, const char* key);

// Raw bytes in the Windows struct form. Get returns 1 with the bytes in buffer,
// 0 when absent or when Windows rejects the size or checksum.
int GetProfileStructEx(const char* section, const char* key, void* buffer, size_t size);
int WriteProfileStructEx(const char* section, const char* key, const void* buffer, size_t size);

// List elements: one value per field and index, named stem followed by the
// decimal index ("UserName" and 0 give "UserName0").
int WriteProfileStringIdx(const char* section, const char* stem, int index, const char* text);
int WriteProfileIntIdx(const char* section, const char* stem, int index, int value);
std::string GetProfileStringIdx(const char* section, const char* stem, int index, const char* defaultValue);
// Copies at most size - 1 characters of the text into buffer; returns buffer.
char* GetProfileStringIdxBuf(const char* section, const char* stem, int index, char* buffer, size_t size,
                             const char* defaultValue);
int GetProfileIntIdx(const char* section, const char* stem, int index, int defaultValue);
int DeleteProfileValueIdx(const char* section, const char* stem, int index);

// What a whole-file replace came to.
enum class ProfileFileReplace {
  kWritten,   // the data is the file now
  kKept,      // a later copy put the whole file in place: it holds all this one would
  kHeldBack,  // a later copy wrote values of the file, so this older one was not
              // written: the caller writes the file again from a fresh copy
  kFailed,    // it could not be written; the file is as it was
};

// Puts data in place of a file of the Settings folder in one step (through
// a new file and a rename), under the store's lock, so that no other writer
// of the file meets it half way. What this thread's open batch noted for the
// file is dropped: the new file replaces all of it. Within a numbered copy
// (StampCopy) a file that a later copy wrote already is left as it is
// (kKept or kHeldBack); a replace made without a copy is numbered as it is
// made.
[[nodiscard]] ProfileFileReplace ReplaceProfileFile(const std::string& path, const std::string& data);

// The copy of a file beside it that the system's writer changes ("<file>"
// followed by this) before the copy takes the file's place: the store never
// lets the system write a settings file in place.
constexpr char kSystemWriterCopySuffix[] = ".edit";

// A file the system's reader cannot read safely (a section name too long
// for it, too many sections to check) is never changed through it: the
// write is refused (it answers 0, a batch's commit counts the file as not
// written) and logged; of a file marked UTF-8 only the values outside
// ASCII are refused (each named as a refused value), the rest is written.
// The user is told once per file and run: at a file's first refusal the
// main window is posted WM_APP_EVENT with kAppSettingsFileRefused and takes
// this notice, which names the files refused since the last call that were
// not named before, and of each what is not saved (every change, or those
// outside ASCII); "" when none.
std::string TakeRefusedProfileFilesNotice();

// Test seam: runs on a thread whose numbered copy (StampCopy) is about to
// be written, with its number, before anything of it reaches the disk.
void SetStampedWriteSeam(std::function<void(uint64_t serial)> seam);
// Test seam: each value it names (section, key) is refused as one that reads
// back in no form is: it keeps its stored value, is logged and named in the
// batch's refused values, and the rest of its file is written.
void SetValueRefusalSeam(std::function<bool(const std::string& section, const std::string& key)> seam);

// CProfileWriteBatch: while one is open on a thread, that thread's writes to
// the store are noted instead of written (each call answers 1 unless its
// arguments are bad), its reads see them, and Commit writes each changed
// file once: read again and changed under the store's lock, so that what
// other threads wrote meanwhile stays, then put in place whole. A batch
// opened while another is open on the thread joins it; the outer one
// writes. Lives on the stack of one thread; the destructor commits.
class CProfileWriteBatch {
public:
  CProfileWriteBatch();
  ~CProfileWriteBatch();
  CProfileWriteBatch(const CProfileWriteBatch&) = delete;
  CProfileWriteBatch& operator=(const CProfileWriteBatch&) = delete;

  // Numbers the copy of values this thread's batch writes: called where
  // the copy is made, under the lock that orders the copies (lock #5 for
  // the settings). At Commit (and for a whole file that
  // ReplaceProfileFile puts in place meanwhile) a value or file that a
  // copy numbered later has already written keeps what that copy wrote, so
  // that a save which reached the disk last never puts older values over
  // newer ones. A batch without a number takes one as it is committed.
  void StampCopy();

  // Ends the batch: 1 when every noted change is on disk, 0 when a file
  // could not be written (that file stays as it was) or a value was
  // refused (that value keeps its stored one; the rest is written). A
  // joined batch answers 1; its writes are the outer one's. Later calls
  // give the same answer; writes after it go to the disk at once again.
  int Commit();
  // After Commit: whether a file could not be written at all, and the
  // "[section] key" of each value refused.
  bool FilesFailed() const { return m_filesFailed; }
  const std::vector<std::string>& RefusedValues() const { return m_refused; }
  // Of the files not written: the paths of those the system's reader
  // cannot read safely (left as they were on purpose), and whether any
  // other could not be written.
  const std::vector<std::string>& UnsafeFiles() const { return m_unsafeFiles; }
  bool FilesFailedOnDisk() const { return m_filesFailedOnDisk; }

private:
  bool m_outer;
  bool m_open = true;
  int m_result = 1;
  bool m_filesFailed = false;
  bool m_filesFailedOnDisk = false;
  std::vector<std::string> m_refused;
  std::vector<std::string> m_unsafeFiles;
};
