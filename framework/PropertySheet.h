// CPropertyPage and CPropertySheet: the common controls' property sheet as
// objects. A page is a dialog made from a template (resource or memory) that
// the sheet creates when it is first shown; a sheet runs modal (DoModal),
// modeless (Create) or as a child window of another window (Create with
// WS_CHILD in the style).
#pragma once
#include <string>
#include <vector>
#include "framework/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
  explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0)
      : CDialog(templateId), m_captionId(captionId) {}

  // The page's record for the sheet (the object must outlive the sheet).
  PROPSHEETPAGEA MakePageRecord();
  // The page's size in dialog units, as its template gives it; false when
  // the template cannot be read.
  bool GetTemplateSize(SIZE* dialogUnits) const;
  CPropertySheet* GetSheet() const { return m_sheet; }
  void SetModified(BOOL changed = TRUE) const;

  // PSN_APPLY: TRUE lets the sheet apply, FALSE keeps it open.
  virtual BOOL OnApply() {
    OnOK();
    return TRUE;
  }
  // PSN_KILLACTIVE: FALSE keeps this page active.
  virtual BOOL OnKillActive() { return TRUE; }
  virtual BOOL OnSetActive() { return TRUE; }

protected:
  // A page is ended by its sheet, never by itself.
  void OnOK() override {}
  void OnCancel() override {}
  INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  static INT_PTR CALLBACK StaticPageProc(HWND, UINT, WPARAM, LPARAM);
  UINT m_captionId;
  CPropertySheet* m_sheet = nullptr;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
public:
  explicit CPropertySheet(const char* caption = "", HWND parent = nullptr)
      : m_caption(caption), m_parent(parent) {}

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int i) const { return m_pages[i]; }
  void SetWizardMode() { m_flags |= PSH_WIZARD; }
  bool IsWizard() const { return (m_flags & PSH_WIZARD) != 0; }
  // Extra PSH_* flags (PSH_NOAPPLYNOW, ...).
  void AddFlags(DWORD flags) { m_flags |= flags; }
  // The page the sheet opens on (only that page's window is made then).
  void SetStartPage(int index) { m_startPage = index; }

  // Runs the sheet modally; returns what PropertySheet returns (-1 on failure).
  INT_PTR DoModal();
  // Creates the sheet modeless; with WS_CHILD in style it becomes a child of
  // parent. style 0 keeps the template's own.
  bool Create(HWND parent, DWORD style = 0, DWORD exStyle = 0);

  HWND GetTabControl() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)); }
  HWND GetActivePageWnd() const { return reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND)); }
  CPropertyPage* GetActivePage() const;
  BOOL SetActivePage(int index) const { return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, index, 0)); }

protected:
  // Called once the sheet's window and its first page exist.
  virtual bool OnInitDialog() { return true; }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  static int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lp);
  PROPSHEETHEADERA MakeHeader(std::vector<PROPSHEETPAGEA>& records, bool modeless);
  void RunInit();
  // Grows the tab control (and the sheet with it) until every page has the
  // room its template asks for in the page's own font: the common controls
  // may measure the pages in the sheet's font, which can be smaller.
  void FitTabToPages();
  bool m_initDone = false;

  std::string m_caption;
  HWND m_parent;
  DWORD m_flags = 0;
  DWORD m_style = 0, m_exStyle = 0;
  int m_startPage = 0;
  std::vector<CPropertyPage*> m_pages;
};
