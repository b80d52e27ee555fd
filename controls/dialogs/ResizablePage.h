// CResizablePage and CBasePropertyPage: property pages whose anchored
// controls follow the page's size, and the base of the program's pages
// (validation, apply through the sheet, enabling and showing control groups).
#pragma once
#include "controls/dialogs/LayoutAnchor.h"
#include "framework/PropertySheet.h"

class CResizablePage : public CPropertyPage {
public:
  explicit CResizablePage(UINT templateId = 0, UINT captionId = 0) : CPropertyPage(templateId, captionId) {}

  // Always appends: a control anchored twice is placed by both records in turn.
  void AddAnchor(HWND control, AnchorPoint topLeft, AnchorPoint bottomRight = AnchorNone) {
    m_layout.Add(m_hWnd, control, topLeft, bottomRight);
  }
  void AddAnchor(int id, AnchorPoint topLeft, AnchorPoint bottomRight = AnchorNone) {
    AddAnchor(GetDlgItem(id), topLeft, bottomRight);
  }
  void ArrangeLayout() { m_layout.Arrange(m_hWnd); }
  const CAnchorLayout& Layout() const { return m_layout; }

protected:
  bool OnInitDialog() override {
    bool r = CPropertyPage::OnInitDialog();
    m_initialised = 1;
    return r;
  }
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_SIZE && m_initialised) ArrangeLayout();
    return CPropertyPage::OnMessage(msg, wp, lp, result);
  }

  int m_initialised = 0;

private:
  CAnchorLayout m_layout{false};
};

class CBasePropertyPage : public CResizablePage {
public:
  CBasePropertyPage() = default;
  CBasePropertyPage(UINT templateId, UINT captionId) : CResizablePage(templateId, captionId) {}

  // Pages check and write back their values here; FALSE keeps the sheet open.
  virtual BOOL ValidatePage() { return TRUE; }
  virtual void EnableControls(BOOL enable);
  // ids ends with 0; each control is shown and enabled, or hidden and disabled.
  virtual void ShowControls(const UINT* ids, BOOL show);
  virtual BOOL InitPage() { return CResizablePage::OnInitDialog() ? TRUE : FALSE; }

  BOOL OnApply() override;
  static void EnableControl(HWND control, BOOL enable);

protected:
  void OnOK() override;
  DWORD m_pageFlags = 0;
};
