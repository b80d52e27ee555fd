/*
 * Draws a markup string into a bitmap off screen, copies that bitmap to the window, and keeps it
 * until the text or the client size marks it dirty. Render walks the text once: plain runs go to
 * DrawRun, and tags change either the counters held in members or the font and colours held in a
 * Walk. DrawRun passes each run to WordWrap, which breaks it into lines and moves m_lineY down.
 * Each link run stores its rectangle and target at the same index, so mouse moves can show the
 * hand and a click can find the target and follow it. Tooltip tools are numbered from 1 in each
 * walk, so ClearLinks can remove them by number.
 */
#include "controls/labels/HtmlStatic.h"

#include <cstdlib>
#include <cstring>

#include "controls/labels/NamedColour.h"
#include "system/Browser.h"

namespace {
// Entities and the Windows-1252 characters they stand for. In the text being
// drawn an entity becomes the byte 0x01 followed by its row's code (row + 2).
struct EntityRow {
  const char* text;
  char character;
};
// Row i is written as the mark followed by the byte i + 2, so the byte after a mark is never 0 and
// never the mark itself. For example, "&amp;" in row 0 becomes the mark followed by 2.
const EntityRow kEntities[] = {
    {"&amp;", '&'},       {"&bull;", '\x95'},   {"&cent;", '\xA2'},   {"&copy;", '\xA9'},
    {"&deg;", '\xB0'},    {"&euro;", '\x80'},   {"&frac12;", '\xBD'}, {"&frac14;", '\xBC'},
    {"&gt;", '>'},        {"&iquest;", '\xBF'}, {"&lt;", '<'},        {"&micro;", '\xB5'},
    {"&middot;", '\xB7'}, {"&nbsp;", ' '},      {"&para;", '\xB6'},   {"&plusmn;", '\xB1'},
    {"&pound;", '\xA3'},  {"&quot;", '"'},      {"&reg;", '\xAE'},    {"&sect;", '\xA7'},
    {"&sup1;", '\xB9'},   {"&sup2;", '\xB2'},   {"&times;", '\xD7'},  {"&trade;", '\x99'},
};
constexpr int kEntityCount = static_cast<int>(sizeof(kEntities) / sizeof(kEntities[0]));
static_assert(kEntityCount == 24, "24 entities");
constexpr char kEntityMark = '\x01';

char EntityChar(unsigned char code) {
  // Maps a code back to its row. A code outside 2..25, or a mark at the very end of a run (passed
  // in as 0), draws a blank.
  int row = static_cast<int>(code) - 2;
  return row >= 0 && row < kEntityCount ? kEntities[row].character : ' ';
}

void ReplaceEntities(std::string& text) {
  // Rows are replaced in table order, and each search resumes after the two bytes just inserted.
  // So "&amp;lt;" draws "&lt;": its '&' has already become a mark by the time the "&lt;" row is
  // searched.
  for (int i = 0; i < kEntityCount; ++i) {
    const std::string from = kEntities[i].text;
    const std::string to = {kEntityMark, static_cast<char>(i + 2)};
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
}

bool StartsWithNoCase(const char* text, const char* prefix) {
  // Compares only the prefix's length and ignores case, so "<b>" matches "<B>" and "<a href="
  // matches "<A HREF=".
  return _strnicmp(text, prefix, std::strlen(prefix)) == 0;
}

int TextWidth(HDC dc, const std::string& text) {
  SIZE size = {};
  // An empty run measures 0 wide without a call to GDI.
  if (!text.empty()) ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The label's own tooltip tools cover rectangles of the label itself.
void AddTipTool(CToolTipCtrl& tip, HWND owner, UINT id, const RECT& rc, const std::string& text) {
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  // TTF_SUBCLASS lets the tooltip watch the owner's mouse messages itself, so the label relays
  // nothing to it.
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = rc;
  ti.lpszText = const_cast<char*>(text.c_str());
  tip.AddTool(ti);
}
}  // namespace

// The state of one rendering walk.
struct CHtmlStatic::Walk {
  LOGFONTA font = {};
  LOGFONTA baseFont = {};
  // The colours in effect now, and the ones a </FONT> restores.
  COLORREF text = 0, back = 0;
  COLORREF defText = 0, defBack = 0;
  // Taken from WS_EX_TRANSPARENT: when set, there is no background fill and runs are drawn without
  // an opaque background.
  bool transparent = false;
  // Set by a FONT SIZE attribute, so that the closing </FONT> moves the line down.
  bool sizeChanged = false;
  // The address of the current link, stored with each link run.
  std::string target;
  RECT client = {};
  // The area left to draw into: the client minus the margins, with its top following m_lineY.
  RECT rc = {};
  // Where the next run starts on the current line; 0 after a break.
  int x = 0;
  // The last tooltip tool id used in this walk.
  int toolId = 0;
};

CHtmlStatic::CHtmlStatic()
    : m_back(::GetSysColor(COLOR_BTNFACE)), m_textColour(::GetSysColor(COLOR_WINDOWTEXT)) {
  // The hand shown over links. When it is null, OnMouseMove keeps the normal cursor.
  m_hand = ::LoadCursor(nullptr, IDC_HAND);
  ResetFormatting();
}

CHtmlStatic::~CHtmlStatic() {
  ResetFormatting();
  m_linkRects.clear();
  m_linkTargets.clear();
  m_appLinks.clear();
  // The bitmap is selected out before the DC and bitmap are freed, because GDI will not delete a
  // bitmap that is still selected into a DC.
  if (m_oldBitmap != nullptr && m_memDc.Get() != nullptr) ::SelectObject(m_memDc, m_oldBitmap);
  m_oldBitmap = nullptr;
  m_memDc.DeleteDC();
  m_memBitmap.DeleteObject();
}

bool CHtmlStatic::Subclass(HWND hwnd) {
  // On success, SS_NOTIFY is added so clicks come back as STN_CLICKED for OnChildNotify. Text set
  // before subclassing is then written into the window; the WM_SETTEXT this sends finds the same
  // text and keeps the link parameter.
  if (!SubclassWindow(hwnd)) return false;
  ::SetWindowLongA(hwnd, GWL_STYLE, ::GetWindowLongA(hwnd, GWL_STYLE) | SS_NOTIFY);
  // The tip window is made with the first link that needs a tip: most
  // labels never show one.
  if (!m_text.empty()) ::SetWindowTextA(hwnd, m_text.c_str());
  return true;
}

bool CHtmlStatic::EnsureTip() {
  // Creates the tooltip only once, and only after the label has a window.
  return m_tip.IsWindow() || (m_hWnd != nullptr && m_tip.Create(m_hWnd, 0));
}

void CHtmlStatic::ResetFormatting() {
  // Every tag counter, pending rule and link state returns to its start value, and m_dirty forces
  // a new rendering.
  m_underline = m_bold = m_italic = m_centre = m_strike = m_sub = m_sup = 0;
  m_pendingRules = 0;
  m_break = m_inLink = m_overLink = 0;
  m_ruleThickness = 2;
  m_savedCursor = nullptr;
  m_dirty = 1;
}

void CHtmlStatic::SetHtmlText(const char* text, LPARAM linkParam) {
  ResetFormatting();
  m_text = text != nullptr ? text : "";
  m_linkParam = linkParam;
  // Before subclassing, only the members are set; Subclass writes the text into the window later.
  if (m_hWnd == nullptr) return;
  // The window text carries the markup too, so that other programs (screen
  // readers, test drivers) can read what the label says.
  ::SetWindowTextA(m_hWnd, m_text.c_str());
  // The WM_SETTEXT sent just above finds m_text already equal to the new text, so it neither
  // resets the formatting nor clears linkParam.
  Invalidate(TRUE);
}

void CHtmlStatic::SetHtmlTextAndTip(const char* text, const char* tipText, int /*unused*/, LPARAM linkParam) {
  SetHtmlText(text, linkParam);
  // Tooltips are turned on by whether there is any text at all, not by whether tipText is empty.
  m_tipsOn = text != nullptr && text[0] != '\0';
  m_tipText = tipText != nullptr ? tipText : "";
}

COLORREF CHtmlStatic::SetBkColour(const char* colour) {
  return SetBkColour(CNamedColour(colour).Get());
}
COLORREF CHtmlStatic::SetBkColour(COLORREF colour) {
  COLORREF old = m_back;
  m_back = colour;
  return old;
}
COLORREF CHtmlStatic::SetTextColour(const char* colour) {
  return SetTextColour(CNamedColour(colour).Get());
}
COLORREF CHtmlStatic::SetTextColour(COLORREF colour) {
  COLORREF old = m_textColour;
  m_textColour = colour;
  return old;
}

void CHtmlStatic::ClearLinks() {
  if (m_tip.IsWindow()) {
    // The last walk added tools with ids 1, 2, and so on, so ids 1 up to the tool count cover
    // every one of them.
    int count = m_tip.GetToolCount();
    for (int id = 1; id <= count; ++id) {
      TOOLINFOA ti = {};
      ti.cbSize = sizeof(ti);
      ti.hwnd = m_hWnd;
      ti.uId = static_cast<UINT_PTR>(id);
      m_tip.DelTool(ti);
    }
  }
  m_linkRects.clear();
  m_linkTargets.clear();
}

void CHtmlStatic::Render(HDC target) {
  RECT client = {};
  GetClientRect(&client);
  // A resize that arrives without a WM_SIZE still forces a new rendering here.
  if (!::EqualRect(&client, &m_cachedRect)) {
    m_dirty = 1;
    m_cachedRect = client;
  }
  const int cx = client.right - client.left, cy = client.bottom - client.top;
  // When the image is clean and already built, it is copied out unchanged.
  if (!m_dirty && m_memDc.Get() != nullptr) {
    ::BitBlt(target, 0, 0, cx, cy, m_memDc, 0, 0, SRCCOPY);
    return;
  }
  if (m_oldBitmap != nullptr && m_memDc.Get() != nullptr) ::SelectObject(m_memDc, m_oldBitmap);
  m_oldBitmap = nullptr;
  m_memDc.DeleteDC();
  m_memBitmap.DeleteObject();
  // The bitmap is at least 1 by 1 so that an empty client still gets something to draw into. If
  // either creation fails, nothing is drawn and the label stays dirty.
  if (!m_memDc.CreateCompatibleDC(target) ||
      !m_memBitmap.CreateCompatibleBitmap(target, cx > 0 ? cx : 1, cy > 0 ? cy : 1))
    return;
  // The bitmap is selected in and filled with what the target already shows, so a transparent
  // label draws its text over the parent's pixels.
  m_oldBitmap = ::SelectObject(m_memDc, m_memBitmap);
  ::BitBlt(m_memDc, 0, 0, cx, cy, target, 0, 0, SRCCOPY);
  m_dirty = 0;
  // The link rectangles and tooltip tools are rebuilt by this walk.
  ClearLinks();

  std::string text = m_text;
  // Entities become two-byte codes before the walk, so an escaped bracket never starts a tag:
  // "&lt;B&gt;" draws "<B>" as text instead of turning bold.
  ReplaceEntities(text);

  Walk w;
  w.text = w.defText = m_textColour;
  w.back = w.defBack = m_back;
  w.transparent = (::GetWindowLongA(m_hWnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
  HDC dc = m_memDc;
  if (!w.transparent) {
    CBrush brush;
    brush.CreateSolidBrush(m_back);
    ::FillRect(dc, &client, brush);
  }
  w.client = client;
  w.rc = client;
  // The margins narrow the drawing area, but rules still span the whole client.
  w.rc.left += m_leftMargin;
  w.rc.right -= m_rightMargin;
  m_lineY = w.rc.top;
  w.x = 0;

  if (m_useOwnFont) {
    w.font = m_ownFont;
  } else {
    // The font is chosen in order: the font set on the window, then the one in the target DC, then
    // the stock system font.
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (font == nullptr) font = static_cast<HFONT>(::GetCurrentObject(target, OBJ_FONT));
    if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
    ::GetObjectA(font, sizeof(w.font), &w.font);
  }
  // Weight and styles come from the tag counters as they stand when the walk begins.
  w.font.lfWeight = m_bold ? FW_BOLD : FW_NORMAL;
  w.font.lfItalic = m_italic != 0;
  w.font.lfUnderline = m_underline != 0;
  w.font.lfStrikeOut = m_strike != 0;
  w.baseFont = w.font;
  // Kept so the DC's font can be put back after the walk.
  HGDIOBJ oldFont = ::GetCurrentObject(dc, OBJ_FONT);

  size_t pos = 0;
  const size_t n = text.size();
  while (pos < n) {
    const char* p = text.c_str() + pos;
    // Plain text up to the next '<', or to the end, forms one run.
    if (*p != '<') {
      size_t next = text.find('<', pos);
      if (next == std::string::npos) next = n;
      DrawRun(w, dc, text.substr(pos, next - pos), false);
      pos = next;
      continue;
    }
    struct Simple {
      const char* tag;
      int* counter;
      int delta;
    };
    // Each simple tag raises or lowers a counter, so tags nest: in "<B><B>x</B>y", the y is still
    // bold.
    const Simple simple[] = {
        {"<B>", &m_bold, 1},          {"</B>", &m_bold, -1},        {"<I>", &m_italic, 1},
        {"</I>", &m_italic, -1},      {"<U>", &m_underline, 1},     {"</U>", &m_underline, -1},
        {"<STRIKE>", &m_strike, 1},   {"</STRIKE>", &m_strike, -1}, {"<CENTER>", &m_centre, 1},
        {"</CENTER>", &m_centre, -1}, {"<SUB>", &m_sub, 1},         {"</SUB>", &m_sub, -1},
        {"<SUP>", &m_sup, 1},         {"</SUP>", &m_sup, -1},
    };
    bool matched = false;
    for (const Simple& s : simple) {
      if (StartsWithNoCase(p, s.tag)) {
        *s.counter += s.delta;
        // Clamped at 0, so a stray closing tag cannot cancel the next opening one: "</B><B>"
        // leaves the counter at 1.
        if (*s.counter < 0) *s.counter = 0;
        pos += std::strlen(s.tag);
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (StartsWithNoCase(p, "<BIG>") || StartsWithNoCase(p, "</SMALL>")) {
      // A negative lfHeight is a character height, so growing means one step more negative: -12
      // becomes -13. A positive cell height grows by 1.
      w.font.lfHeight += w.font.lfHeight <= 0 ? -1 : 1;
      pos = text.find('>', pos) + 1;
      continue;
    }
    if (StartsWithNoCase(p, "</BIG>") || StartsWithNoCase(p, "<SMALL>")) {
      // The reverse step: -13 goes back to -12, and a positive height shrinks by 1.
      w.font.lfHeight += w.font.lfHeight > 0 ? -1 : 1;
      pos = text.find('>', pos) + 1;
      continue;
    }
    if (StartsWithNoCase(p, "</FONT>")) {
      // Restores the colours and the font the walk began with, which also undoes any BIG, SMALL or
      // CODE steps taken since.
      w.text = w.defText;
      w.back = w.defBack;
      w.font = w.baseFont;
      // If a SIZE attribute changed the height, m_lineY moves down by the restored font's descent
      // and the area's top follows it.
      if (w.sizeChanged) {
        TEXTMETRICA tm = {};
        CFont font;
        font.CreateFontIndirect(w.font);
        HGDIOBJ old = ::SelectObject(dc, font);
        ::GetTextMetricsA(dc, &tm);
        ::SelectObject(dc, old);
        m_lineY += tm.tmDescent;
        w.rc.top = m_lineY;
        w.sizeChanged = false;
      }
      pos += 7;
      continue;
    }
    if (StartsWithNoCase(p, "<CODE>")) {
      // Only the face changes; the size and styles stay as they are.
      lstrcpynA(w.font.lfFaceName, "Courier New", LF_FACESIZE);
      pos += 6;
      continue;
    }
    if (StartsWithNoCase(p, "</CODE>")) {
      // Restores the whole base font, so FONT or BIG changes made inside CODE are dropped too.
      w.font = w.baseFont;
      pos += 7;
      continue;
    }
    if (StartsWithNoCase(p, "</A>")) {
      // Only ends the link; the target stays in the Walk until the next <A HREF=.
      m_inLink = 0;
      pos += 4;
      continue;
    }
    if (StartsWithNoCase(p, "<BR>")) {
      pos += 4;
      // A break is drawn as a line-feed run, which ends the line in WordWrap.
      DrawRun(w, dc, "\r\n", true);
      continue;
    }
    // The tags with attributes; one without its closing '>' ends the walk,
    // and what is left is drawn as it stands.
    const bool isFont = StartsWithNoCase(p, "<FONT");
    const bool isRule = !isFont && StartsWithNoCase(p, "<HR");
    const bool isLink = !isFont && !isRule && StartsWithNoCase(p, "<A HREF=");
    if (isFont || isRule || isLink) {
      size_t close = text.find('>', pos);
      if (close == std::string::npos) {
        DrawRun(w, dc, text.substr(pos), false);
        break;
      }
      if (isLink) {
        // pos + 8 is the first character after "<A HREF=".
        size_t at = pos + 8;
        std::string target;
        // The target is quoted with double quotes; single quotes (as the
        // About box writes its address) are taken the same way, so that the
        // quotes never become part of the address.
        if (at < close && (text[at] == '"' || text[at] == '\'')) {
          // The closing quote is the same character as the opening one.
          size_t endQuote = text.find(text[at], at + 1);
          if (endQuote != std::string::npos) {
            target = text.substr(at + 1, endQuote - at - 1);
            // '>' is searched for again after the closing quote, so <A HREF="a>b">x links to a>b.
            close = text.find('>', endQuote);
            if (close == std::string::npos) {
              DrawRun(w, dc, text.substr(pos), false);
              break;
            }
          } else {
            // With no closing quote, everything after the opening quote up to the first '>' is the
            // target.
            target = text.substr(at + 1, close - at - 1);
          }
        } else {
          // An unquoted target runs up to the first '>'.
          target = text.substr(at, close - at);
        }
        w.target = target;
        m_inLink = 1;
        pos = close + 1;
        continue;
      }
      if (isRule) {
        // Takes the text after "<HR". Only an exact "SIZE=" or "size=" sets the thickness, which
        // then holds for later rules until the formatting is reset.
        std::string attrs = text.substr(pos + 3, close - pos - 3);
        size_t size = attrs.find("SIZE=");
        if (size == std::string::npos) size = attrs.find("size=");
        if (size != std::string::npos) m_ruleThickness = std::atoi(attrs.c_str() + size + 5);
        // The rule itself is drawn by DrawRun, under the line-feed run that follows;
        // m_pendingRules counts the rules waiting for it.
        ++m_pendingRules;
        pos = close + 1;
        DrawRun(w, dc, "\r\n", true);
        continue;
      }
      // FONT: name="value" pairs separated by blanks.
      size_t at = pos + 5;
      while (at < close) {
        while (at < close && text[at] == ' ') ++at;
        size_t eq = text.find('=', at);
        if (eq == std::string::npos || eq >= close) break;
        std::string name = text.substr(at, eq - at);
        // A value must be in double quotes. The first name without one ends the attribute parsing,
        // but the tag is still skipped up to close.
        if (eq + 1 >= n || text[eq + 1] != '"') break;
        size_t endQuote = text.find('"', eq + 2);
        if (endQuote == std::string::npos) break;
        std::string value = text.substr(eq + 2, endQuote - eq - 2);
        if (lstrcmpiA(name.c_str(), "COLOR") == 0) {
          w.text = CNamedColour(value.c_str()).Get();
        } else if (lstrcmpiA(name.c_str(), "BGCOLOR") == 0) {
          w.back = CNamedColour(value.c_str()).Get();
        } else if (lstrcmpiA(name.c_str(), "FACE") == 0) {
          // At most 31 characters plus the terminator, which is the size of lfFaceName.
          lstrcpynA(w.font.lfFaceName, value.c_str(), 32);
        } else if (lstrcmpiA(name.c_str(), "SIZE") == 0) {
          // SIZE grows the font by its number: -12 with SIZE="2" becomes -14.
          w.font.lfHeight -= std::atoi(value.c_str());
          w.sizeChanged = true;
        }
        at = endQuote + 1;
        // A '>' inside a quoted value does not end the tag: close is searched for again after the
        // closing quote. In <FONT FACE="a>b" SIZE="1">, the first '>' lies inside the quotes, so
        // close moves to the real end.
        if (endQuote > close) close = text.find('>', endQuote);
        if (close == std::string::npos) break;
      }
      // Without a closing '>', the walk ends here and the rest of the text is not drawn.
      if (close == std::string::npos) break;
      pos = close + 1;
      continue;
    }
    // A '<' that starts no known tag is drawn as it is.
    DrawRun(w, dc, "<", false);
    ++pos;
  }

  ::SelectObject(dc, oldFont);
  ::BitBlt(target, 0, 0, cx, cy, m_memDc, 0, 0, SRCCOPY);
}

void CHtmlStatic::DrawRun(Walk& w, HDC dc, const std::string& run, bool isBreak) {
  // m_break tells the end of this call that the line ended, so the next run starts at x 0.
  m_break = isBreak ? 1 : 0;
  LOGFONTA lf = w.font;
  lf.lfWeight = m_bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = m_italic != 0;
  lf.lfUnderline = m_underline != 0;
  lf.lfStrikeOut = m_strike != 0;
  CFont font;
  // A fresh font is made for each run from the walk's font and the current tag counters.
  font.CreateFontIndirect(lf);
  CSelectObject selectFont(dc, font);
  ::SetTextColor(dc, w.text);
  // Transparent labels draw runs without filling behind them; others use the current background
  // colour.
  if (w.transparent)
    ::SetBkMode(dc, TRANSPARENT);
  else
    ::SetBkColor(dc, w.back);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  // Subscript moves the run half an ascent down and superscript half an ascent up; when both are
  // open, superscript wins. The shift is undone after the run, so the line itself stays put.
  const int half = tm.tmAscent / 2;
  int shift = 0;
  if (m_sub > 0) shift = half;
  if (m_sup > 0) shift = -half;
  w.rc.top += shift;
  w.rc.bottom += shift;
  m_lineY += shift;
  const int savedLeft = w.rc.left;
  const int runWidth = TextWidth(dc, run);
  // Centring places the run in the middle of the drawing width; the left edge is put back after
  // the run.
  if (m_centre > 0) w.rc.left = (w.rc.right - w.rc.left - runWidth) / 2;
  const int endX = WordWrap(w, dc, run, w.rc, w.x);
  w.rc.left = savedLeft;
  w.x = m_break ? 0 : endX;
  w.rc.top -= shift;
  w.rc.bottom -= shift;
  m_lineY -= shift;

  if (m_inLink && !isBreak) {
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, run.c_str(), static_cast<int>(run.size()), &size);
    // The link covers the run's measured width, ending where the run's text ended, on the row
    // where the run ended.
    RECT link = {endX - size.cx, w.rc.top, endX, w.rc.top + size.cy};
    m_linkRects.push_back(link);
    m_linkTargets.push_back(w.target);
    // Tools get ids 1, 2, and so on in drawing order, matching what ClearLinks removes. With tip
    // text, every link shows that text; without it, each link shows its own address, except APP:
    // links, which get no tool.
    if (m_tipsOn && EnsureTip()) {
      if (!m_tipText.empty()) {
        AddTipTool(m_tip, m_hWnd, static_cast<UINT>(++w.toolId), link, m_tipText);
      } else if (!StartsWithNoCase(w.target.c_str(), "APP:") &&
                 !StartsWithNoCase(w.target.c_str(), "\"APP:")) {
        AddTipTool(m_tip, m_hWnd, static_cast<UINT>(++w.toolId), link, w.target);
      }
      m_tip.SetMaxTipWidth(350);
    }
  }
  // Rules queued by <HR> are drawn here after the break run. Each is m_ruleThickness one-pixel
  // lines across the whole client in the text colour, and the next text starts below it at x 0.
  while (m_pendingRules > 0) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, w.text);
    CSelectObject selectPen(dc, pen);
    for (int i = 0; i < m_ruleThickness; ++i) {
      ::MoveToEx(dc, w.client.left, w.rc.top + i, nullptr);
      ::LineTo(dc, w.client.right, w.rc.top + i);
    }
    w.rc.top += m_ruleThickness;
    m_lineY += m_ruleThickness;
    w.x = 0;
    --m_pendingRules;
  }
}

int CHtmlStatic::WordWrap(Walk& /*w*/, HDC dc, const std::string& run, RECT& rc, int x) {
  SIZE probe = {};
  ::GetTextExtentPoint32A(dc, "abcdefgABCDEFG", 14, &probe);
  const int lineHeight = probe.cy > 0 ? probe.cy : 1;
  // SS_RIGHT labels are drawn on a single line.
  const bool rightAligned = (::GetWindowLongA(m_hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT;
  int endX = rc.left + x;
  std::string line;
  size_t i = 0;
  const size_t n = run.size();
  for (;;) {
    // Blanks are kept inside a line but dropped at the start of a new one, when x is 0 and nothing
    // has been gathered yet.
    while (i < n && run[i] == ' ') {
      if (x != 0 || !line.empty()) line += ' ';
      ++i;
    }
    const size_t wordStart = i;
    std::string word;
    bool lineFeed = false;
    // A word runs up to and including its next blank. A line feed ends it with a blank and also
    // ends the line, and a mark with its code adds the entity's character.
    while (i < n) {
      char c = run[i++];
      if (c == '\r') continue;
      if (c == '\n') {
        word += ' ';
        lineFeed = true;
        break;
      }
      if (c == kEntityMark) {
        word += EntityChar(i < n ? static_cast<unsigned char>(run[i++]) : 0);
        continue;
      }
      word += c;
      if (c == ' ') break;
    }
    bool full = false;
    if (!word.empty()) {
      // A right-aligned label is one line: it never wraps but ends in an
      // ellipsis, so everything joins the line.
      if (rightAligned || TextWidth(dc, line + word) < rc.right - x - 2) {
        line += word;
      } else if (line.empty()) {
        line = word;
        if (x > 0) {
          m_lineY += lineHeight;
          x = 0;
        }
      } else {
        // The line is full, so the word is read again at the start of the next line.
        full = true;
        i = wordStart;
        lineFeed = false;
      }
    }
    const bool atEnd = i >= n;
    if (full || lineFeed || atEnd) {
      // A run with nothing left to draw ends here.
      if (line.empty()) break;
      if (rightAligned) {
        RECT whole = rc;
        ::DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &whole,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      } else {
        // A line that would not fit wholly above the bottom is skipped rather than drawn clipped.
        if (m_lineY <= rc.bottom - lineHeight)
          ::TextOutA(dc, rc.left + x, m_lineY, line.c_str(), static_cast<int>(line.size()));
        // The last line of a run without a line feed stays open, so the next run continues on it.
        if (!atEnd || lineFeed) m_lineY += lineHeight;
      }
      // The right end of the line just drawn; it is returned so the next run and any link
      // rectangle can start from it.
      endX = rc.left + x + TextWidth(dc, line);
      line.clear();
      x = 0;
    }
    // Stops when the run is used up or the area is full.
    if (atEnd || m_lineY >= rc.bottom) break;
  }
  // rc.top follows m_lineY, or jumps to the bottom when not another whole line fits.
  rc.top = m_lineY > rc.bottom - lineHeight ? rc.bottom : m_lineY;
  return endX;
}

void CHtmlStatic::OnMouseMove(POINT pt) {
  if (m_linkRects.empty() || !IsWindowVisible()) return;
  bool over = false;
  for (const RECT& rc : m_linkRects) {
    if (::PtInRect(&rc, pt)) {
      over = true;
      break;
    }
  }
  if (over && m_hand != nullptr) {
    HCURSOR previous = ::SetCursor(m_hand);
    // The cursor shown before the first switch to the hand is kept, so leaving the link puts that
    // one back.
    if (m_savedCursor == nullptr) m_savedCursor = previous;
    m_overLink = 1;
  } else {
    if (m_savedCursor != nullptr) ::SetCursor(m_savedCursor);
    m_savedCursor = nullptr;
    m_overLink = 0;
  }
}

void CHtmlStatic::FollowLink(const std::string& target, int showCommand) {
  const char* t = target.c_str();
  if (StartsWithNoCase(t, "APP:") || StartsWithNoCase(t, "\"APP:")) {
    // The name is whatever follows the first ':', with one quote stripped at each end: for the
    // target APP:"Help" the name is Help.
    std::string name = target.substr(target.find(':') + 1);
    if (!name.empty() && name.front() == '"') name.erase(0, 1);
    if (!name.empty() && name.back() == '"') name.pop_back();
    // The first entry with that name (in any case) whose window still exists gets the message. If
    // none matches, nothing happens.
    for (const AppLinkEntry& entry : m_appLinks) {
      if (entry.name != nullptr && lstrcmpiA(entry.name, name.c_str()) == 0 && ::IsWindow(entry.window)) {
        ::SendMessageA(entry.window, entry.message, entry.wParam, m_linkParam);
        break;
      }
    }
    return;
  }
  // Only web addresses are followed: a file, a program or another scheme in
  // a label's text could otherwise start something the user never chose.
  if (!StartsWithNoCase(t, "http://") && !StartsWithNoCase(t, "https://")) return;
  OpenInBrowser(t, showCommand, m_browser, 0, m_ownBrowser);
  HWND parent = ::GetParent(m_hWnd);
  // The parent hears only about web links.
  if (parent != nullptr) ::SendMessageA(parent, WM_HTML_LINK_FOLLOWED, reinterpret_cast<WPARAM>(this), 0);
}

bool CHtmlStatic::OnChildNotify(UINT msg, WPARAM wp, LPARAM /*lp*/, LRESULT* result) {
  // Clicks arrive as STN_CLICKED because Subclass added SS_NOTIFY.
  if (msg != WM_COMMAND || HIWORD(wp) != STN_CLICKED) return false;
  POINT pt = {};
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  // The cursor's present position is tested against the links of the last rendering, and the first
  // rectangle that holds it wins.
  for (size_t i = 0; i < m_linkRects.size(); ++i) {
    if (::PtInRect(&m_linkRects[i], pt)) {
      std::string target = m_linkTargets[i];
      FollowLink(target, SW_SHOW);
      break;
    }
  }
  *result = 0;
  // Every click notice is reported as handled with result 0, whether or not it hit a link.
  return true;
}

LRESULT CHtmlStatic::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Render(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: Render(reinterpret_cast<HDC>(wp)); return 0;
    // Render paints every pixel of the client, either from the bitmap or over the copied
    // background, so erasing is left out.
    case WM_ERASEBKGND: return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(PointFromLParam(lp)); break;
    case WM_SETCURSOR:
      // Over a link the default handling is skipped, so the class cursor does not replace the hand
      // that OnMouseMove set.
      if (m_overLink) return FALSE;
      break;
    // A new size rebuilds the bitmap at the next paint.
    case WM_SIZE: m_dirty = 1; break;
    case WM_SETTEXT: {
      // A text set from outside (a progress line written with
      // SetWindowText) becomes the label's text.
      const LRESULT r = CWnd::WindowProc(msg, wp, lp);
      const char* text = reinterpret_cast<const char*>(lp);
      if (text == nullptr) text = "";
      // Text equal to the current text, as sent by SetHtmlText and Subclass, keeps the formatting
      // state and the link parameter; any other text resets both.
      if (m_text != text) {
        ResetFormatting();
        m_text = text;
        m_linkParam = 0;
        Invalidate(TRUE);
      }
      return r;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
