// Two small modal dialogs of the main window and the options: the sign-in
// test result (CTestAccountDlg: OK, or "Save Anyway" that answers 1462 when
// the caller allows it) and "Add auction" (CAddAuctionDlg: the typed auction
// number or item address). UI thread only.
#pragma once
#include <string>

#include "controls/dialogs/BaseDialog.h"

class CTestAccountDlg : public CBaseDialog {
public:
  static constexpr INT_PTR kSaveAnyway = 1462;

  CTestAccountDlg(const char* message, int allowSaveAnyway, HWND parent);

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  std::string m_message;
  int m_allowSaveAnyway;
};

class CAddAuctionDlg : public CBaseDialog {
public:
  explicit CAddAuctionDlg(HWND parent);
  const std::string& GetText() const { return m_text; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  std::string m_text;
};
