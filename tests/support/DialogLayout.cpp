#include "tests/support/DialogLayout.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <utility>

#include "controls/labels/HtmlStatic.h"
#include "framework/GreyedCaption.h"
#include "tests/support/WindowCapture.h"

namespace {

std::string ClassOf(HWND window) {
  char name[64] = "";
  ::GetClassNameA(window, name, sizeof(name));
  return name;
}

std::string TextOf(HWND window) {
  const int length = ::GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(::lstrlenA(text.c_str())));
  return text;
}

bool HasStyle(HWND window, LONG bits) {
  return (::GetWindowLongA(window, GWL_STYLE) & bits) == bits;
}

bool IsGroupBox(HWND window) {
  return ClassOf(window) == "Button" && (::GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The caption as drawn: "&x" underlines x, "&&" is one ampersand.
std::string WithoutMnemonic(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

std::string RectText(const RECT& rc) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%ld,%ld)-(%ld,%ld)", static_cast<long>(rc.left),
                static_cast<long>(rc.top), static_cast<long>(rc.right), static_cast<long>(rc.bottom));
  return text;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Measures text in the control's font: one line, or wrapped at the width.
SIZE MeasureText(HWND control, const std::string& text, bool wrap, int width, bool prefix) {
  SIZE size = {0, 0};
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
  if (wrap) {
    RECT rc = {0, 0, width, 0};
    UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
    if (!prefix) flags |= DT_NOPREFIX;
    ::DrawTextA(dc, text.c_str(), -1, &rc, flags);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
  } else {
    const std::string shown = prefix ? WithoutMnemonic(text) : text;
    ::GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return size;
}

// The columns a push button's caption covers as the button draws it, in
// one state (greyed or not): a twin of the button (same parent, style, font
// and caption, hidden, at the given width, drawing a greyed caption as the
// program's dialogs have it drawn) is rendered, and the columns inside its
// frame holding a pixel clearly darker than the button's face are counted.
// The state is the twin's, so the control itself is not touched.
int CaptionColumns(HWND button, int width, int height, bool greyed) {
  const DWORD style = static_cast<DWORD>(::GetWindowLongA(button, GWL_STYLE));
  DWORD twinStyle =
      (style & ~static_cast<DWORD>(WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP)) | WS_CHILD;
  if (greyed) twinStyle |= WS_DISABLED;
  HWND twin = ::CreateWindowExA(WS_EX_NOPARENTNOTIFY, "Button", TextOf(button).c_str(), twinStyle, 0, 0,
                                width, height, ::GetParent(button), nullptr, nullptr, nullptr);
  if (twin == nullptr) return 0;
  ::SendMessageA(twin, WM_SETFONT, ::SendMessageA(button, WM_GETFONT, 0, 0), FALSE);
  // As the program's dialogs have their buttons draw a greyed caption.
  KeepGreyedCaptionWhole(twin);
  CWindowCapture capture;
  int columns = 0;
  if (capture.Render(twin)) {
    const COLORREF face = capture.Pixel(4, capture.Height() / 2);
    const int faceSum = GetRValue(face) + GetGValue(face) + GetBValue(face);
    constexpr int kFrame = 3;  // the 3-D edges, and the default button's extra line
    for (int x = kFrame; x < capture.Width() - kFrame; ++x)
      for (int y = kFrame; y < capture.Height() - kFrame; ++y) {
        const COLORREF c = capture.Pixel(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) + 60 < faceSum) {
          ++columns;
          break;
        }
      }
  }
  ::DestroyWindow(twin);
  return columns;
}

// The narrowest width at which the button draws its caption, enabled and
// greyed, over as many columns as the enabled caption covers with room to
// spare.
int PushButtonNeeds(HWND button, int width, int height) {
  constexpr int kSpare = 400;
  const int whole = CaptionColumns(button, width + kSpare, height, false);
  if (whole == 0) return width;
  int needed = width;
  for (bool greyed : {false, true}) {
    int w = width;
    while (w < width + kSpare && CaptionColumns(button, w, height, greyed) < whole) ++w;
    if (w > needed) needed = w;
  }
  return needed;
}

}  // namespace

CDialogLayoutCheck::CDialogLayoutCheck(HWND window, std::string name, int templateId,
                                       const std::vector<LayoutAllowance>& allowances)
    : m_window(window), m_name(std::move(name)), m_templateId(templateId), m_allowances(allowances) {}

std::vector<HWND> CDialogLayoutCheck::Children(HWND window) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

RECT CDialogLayoutCheck::RectInParent(HWND child) {
  RECT rc = {};
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

bool CDialogLayoutCheck::MeasureCaption(HWND control, SIZE* needed, SIZE* room) {
  const std::string text = TextOf(control);
  if (text.empty()) return false;
  const std::string kind = ClassOf(control);
  const LONG style = ::GetWindowLongA(control, GWL_STYLE);
  RECT client = {};
  ::GetClientRect(control, &client);
  *room = {client.right, client.bottom};
  if (kind == "Static") {
    // A markup label draws its own runs; its text is not what shows.
    if (dynamic_cast<CHtmlStatic*>(CWnd::FromHandle(control)) != nullptr) return false;
    const LONG type = style & SS_TYPEMASK;
    const bool prefix = (style & SS_NOPREFIX) == 0;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
      *needed = MeasureText(control, text, true, client.right, prefix);
      return true;
    }
    if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) {
      *needed = MeasureText(control, text, false, 0, prefix);
      return true;
    }
    return false;  // pictures, frames, owner-drawn
  }
  if (kind != "Button") return false;
  const LONG type = style & BS_TYPEMASK;
  const bool multiline = (style & BS_MULTILINE) != 0;
  switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      if ((style & BS_PUSHLIKE) != 0) break;
      // The box and the gap before the caption.
      const int box = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
      *needed = MeasureText(control, text, multiline, client.right - box, true);
      needed->cx += box;
      return true;
    }
    case BS_GROUPBOX:
      // The caption sits in the frame's top edge, a little in from its ends.
      *needed = MeasureText(control, text, false, 0, true);
      needed->cx += 16;
      needed->cy = 0;
      return true;
    case BS_OWNERDRAW: return false;  // measured by the control's own test
    default: break;
  }
  // A push button: measured as it draws its caption, greyed or not, inside
  // its own edges and margins.
  *needed = MeasureText(control, text, multiline, client.right, true);
  needed->cx = PushButtonNeeds(control, client.right, client.bottom);
  needed->cy += 4;
  return true;
}

bool CDialogLayoutCheck::Allowed(int controlId) const {
  for (const LayoutAllowance& a : m_allowances)
    if ((a.templateId == 0 || a.templateId == m_templateId) && a.controlId == controlId) return true;
  return false;
}

std::string CDialogLayoutCheck::Describe(HWND control) const {
  char text[64];
  std::snprintf(text, sizeof(text), "control %d", ::GetDlgCtrlID(control));
  std::string line = text;
  const std::string caption = TextOf(control);
  if (!caption.empty()) line += " \"" + caption + "\"";
  return line + " " + RectText(RectInParent(control));
}

void CDialogLayoutCheck::CheckInsideClient(std::vector<std::string>& faults) const {
  RECT client = {};
  ::GetClientRect(m_window, &client);
  for (HWND child : Children(m_window)) {
    if (Allowed(::GetDlgCtrlID(child))) continue;
    if (!Contains(client, RectInParent(child)))
      faults.push_back(m_name + ": " + Describe(child) + " extends past the client area " + RectText(client));
  }
}

void CDialogLayoutCheck::CheckNoOverlap(std::vector<std::string>& faults) const {
  std::vector<HWND> shown;
  for (HWND child : Children(m_window))
    if (HasStyle(child, WS_VISIBLE) && !Allowed(::GetDlgCtrlID(child))) shown.push_back(child);
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const RECT a = RectInParent(shown[i]), b = RectInParent(shown[j]);
      RECT common = {};
      if (!::IntersectRect(&common, &a, &b)) continue;
      // A group box frames the controls inside it.
      if (IsGroupBox(shown[i]) && Contains(a, b)) continue;
      if (IsGroupBox(shown[j]) && Contains(b, a)) continue;
      faults.push_back(m_name + ": " + Describe(shown[i]) + " overlaps " + Describe(shown[j]));
    }
  }
}

void CDialogLayoutCheck::CheckTextsFit(std::vector<std::string>& faults) const {
  for (HWND child : Children(m_window)) {
    if (Allowed(::GetDlgCtrlID(child))) continue;
    SIZE needed = {}, room = {};
    if (!MeasureCaption(child, &needed, &room)) continue;
    if (needed.cx <= room.cx && needed.cy <= room.cy) continue;
    char text[96];
    std::snprintf(text, sizeof(text), " needs %ldx%ld, has %ldx%ld", static_cast<long>(needed.cx),
                  static_cast<long>(needed.cy), static_cast<long>(room.cx), static_cast<long>(room.cy));
    faults.push_back(m_name + ": " + Describe(child) + text);
  }
}

std::vector<std::string> CDialogLayoutCheck::Run() const {
  std::vector<std::string> faults;
  CheckInsideClient(faults);
  CheckNoOverlap(faults);
  CheckTextsFit(faults);
  return faults;
}

std::vector<std::string> CheckEmbeddedSheet(HWND dialog, HWND sheet, const std::string& name,
                                            const std::vector<LayoutAllowance>& allowances) {
  std::vector<std::string> faults = CDialogLayoutCheck(dialog, name, 0, allowances).Run();
  HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
  HWND page = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (tab == nullptr || page == nullptr) {
    faults.push_back(name + ": the sheet has no tab control or no active page");
    return faults;
  }
  char title[128] = "";
  ::GetWindowTextA(page, title, sizeof(title));
  const std::string pageName = name + " page \"" + title + "\"";
  RECT display = {};
  ::GetClientRect(tab, &display);
  ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  ::MapWindowPoints(tab, sheet, reinterpret_cast<POINT*>(&display), 2);
  RECT sheetClient = {};
  ::GetClientRect(sheet, &sheetClient);
  const RECT pageRect = CDialogLayoutCheck::RectInParent(page);
  if (!Contains(display, pageRect) || !Contains(sheetClient, pageRect))
    faults.push_back(pageName + " " + RectText(pageRect) + " is not inside the tab's display area " +
                     RectText(display));
  for (const std::string& fault : CDialogLayoutCheck(page, pageName, 0, allowances).Run())
    faults.push_back(fault);
  return faults;
}

std::string JoinFaults(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}
