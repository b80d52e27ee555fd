/*
 * Shows each event-log category as a checked line of a list view, keeping the category's bit in
 * the item's lParam. OnInitDialog fills the list with m_filling set, so change notifications
 * during insertion are ignored. After that, each check toggle goes through OnNotify to SetShown,
 * which updates the settings and the live event log at once. SaveToSettings rebuilds the shown
 * mask from every line and reads the two size limits.
 */
#include "features/options/SettingEventLogPage.h"

#include <climits>

#include "base/EventLog.h"
#include "base/LogCategory.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {
// Mask colour passed to ImageList_LoadImageA: pixels of this colour are drawn transparent.
constexpr COLORREF kImageMask = 0x808000;
// Each image in the bitmap strip is this many pixels wide.
constexpr int kImageWidth = 16;
}  // namespace

CDlgSettingEventLog::CDlgSettingEventLog() : CSettingPage(IDD_OPT_EVENTLOG) {}

bool CDlgSettingEventLog::OnInitDialog() {
  CAppSettings& s = *m_settings;
  AttachFilterEdits({IDC_OPT_LOG_SIZE, IDC_OPT_LOG_ROWS});
  m_list.SubclassWindow(GetDlgItem(IDC_OPT_LOG_LIST));
  m_list.InsertColumn(0, "Events", LVCFMT_LEFT, 200);
  m_images.Attach(::ImageList_LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(IDB_LOG_CATEGORIES),
                                         kImageWidth, 0, kImageMask, IMAGE_BITMAP, LR_CREATEDIBSECTION),
                  true);
  m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images.Get()));
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  SetInt(IDC_OPT_LOG_SIZE, s.LogMaxFileSize);
  SetInt(IDC_OPT_LOG_ROWS, s.LogMaxRows);

  m_filling = 1;
  for (int i = 0; i < kCategoryCount; ++i) {
    // Categories are single bits, 1, 2, 4 up to 1 << 5. A bit with no table row gets no line, so a
    // line's position can differ from i.
    const LogCategoryRow* row = FindLogCategory(1 << i);
    if (row == nullptr) continue;
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(row->Caption);
    item.iImage = row->Icon;
    item.lParam = row->Bit;
    int at = static_cast<int>(m_list.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    SetLineChecked(at, (s.EventLogShown & row->Bit) != 0);
  }
  m_filling = 0;
  return true;
}

bool CDlgSettingEventLog::IsLineChecked(int line) const {
  UINT state = m_list.GetItemState(line, LVIS_STATEIMAGEMASK);
  // The state image index sits in bits 12 and up: 1 is unchecked and 2 is checked, as
  // SetLineChecked sets them.
  return (state >> 12) == 2;
}

void CDlgSettingEventLog::SetLineChecked(int line, bool on) {
  m_list.SetItemState(line, INDEXTOSTATEIMAGEMASK(on ? 2 : 1), LVIS_STATEIMAGEMASK);
}

void CDlgSettingEventLog::SetShown(int bit, bool shown) {
  CAppSettings& s = *m_settings;
  int mask = shown ? (s.EventLogShown | bit) : (s.EventLogShown & ~bit);
  // When the bit already has that state, nothing happens and the page is not marked modified.
  if (mask == s.EventLogShown) return;
  s.EventLogShown = mask;
  GetEventLog().SetShownCategories(mask);
  SetModified();
}

bool CDlgSettingEventLog::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id == IDC_OPT_LOG_LIST && hdr->code == LVN_ITEMCHANGED && !m_filling) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
    // Acts only when the state image changed, and not when the old state image was 0, meaning the
    // item had no check box yet.
    if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) &&
        (change->uOldState & LVIS_STATEIMAGEMASK) != 0) {
      LVITEMA item = {};
      item.mask = LVIF_PARAM;
      item.iItem = change->iItem;
      m_list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      // The category bit comes from the item's lParam, not from its position.
      SetShown(static_cast<int>(item.lParam), IsLineChecked(change->iItem));
    }
    *result = 0;
    return true;
  }
  return CSettingPage::OnNotify(id, hdr, result);
}

bool CDlgSettingEventLog::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_OPT_LOG_VIEW && code == BN_CLICKED) {
    // The view button only marks the page modified.
    SetModified();
    return true;
  }
  return CSettingPage::OnCommand(id, code, ctrl);
}

BOOL CDlgSettingEventLog::SaveToSettings() {
  CAppSettings& s = *m_settings;
  int count = m_list.GetItemCount();
  for (int i = 0; i < count; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    m_list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    int bit = static_cast<int>(item.lParam);
    // Lines are applied bit by bit, so bits with no line in the list keep their stored state.
    s.EventLogShown = IsLineChecked(i) ? (s.EventLogShown | bit) : (s.EventLogShown & ~bit);
  }
  GetEventLog().SetShownCategories(s.EventLogShown);
  // Kilobytes: held where the size in bytes still fits an int.
  s.LogMaxFileSize = GetInt(IDC_OPT_LOG_SIZE, 0, INT_MAX / 1024);
  s.LogMaxRows = GetInt(IDC_OPT_LOG_ROWS, 0);
  return TRUE;
}
