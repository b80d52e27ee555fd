/*
 * Builds the text of a list view's selected rows by asking the list for each cell's text, then
 * hands that text to the clipboard in movable global memory. ListRowsText walks the selection in
 * index order. CopyListRowsToClipboard calls it once and owns the memory until SetClipboardData
 * takes it.
 */
#include "controls/lists/ListClipboard.h"

#include <cstring>

namespace {
int ColumnCount(HWND list) {
  HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
  return header != nullptr ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string CellText(HWND list, int row, int column) {
  // Each cell's text is cut to this 1024-byte buffer, terminator included.
  char buffer[1024] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = sizeof(buffer);
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return buffer;
}
}  // namespace

std::string ListRowsText(HWND list, int column) {
  std::string text;
  const int columns = ColumnCount(list);
  for (int row =
           static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0; row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, row, LVNI_SELECTED))) {
    // With a single column, every selected row's text ends up on one line, with no line breaks.
    if (column >= 0) {
      text += CellText(list, row, column);
      text += ' ';
      continue;
    }
    std::string line;
    for (int c = 0; c < columns; ++c) {
      line += CellText(list, row, c);
      line += ' ';
    }
    text += line;
    if (!line.empty()) text += "\r\n";
  }
  return text;
}

int CopyListRowsToClipboard(HWND list, int column) {
  const std::string text = ListRowsText(list, column);
  if (text.empty()) return 0;
  // The extra byte holds the terminator that is copied along with the text.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory == nullptr) return 0;
  void* data = ::GlobalLock(memory);
  if (data == nullptr) {
    ::GlobalFree(memory);
    return 0;
  }
  std::memcpy(data, text.c_str(), text.size() + 1);
  ::GlobalUnlock(memory);
  if (!::OpenClipboard(list)) {
    ::GlobalFree(memory);
    return 0;
  }
  ::EmptyClipboard();
  // Once the clipboard has taken the memory it is the clipboard's.
  const bool taken = ::SetClipboardData(CF_TEXT, memory) != nullptr;
  ::CloseClipboard();
  // Memory the clipboard refused is still owned here, so it is freed.
  if (!taken) ::GlobalFree(memory);
  return taken ? 1 : 0;
}
