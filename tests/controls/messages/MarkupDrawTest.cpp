// The markup tokenizer and renderer of the message list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MarkupText.h"
#include "controls/messages/MarkupDraw.h"
#include "framework/GdiObjects.h"

namespace {
// One token as recorded here: the returned id, the text with trailing spaces cut, and the
// pending-space count at that point.
struct Token {
  int id;
  std::string text;
  int pending;
  bool operator==(const Token& o) const { return id == o.id && text == o.text && pending == o.pending; }
};

// Lets gtest print tokens when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "{" << t.id << ", \"" << t.text << "\", " << t.pending << "}";
}

// Tokens as the renderer takes them: a drawn word clears the pending space.
std::vector<Token> Tokens(const std::string& text) {
  std::vector<Token> out;
  const char* p = text.c_str();
  int remaining = static_cast<int>(text.size());
  int length = 0, pending = 0, id;
  // GetNextMarkupToken points p at the token and sets its length, and the loop steps past it until
  // -1. Clearing pending after each word keeps a tag's space count until the next word, so in "one
  // <b>two</b> three" both "<b>" and "two" report 1.
  while ((id = GetNextMarkupToken(&p, &remaining, &length, &pending)) != -1) {
    // The length includes trailing spaces; they are cut so the table can list bare text.
    std::string t(p, length);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back({id, t, pending});
    p += length;
    remaining -= length;
    if (id == 0) pending = 0;
  }
  return out;
}

class MarkupDc : public ::testing::Test {
protected:
  // Selects a 13-pixel Tahoma into a memory DC. lineHeight is the height of a two-character
  // extent, the unit the line tests expect.
  void SetUp() override {
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    LOGFONTA lf = {};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lstrcpyA(lf.lfFaceName, "Tahoma");
    font.CreateFontIndirect(lf);
    old = ::SelectObject(dc, font);
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, "\xC5y", 2, &sz);
    lineHeight = sz.cy;
  }
  void TearDown() override {
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  int Extent(const char* text) {
    SIZE sz = {};
    ::GetTextExtentPoint32A(dc, text, lstrlenA(text), &sz);
    return sz.cx;
  }
  // The measured width of markup text on one line.
  int Measured(const char* text, int* y = nullptr, UINT extra = 0) {
    // A 2000-pixel width keeps the text on one line. DrawMarkupText returns the last line's top,
    // which goes to *y.
    RECT rc = {0, 0, 2000, 0};
    int last = DrawMarkupText(dc, text, -1, &rc, DT_CALCRECT | extra);
    if (y != nullptr) *y = last;
    return rc.right - rc.left;
  }
  HDC dc = nullptr;
  CFont font;
  HGDIOBJ old = nullptr;
  int lineHeight = 0;
};
}  // namespace

// A word has id 0, and a known opening tag has its own id in any case: b, bold and strong give 1,
// br 2, font 3, em 4, p 5, sub 6, sup 7, u and underline 8. A closing tag adds 0x100, and an
// unknown one is 0x100 alone. Unknown or unfinished opening tags split into words, and br and p
// drop the pending spaces.
TEST(MarkupTokens, TableOfTexts) {
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
      {"one <b>two</b> three",
       {{0, "one", 0}, {1, "<b>", 1}, {0, "two", 1}, {0x101, "</b>", 0}, {0, "three", 1}}},
      {"<b x>", {{0, "<b", 0}, {0, "x>", 1}}},
      {"<zz>", {{0, "<zz", 0}, {0, ">", 0}}},
      {"a </zz> b", {{0, "a", 0}, {0x100, "</zz>", 1}, {0, "b", 1}}},
      {"<bold>x</bold>", {{1, "<bold>", 0}, {0, "x", 0}, {0x101, "</bold>", 0}}},
      {"<underline>u</u>", {{8, "<underline>", 0}, {0, "u", 0}, {0x108, "</u>", 0}}},
      {"<STRONG>s<EM>e", {{1, "<STRONG>", 0}, {0, "s", 0}, {4, "<EM>", 0}, {0, "e", 0}}},
      {"<p>one two<p> three", {{5, "<p>", 0}, {0, "one", 0}, {0, "two", 1}, {5, "<p>", 0}, {0, "three", 0}}},
      {"a <br> b", {{0, "a", 0}, {2, "<br>", 0}, {0, "b", 0}}},
      {"<sup>2</sup><sub>3</sub>",
       {{7, "<sup>", 0},
        {0, "2", 0},
        {0x107, "</sup>", 0},
        {6, "<sub>", 0},
        {0, "3", 0},
        {0x106, "</sub>", 0}}},
      {"<font color=#FF0000>red</font>",
       {{3, "<font color=#FF0000>", 0}, {0, "red", 0}, {0x103, "</font>", 0}}},
      {"<font>x", {{3, "<font>", 0}, {0, "x", 0}}},
      {"&lt;b&gt;", {{0, "&lt;b&gt;", 0}}},
      {"<b", {{0, "<b", 0}}},
      {"x <", {{0, "x", 0}, {0, "<", 1}}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// Quotes and '#' are skipped, and up to six hex digits are read as RR GG BB with missing digits 0.
// A bad pair reads as 0 and extra digits are ignored, so "123456789" gives 12, 34, 56.
TEST(MarkupColors, ParseHexColorTable) {
  struct Case {
    const char* text;
    COLORREF color;
  };
  const Case cases[] = {
      {"#FF0000", RGB(255, 0, 0)},
      {"'00ff00'", RGB(0, 255, 0)},
      {"\"#0000Ff\"", RGB(0, 0, 255)},
      {"#12", RGB(0x12, 0, 0)},
      {"", RGB(0, 0, 0)},
      {"#zz8000", RGB(0, 0x80, 0)},
      {"123456789", RGB(0x12, 0x34, 0x56)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHexColor(c.text), c.color) << c.text;
  EXPECT_EQ(ParseHexColor(nullptr), 0u);
}

// The colour stack stores eight entries, and the ninth push sets the colour but stores nothing.
// Eight pops then restore the colours in force before pushes 8 down to 1. A further pop returns 0
// and leaves the first colour.
TEST(MarkupColors, NineNestedColoursRestoreEight) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const COLORREF start = RGB(1, 2, 3);
  ::SetTextColor(dc, start);
  // The stack is shared state; resetting it keeps earlier tests from leaving entries on it.
  ResetTextColorStack();
  std::vector<COLORREF> before;  // the colour in force before each push
  for (int i = 1; i <= 9; ++i) {
    before.push_back(::GetTextColor(dc));
    PushTextColor(dc, RGB(i * 10, 0, 0));
    EXPECT_EQ(::GetTextColor(dc), RGB(i * 10, 0, 0)) << "a push beyond eight still sets the colour";
  }
  // The ninth colour was not stored: popping goes back through the first eight.
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(PopTextColor(dc), 1);
    EXPECT_EQ(::GetTextColor(dc), before[8 - k]) << "pop " << k;
  }
  EXPECT_EQ(PopTextColor(dc), 0);
  EXPECT_EQ(::GetTextColor(dc), start) << "the bottom entry";
  ::DeleteDC(dc);
}

// Tags add no width and runs of spaces count once. Unknown or unfinished tags measure as their
// text, &lt;, &gt; and &amp; decode, and &quot; stays literal.
TEST_F(MarkupDc, WordsAndTagsMeasureAsTheyAreDrawn) {
  struct Case {
    const char* markup;
    const char* plain;  // the same width in the base font
  };
  const Case cases[] = {
      {"one <u>two</u> three", "one two three"},
      {"one   two", "one two"},
      {"<b x>", "<b x>"},
      {"<zz>", "<zz>"},
      {"</zz>a", "a"},
      {"a </zz> b", "a b"},
      {"&lt;b&gt;", "<b>"},
      {"x&amp;y", "x&y"},
      {"&quot;", "&quot;"},
      {"<", "<"},
      {"<b", "<b"},
      {"a <font color=#FF0000>b</font> c", "a b c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Measured(c.markup), Extent(c.plain)) << c.markup;
}

// Each escaped title must measure as the raw title and stay on the first line, whose top is 0.
TEST_F(MarkupDc, EscapedPageTextsNeverOpenATag) {
  const char* titles[] = {"<b>Camera</b> & lens", "<font color=#FF0000>x", "a<br>b", "&lt; stays"};
  for (const char* title : titles) {
    const std::string escaped = EscapeMarkup(title);
    int y = -1;
    EXPECT_EQ(Measured(escaped.c_str(), &y), Extent(title)) << escaped;
    EXPECT_EQ(y, 0);
  }
}

TEST_F(MarkupDc, LineBreaksAndParagraphs) {
  int y = -1;
  Measured("<p>one", &y);
  EXPECT_EQ(y, 0) << "a leading paragraph adds nothing";
  Measured("one<p>two", &y);
  // A paragraph after text starts the next line one and a half line heights down, using integer
  // division.
  EXPECT_EQ(y, lineHeight * 3 / 2);
  Measured("one <br> two", &y);
  EXPECT_EQ(y, lineHeight);
  // On a single line a break does nothing, and the space around it is gone.
  EXPECT_EQ(Measured("one <br> two", &y, DT_SINGLELINE), Extent("onetwo"));
  EXPECT_EQ(y, 0);
}

TEST_F(MarkupDc, CalcRectWrapsAndAnOverWideWordWidens) {
  const int twoWords = Extent("one two");
  RECT rc = {0, 0, twoWords + 1, 0};
  // A width one pixel over "one two" fits two words, so "three" wraps. The return is the second
  // line's top, and rc narrows to the widest line.
  EXPECT_EQ(DrawMarkupText(dc, "one two three", -1, &rc, DT_CALCRECT | DT_WORDBREAK), lineHeight);
  EXPECT_EQ(rc.right, twoWords);
  EXPECT_EQ(rc.bottom, 2 * lineHeight);
  // Without word breaks the line grows instead.
  rc = {0, 0, twoWords + 1, 0};
  // Without DT_WORDBREAK there is one line, whose top is 0.
  EXPECT_EQ(DrawMarkupText(dc, "one two three", -1, &rc, DT_CALCRECT), 0);
  EXPECT_EQ(rc.right, Extent("one two three"));
  rc = {5, 7, 15, 7};
  // A word wider than the 10-pixel box widens rc rather than splitting. Left and top stay, so
  // bottom is 7 plus one line.
  DrawMarkupText(dc, "supercalifragilistic", -1, &rc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(rc.right - rc.left, Extent("supercalifragilistic"));
  EXPECT_EQ(rc.bottom, 7 + lineHeight);
  // A word directly after a tag stays on its line.
  rc = {0, 0, Extent("one") + 2, 0};
  EXPECT_EQ(DrawMarkupText(dc, "one<b>two</b>", -1, &rc, DT_CALCRECT | DT_WORDBREAK), 0);
}

// Each malformed text must still measure at least one line and draw through to its end.
TEST_F(MarkupDc, BadInputDrawsWhatItCanAndEnds) {
  const char* texts[] = {"<font",           "<font color=",
                         "<font color=#FF", "</font></font></font>x",
                         "<<<<>>>>",        "<b><i><u><sub><sup>deep</sup></sub></u></i></b>",
                         "<p><p><p>",       "</b></br>x"};
  for (const char* t : texts) {
    RECT rc = {0, 0, 100, 0};
    DrawMarkupText(dc, t, -1, &rc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(rc.bottom, lineHeight) << t;
    RECT draw = {0, 0, 100, 50};
    DrawMarkupText(dc, t, -1, &draw, DT_WORDBREAK);
  }
  // Twelve nested colours pass the eight-entry stack; only "x" has width.
  std::string nested;
  for (int i = 0; i < 12; ++i) nested += "<font color=#0000" + std::to_string(10 + i) + ">";
  nested += "x";
  for (int i = 0; i < 12; ++i) nested += "</font>";
  EXPECT_EQ(Measured(nested.c_str()), Extent("x"));
  // A length shorter than the text: only that much is read.
  RECT rc = {0, 0, 500, 0};
  DrawMarkupText(dc, "abc<b>def", 3, &rc, DT_CALCRECT);
  EXPECT_EQ(rc.right, Extent("abc"));
  // A null DC or null text returns 0.
  EXPECT_EQ(DrawMarkupText(nullptr, "x", -1, &rc, 0), 0);
  EXPECT_EQ(DrawMarkupText(dc, nullptr, -1, &rc, 0), 0);
}

TEST_F(MarkupDc, StyledRunsUseVariantFontsAndDeleteThem) {
  // Comparing the live GDI object count before and after shows the styled runs leave no net
  // objects behind.
  const long start = GetLiveGdiObjectCount();
  // The fonts made for the styled runs are gone after the call.
  EXPECT_GE(Measured("<b>WWWW</b> <i>x</i> <sub>y</sub>"), Extent("WWWW x"));
  EXPECT_EQ(GetLiveGdiObjectCount(), start);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), font.Get()) << "the DC keeps its font";
  // Flag 8 gives 70 percent of the height, -13 * 7 / 10 truncated to -9, with the weight
  // unchanged.
  HFONT small = CreateVariantFont(dc, font, 8);
  LOGFONTA lf = {};
  ::GetObjectA(small, sizeof(lf), &lf);
  EXPECT_EQ(lf.lfHeight, -13 * 7 / 10);
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  ::DeleteObject(small);
  // Flags 1, 2 and 4 combine into bold, italic and underline.
  HFONT bold = CreateVariantFont(dc, font, 1 | 2 | 4);
  ::GetObjectA(bold, sizeof(lf), &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  ::DeleteObject(bold);
  ::SelectObject(dc, font);
}

namespace {
// Ink columns of a line of text drawn into a white 32-bit bitmap: '#' where
// some pixel of the column is darker than mid-grey.
class InkLine {
public:
  // A top-down 32-bit section filled white, so any dark pixel counts as ink.
  InkLine(int width, int height) : m_width(width), m_height(height) {
    HDC screen = ::GetDC(nullptr);
    m_dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_bitmap = ::CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    m_old = ::SelectObject(m_dc, m_bitmap);
    RECT all = {0, 0, width, height};
    ::FillRect(m_dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ~InkLine() {
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  HDC Dc() const { return m_dc; }
  // GdiFlush runs before reading. A column becomes '#' when any of its pixels has a channel sum
  // under 384, that is, an average below 128.
  std::string Columns() const {
    ::GdiFlush();
    std::string ink(static_cast<size_t>(m_width), '.');
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const unsigned v = m_bits[y * m_width + x];
        if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 128) ink[static_cast<size_t>(x)] = '#';
      }
    return ink;
  }

private:
  int m_width, m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  unsigned* m_bits = nullptr;
};
}  // namespace

TEST(MarkupDrawing, PlainWordsDrawAsTheFontLaysOutTheLine) {
  // Each word is drawn on its own; the words and the spaces between them
  // must still stand where the font puts them in one line of text. A word
  // whose first letter reaches left of its start ("wheel") once lost most
  // of the space before the next word: "Ship's wheelclock".
  LOGFONTA lf = {};
  lf.lfHeight = -11;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpyA(lf.lfFaceName, "Ms Sans Serif");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(lf));
  for (const char* text :
       {"Ship's wheel clock", "one two three four five", "x wheel clock", "(22 Ship's wheel)"}) {
    SCOPED_TRACE(text);
    // Both lines get the same font, a transparent background and the origin (10, 2). Word-by-word
    // markup drawing must therefore ink the same columns as one TextOutA.
    InkLine markup(300, 20), line(300, 20);
    for (HDC dc : {markup.Dc(), line.Dc()}) {
      ::SelectObject(dc, font);
      ::SetBkMode(dc, TRANSPARENT);
    }
    RECT rc = {10, 2, 300, 20};
    DrawMarkupText(markup.Dc(), text, -1, &rc, DT_WORDBREAK);
    ::TextOutA(line.Dc(), 10, 2, text, lstrlenA(text));
    EXPECT_EQ(markup.Columns(), line.Columns());
  }
}
