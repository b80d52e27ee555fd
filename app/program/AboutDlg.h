// CAboutDlg: the About box (template 100): the program's name and file
// version, the maker's web address as a link, and the legal notices of the
// template. CHandStatic: the picture control that shows the hand cursor
// while the mouse is over it (the main window's compare picture).
#pragma once
#include <string>

#include "controls/labels/HtmlStatic.h"
#include "framework/Dialog.h"

// "%s version %s" with the application name and the program's file version;
// ends after "version " when the version resource cannot be read.
std::string FormatAboutVersion(const char* appName, const char* version);
// The maker's address as a bold link: "<a href='%s'><b>%s</b></a>".
std::string FormatAboutLink(const char* address);

// Sent to the About box to close it (as cancelled).
constexpr UINT WM_ABOUT_CLOSE = WM_USER + 204;

class CAboutDlg : public CDialog {
public:
  explicit CAboutDlg(HWND parent);

  // The three HTML labels: the upper one, the maker's address and the lower one.
  CHtmlStatic& LinkTop() { return m_linkTop; }
  CHtmlStatic& Website() { return m_website; }
  CHtmlStatic& LinkBottom() { return m_linkBottom; }

protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  CHtmlStatic m_linkTop;
  CHtmlStatic m_website;
  CHtmlStatic m_linkBottom;
};

class CHandStatic : public CWnd {
public:
  CHandStatic();
  ~CHandStatic() override;
  HCURSOR GetCursor() const { return m_cursor; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  HCURSOR m_cursor = nullptr;
  bool m_shared = false;
};
