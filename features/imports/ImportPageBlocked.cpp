/*
 * Manages the import sheet's blocked-seller list. The list view mirrors the settings'
 * BlockedSellers, and each row carries a pointer to its record. The seller combo holds the name
 * that Add and "Delete auctions" act on, and selecting a row copies that row's name into the
 * combo. Deleting a seller's auctions collects their numbers under the auction list's data lock,
 * asks the user with the lock released, and then finds and deletes whichever of those auctions are
 * still listed.
 */
#include "features/imports/ImportPageBlocked.h"

#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "controls/lists/ListUtils.h"
#include "features/imports/BlockSellers.h"
#include "features/imports/ImportPages.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/BlockedSeller.h"

namespace {
constexpr uint32_t kDeleteSource = 0x4000;

HWND ListOf(HWND page) {
  return ::GetDlgItem(page, IDC_IMP_BLOCKED_LIST);
}
}  // namespace

CDlgImportPageBlockSeller::CDlgImportPageBlockSeller() : CBaseImportPage(IDD_IMPORT_PAGE_BLOCKED, "") {}

bool CDlgImportPageBlockSeller::OnInitDialog() {
  CBaseImportPage::OnInitDialog();
  FillSellerCombo(GetDlgItem(IDC_IMP_SELLER), m_sellers);
  HWND list = ListOf(m_hWnd);
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  column.fmt = LVCFMT_LEFT;
  column.cx = 200;
  column.pszText = const_cast<char*>("Block seller");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  for (CObject* object : GetAppSettings().BlockedSellers) InsertRow(static_cast<CBlockedSeller*>(object));
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE), FALSE);
  UpdateButtons();
  return true;
}

int CDlgImportPageBlockSeller::InsertRow(CBlockedSeller* seller) {
  HWND list = ListOf(m_hWnd);
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  // Rows are appended at the end, and the lParam points at the settings' record, so a row is only
  // as valid as its record.
  item.iItem = RowCount();
  item.pszText = const_cast<char*>(seller->Name.c_str());
  item.lParam = reinterpret_cast<LPARAM>(seller);
  return static_cast<int>(::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

int CDlgImportPageBlockSeller::RowCount() const {
  return static_cast<int>(::SendMessageA(ListOf(m_hWnd), LVM_GETITEMCOUNT, 0, 0));
}

std::string CDlgImportPageBlockSeller::RowText(int row) const {
  char text[256] = "";
  LVITEMA item = {};
  item.pszText = text;
  // Names longer than 255 characters come back cut.
  item.cchTextMax = sizeof text;
  ::SendMessageA(ListOf(m_hWnd), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

void CDlgImportPageBlockSeller::UpdateButtons() {
  if (!m_hWnd) return;
  // This page never enables the sheet's import buttons; it only switches its own two buttons on
  // whether the combo holds any text.
  EnableImportButtons(FALSE);
  BOOL any = !GetDlgItemString(IDC_IMP_SELLER).empty();
  ::EnableWindow(GetDlgItem(IDC_IMP_BLOCK_ADD), any);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_AUCTIONS), any);
}

int CDlgImportPageBlockSeller::AddSeller() {
  CBlockedSeller* added = AddBlockedSellerRecord(GetDlgItemString(IDC_IMP_SELLER).c_str());
  // A null record means nothing was added, and the list view is left untouched.
  if (!added) return 0;
  int row = InsertRow(added);
  HWND list = ListOf(m_hWnd);
  LVITEMA state = {};
  // Selecting the new row raises LVN_ITEMCHANGED, which puts its name in the combo and enables
  // Delete.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  ::SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  MarkChanged();
  return 1;
}

int CDlgImportPageBlockSeller::DeleteSelected() {
  int row = -1;
  auto* seller = reinterpret_cast<CBlockedSeller*>(GetListCtrlSelData(ListOf(m_hWnd), &row));
  if (!seller || row < 0) return 0;
  ::SendMessageA(ListOf(m_hWnd), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  GetAppSettings().DeleteBlockedSeller(seller);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE), FALSE);
  MarkChanged();
  return 1;
}

int CDlgImportPageBlockSeller::DeleteSellerAuctions() {
  std::string name = CAppSettings::NormalizeSellerName(GetDlgItemString(IDC_IMP_SELLER).c_str());
  CAuctionList& list = GetAuctionList();
  if (name.empty()) return 0;
  // The seller's auctions by number: the question lets the UI thread's
  // messages run, and an auction may leave meanwhile.
  std::vector<std::string> numbers;
  {
    CObjectList auctions(false);
    if (!list.Lock(kLockData)) return 0;
    // Only numbers are carried out of the locked block; the record pointers in auctions are not
    // used after Unlock.
    list.FindItemsBySeller(name.c_str(), auctions);
    numbers = AuctionNumbers(auctions);
    list.Unlock(kLockData);
  }
  if (numbers.empty()) return 0;
  if (AskAboutName(m_hWnd, IDS_DELETE_SELLER_AUCTIONS_ASK, name) != IDYES) return 0;
  CObjectList listed(false);
  std::vector<std::string> gone;
  // The numbers are looked up again after the answer. Numbers no longer found are logged as gone
  // and the rest are deleted; any result other than found ends quietly with 0.
  if (FindListedAuctions(numbers, kLookupCollection, listed, &gone) != kAuctionFound) return 0;
  for (const std::string& number : gone) LogAuctionGone(number.c_str());
  const AuctionDeleteResult deleted = list.DeleteAuctions(kDeleteSource, m_hWnd, listed, 0, 0, 0, 1);
  if (!deleted.Done()) {
    const std::string told =
        "The seller's auctions were not deleted: " + deleted.Reason() + ". Try again once it is done.";
    AskAuctionListUser(m_hWnd, told.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // On success the count of auctions deleted is returned.
  return deleted.Deleted();
}

bool CDlgImportPageBlockSeller::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_IMP_BLOCK_ADD: AddSeller(); return true;
    case IDC_IMP_DELETE: DeleteSelected(); return true;
    case IDC_IMP_DELETE_AUCTIONS: DeleteSellerAuctions(); return true;
    default: break;
  }
  return CBaseImportPage::OnCommand(id, code, ctrl);
}

bool CDlgImportPageBlockSeller::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id == IDC_IMP_BLOCKED_LIST && hdr->code == LVN_ITEMCHANGED) {
    int row = -1;
    auto* seller = reinterpret_cast<CBlockedSeller*>(GetListCtrlSelData(ListOf(m_hWnd), &row));
    // With no row selected, the combo keeps its text and only Delete is greyed.
    if (seller) SetDlgItemText(IDC_IMP_SELLER, seller->Name.c_str());
    ::EnableWindow(GetDlgItem(IDC_IMP_DELETE), seller != nullptr);
    UpdateButtons();
    *result = 0;
    return true;
  }
  return CBaseImportPage::OnNotify(id, hdr, result);
}
