#include "app/itemdialogs/ItemCostDlg.h"

#include <cstdio>
#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/Money.h"
#include "base/ObjectList.h"
#include "controls/tray/BalloonTip.h"
#include "resources/itemdialogs_ids.h"

namespace {
// The shipping combo's entries, in list order, and the code each stands for.
struct ShippingEntry {
  const char* name;
  int code;
};
constexpr ShippingEntry kShippingEntries[] = {
    {"Default", 0}, {"FREE", -1}, {"Pick up", -4}, {"Calculate", -2}, {"Digital delivery", -3},
};
constexpr int kShippingEntryCount = 5;
constexpr int kTypedTextLength = 32;

std::string FormatCents(int cents) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.2f", RoundMoney(CentsToAmount(cents)));
  return text;
}
}  // namespace

CItemCostDlg::CItemCostDlg(int mode, std::vector<CAuctionItem*> auctions, HWND parent)
    : CDialog(IDD_ITEM_COST, parent),
      m_mode(mode),
      m_auctions(std::move(auctions)),
      m_numbers(AuctionNumbers(m_auctions)) {}

int CItemCostDlg::ShippingCodeOfEntry(int entry) {
  return entry >= 0 && entry < kShippingEntryCount ? kShippingEntries[entry].code : 0;
}

bool CItemCostDlg::ReadTypedCents(const std::string& text, int* cents) {
  return ReadAmountCents(text.c_str(), cents) == kAmountRead;
}

std::string CItemCostDlg::CheckTypedAmount(const char* field, const std::string& text, int* cents) {
  switch (ReadAmountCents(text.c_str(), cents)) {
    case kAmountMissing: return std::string(field) + ": please enter an amount";
    case kAmountTooLarge:
      return std::string(field) + ": please enter an amount of at most " + LargestAmountText();
    default: break;
  }
  // Negative values are the special shipping codes: a typed -0.01 would
  // turn into "FREE"; and no cost is below nothing.
  if (*cents < 0) return std::string(field) + ": please enter an amount of 0 or more";
  return std::string();
}

bool CItemCostDlg::OnInitDialog() {
  if (m_mode == kModeShipping)
    InitShipping();
  else
    InitItemCost();
  return true;
}

void CItemCostDlg::InitShipping() {
  HWND combo = GetDlgItem(IDC_ITEM_COST_AMOUNT);
  for (const ShippingEntry& entry : kShippingEntries)
    ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)entry.name);
  ::SendMessageA(combo, CB_LIMITTEXT, kTypedTextLength, 0);
  if (m_auctions.size() > 1) {
    CObjectList list(false);
    for (CAuctionItem* auction : m_auctions) list.Add(auction);
    if (!CAuctionList::HaveSameCurrency(list)) {
      char text[256] = "";
      ::LoadStringA(GetResourceInstance(), IDS_SHIPPING_CURRENCIES, text, sizeof(text));
      AskAuctionListUser(m_hWnd, text, "Custom shipping", MB_OK | MB_ICONWARNING);
      EndDialog(IDCANCEL);
      return;
    }
  }
  if (m_auctions.empty()) return;
  const int cost = m_auctions.front()->ShippingCost;
  for (int i = 1; i < kShippingEntryCount; ++i)
    if (cost == kShippingEntries[i].code) {
      ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  ::SetWindowTextA(combo, FormatCents(cost < 0 ? 0 : cost).c_str());
}

void CItemCostDlg::InitItemCost() {
  SetDlgItemText(IDC_ITEM_COST_CAPTION, "Item Cost");
  ::SetWindowTextA(m_hWnd, "Item Cost");
  HWND combo = GetDlgItem(IDC_ITEM_COST_AMOUNT);
  ::SendMessageA(combo, CB_LIMITTEXT, kTypedTextLength, 0);
  // The costs the auctions share; empty when they differ, so that OK
  // without typing changes nothing (a sum written to each of them would
  // multiply the costs).
  bool same = !m_auctions.empty();
  for (CAuctionItem* auction : m_auctions) same = same && auction->ItemCost == m_auctions.front()->ItemCost;
  if (same) ::SetWindowTextA(combo, FormatCents(m_auctions.front()->ItemCost).c_str());
}

std::string CItemCostDlg::AmountText() const {
  char text[kTypedTextLength + 1] = "";
  ::GetWindowTextA(GetDlgItem(IDC_ITEM_COST_AMOUNT), text, sizeof(text));
  return text;
}

void CItemCostDlg::OnOK() {
  const std::string text = AmountText();
  int value = 0;
  if (m_mode == kModeShipping) {
    // The text of a list entry stands for its code, typed or chosen.
    const LRESULT entry = ::SendMessageA(GetDlgItem(IDC_ITEM_COST_AMOUNT), CB_FINDSTRINGEXACT,
                                         static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (entry >= 0 && entry < kShippingEntryCount) {
      value = ShippingCodeOfEntry(static_cast<int>(entry));
    } else if (!Accepted(CheckTypedAmount("Custom shipping", text, &value))) {
      return;
    }
  } else {
    if (text.find_first_not_of(" \t") == std::string::npos) {
      EndDialog(IDOK);
      return;
    }
    if (!Accepted(CheckTypedAmount("Item Cost", text, &value))) return;
  }
  // The auctions may have gone while the dialog was open (a file switch, a
  // delete from another window): they are found again by number. Busy: the
  // dialog stays open with what was typed or chosen, for another OK.
  const int mode = m_mode;
  const int answer = WriteRefoundAuctionsOrTell(m_numbers, kLookupWithDeleted, m_hWnd, "Tarnwick",
                                                [mode, value](const std::vector<CAuctionItem*>& auctions) {
                                                  for (CAuctionItem* auction : auctions) {
                                                    if (mode == kModeShipping) {
                                                      auction->ShippingCost = value;
                                                      auction->ShippingSource = value != 0 ? 1 : 0;
                                                    } else {
                                                      auction->ItemCost = value;
                                                    }
                                                  }
                                                });
  if (answer == kAuctionLockFailed) return;
  EndDialog(answer == kAuctionFound ? IDOK : IDCANCEL);
}

bool CItemCostDlg::Accepted(const std::string& message) {
  if (message.empty()) return true;
  // The dialog stays open on the field; nothing is written.
  ShowBalloon(message.c_str(), m_hWnd, IDC_ITEM_COST_AMOUNT, 0);
  return false;
}
