/*
 * Writes files so that a crash or a full disk leaves either the old or the new content. WriteAnew
 * creates a file, writes it in 64 KiB chunks, flushes and closes it. MoveInPlace then moves it
 * over the target in one step. WriteFileReplacing chains the two through "<path>.new", and
 * PutFileInPlace moves in a file the caller wrote earlier. One mutex guards both the process-wide
 * chunk writer and the step seam; each is copied out before use.
 */
#include "system/AtomicFileWriter.h"

#include "base/HookCensus.h"
#include "base/LockOrder.h"
#include <algorithm>
#include <mutex>

namespace {
constexpr int kCannotCreate = 209;
constexpr DWORD kChunkSize = 1 << 16;

bool WriteChunk(HANDLE file, const char* data, DWORD size) {
  DWORD written = 0;
  // A write of fewer bytes than asked counts as a failure.
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

std::mutex& ProcessWriterMutex() {
  static std::mutex m;
  return m;
}

FileChunkWriter& ProcessWriter() {
  static FileChunkWriter writer;
  return writer;
}

FileChunkWriter CurrentProcessWriter() {
  std::lock_guard<std::mutex> hold(ProcessWriterMutex());
  // A copy is returned so that the writer runs without the mutex held, while SetProcessChunkWriter
  // may replace the original.
  return ProcessWriter();
}

FileWriteStepSeam& StepSeam() {
  static FileWriteStepSeam stepSeam;
  return stepSeam;
}

FileWriteStepSeam CurrentStepSeam() {
  std::lock_guard<std::mutex> hold(ProcessWriterMutex());
  return StepSeam();
}

// Puts from in place of path in one step; the content is on the disk.
bool MoveInPlace(const std::string& from, const std::string& path) {
  RunFileWriteStep("replace", path);
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite path. MOVEFILE_WRITE_THROUGH makes the call
  // return only once the move is on the disk.
  return MoveFileExA(from.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// WriteFileAnew without the check of the caller's locks.
int WriteAnew(const std::string& path, std::string_view data, const FileChunkWriter* writer) {
  RunFileWriteStep("create", path);
  // CREATE_ALWAYS empties an existing file, and share mode 0 keeps anyone else from opening it
  // during the write.
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kCannotCreate;
  const FileChunkWriter process = (writer != nullptr && *writer) ? FileChunkWriter() : CurrentProcessWriter();
  // The caller's writer is used when it is non-empty, then a non-empty process writer; otherwise
  // WriteChunk calls WriteFile.
  const FileChunkWriter* use = (writer != nullptr && *writer) ? writer : process ? &process : nullptr;
  bool ok = true;
  // Example: 150000 bytes go out as 65536, 65536 and 18928, each after its own "write" step. Empty
  // data writes nothing, but the empty file is still flushed.
  for (size_t at = 0; ok && at < data.size();) {
    DWORD size = static_cast<DWORD>(std::min<size_t>(kChunkSize, data.size() - at));
    RunFileWriteStep("write", path);
    ok = use != nullptr ? (*use)(file, data.data() + at, size) : WriteChunk(file, data.data() + at, size);
    at += size;
  }
  // The content must be on the disk before it replaces another file.
  if (ok) {
    RunFileWriteStep("flush", path);
    ok = FlushFileBuffers(file) != 0;
  }
  if (!CloseHandle(file)) ok = false;
  if (!ok) {
    // The partial file is removed so that no half-written copy is left to be moved into place.
    DeleteFileA(path.c_str());
    return kCannotCreate;
  }
  return 0;
}
}  // namespace

void SetProcessChunkWriter(const FileChunkWriter& writer) {
  std::lock_guard<std::mutex> hold(ProcessWriterMutex());
  ProcessWriter() = writer;
}

int WriteFileAnew(const std::string& path, std::string_view data, const FileChunkWriter* writer) {
  // No numbered lock may be held across a write (base/SyncObjects.h).
  CheckFileWrite(path.c_str());
  return WriteAnew(path, data, writer);
}

int PutFileInPlace(const std::string& from, const std::string& path) {
  CheckFileWrite(path.c_str());
  RunFileWriteStep("flush", from);
  // The file is opened again only to flush it; if it cannot be opened, the whole call fails.
  HANDLE file =
      CreateFileA(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    ok = FlushFileBuffers(file) != 0;
    if (!CloseHandle(file)) ok = false;
  }
  if (ok) ok = MoveInPlace(from, path);
  if (!ok) {
    DeleteFileA(from.c_str());
    return kCannotCreate;
  }
  return 0;
}

int WriteFileReplacing(const std::string& path, std::string_view data, const FileChunkWriter* writer) {
  CheckFileWrite(path.c_str());
  const std::string temporary = path + kReplacingSuffix;
  if (WriteAnew(temporary, data, writer) != 0) return kCannotCreate;
  if (!MoveInPlace(temporary, path)) {
    DeleteFileA(temporary.c_str());
    return kCannotCreate;
  }
  return 0;
}

void SetFileWriteStepSeam(const FileWriteStepSeam& seam) {
  std::lock_guard<std::mutex> hold(ProcessWriterMutex());
  StepSeam() = seam;
}

void RunFileWriteStep(const char* step, const std::string& path) {
  const FileWriteStepSeam seam = CurrentStepSeam();
  if (seam) seam(step, path);
}

bool ReadFileWhole(const std::string& path, std::string& data) {
  data.clear();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Files of 2 GiB or more are refused. The content is read in 1 MiB pieces, and a read that
  // returns no bytes before the end fails instead of looping.
  bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart < (1LL << 31);
  if (ok) {
    data.resize(static_cast<size_t>(size.QuadPart));
    size_t at = 0;
    while (ok && at < data.size()) {
      DWORD got = 0;
      DWORD want = static_cast<DWORD>(std::min<size_t>(kChunkSize * 16, data.size() - at));
      ok = ReadFile(file, &data[at], want, &got, nullptr) != 0 && got > 0;
      at += got;
    }
  }
  CloseHandle(file);
  if (!ok) data.clear();
  return ok;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AtomicFileWriter", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "AtomicFileWriter", "writer", CurrentProcessWriter(), LinkSource::kDefault,
                "a test seam; empty means WriteFile");
  TW_HOOK_NAMED(census, "AtomicFileWriter", "stepSeam", CurrentStepSeam(), LinkSource::kDefault,
                "a test seam; empty means each step of a write is taken at once");
});
}  // namespace
