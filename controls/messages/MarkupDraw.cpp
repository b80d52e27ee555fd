/*
 * Lays out and draws the small markup one word at a time. GetNextMarkupToken splits the text into
 * words and tags and tracks whether a space is pending. DrawMarkupText turns tags into style bits,
 * line moves and colour pushes, picks a font per style combination and wraps words at spaces.
 * Words of one line, style and colour are gathered into runs, and each run is drawn with one call.
 * The colour stack is process-wide and is reset at the start of each DrawMarkupText.
 */
#include "controls/messages/MarkupDraw.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/GdiObjects.h"
#include "settings/TextCodecs.h"

const MarkupTag MarkupTagTable[10] = {
    {"b", kMarkupBold, false, false},          {"br", kMarkupBreak, false, true},
    {"em", kMarkupItalic, false, false},       {"font", kMarkupFont, true, false},
    {"i", kMarkupItalic, false, false},        {"p", kMarkupParagraph, false, true},
    {"strong", kMarkupBold, false, false},     {"sub", kMarkupSubscript, false, false},
    {"sup", kMarkupSuperscript, false, false}, {"u", kMarkupUnderline, false, false},
};

namespace {
// Saved colours: a push beyond eight sets the new colour without saving the one it replaces.
constexpr int kColorDepth = 8;
COLORREF g_colors[kColorDepth];
int g_colorDepth = 0;

enum : int { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleSuper = 8, kStyleSub = 16 };

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Length of the character at p (two for a lead byte with its trail byte).
int CharLength(const char* p, int remaining) {
  return (remaining >= 2 && ::IsDBCSLeadByte(static_cast<BYTE>(*p))) ? 2 : 1;
}

// Compares n bytes, folding only ASCII A to Z, so "&LT;" matches "&lt;".
bool SameNoCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A word as it is drawn: &lt; &gt; &amp; become the characters.
std::string DecodeWord(const char* p, int n) {
  std::string out;
  out.reserve(n);
  for (int i = 0; i < n;) {
    // A&amp;B becomes A&B, while any other entity such as &quot; stays as typed.
    if (p[i] == '&') {
      if (n - i >= 4 && SameNoCase(p + i, "&lt;", 4)) {
        out += '<';
        i += 4;
        continue;
      }
      if (n - i >= 4 && SameNoCase(p + i, "&gt;", 4)) {
        out += '>';
        i += 4;
        continue;
      }
      if (n - i >= 5 && SameNoCase(p + i, "&amp;", 5)) {
        out += '&';
        i += 5;
        continue;
      }
    }
    out += p[i++];
  }
  return out;
}

int TextWidth(HDC dc, const char* text, int n) {
  SIZE sz = {};
  ::GetTextExtentPoint32A(dc, text, n, &sz);
  return sz.cx;
}
}  // namespace

int GetNextMarkupToken(const char** text, int* remaining, int* tokenLength, int* pendingSpace) {
  const char* p = *text;
  int left = *remaining;
  bool skipped = false;
  // Stops at a terminating zero even when remaining counts further.
  while (left > 0 && *p != 0 && IsSpace(*p)) {
    const int n = CharLength(p, left);
    p += n;
    left -= n;
    skipped = true;
  }
  if (skipped) *pendingSpace = 1;
  *text = p;
  *remaining = left;
  *tokenLength = 0;
  if (left <= 0 || *p == 0) return -1;

  if (*p != '<') {
    // A word runs to whitespace, a "<" or the end, stepping a whole character at a time so a trail
    // byte is never tested on its own.
    int n = 0;
    while (n < left && p[n] != 0 && !IsSpace(p[n]) && p[n] != '<') n += CharLength(p + n, left - n);
    *tokenLength = n > left ? left : n;
    return kMarkupWord;
  }
  // For "</b>", closing is true and the name starts at index 2.
  const bool closing = left > 1 && p[1] == '/';
  const int nameStart = closing ? 2 : 1;
  int nameEnd = nameStart;
  while (nameEnd < left && p[nameEnd] != 0 && !IsSpace(p[nameEnd]) && p[nameEnd] != '<' && p[nameEnd] != '>')
    ++nameEnd;
  const MarkupTag* row = nullptr;
  // Searching backwards tries "br" (row 1) before its prefix "b" (row 0). A row matches as a
  // prefix of the name, so whether the name really ends is judged separately through atBracket.
  for (int i = 9; i >= 0; --i) {
    const int rowLength = static_cast<int>(std::strlen(MarkupTagTable[i].name));
    if (nameStart + rowLength <= left && SameNoCase(p + nameStart, MarkupTagTable[i].name, rowLength)) {
      row = &MarkupTagTable[i];
      break;
    }
  }
  const bool atBracket = nameEnd < left && p[nameEnd] == '>';
  int end = nameEnd;
  int id = 0;
  // A tag without attributes, or any closing tag, counts only when ">" directly follows the name;
  // otherwise id stays 0 and "<name" is returned as a word.
  if (row != nullptr && (!row->takesAttributes || closing)) {
    if (atBracket) {
      id = row->id;
      end = nameEnd + 1;
    }
  } else if (row != nullptr) {
    // An opening tag with attributes runs on to the next "<" or ">".
    while (end < left && p[end] != 0 && p[end] != '<' && p[end] != '>') ++end;
    if (end < left && p[end] == '>') ++end;
    id = row->id;
  } else if (closing && atBracket) {
    end = nameEnd + 1;  // an unknown closing tag: dropped whole
  }
  // "</b>" gives 1 | 0x100; an unknown "</x>" gives 0x100 alone, which matches no case in the
  // drawing switch.
  if (closing && (id != 0 || (row == nullptr && atBracket))) id |= kMarkupClosing;
  // After a known tag, the whitespace that follows is swallowed into the token when a space is
  // pending. A line-ending tag also clears the pending space, so the next line starts without one.
  if (id != 0 && (id & 0xFF) != 0) {
    const bool endsLine = row != nullptr && row->endsLine;
    if (endsLine) *pendingSpace = 0;
    if (endsLine || skipped || *pendingSpace)
      while (end < left && p[end] != 0 && IsSpace(p[end])) ++end;
  }
  *tokenLength = end;
  return id;
}

COLORREF ParseHexColor(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  // A leading quote and "#" are skipped. "#FF8000" reads 15,15,8,0,0,0 and gives RGB(255,128,0); a
  // short "#F00" gives RGB(240,0,0), since missing digits count 0.
  if (*p == '\'' || *p == '"') ++p;
  if (*p == '#') ++p;
  int v[6] = {};
  for (int i = 0; i < 6 && *p != 0; ++i, ++p) v[i] = std::max(0, HexDigitValue(*p));
  return RGB(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

void PushTextColor(HDC dc, COLORREF color) {
  if (g_colorDepth < kColorDepth) g_colors[g_colorDepth++] = ::GetTextColor(dc);
  ::SetTextColor(dc, color);
}

// On an empty stack the bottom slot is set again: the colour saved by the first push, or black if
// nothing was ever pushed.
int PopTextColor(HDC dc) {
  if (g_colorDepth > 0) {
    ::SetTextColor(dc, g_colors[--g_colorDepth]);
    return 1;
  }
  ::SetTextColor(dc, g_colors[0]);
  return 0;
}

void ResetTextColorStack() {
  g_colorDepth = 0;
}

HFONT CreateVariantFont(HDC dc, HFONT base, int style) {
  ::SelectObject(dc, ::GetStockObject(SYSTEM_FONT));
  LOGFONTA lf = {};
  if (base == nullptr || ::GetObjectA(base, sizeof(lf), &lf) == 0) return nullptr;
  lf.lfWeight = (style & kStyleBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & kStyleItalic) ? 1 : 0;
  lf.lfUnderline = (style & kStyleUnderline) ? 1 : 0;
  // Both script styles shrink the height to seven tenths, truncating: -11 becomes -7.
  if (style & (kStyleSuper | kStyleSub)) lf.lfHeight = lf.lfHeight * 7 / 10;
  return ::CreateFontIndirectA(&lf);
}

int DrawMarkupText(HDC dc, const char* text, int length, RECT* rc, UINT format) {
  if (dc == nullptr || text == nullptr) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  int left = 0, top = 0, width = 0;
  if (rc != nullptr) {
    left = rc->left;
    top = rc->top;
    width = rc->right - rc->left;
  } else {
    POINT cp = {};
    ::GetCurrentPositionEx(dc, &cp);
    left = cp.x;
    top = cp.y;
    // Without a rectangle, the available width runs from the current position to the device's
    // horizontal resolution.
    width = ::GetDeviceCaps(dc, HORZRES) - left;
  }
  if (width < 0) width = 0;
  // Of the format, only DT_CALCRECT, DT_SINGLELINE and DT_WORDBREAK are read below.
  format &= ~static_cast<UINT>(DT_CENTER | DT_RIGHT | DT_TABSTOP);
  format |= DT_NOPREFIX;
  const int saved = ::SaveDC(dc);
  // The runs are placed by their top-left corner.
  ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  HFONT baseFont = static_cast<HFONT>(::GetCurrentObject(dc, OBJ_FONT));
  SIZE lineSize = {};
  ::GetTextExtentPoint32A(dc, "\xC5y", 2, &lineSize);
  // Measured once with the font selected on entry, so every line has the same height whatever
  // styles it holds.
  const int lineHeight = lineSize.cy;

  // Indexed by the style bits, 0 to 31; index 0 stays empty because style 0 uses the entry font.
  CFont fonts[32];  // made on first use for each style, deleted at the end
  int x = 0, y = 0, widest = 0, pending = 0, style = 0, fontStyle = -1, spaceWidth = 0;
  bool first = true;
  // Words of one style and colour on one line are drawn together, as one
  // string: the font then spaces them as it spaces any line of text. Drawn
  // one by one, each at its measured place, a word whose first letter
  // reaches left of its start ate most of the space before it ("Ship's
  // wheelclock").
  struct Run {
    std::string text;
    int from = 0, line = 0, style = 0, end = 0;
  } run;
  const bool drawing = !(format & DT_CALCRECT);
  auto flush = [&] {
    if (run.text.empty()) return;
    if (drawing) {
      RECT box = {left, top + run.line, left + width, top + run.line + lineHeight};
      int baseline = box.top;
      if (run.style & kStyleSub) {
        // A subscript sits on the line's bottom.
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(dc, &metrics);
        // GetTextMetricsA reads the smaller script font, which is still selected because every
        // font change flushes first.
        baseline = box.bottom - metrics.tmHeight;
      }
      ::ExtTextOutA(dc, run.from, baseline, ETO_CLIPPED, &box, run.text.data(),
                    static_cast<UINT>(run.text.size()), nullptr);
    }
    run.text.clear();
  };
  ResetTextColorStack();
  const char* p = text;
  int remaining = length;
  int tokenLength = 0;
  int id;
  while ((id = GetNextMarkupToken(&p, &remaining, &tokenLength, &pending)) != -1) {
    const char* token = p;
    p += tokenLength;
    remaining -= tokenLength;
    const bool closing = (id & kMarkupClosing) != 0;
    const bool wasFirst = first;
    first = false;
    // Styles are bits, not counts: one closing tag ends the style however many opening tags came
    // before.
    auto setBit = [&](int bit) { style = closing ? (style & ~bit) : (style | bit); };
    switch (id & 0xFF) {
      case kMarkupBold: setBit(kStyleBold); continue;
      case kMarkupItalic: setBit(kStyleItalic); continue;
      case kMarkupUnderline: setBit(kStyleUnderline); continue;
      case kMarkupSuperscript: setBit(kStyleSuper); continue;
      case kMarkupSubscript: setBit(kStyleSub); continue;
      case kMarkupBreak:
        if (!closing && !(format & DT_SINGLELINE)) {
          y += lineHeight;
          x = 0;
        }
        continue;
      case kMarkupParagraph:
        if (!closing && !(format & DT_SINGLELINE)) {
          // A paragraph adds one and a half lines, or nothing when it is the very first token:
          // with a 13-pixel line, y grows by 19.
          if (!wasFirst) y += lineHeight * 3 / 2;
          x = 0;
        }
        continue;
      case kMarkupFont:
        // The words so far keep the colour they were written in.
        flush();
        if (closing) {
          PopTextColor(dc);
        } else if (tokenLength > 12 && SameNoCase(token + 6, "color=", 6)) {
          // The value is read from a bounded copy: the text need not end at
          // the token.
          char value[16] = {};
          int n = 0;
          for (int i = 12; i < tokenLength && token[i] != '>' && n < 15; ++i) value[n++] = token[i];
          PushTextColor(dc, ParseHexColor(value));
        }
        continue;
      default: break;
    }
    if (closing) continue;  // an unknown closing tag disappears

    if (style != fontStyle) {
      // The pending run is drawn before the font changes, since ExtTextOutA uses the DC's current
      // font.
      flush();
      if (style == 0) {
        ::SelectObject(dc, baseFont);
      } else {
        // When no font can be made for the style, the entry font is used.
        if (fonts[style].IsNull()) fonts[style].Attach(CreateVariantFont(dc, baseFont, style));
        ::SelectObject(dc, fonts[style].IsNull() ? baseFont : fonts[style].Get());
      }
      fontStyle = style;
      spaceWidth = TextWidth(dc, " ", 1);
    }
    const std::string word = DecodeWord(token, tokenLength);
    const int wordWidth = TextWidth(dc, word.data(), static_cast<int>(word.size()));
    // A word wider than the layout widens it, and later lines wrap at the new width: width 100 and
    // a 140-pixel word make it 140.
    if (wordWidth > width) width = wordWidth;
    const int before = x;
    if (pending) x += spaceWidth;
    // Wrapping happens only at a space. With width 100, x 80, a 4-pixel space and a 30-pixel word,
    // 114 passes 100, so the word starts a new line at x 0 and the space is dropped. A word glued
    // to a tag never wraps, and without DT_WORDBREAK the width grows instead.
    if (x + wordWidth > width && pending) {
      if (format & DT_WORDBREAK) {
        y += lineHeight;
        x = 0;
      } else {
        width = x + wordWidth;
      }
    }
    if (drawing) {
      // The word joins the run when it follows it on the same line.
      const bool joins = !run.text.empty() && run.line == y && run.end == before && x != 0;
      if (!joins) {
        flush();
        run.from = left + x;
        run.line = y;
        run.style = style;
        // The x >= spaceWidth test keeps a word at the start of a line from reaching left of it.
        if ((style & kStyleUnderline) && pending && x >= spaceWidth) {
          // An underlined word after a space underlines that space too.
          run.text.assign(1, ' ');
          run.from -= spaceWidth;
        }
      } else if (pending) {
        run.text += ' ';
      }
      run.text += word;
      run.end = x + wordWidth;
    }
    x += wordWidth;
    if (x > widest) widest = x;
    pending = 0;
  }
  flush();
  ::RestoreDC(dc, saved);
  // fonts[] are deleted here, after the DC let go of them.
  if ((format & DT_CALCRECT) && rc != nullptr) {
    rc->right = rc->left + widest;
    // With a non-negative top, two lines of 13 pixels (y 13) give a bottom 26 below it.
    rc->bottom = rc->top >= 0 ? rc->top + y + lineHeight : rc->top - y - lineHeight;
  }
  return y;
}
