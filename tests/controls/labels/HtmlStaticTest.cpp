// The HTML label: runs, entities, tags, colours, wrapping, links and their
// targets, the hand cursor, and the named colours, read back from rendered
// pixels and from the messages the host dialog receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/labels/HtmlStatic.h"
#include "controls/labels/NamedColour.h"
#include "framework/GdiObjects.h"
#include "system/ServiceOptions.h"
#include "tests/controls/WidgetTestHost.h"
#include "tests/support/WindowCapture.h"

namespace {
// Each label's control id is 100 plus its position in labels.
constexpr int kLabelId = 100;
constexpr UINT kAppMessage = WM_USER + 500;

// The browser hook is a plain function pointer with no context, so the addresses it receives are
// kept here. RecordOpened answers true for each one.
std::vector<std::string> g_opened;
bool RecordOpened(const char* address) {
  g_opened.push_back(address);
  return true;
}

class HtmlLabel : public ::testing::Test {
protected:
  void SetUp() override {
    g_opened.clear();
    // With the hook set, a followed web link is recorded instead of opened.
    GetServiceOptions().ShowInOwnBrowser = &RecordOpened;
    CDialogTemplate tmpl("Label host", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 300, 200);
    ASSERT_TRUE(host.Open(tmpl));
  }
  void TearDown() override {
    GetServiceOptions().ShowInOwnBrowser = nullptr;
    // The label objects are released before the host window, and with it their child statics, is
    // destroyed.
    labels.clear();
    host.DestroyWindow();
  }
  // A label of the given pixel size at (10, 10) in the host.
  CHtmlStatic& Make(int cx, int cy, DWORD style = 0, const char* text = "") {
    // A plain STATIC is created with the host's font and then subclassed. White background and
    // black text make the pixel counts below compare against exactly those two colours.
    HWND hwnd = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, host.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId + labels.size())),
                                  nullptr, nullptr);
    ::SendMessageA(hwnd, WM_SETFONT, host.SendMessage(WM_GETFONT), FALSE);
    labels.push_back(std::make_unique<CHtmlStatic>());
    CHtmlStatic& label = *labels.back();
    EXPECT_TRUE(label.Subclass(hwnd));
    label.SetBkColour(RGB(255, 255, 255));
    label.SetTextColour(RGB(0, 0, 0));
    label.SetHtmlText(text);
    return label;
  }
  // The rendered pixels of a label showing text.
  CWindowCapture Render(const char* text, int cx = 200, int cy = 40, DWORD style = 0) {
    // Each call makes a new label at (10, 10), so two renders of different text compare two
    // separate windows.
    CHtmlStatic& label = Make(cx, cy, style, text);
    CWindowCapture capture;
    EXPECT_TRUE(capture.Render(label.m_hWnd));
    return capture;
  }
  static bool SamePixels(const CWindowCapture& a, const CWindowCapture& b) {
    // Captures of different sizes never match; otherwise every pixel must be equal.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  }
  static int Ink(const CWindowCapture& c, COLORREF colour = RGB(0, 0, 0)) {
    return c.CountColor(RECT{0, 0, c.Width(), c.Height()}, colour);
  }
  // Pixels that are not the white background.
  static int Marked(const CWindowCapture& c) { return c.Width() * c.Height() - Ink(c, RGB(255, 255, 255)); }
  // Clicks a label at a client point the way the user does: the cursor is
  // there when the static reports the click.
  void ClickAt(CHtmlStatic& label, POINT client) {
    POINT screen = client;
    ::ClientToScreen(label.m_hWnd, &screen);
    // The real mouse goes to the point first, and the pump lets the host receive whatever the
    // click queued before the checks run.
    real_input::MoveMouseTo(screen);
    label.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    label.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    real_input::PumpFor(20);
  }

  CWidgetTestHost host;
  std::vector<std::unique_ptr<CHtmlStatic>> labels;
};
}  // namespace

TEST_F(HtmlLabel, BoldColourAndBackgroundRunsAreDrawn) {
  const int normal = Marked(Render("WWWW"));
  // Both texts are the same four letters, so the extra non-white pixels come from the heavier
  // strokes.
  const int bold = Marked(Render("<B>WWWW</B>"));
  EXPECT_GT(normal, 0);
  EXPECT_GT(bold, normal) << "bold strokes are heavier";
  // The run gives its colour in comma form and its background in hex form.
  CWindowCapture coloured = Render("<FONT COLOR=\"255,0,0\" BGCOLOR=\"#0000FF\">Red</FONT> plain");
  EXPECT_GT(Ink(coloured, RGB(255, 0, 0)), 0) << "the text colour";
  EXPECT_GT(Ink(coloured, RGB(0, 0, 255)), 20) << "the run's background";
  EXPECT_GT(Ink(coloured), 0) << "the colours end with </FONT>";
}

TEST_F(HtmlLabel, EntitiesShowTheirCharactersAndAnEscapedAmpersandShowsTheNameAsWritten) {
  EXPECT_TRUE(SamePixels(Render("&lt;x&gt;"), Render("<x>")));
  // "&amp;lt;" shows "&lt;": the same as "&" and "lt;" drawn as two runs.
  CWindowCapture escaped = Render("&amp;lt;");
  // The empty bold pair splits the text into two runs, "&" and "lt;", which must draw the same as
  // the escaped entity.
  EXPECT_TRUE(SamePixels(escaped, Render("&amp;<B></B>lt;")));
  EXPECT_FALSE(SamePixels(escaped, Render("&lt;")));
  EXPECT_TRUE(SamePixels(Render("&foo;"), Render("&amp;foo;"))) << "an unknown entity stays as written";
}

TEST_F(HtmlLabel, WindowTextIsTheMarkupAndDoesNotChangeTheDrawing) {
  CHtmlStatic& label = Make(200, 40, 0, "<b>1m 5s </b>");
  char text[64] = "";
  ::GetWindowTextA(label.m_hWnd, text, sizeof(text));
  // The window text keeps the markup as given, tags included.
  EXPECT_STREQ(text, "<b>1m 5s </b>");
  CWindowCapture before;
  ASSERT_TRUE(before.Render(label.m_hWnd));
  label.SetHtmlText("<b>58s </b>");
  ::GetWindowTextA(label.m_hWnd, text, sizeof(text));
  EXPECT_STREQ(text, "<b>58s </b>");
  CWindowCapture after;
  ASSERT_TRUE(after.Render(label.m_hWnd));
  // Re-setting the text must draw exactly as a new label given that text from the start, with
  // nothing left over from the old text.
  EXPECT_TRUE(SamePixels(after, Render("<b>58s </b>"))) << "drawn as a label given that text at once";
  EXPECT_FALSE(SamePixels(before, after));
}

TEST_F(HtmlLabel, UnknownTagsAreTextAndExtraClosingTagsChangeNothing) {
  EXPECT_TRUE(SamePixels(Render("<X>y"), Render("&lt;X&gt;y")));
  // Closing tags with nothing open add no ink and change no later run.
  EXPECT_TRUE(SamePixels(Render("</B></B>abc"), Render("abc")));
  EXPECT_TRUE(SamePixels(Render("</B><B>abc</B>"), Render("<B>abc</B>")));
}

TEST_F(HtmlLabel, ColourValuesOfThreeHexDigitsGiveBlackAndTwoCommaPartsGiveRed) {
  // Three hex digits are not read as a colour: no red appears and the text stays black.
  CWindowCapture shortHex = Render("<FONT COLOR=\"#F00\">XXXX</FONT>");
  EXPECT_EQ(Ink(shortHex, RGB(255, 0, 0)), 0);
  EXPECT_GT(Ink(shortHex), 0);
  // Two comma parts are read as red and green with blue zero, giving pure red and no black.
  CWindowCapture twoParts = Render("<FONT COLOR=\"255,0\">XXXX</FONT>");
  EXPECT_GT(Ink(twoParts, RGB(255, 0, 0)), 0);
  EXPECT_EQ(Ink(twoParts), 0);
  CWindowCapture unknown = Render("<FONT COLOR=\"NoSuchColour\">XXXX</FONT>");
  EXPECT_GT(Ink(unknown), 0) << "an unknown name gives black";
}

TEST_F(HtmlLabel, RightAlignedLabelIsOneLineEndingAtTheRightEdge) {
  const char* text = "one two three four five six seven eight nine ten eleven twelve";
  // SS_RIGHT keeps the long text on one line: the black ink is under 20 pixels tall and ends
  // within 12 pixels of the 120-pixel edge.
  CWindowCapture right = Render(text, 120, 60, SS_RIGHT);
  RECT ink = right.FindColor(RECT{0, 0, right.Width(), right.Height()}, RGB(0, 0, 0));
  ASSERT_LT(ink.left, ink.right);
  EXPECT_LT(ink.bottom - ink.top, 20) << "one line only";
  EXPECT_GT(ink.right, 120 - 12) << "right-aligned";
  CWindowCapture wrapped = Render(text, 120, 60);
  RECT many = wrapped.FindColor(RECT{0, 0, wrapped.Width(), wrapped.Height()}, RGB(0, 0, 0));
  EXPECT_GT(many.bottom - many.top, 20) << "a plain label wraps the same text";
}

TEST_F(HtmlLabel, WrappedLinkIsClickableOnlyOnItsLastLine) {
  CHtmlStatic& label =
      Make(110, 80, 0, "<A HREF=\"http://example.com/item\">alpha beta gamma delta epsilon zeta</A>");
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  // The wrapped link has a single rectangle, which lies on its last line.
  ASSERT_EQ(label.LinkRects().size(), 1u);
  const RECT rc = label.LinkRects()[0];
  EXPECT_GT(rc.top, 5) << "the rectangle lies on the last line";
  // (5, 3) is on the link's first line, which the rectangle does not cover.
  ClickAt(label, POINT{5, 3});
  EXPECT_TRUE(g_opened.empty()) << "the first line is not the link";
  EXPECT_EQ(host.Count(WM_HTML_LINK_FOLLOWED), 0);
  // The click goes 2 pixels inside the rectangle's left edge, taken as 0 if the edge is negative.
  ClickAt(label, POINT{(rc.left > 0 ? rc.left : 0) + 2, (rc.top + rc.bottom) / 2});
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0], "http://example.com/item");
  ASSERT_EQ(host.Count(WM_HTML_LINK_FOLLOWED), 1);
  // WM_HTML_LINK_FOLLOWED carries the label object's address as its wParam.
  EXPECT_EQ(host.records.back().wp, reinterpret_cast<WPARAM>(&label));
}

TEST_F(HtmlLabel, AppLinksSendTheTableMessageAndOpenNothing) {
  CHtmlStatic& label = Make(200, 30, 0, "");
  // The table entry maps the name to the host window, kAppMessage and wParam 35. The 77 given with
  // the text arrives as the message's lParam.
  label.SetAppLinks({{host.m_hWnd, kAppMessage, 35, "MESSAGE_NOTIFY"}});
  label.SetHtmlText("<A HREF=\"app:MESSAGE_NOTIFY\">notify</A> <A HREF=\"APP:OTHER\">other</A>", 77);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  ASSERT_EQ(label.LinkRects().size(), 2u);
  const RECT first = label.LinkRects()[0], second = label.LinkRects()[1];
  ClickAt(label, POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2});
  ASSERT_EQ(host.Count(kAppMessage), 1);
  EXPECT_EQ(host.records.back().wp, 35u);
  EXPECT_EQ(host.records.back().lp, 77);
  // "APP:OTHER" has the app prefix but a name that is not in the table.
  ClickAt(label, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(host.Count(kAppMessage), 1) << "a name outside the table does nothing";
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(host.Count(WM_HTML_LINK_FOLLOWED), 0);
}

// A link's target may be quoted with double or single quotes; the quotes
// are never part of the address that is opened.
TEST_F(HtmlLabel, LinkTargetsInEitherQuotesOpenTheBareAddress) {
  const struct {
    const char* markup;
    const char* target;
  } cases[] = {
      {"<A HREF=\"http://a.example/\">a</A>", "http://a.example/"},
      {"<a href='http://b.example/'><b>b</b></a>", "http://b.example/"},
      {"<A HREF=http://c.example/>c</A>", "http://c.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    g_opened.clear();
    // Each case uses a different way of quoting: double quotes, single quotes with a nested tag,
    // and no quotes.
    CHtmlStatic& label = Make(200, 30, 0, c.markup);
    CWindowCapture capture;
    ASSERT_TRUE(capture.Render(label.m_hWnd));
    ASSERT_EQ(label.LinkTargets().size(), 1u);
    EXPECT_EQ(label.LinkTargets()[0], c.target);
    const RECT rc = label.LinkRects()[0];
    ClickAt(label, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], c.target);
  }
}

// A text set with SetWindowText from outside (a progress line) is drawn as
// the label's text, as SetHtmlText would draw it.
TEST_F(HtmlLabel, WindowTextSetFromOutsideIsWhatTheLabelShows) {
  CHtmlStatic& label = Make(200, 40, 0, "<b>first</b>");
  CWindowCapture before;
  ASSERT_TRUE(before.Render(label.m_hWnd));
  ::SetWindowTextA(label.m_hWnd, "Reading page 3");
  // Text set from outside becomes the label's HTML text, read back unchanged.
  EXPECT_EQ(label.GetHtmlText(), "Reading page 3");
  CWindowCapture after;
  ASSERT_TRUE(after.Render(label.m_hWnd));
  EXPECT_FALSE(SamePixels(before, after));
  EXPECT_TRUE(SamePixels(after, Render("Reading page 3")));
}

TEST_F(HtmlLabel, OnlyWebAddressesAreFollowed) {
  CHtmlStatic& label = Make(200, 30);
  // None of these is a web address, so none reaches the hook or sends the followed message.
  for (const char* target : {"file:///c:/windows/notepad.exe", "c:\\windows\\notepad.exe",
                             "javascript:alert(1)", "mailto:someone@example.com"}) {
    label.FollowLink(target, SW_SHOW);
  }
  EXPECT_TRUE(g_opened.empty());
  EXPECT_EQ(host.Count(WM_HTML_LINK_FOLLOWED), 0);
  // The scheme is matched regardless of case.
  label.FollowLink("HTTPS://example.com/", SW_SHOW);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(host.Count(WM_HTML_LINK_FOLLOWED), 1);
}

TEST_F(HtmlLabel, HandCursorOverALink) {
  CHtmlStatic& label = Make(200, 30, 0, "text <A HREF=\"http://example.com/\">link</A>");
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  ASSERT_EQ(label.LinkRects().size(), 1u);
  ASSERT_NE(label.GetHandCursor(), nullptr);
  const RECT rc = label.LinkRects()[0];
  POINT over = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  POINT screen = over;
  ::ClientToScreen(label.m_hWnd, &screen);
  real_input::MoveMouseTo(screen);
  label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(::GetCursor(), label.GetHandCursor());
  // Over a link the label answers WM_SETCURSOR with FALSE.
  EXPECT_EQ(label.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label.m_hWnd), HTCLIENT), FALSE);
  // (2, 2) is on the plain "text" part, away from the link.
  label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_NE(::GetCursor(), label.GetHandCursor());
}

TEST_F(HtmlLabel, LinkTooltipsFollowTheRendering) {
  CHtmlStatic& label = Make(200, 30);
  label.SetHtmlTextAndTip("<A HREF=\"http://a.example/\">a</A> <A HREF=\"http://b.example/\">b</A>", "", 0,
                          0);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  ASSERT_NE(label.GetToolTipWindow(), nullptr);
  // Two web links give two tools.
  EXPECT_EQ(::SendMessageA(label.GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 2);
  label.SetHtmlTextAndTip("<A HREF=\"APP:X\">app</A>", "", 0, 0);
  ASSERT_TRUE(capture.Render(label.m_hWnd));
  // Replacing the text rebuilds the tools, and an application link adds none.
  EXPECT_EQ(::SendMessageA(label.GetToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 0)
      << "application links show no address";
}

TEST_F(HtmlLabel, UnterminatedTagsEndTheWalkAndDrawTheRest) {
  for (const char* text : {"<B>x</B> <A HREF=\"http://x", "ab <FONT COLOR=\"red\"", "ab <HR SIZE=3",
                           "<A HREF=", "<FONT", "<HR"}) {
    CWindowCapture c = Render(text);
    EXPECT_GT(Ink(c), 0) << text;
  }
}

TEST_F(HtmlLabel, RulesAndLineBreaksMoveDown) {
  CWindowCapture one = Render("a", 200, 60);
  CWindowCapture two = Render("a<BR>b", 200, 60);
  RECT a = one.FindColor(RECT{0, 0, 200, 60}, RGB(0, 0, 0));
  RECT ab = two.FindColor(RECT{0, 0, 200, 60}, RGB(0, 0, 0));
  // The line break puts the ink's bottom more than 5 pixels lower.
  EXPECT_GT(ab.bottom, a.bottom + 5);
  CWindowCapture rule = Render("<HR SIZE=3>", 200, 60);
  RECT line = rule.FindColor(RECT{0, 0, 200, 60}, RGB(0, 0, 0));
  // A rule of SIZE=3 spans the full 200 pixels and is 3 pixels high.
  EXPECT_EQ(line.left, 0);
  EXPECT_EQ(line.right, 200) << "the rule spans the whole width";
  EXPECT_EQ(line.bottom - line.top, 3);
}

TEST_F(HtmlLabel, PaintingLeavesNoGdiObjectBehind) {
  // The test's own DC and bitmap are released before the second count, so the comparison covers
  // only what the label made.
  const long before = GetLiveGdiObjectCount();
  {
    CHtmlStatic& label =
        Make(150, 40, 0, "<B>bold</B> <FONT COLOR=\"red\">red</FONT> <A HREF=\"http://x.example/\">x</A>");
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 150, 40);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    // The text is set again on every other pass, so both re-parsing and repainting repeat 500
    // times or more.
    for (int i = 0; i < 1000; ++i) {
      if (i % 2 == 0) label.SetHtmlText("<B>bold</B> <I>it</I> <U>u</U> &amp; <HR>");
      label.Render(dc);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    label.DestroyWindow();
    labels.clear();
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
}

// "256,511,0" gives RGB(0, 255, 0): each part keeps its low byte, 256 giving 0 and 511 giving 255.
// Hex needs exactly six digits, and an unknown name or empty text gives black.
TEST(NamedColour, ReadsCommaHashAndNameForms) {
  struct Case {
    const char* text;
    COLORREF expected;
  } cases[] = {
      {"255,0", RGB(255, 0, 0)},
      {"1,2,3", RGB(1, 2, 3)},
      {"256,511,0", RGB(0, 255, 0)},
      {"#00FF80", RGB(0, 255, 128)},
      {"#F00", RGB(0, 0, 0)},
      {"#00FF801", RGB(0, 0, 0)},
      {"red", RGB(255, 0, 0)},
      {"ALICEBLUE", RGB(0xF0, 0xF8, 0xFF)},
      {"LightGrey", RGB(0xD3, 0xD3, 0xD3)},
      {"BlanchedAlmond", RGB(0xFF, 0xFF, 0xCD)},
      {"Gray", RGB(0x7F, 0x7F, 0x7F)},
      {"YellowGreen", RGB(0x8B, 0xCD, 0x32)},
      {"NoSuchColour", RGB(0, 0, 0)},
      {"", RGB(0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(CNamedColour(c.text).Get(), c.expected) << c.text;
  // The name table holds 140 names.
  EXPECT_EQ(CNamedColour::NameCount(), 140);
}

// A label gets a tip window only when a link of it needs a tip: labels of
// plain text, or links set without tips, make none.
TEST_F(HtmlLabel, ATipWindowIsMadeOnlyForALinkWithATip) {
  const struct {
    const char* text;
    bool withTips;
    bool window;
  } cases[] = {
      {"<B>plain</B> text", true, false},
      {"<A HREF=\"http://a.example/\">a</A>", false, false},
      {"<A HREF=\"http://a.example/\">a</A>", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case makes its own label, so a tip window from one case cannot satisfy the next.
    CHtmlStatic& label = Make(200, 30);
    if (c.withTips)
      label.SetHtmlTextAndTip(c.text, "", 0, 0);
    else
      label.SetHtmlText(c.text);
    CWindowCapture capture;
    ASSERT_TRUE(capture.Render(label.m_hWnd));
    EXPECT_EQ(label.GetToolTipWindow() != nullptr, c.window);
  }
}
