/*
 * Applies a user flag to a set of auctions known by their item numbers. With a flag id given,
 * DoModal applies it at once and shows no window; OnInitDialog does the same if the window is
 * created without DoModal. Otherwise the list view is filled from the configured flags with their
 * hot keys, the single auction's flag is preselected, and OK or a double click applies the
 * selected row's flag. ApplyFlag writes through WriteRefoundAuctionsOrTell, which finds the
 * auctions again before changing any; in choose-only mode OK just records the choice.
 */
#include "app/itemdialogs/FlagDlg.h"

#include <commctrl.h>

#include "app/grid/GridImages.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "base/SafeText.h"
#include "controls/lists/ListUtils.h"
#include "resources/grid_ids.h"
#include "resources/itemdialogs_ids.h"
#include "settings/AppSettings.h"
#include "settings/ItemFlag.h"

namespace {
// Row positions below this count get Ctrl hot keys; from row 10 on they get Shift.
constexpr int kCtrlRows = 10;
}

// m_currentFlag stays -1 unless exactly one auction is given; only then can a row be preselected.
CFlagDlg::CFlagDlg(std::vector<CAuctionItem*> auctions, int flagId, HWND parent)
    : CDialog(IDD_FLAG, parent),
      m_numbers(AuctionNumbers(auctions)),
      m_flagId(flagId),
      m_currentFlag(auctions.size() == 1 ? auctions.front()->FlagId : -1) {}

CFlagDlg::~CFlagDlg() = default;

INT_PTR CFlagDlg::DoModal() {
  // Returns IDOK only when every auction was found and written; any other answer from ApplyFlag
  // gives IDCANCEL.
  if (m_flagId != -1) return ApplyFlag(m_numbers, m_flagId, m_parent) == kAuctionFound ? IDOK : IDCANCEL;
  return CDialog::DoModal();
}

// The row position picks the modifier, and the id picks the number. Example: the flag with id 12
// on row 11 shows "Shift + 3".
void CFlagDlg::FormatHotKey(int row, int flagId, char* text, size_t size) {
  if (row < kCtrlRows)
    SafeFormat(text, size, "Ctrl  + %d", flagId);
  else
    SafeFormat(text, size, "Shift + %d", flagId - 9);
}

int CFlagDlg::ApplyFlag(const std::vector<std::string>& numbers, int flagId, HWND owner) {
  // The look-up uses kLookupWithDeleted, the same mode DeleteShownAuction uses to find records
  // that are in a deleted state.
  return WriteRefoundAuctionsOrTell(numbers, kLookupWithDeleted, owner, "Tarnwick",
                                    [flagId](const std::vector<CAuctionItem*>& auctions) {
                                      for (CAuctionItem* auction : auctions) auction->SetFlagId(flagId, 0);
                                    });
}

bool CFlagDlg::OnInitDialog() {
  if (m_flagId != -1) {
    // Created without DoModal: the hot-key path all the same.
    EndDialog(ApplyFlag(m_numbers, m_flagId, m_hWnd) == kAuctionFound ? IDOK : IDCANCEL);
    return true;
  }
  HWND list = GetDlgItem(IDC_FLAG_LIST);
  // The grid's own images: the flags' image indexes point into them.
  LendImageList(list, LVSIL_SMALL, GetGridImages());
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 160;
  column.pszText = const_cast<char*>("Items");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  column.cx = 60;
  column.pszText = const_cast<char*>("Hot key");
  ::SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));

  const int current = m_currentFlag;
  const CObjectList& flags = GetAppSettings().ItemFlags;
  for (int row = 0; row < flags.GetSize(); ++row) {
    const auto* flag = static_cast<const CItemFlag*>(flags.GetAt(row));
    char name[160];
    SafeFormat(name, sizeof(name), " %s", flag->Name.c_str());
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = name;
    item.iImage = flag->ImageIndex;
    // lParam carries the flag id, which OnOK reads back; the row order serves only the display and
    // the hot-key text.
    item.lParam = flag->Id;
    const int at =
        static_cast<int>(::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    char key[32];
    FormatHotKey(row, flag->Id, key, sizeof(key));
    LVITEMA sub = {};
    sub.iSubItem = 1;
    sub.pszText = key;
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    // Preselects the row whose flag id equals the auction's flag, or the current flag in
    // choose-only mode.
    if (flag->Id == current) {
      LVITEMA state = {};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
      ::SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
    }
  }
  return true;
}

bool CFlagDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  // A double click on a row acts as OK on the selected row.
  if (id == IDC_FLAG_LIST && hdr->code == NM_DBLCLK) {
    OnOK();
    *result = 0;
    return true;
  }
  return CDialog::OnNotify(id, hdr, result);
}

// With no row selected, flagId stays 0, and that value is what gets chosen and written.
void CFlagDlg::OnOK() {
  HWND list = GetDlgItem(IDC_FLAG_LIST);
  const int row = static_cast<int>(
      ::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
  int flagId = 0;
  if (row >= 0) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
      flagId = static_cast<int>(item.lParam);
  }
  // Recorded before the write, so ChosenFlag reports the choice whatever ApplyFlag answers.
  m_chosen = flagId;
  if (m_chooseOnly) {
    EndDialog(IDOK);
    return;
  }
  // Busy: the dialog stays open on the chosen row, for another OK.
  const int answer = ApplyFlag(m_numbers, flagId, m_hWnd);
  if (answer == kAuctionLockFailed) return;
  // A gone auction, which ApplyFlag has already reported to the user, closes the dialog as a
  // cancel.
  EndDialog(answer == kAuctionFound ? IDOK : IDCANCEL);
}
