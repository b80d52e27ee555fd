/*
 * Runs the Conditional Bid dialog. OnInitDialog fills the condition-type combo from a table that
 * ends with a zero value, and fills an auction picker with the pending auctions that end before
 * the shown one. On every selection change, ApplyTypeRule keeps the picker, the no-bids text and
 * OK in step with the chosen type. OK and Cancel first find the record again by the item number
 * kept at construction, so a record that left the list while the dialog was open is never written;
 * OK also finds the picked auction again before storing it as the condition. The upper quarter of
 * the client area is painted in the same tint as the two HTML labels.
 */
#include "app/itemdialogs/ConditionalBidDlg.h"

#include <cstring>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionTexts.h"
#include "base/MarkupText.h"
#include "base/ObjectList.h"
#include "base/SafeText.h"
#include "controls/tray/BalloonTip.h"
#include "controls/lists/ListUtils.h"
#include "resources/biddialogs_ids.h"

namespace {
// Shared by the erased upper band in OnMessage and by both HTML labels, so the labels blend into
// the band behind them.
constexpr COLORREF kUpperBackground = RGB(238, 238, 248);

// The text shown in the type combo and the condition value stored as that entry's item data; the
// values match kIfWon, kIfLost and kIfNoBids.
struct ConditionEntry {
  const char* text;
  int value;
};
// The "If:" list; the zero value ends it.
constexpr ConditionEntry kConditions[] = {
    {"auction is won", 1}, {"auction is lost", 2}, {"auction has no bids", 3}, {nullptr, 0}};
}  // namespace

// The item number is copied now so that OK and Cancel can look the record up again later; a null
// auction gives an empty number.
CConditionalBidDlg::CConditionalBidDlg(CAuctionItem* auction, HWND parent)
    : CDialog(IDD_CONDITIONAL_BID, parent),
      m_auction(auction),
      m_number(auction != nullptr ? auction->ItemNumber : "") {}

// Looks the stored number up through RefindAuctions. On kAuctionFound, m_auction is replaced by
// the record found now, which may be another object than the one the dialog opened on. Any other
// answer returns false and, when tell is set, shows the text GoneAuctionsText builds for that
// answer.
bool CConditionalBidDlg::RefindAuction(bool tell) {
  std::vector<CAuctionItem*> found;
  std::vector<std::string> gone;
  const int answer = RefindAuctions({m_number}, &found, &gone);
  if (answer == kAuctionFound) {
    m_auction = found.front();
    return true;
  }
  if (tell)
    AskAuctionListUser(m_hWnd, GoneAuctionsText(gone, answer).c_str(), "Conditional Bid",
                       MB_OK | MB_ICONWARNING);
  return false;
}

// Collects the pending auctions under the data lock, then filters and sorts them after unlocking.
// If the lock is not had, the result is empty and the picker shows its no-candidates entry.
std::vector<CAuctionItem*> CConditionalBidDlg::ConditionCandidates(const CAuctionItem* auction) {
  CObjectList pending(false);
  CAuctionList& list = GetAuctionList();
  if (list.Lock(kLockData)) {
    list.CollectAuctions(pending, kStatePending, 0, 0, nullptr, nullptr, nullptr);
    list.Unlock(kLockData);
  }
  std::vector<CAuctionItem*> out;
  for (CObject* object : pending) {
    auto* other = static_cast<CAuctionItem*>(object);
    // The end must be strictly earlier, so an auction ending at the same moment is not offered;
    // the auction itself is skipped by pointer.
    if (other != auction && other->EndTime < auction->EndTime) out.push_back(other);
  }
  // Exchange sort on the item numbers, byte-wise, as the list shows them.
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j)
      if (std::strcmp(out[i]->ItemNumber, out[j]->ItemNumber) > 0) std::swap(out[i], out[j]);
  return out;
}

// The picker is created at run time over the place of the no-bids text, so both controls share one
// spot and ApplyTypeRule shows one or the other.
bool CConditionalBidDlg::OnInitDialog() {
  RECT place;
  HWND stand = GetDlgItem(IDC_CONDITION_NO_BIDS_TEXT);
  ::GetWindowRect(stand, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  place.bottom += 200;  // the room of the drop-down list
  m_picker.Make(m_hWnd, place, SharedImageList(1));
  ::SetWindowPos(m_picker.m_hWnd, stand, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  m_explanation.SubclassDlgItem(m_hWnd, IDC_CONDITION_EXPLANATION);
  m_title.SubclassDlgItem(m_hWnd, IDC_CONDITION_TITLE);
  m_explanation.SetBkColour(kUpperBackground);
  m_title.SetBkColour(kUpperBackground);
  // The title comes from eBay's page: it must not make markup of its own.
  const std::string title =
      "<b>" + EscapeMarkup(m_auction->ItemNumber) + " " + EscapeMarkup(m_auction->Title) + "</b>";
  m_title.SetHtmlText(title.c_str());
  m_explanation.SetHtmlText("Bid on the above auction only if condition below is met");

  HWND types = GetDlgItem(IDC_CONDITION_TYPE);
  // The index of the entry whose value equals the record's ConditionType; it stays 0, the first
  // entry, when the record holds none or an unknown value.
  int selected = 0;
  for (int i = 0; kConditions[i].value != 0; ++i) {
    // CB_ADDSTRING returns the index the string actually went to, which a sorting combo can
    // change, so the item data and the selection use that index rather than i.
    const LRESULT at = ::SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kConditions[i].text));
    ::SendMessageA(types, CB_SETITEMDATA, static_cast<WPARAM>(at), kConditions[i].value);
    if (kConditions[i].value == m_auction->ConditionType) selected = static_cast<int>(at);
  }
  ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);

  // The auction named by the existing condition, if it is still listed; it serves only to
  // preselect that auction among the candidates.
  CAuctionItem* current = m_auction->ConditionItem[0] != '\0'
                              ? GetAuctionList().LookupAuction(m_auction->ConditionItem)
                              : nullptr;
  const std::vector<CAuctionItem*> candidates = ConditionCandidates(m_auction);
  // Kept for ApplyTypeRule, which enables the picker only when there is something to pick.
  m_hasCandidates = !candidates.empty();
  if (candidates.empty()) {
    // A placeholder entry with no icon and no item number, shown selected in a disabled picker.
    m_picker.AddEntry("No open auctions with pending bid", -1, nullptr);
    m_picker.Select(0);
    ::EnableWindow(m_picker.m_hWnd, FALSE);
  } else {
    // Placeholder first entry; a candidate is selected only when it is the single one or the
    // auction the current condition names.
    m_picker.AddEntry(" Select auction ...", -1, nullptr);
    for (CAuctionItem* other : candidates) {
      char text[600];
      SafeFormat(text, sizeof(text), "%s - %s", other->ItemNumber, other->Title);
      const int at = m_picker.AddEntry(text, GetItemStateIcon(other, 0), other->ItemNumber);
      if (candidates.size() == 1 || other == current) m_picker.Select(at);
    }
  }
  // Runs once so the controls match the preselected type before the dialog shows.
  ApplyTypeRule();
  return true;
}

// Returns the item data, not the index: 0 when nothing is selected (CB_GETCURSEL answers -1),
// which matches no condition type.
int CConditionalBidDlg::SelectedType() const {
  HWND types = GetDlgItem(IDC_CONDITION_TYPE);
  const LRESULT at = ::SendMessageA(types, CB_GETCURSEL, 0, 0);
  return at < 0 ? 0 : static_cast<int>(::SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// With the no-bids type, no other auction is needed: the picker is hidden and OK is enabled at
// once. Otherwise the picker shows, is enabled only when there were candidates, and OK waits until
// a picked entry has an item number.
void CConditionalBidDlg::ApplyTypeRule() {
  const bool noBids = SelectedType() == kIfNoBids;
  HWND stand = GetDlgItem(IDC_CONDITION_NO_BIDS_TEXT);
  EnableAndShowIfCreated(stand, noBids ? 1 : 0);
  ::ShowWindow(m_picker.m_hWnd, noBids ? SW_HIDE : SW_SHOW);
  ::EnableWindow(m_picker.m_hWnd, !noBids && m_hasCandidates);
  ::EnableWindow(GetDlgItem(IDOK), noBids || !m_picker.GetItemNumber().empty());
}

// Both combos rerun the rule on a selection change: the type decides what is shown, and the picker
// decides whether OK is enabled.
bool CConditionalBidDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if ((id == IDC_CONDITION_TYPE || id == CAuctionPickerCombo::kControlId) && code == CBN_SELCHANGE) {
    ApplyTypeRule();
    return true;
  }
  return CDialog::OnCommand(id, code, ctrl);
}

// Paints the background in two bands: the top quarter in the tint and the rest in the button-face
// colour. Setting result to TRUE tells Windows the background is erased. Example: a client area
// 400 pixels high gives a tinted band from 0 to 100.
bool CConditionalBidDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    RECT upper = rc;
    upper.bottom = rc.bottom / 4;
    // The brush is made and freed on each erase; the system colour brush used below is not freed,
    // because GetSysColorBrush brushes belong to the system.
    HBRUSH brush = ::CreateSolidBrush(kUpperBackground);
    ::FillRect(reinterpret_cast<HDC>(wp), &upper, brush);
    ::DeleteObject(brush);
    RECT lower = rc;
    lower.top = upper.bottom;
    ::FillRect(reinterpret_cast<HDC>(wp), &lower, ::GetSysColorBrush(COLOR_BTNFACE));
    *result = TRUE;
    return true;
  }
  return CDialog::OnMessage(msg, wp, lp, result);
}

// If the record is gone since the dialog opened, the user is told and the dialog ends as a cancel
// with nothing written.
void CConditionalBidDlg::OnOK() {
  if (!RefindAuction(true)) {
    EndDialog(IDCANCEL);
    return;
  }
  const int type = SelectedType();
  if (type == kIfNoBids) {
    // The no-bids condition is refused when the record already shows bids; the balloon points at
    // the type combo and the dialog stays open.
    if (m_auction->BidCount != 0) {
      ShowBalloon("Auction has bids already", m_hWnd, IDC_CONDITION_TYPE, 0);
      return;
    }
    // This type names no other auction, so the condition item is empty.
    m_auction->SetCondition(type, "", 1);
    EndDialog(IDOK);
    return;
  }
  // The picked auction may have left while the dialog was open: the
  // condition names only one that is still listed.
  const std::string picked = m_picker.GetItemNumber();
  // Nothing picked: the dialog stays open and nothing is written.
  if (picked.empty()) return;
  std::vector<CAuctionItem*> found;
  std::vector<std::string> gone;
  const int answer = RefindAuctions({picked}, &found, &gone);
  if (answer != kAuctionFound) {
    AskAuctionListUser(m_hWnd, GoneAuctionsText(gone, answer).c_str(), "Conditional Bid",
                       MB_OK | MB_ICONWARNING);
    // Only a gone auction is taken out of the picker and the selection cleared; on any other
    // answer the entry stays for another try. ApplyTypeRule then disables OK if nothing is picked.
    if (answer == kAuctionGone && m_picker.RemoveNumber(picked)) m_picker.Select(-1);
    ApplyTypeRule();
    return;
  }
  m_auction->SetCondition(type, picked.c_str(), 1);
  EndDialog(IDOK);
}

// If the record cannot be found again, nothing is cleared and no message is shown before the
// dialog closes.
void CConditionalBidDlg::OnCancel() {
  if (RefindAuction(false)) m_auction->SetCondition(0, "", 1);
  EndDialog(IDCANCEL);
}
