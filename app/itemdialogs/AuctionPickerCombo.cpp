/*
 * Creates an extended combo box at run time and keeps a private list of item numbers. Each entry's
 * data is a 1-based index into that list, and 0 marks a prompt. Lookups by number walk the entries
 * and map each one back through that list. The list only grows: removing an entry leaves its
 * number stored, so the indexes of other entries stay valid.
 */
#include "app/itemdialogs/AuctionPickerCombo.h"

#include <commctrl.h>

#include <string>

bool CAuctionPickerCombo::Make(HWND parent, const RECT& rect, HIMAGELIST images) {
  CreateArgs args;
  args.className = WC_COMBOBOXEXA;
  args.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  args.x = rect.left;
  args.y = rect.top;
  args.cx = rect.right - rect.left;
  args.cy = rect.bottom - rect.top;
  args.parent = parent;
  args.id = kControlId;
  if (!Create(args)) return false;
  // Without an image list, entries show text only.
  if (images != nullptr) SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  // The combo takes the parent's font.
  SendMessage(WM_SETFONT, ::SendMessageA(parent, WM_GETFONT, 0, 0), 0);
  return true;
}

int CAuctionPickerCombo::AddEntry(const char* text, int image, const char* itemNumber) {
  LPARAM data = 0;
  if (itemNumber != nullptr && itemNumber[0] != '\0') {
    m_numbers.emplace_back(itemNumber);
    // The size after the push is the 1-based index, so the first number stored gets 1.
    data = static_cast<LPARAM>(m_numbers.size());
  }
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_TEXT | CBEIF_LPARAM | (image >= 0 ? CBEIF_IMAGE | CBEIF_SELECTEDIMAGE : 0);
  item.iItem = -1;
  item.pszText = const_cast<char*>(text);
  item.iImage = item.iSelectedImage = image;
  item.lParam = data;
  return static_cast<int>(SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

int CAuctionPickerCombo::GetCount() const {
  return static_cast<int>(SendMessage(CB_GETCOUNT));
}

void CAuctionPickerCombo::Select(int index) const {
  SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

int CAuctionPickerCombo::GetSelected() const {
  return static_cast<int>(SendMessage(CB_GETCURSEL));
}

std::string CAuctionPickerCombo::GetItemNumber(int index) const {
  if (index < 0) index = GetSelected();
  if (index < 0) return std::string();
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_LPARAM;
  item.iItem = index;
  if (!SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return std::string();
  const size_t at = static_cast<size_t>(item.lParam);
  // An index of 0, or one outside the list, gives an empty string.
  return at >= 1 && at <= m_numbers.size() ? m_numbers[at - 1] : std::string();
}

bool CAuctionPickerCombo::RemoveNumber(const std::string& itemNumber) {
  // Only the first entry with the number is removed.
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemNumber(i) != itemNumber) continue;
    SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(i));
    return true;
  }
  return false;
}

std::string CAuctionPickerCombo::GetEntryText(int index) const {
  // Longer text is cut to fit this buffer.
  char text[700] = "";
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}
