// Every whole-file write of the process stops part way and fails, as on a
// full disk (the atomic writer's chunk writer), until FreeTheDisk. Any
// thread; the file written is left as it was.
#pragma once
#include "framework/Win.h"
#include "system/AtomicFileWriter.h"

inline void FillTheDisk() {
  SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    ::WriteFile(file, data, size / 2, &written, nullptr);
    return false;
  });
}

inline void FreeTheDisk() {
  SetProcessChunkWriter(FileChunkWriter());
}
