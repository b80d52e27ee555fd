// CMessagePopupDlg: a modeless popup, held by the auction grid, that shows a
// short message centred on its owner ("Auction(s) refreshing please wait
// ..."); an empty message hides it, "Hide" closes it. UI thread only.
#pragma once
#include "controls/dialogs/BaseDialog.h"

class CMessagePopupDlg : public CBaseDialog {
public:
  CMessagePopupDlg();
  ~CMessagePopupDlg() override;

  // Creates the popup when needed, centres it on owner and shows text; an
  // empty text disables and hides it.
  void ShowMessage(HWND owner, const char* text);

protected:
  bool OnInitDialog() override;
  void OnCancel() override;

private:
  HWND m_owner = nullptr;
};
