/*
 * Loads an RTF document from the program's "TXT" resources into a rich edit control, and offers
 * two helpers for the dialogs that show such text. StreamRtfResource copies the resource into a
 * zero-filled global block one byte longer than the document. It then sends EM_STREAMIN with
 * ReadBlock as the callback, and ReadBlock walks a StreamSource cursor over that copy. Each stream
 * first resets the file-wide statistics that LastRtfStreamStats returns, so they describe only the
 * latest call.
 */
#include "features/options/RtfDocument.h"

#include <commdlg.h>
#include <richedit.h>

#include <cstring>

#include "framework/Wnd.h"

namespace {
// Shared by ReadBlock and StreamRtfResource, and reset at the start of each stream.
RtfStreamStats g_stats;

// Cursor over the copied document: Position only grows, and it never passes Size because each read
// is clipped to what is left.
struct StreamSource {
  const char* Data;
  size_t Size;
  size_t Position;
};

// Copies up to wanted bytes from the cursor. With 10 bytes left and 4096 wanted it hands 10, and
// the next call hands 0, which the control takes as the end. It always returns 0, so it never
// aborts the stream.
DWORD CALLBACK ReadBlock(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* handed) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  size_t left = source->Size - source->Position;
  size_t count = wanted > 0 ? static_cast<size_t>(wanted) : 0;
  if (count > left) count = left;
  if (count) std::memcpy(buffer, source->Data + source->Position, count);
  source->Position += count;
  *handed = static_cast<LONG>(count);
  ++g_stats.Calls;
  g_stats.BytesHanded += count;
  if (static_cast<size_t>(wanted) > g_stats.LargestRequest)
    g_stats.LargestRequest = static_cast<size_t>(wanted);
  return 0;
}
}  // namespace

const RtfStreamStats& LastRtfStreamStats() {
  return g_stats;
}

void LoadRichEditLibrary() {
  static HMODULE library = ::LoadLibraryA("riched20.dll");
  (void)library;
}

size_t StreamRtfResource(HWND richEdit, UINT id) {
  g_stats = RtfStreamStats();
  HINSTANCE instance = GetResourceInstance();
  HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(id), "TXT");
  if (found == nullptr) return 0;
  DWORD size = ::SizeofResource(instance, found);
  HGLOBAL loaded = ::LoadResource(instance, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr || size == 0) return 0;
  // The extra zeroed byte leaves a terminator after the copy; the stream itself reads only size
  // bytes.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 1);
  if (block == nullptr) return 0;
  char* copy = static_cast<char*>(::GlobalLock(block));
  if (copy == nullptr) {
    ::GlobalFree(block);
    return 0;
  }
  std::memcpy(copy, bytes, size);
  g_stats.DocumentSize = size;
  StreamSource source = {copy, size, 0};
  EDITSTREAM stream = {};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = &ReadBlock;
  ::SendMessageA(richEdit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  ::GlobalUnlock(block);
  ::GlobalFree(block);
  return size;
}

// Asks for the default printer's device context without showing a dialog, then frees whatever
// PrintDlgA returned, whatever the outcome.
bool HasDefaultPrinter() {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof(pd);
  // Asked without a dialog: with no printer there is nothing to choose.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  bool found = ::PrintDlgA(&pd) && pd.hDC != nullptr;
  if (pd.hDC) ::DeleteDC(pd.hDC);
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
  return found;
}
