// Replaces a file with new content so that it is either wholly the old or
// wholly the new file: the content goes into "<path>.new" beside it, is
// flushed, and only then takes the old file's place. A failed write (a full
// disk, a crash) leaves the old file as it was. Used by the auction file,
// the moving of auctions into another auction file and every settings file.
// Any thread; callers serialise writes to one path (the auction file's gate,
// the INI store its own lock) and hold no numbered lock while they write.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "framework/Win.h"

// Writes one chunk to the open file; false when it could not. Tests hand in
// a writer that fails part way.
using FileChunkWriter = std::function<bool(HANDLE file, const char* data, DWORD size)>;

// Sees each step of a file write before it is taken: step is "create",
// "write" (one per chunk), "flush" or "replace" here, and what the callers
// name (the settings store's "system write"); path is the file the step
// writes. Tests stop the process at a chosen step.
using FileWriteStepSeam = std::function<void(const char* step, const std::string& path)>;

// The name the new content takes beside the file while it is written:
// path followed by this.
constexpr char kReplacingSuffix[] = ".new";

// 0 when path holds data; 209 when the new file could not be created,
// written or put in place (then path is untouched and the ".new" file is
// removed). A null or empty writer writes with the process's writer (see
// below).
int WriteFileReplacing(const std::string& path, std::string_view data,
                       const FileChunkWriter* writer = nullptr);

// Writes data into path, created anew (whatever it held is gone), and
// flushes it to the disk: 0, or 209 when it could not be created or
// written (path is then removed). The copy a caller changes further before
// it takes a file's place (PutFileInPlace).
int WriteFileAnew(const std::string& path, std::string_view data, const FileChunkWriter* writer = nullptr);

// Flushes the file from to the disk and puts it in place of path in one
// step: 0, or 209 when it could not (path untouched, from removed).
int PutFileInPlace(const std::string& from, const std::string& path);

// The writer of every WriteFileReplacing call that brings none of its own:
// WriteFile, unless a test hands in one that fails as a full disk does. An
// empty writer restores WriteFile. Set it while no file is being written.
void SetProcessChunkWriter(const FileChunkWriter& writer);

// The process's step seam (empty: none); set it while no file is being
// written. RunFileWriteStep runs it, for the steps of other writers too.
void SetFileWriteStepSeam(const FileWriteStepSeam& seam);
void RunFileWriteStep(const char* step, const std::string& path);

// The whole content of a file into data; false when it cannot be opened or
// read.
bool ReadFileWhole(const std::string& path, std::string& data);
