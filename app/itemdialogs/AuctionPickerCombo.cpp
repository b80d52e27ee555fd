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
  if (images != nullptr) SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  SendMessage(WM_SETFONT, ::SendMessageA(parent, WM_GETFONT, 0, 0), 0);
  return true;
}

int CAuctionPickerCombo::AddEntry(const char* text, int image, CAuctionItem* auction) {
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_TEXT | CBEIF_LPARAM | (image >= 0 ? CBEIF_IMAGE | CBEIF_SELECTEDIMAGE : 0);
  item.iItem = -1;
  item.pszText = const_cast<char*>(text);
  item.iImage = item.iSelectedImage = image;
  item.lParam = reinterpret_cast<LPARAM>(auction);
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

CAuctionItem* CAuctionPickerCombo::GetAuction(int index) const {
  if (index < 0) index = GetSelected();
  if (index < 0) return nullptr;
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_LPARAM;
  item.iItem = index;
  if (!SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<CAuctionItem*>(item.lParam);
}

std::string CAuctionPickerCombo::GetEntryText(int index) const {
  char text[700] = "";
  COMBOBOXEXITEMA item = {};
  item.mask = CBEIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  SendMessage(CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}
