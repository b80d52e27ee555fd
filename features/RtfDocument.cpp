/*
 * Streams an RTF document kept as a "TXT" resource into a rich edit control, and prints a rich
 * edit's text page by page. StreamRtfResource copies the resource into a zero-filled global block
 * and feeds it through EM_STREAMIN. The control's ReadBlock callback hands the block out in chunks
 * and counts calls and bytes in one file-level statistics record; LastRtfStreamStats returns that
 * record. PrintRichEdit first checks that a default printer exists, then lets the user choose one,
 * then formats page after page with EM_FORMATRANGE until the text is used up.
 */
#include "features/RtfDocument.h"

#include <commdlg.h>
#include <richedit.h>

#include <cstring>

#include "base/SafeText.h"
#include "features/OptionsServices.h"
#include "framework/Wnd.h"

namespace {
// Reset at the start of each StreamRtfResource, so it describes only the last stream.
RtfStreamStats g_stats;

struct StreamSource {
  const char* Data;
  size_t Size;
  size_t Position;
};

// Returns 0 so the stream goes on. Handing back 0 bytes once the source is used up tells the
// control the data is over.
DWORD CALLBACK ReadBlock(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* handed) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  size_t left = source->Size - source->Position;
  // A negative request is treated as 0. Example: Size 100, Position 96 and wanted 4096 hand out 4
  // bytes and leave Position at 100.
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
  // Loaded on the first call only and kept for the life of the process, so the rich edit window
  // classes it registers stay available.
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
  // One extra zero byte, so the copy ends in a null after the resource's bytes.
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
  // Returns the resource's size, not the number of bytes the control took. Every failure before
  // streaming returns 0.
  return size;
}

int PrintRichEdit(HWND richEdit, const char* documentName) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof(pd);
  // The rich edit's parent owns both print dialogs and the no-printer message.
  pd.hwndOwner = ::GetParent(richEdit);
  // Asked first without a dialog: with no printer there is nothing to choose.
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  if (!::PrintDlgA(&pd) || pd.hDC == nullptr) {
    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    OptionsMessage(pd.hwndOwner, "No printer is installed.", MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  ::DeleteDC(pd.hDC);
  pd.hDC = nullptr;
  // This second call shows the dialog, with no selection or page range, so the whole text is
  // printed.
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  if (!::PrintDlgA(&pd) || pd.hDC == nullptr) {
    if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
    if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
    return 0;
  }
  HDC printer = pd.hDC;
  char name[128];
  SafeFormat(name, sizeof(name), "%s", documentName ? documentName : "");
  DOCINFOA doc = {};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = name;
  // Stays -1 when StartDoc fails; otherwise it counts the pages sent to the printer.
  int pages = -1;
  if (::StartDocA(printer, &doc) > 0) {
    pages = 0;
    int dpiX = ::GetDeviceCaps(printer, LOGPIXELSX), dpiY = ::GetDeviceCaps(printer, LOGPIXELSY);
    int width = ::GetDeviceCaps(printer, HORZRES), height = ::GetDeviceCaps(printer, VERTRES);
    FORMATRANGE range = {};
    range.hdc = range.hdcTarget = printer;
    // Twips, with a half-inch margin all round.
    range.rcPage = {0, 0, MulDiv(width, 1440, dpiX), MulDiv(height, 1440, dpiY)};
    // Example: 4800 pixels across at 600 dpi give 11520 twips, so the text runs from 720 to 10800.
    range.rc = {720, 720, range.rcPage.right - 720, range.rcPage.bottom - 720};
    LONG length = static_cast<LONG>(::SendMessageA(richEdit, WM_GETTEXTLENGTH, 0, 0));
    range.chrg.cpMin = 0;
    // A cpMax of -1 means up to the end of the text.
    range.chrg.cpMax = -1;
    while (range.chrg.cpMin < length) {
      ::StartPage(printer);
      LONG next =
          static_cast<LONG>(::SendMessageA(richEdit, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
      ::EndPage(printer);
      ++pages;
      // No progress (an empty area) would print blank pages for ever.
      if (next <= range.chrg.cpMin) break;
      range.chrg.cpMin = next;
    }
    ::SendMessageA(richEdit, EM_FORMATRANGE, FALSE, 0);
    ::EndDoc(printer);
  }
  ::DeleteDC(printer);
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
  return pages;
}
