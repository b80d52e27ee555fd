// Replaces a file with new content so that it is either wholly the old or
// wholly the new file: the content goes into "<path>.new" beside it, is
// flushed, and only then takes the old file's place. A failed write (a full
// disk, a crash) leaves the old file as it was. Used by the auction file and
// the moving of auctions into another auction file. Any thread; callers
// serialise writes to one path (the auction file holds lock #1).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "framework/Win.h"

// Writes one chunk to the open file; false when it could not. Tests hand in
// a writer that fails part way.
using FileChunkWriter = std::function<bool(HANDLE file, const char* data, DWORD size)>;

// 0 when path holds data; 209 when the new file could not be created,
// written or put in place (then path is untouched and the ".new" file is
// removed). A null or empty writer writes with WriteFile.
int WriteFileReplacing(const std::string& path, std::string_view data,
                       const FileChunkWriter* writer = nullptr);

// The whole content of a file into data; false when it cannot be opened or
// read.
bool ReadFileWhole(const std::string& path, std::string& data);
