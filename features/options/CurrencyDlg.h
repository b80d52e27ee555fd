// CCurrencyDlg: "Customize currency", where the user sets the symbol shown
// before the amounts of each currency. A typed symbol goes into the currency
// table at once (its first four characters); "Reset" puts every default
// symbol back. OK and Cancel only close the dialog: the settings object
// saves the table. UI thread only.
#pragma once
#include "framework/Dialog.h"

class CCurrencyDlg : public CDialog {
public:
  explicit CCurrencyDlg(HWND parent);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void FillList(int selectId);
  void ShowSelectedSymbol();
  int SelectedId() const;

  int m_filled = 0;  // the edit's changes are taken only once the list is filled
};
