/*
 * A combo box lists the shared currency table's rows after row 0, and the edit beside it shows and
 * changes the selected row's ShortSymbol. FillList rebuilds the combo keeping the selection,
 * ShowSelectedSymbol updates the edit, and m_filled tells OnCommand whether an EN_CHANGE came from
 * the user.
 */
#include "features/options/CurrencyDlg.h"

#include <cstring>

#include "base/SafeText.h"
#include "resources/resource.h"
#include "site/Currency.h"

namespace {
constexpr int kSymbolChars = 4;
}  // namespace

CCurrencyDlg::CCurrencyDlg(HWND parent) : CDialog(IDD_CURRENCY, parent) {}

bool CCurrencyDlg::OnInitDialog() {
  ::SendMessageA(GetDlgItem(IDC_CUR_SYMBOL), EM_LIMITTEXT, 255, 0);
  FillList(-1);
  // Set only after the first fill, so the EN_CHANGE raised when that fill writes the edit does not
  // change the table.
  m_filled = 1;
  return true;
}

int CCurrencyDlg::SelectedId() const {
  HWND list = GetDlgItem(IDC_CUR_LIST);
  LRESULT sel = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return -1;
  return static_cast<int>(::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

void CCurrencyDlg::FillList(int selectId) {
  HWND list = GetDlgItem(IDC_CUR_LIST);
  // A negative id keeps the current selection; on the first fill nothing is selected, so the first
  // entry is chosen.
  if (selectId < 0) selectId = SelectedId();
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  CurrencyRow* rows = GetCurrencyTable();
  char text[128];
  int selectAt = 0;
  // Row 0 is skipped; the table ends at the first row with a null PageSymbol.
  for (int i = 1; rows[i].PageSymbol != nullptr; ++i) {
    const CurrencyRow& row = rows[i];
    if (std::strcmp(row.ShortSymbol, row.DisplaySymbol) == 0)
      SafeFormat(text, sizeof(text), "%s   (%s)", row.CurrencyName, row.DisplaySymbol);
    else
      SafeFormat(text, sizeof(text), "%s   (%s) -> (%s)", row.CurrencyName, row.DisplaySymbol,
                 row.ShortSymbol);
    // The index returned is used because the combo may sort; the currency id travels in the item
    // data.
    LRESULT at = ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), row.CurrencyId);
    if (row.CurrencyId == selectId) selectAt = static_cast<int>(at);
  }
  ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selectAt), 0);
  ShowSelectedSymbol();
}

void CCurrencyDlg::ShowSelectedSymbol() {
  int id = SelectedId();
  const CurrencyRow* row = id > 0 ? FindCurrency(id) : nullptr;
  int filled = m_filled;
  m_filled = 0;  // showing the symbol is not an edit of it
  SetDlgItemText(IDC_CUR_SYMBOL, row && row->CurrencyId == id ? row->ShortSymbol : "");
  m_filled = filled;
}

bool CCurrencyDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_CUR_LIST:
      if (code == CBN_SELCHANGE) ShowSelectedSymbol();
      return true;
    case IDC_CUR_SYMBOL:
      if (code == EN_CHANGE && m_filled) {
        int currency = SelectedId();
        CurrencyRow* row = currency > 0 ? FindCurrency(currency) : nullptr;
        if (row && row->CurrencyId == currency) {
          char text[256] = "";
          ::GetWindowTextA(ctrl, text, sizeof(text));
          // Only the first four characters are kept: typing "ABCDEF" stores "ABCD".
          text[kSymbolChars] = '\0';
          SafeFormat(row->ShortSymbol, sizeof(row->ShortSymbol), "%s", text);
        }
      }
      return true;
    case IDC_CUR_RESET:
      if (code == BN_CLICKED) {
        CurrencyRow* rows = GetCurrencyTable();
        for (int i = 1; rows[i].PageSymbol != nullptr; ++i)
          SafeFormat(rows[i].ShortSymbol, sizeof(rows[i].ShortSymbol), "%.5s", rows[i].DisplaySymbol);
        FillList(-1);
      }
      return true;
    default: return CDialog::OnCommand(id, code, ctrl);
  }
}
