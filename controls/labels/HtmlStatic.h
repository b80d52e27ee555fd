// CHtmlStatic: a static control that draws a small subset of HTML (bold,
// italic, underline, colours, fonts, rules, entities, links) word-wrapped
// into an off-screen bitmap kept until the text or the size changes. Links
// open web addresses in the browser or, as "APP:" links, send a message the
// owner registered. User-interface thread only.
#pragma once
#include <string>
#include <vector>
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"
#include "framework/Wnd.h"

// Sent to the parent after an ordinary link was followed: wParam the label.
constexpr UINT WM_HTML_LINK_FOLLOWED = WM_USER + 204;

// One "APP:" link: clicking a link to "APP:<name>" sends message with
// wParam and the label's link parameter to window.
struct AppLinkEntry {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  const char* name = nullptr;  // a constant string
};

class CHtmlStatic : public CWnd {
public:
  CHtmlStatic();
  ~CHtmlStatic() override;

  // Takes over a static control: adds SS_NOTIFY and makes the tooltip.
  bool Subclass(HWND hwnd);
  bool SubclassDlgItem(HWND dialog, int id) { return Subclass(::GetDlgItem(dialog, id)); }

  void SetHtmlText(const char* text, LPARAM linkParam = 0);
  // The tooltip text is shown over every link (empty: each link shows its
  // own address); tooltips are on when the text is not empty.
  void SetHtmlTextAndTip(const char* text, const char* tipText, int unused = 0, LPARAM linkParam = 0);
  const std::string& GetHtmlText() const { return m_text; }

  // Each returns the previous colour; the rendering is not redone for them.
  virtual COLORREF SetBkColour(const char* colour);
  virtual COLORREF SetBkColour(COLORREF colour);
  virtual COLORREF SetTextColour(const char* colour);
  virtual COLORREF SetTextColour(COLORREF colour);

  // The "APP:" table (replaces the previous one).
  void SetAppLinks(const std::vector<AppLinkEntry>& links) { m_appLinks = links; }

  // Follows a link target as a click does (show command for the browser).
  void FollowLink(const std::string& target, int showCommand);

  // The link rectangles of the last rendering (client coordinates), with
  // their targets at the same indices.
  const std::vector<RECT>& LinkRects() const { return m_linkRects; }
  const std::vector<std::string>& LinkTargets() const { return m_linkTargets; }
  HWND GetToolTipWindow() const { return m_tip.m_hWnd; }
  HCURSOR GetHandCursor() const { return m_hand; }

  // Draws into dc (the off-screen copy is rebuilt when dirty).
  void Render(HDC dc);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  struct Walk;
  void ResetFormatting();
  void ClearLinks();
  void OnMouseMove(POINT pt);
  void DrawRun(Walk& w, HDC dc, const std::string& run, bool isBreak);
  int WordWrap(Walk& w, HDC dc, const std::string& run, RECT& rc, int x);

  RECT m_cachedRect = {};
  std::string m_text;
  std::string m_tipText;
  int m_ownBrowser = 1;
  int m_browser = -1;
  LPARAM m_linkParam = 0;
  CMemoryDC m_memDc;
  CBitmap m_memBitmap;
  HGDIOBJ m_oldBitmap = nullptr;
  bool EnsureTip();
  CToolTipCtrl m_tip;
  COLORREF m_back;
  COLORREF m_textColour;
  LOGFONTA m_ownFont = {};
  int m_useOwnFont = 0;
  int m_dirty = 1;
  int m_tipsOn = 0;
  int m_underline = 0, m_bold = 0, m_italic = 0, m_centre = 0, m_strike = 0, m_sub = 0, m_sup = 0;
  int m_pendingRules = 0;
  int m_break = 0, m_inLink = 0, m_overLink = 0;
  int m_ruleThickness = 2;
  std::vector<RECT> m_linkRects;
  std::vector<std::string> m_linkTargets;
  HCURSOR m_hand = nullptr;
  HCURSOR m_savedCursor = nullptr;
  int m_leftMargin = 0, m_rightMargin = 0;
  int m_lineY = 0;
  std::vector<AppLinkEntry> m_appLinks;
};
