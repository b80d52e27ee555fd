// The "Quick Start Guide": CWizardSheet, a property sheet in wizard mode
// with five CDlgInfoPageWizard pages, each showing one rich-text document of
// the program's resources. The main window runs it on the first start; the
// first page shown marks the first run as done ("FirstRun" in the
// application's registry profile), so it is shown once even when cancelled.
// UI thread only.
#pragma once
#include "features/options/SettingPage.h"

// A page's read-only text: it keeps the arrow keys for reading and leaves
// Tab, Enter and Escape to the guide (next control, the default button,
// Cancel), as a dialog's controls do.
class CGuideText : public CWnd {
protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CDlgInfoPageWizard : public CSettingPage {
public:
  CDlgInfoPageWizard();
  BOOL SaveToSettings() override { return TRUE; }

  void SetDocument(WORD id) { m_document = id; }
  WORD GetDocument() const { return m_document; }
  // Bytes streamed into the page's rich edit (0 before it was shown).
  size_t GetStreamedSize() const { return m_streamed; }

protected:
  bool OnInitDialog() override;
  BOOL OnSetActive() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void ShowPosition();

  HWND m_richEdit = nullptr;
  CGuideText m_text;
  WORD m_document = 0;
  size_t m_streamed = 0;
};

class CWizardSheet : public CPropertySheet {
public:
  static constexpr int kPageCount = 5;

  // settings null: the program's settings object.
  explicit CWizardSheet(CAppSettings* settings = nullptr, HWND parent = nullptr);

  CDlgInfoPageWizard& GetInfoPage(int index) { return m_pages[index]; }

private:
  CDlgInfoPageWizard m_pages[kPageCount];
};
