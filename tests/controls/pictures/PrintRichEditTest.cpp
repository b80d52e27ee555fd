// The printable rich edit: its page loop on a memory context standing in for
// the printer (an empty text is one page, a long text several, a render area
// that takes nothing stops), the print area, and printing without a printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/pictures/PrintRichEdit.h"
#include <winspool.h>

#include "framework/GdiObjects.h"

namespace {
// Records the calls a printer would get.
class RecordingJob : public CPrintJob {
public:
  int docs = 0, pagesStarted = 0, pagesEnded = 0, docsEnded = 0, aborted = 0;
  std::string name;
  bool StartDoc(HDC, const char* docName) override {
    ++docs;
    name = docName;
    return true;
  }
  bool StartPage(HDC) override {
    ++pagesStarted;
    return pagesStarted < 1000;  // a runaway loop ends here and fails the count checks
  }
  bool EndPage(HDC) override {
    ++pagesEnded;
    return true;
  }
  void EndDoc(HDC) override { ++docsEnded; }
  void AbortDoc(HDC) override { ++aborted; }
};

// The rich edit with a stand-in formatter: a page takes 40 characters per
// 240 twips of height (Wine's rich edit formats no range at all).
class FormattingEdit : public CPrintRichEdit {
public:
  std::vector<LONG> starts;

protected:
  LONG FormatPage(FORMATRANGE* fr, BOOL render) override {
    CPrintRichEdit::FormatPage(fr, render);  // the control's own, for its drawing
    starts.push_back(fr->chrg.cpMin);
    const LONG lines =
        fr->rc.bottom > fr->rc.top && fr->rc.right > fr->rc.left ? (fr->rc.bottom - fr->rc.top) / 240 : 0;
    return std::min<LONG>(fr->chrg.cpMin + lines * 40, GetTextLength());
  }
};

class PrintRichEditTest : public ::testing::Test {
protected:
  CWnd host;
  FormattingEdit edit;
  CMemoryDC dc;
  CBitmap page;
  HGDIOBJ old = nullptr;

  void SetUp() override {
    CWnd::CreateArgs a;
    a.title = "Print host";
    a.style = WS_OVERLAPPEDWINDOW;
    a.x = a.y = 10;
    a.cx = 400;
    a.cy = 300;
    ASSERT_TRUE(host.Create(a));
    ASSERT_TRUE(edit.Create(host, RECT{0, 0, 380, 260}, 100,
                            WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL));
    HDC screen = ::GetDC(nullptr);
    dc.CreateCompatibleDC(screen);
    page.Attach(::CreateCompatibleBitmap(screen, 850, 1100));
    ::ReleaseDC(nullptr, screen);
    old = ::SelectObject(dc, page);
  }
  void TearDown() override {
    ::SelectObject(dc, old);
    host.DestroyWindow();
  }
  static std::string Lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "Line " + std::to_string(i) + " of the text to print\r\n";
    return text;
  }
};

TEST_F(PrintRichEditTest, ThePrintAreaIsTheLetterMarginAndWholeInches) {
  RECT rc = CPrintRichEdit::PrintArea(dc);
  SIZE c = {};
  ::GetTextExtentPoint32A(dc, "C", 1, &c);
  EXPECT_EQ(rc.left, c.cy);
  EXPECT_EQ(rc.top, c.cy);
  EXPECT_GT(rc.left, 0);
  EXPECT_EQ(rc.right, ::GetDeviceCaps(dc, HORZRES) / ::GetDeviceCaps(dc, LOGPIXELSX) * 1440);
  EXPECT_EQ(rc.bottom, ::GetDeviceCaps(dc, VERTRES) / ::GetDeviceCaps(dc, LOGPIXELSY) * 1440);
  EXPECT_EQ(rc.right % 1440, 0);
}

TEST_F(PrintRichEditTest, AnEmptyTextPrintsOnePage) {
  RecordingJob job;
  EXPECT_EQ(edit.PrintToDC(dc, "Empty", job), 1);
  EXPECT_EQ(job.docs, 1);
  EXPECT_EQ(job.name, "Empty");
  EXPECT_EQ(job.pagesStarted, 1);
  EXPECT_EQ(job.pagesEnded, 1);
  EXPECT_EQ(job.docsEnded, 1);
  EXPECT_EQ(job.aborted, 0);
}

TEST_F(PrintRichEditTest, ALongTextPrintsSeveralPagesAndAPageOfItPrintsOne) {
  edit.SetText(Lines(20).c_str());
  RecordingJob shortJob;
  EXPECT_EQ(edit.PrintToDC(dc, "Short", shortJob), 1);

  edit.SetText(Lines(400).c_str());
  const LONG total = edit.GetTextLength();
  const RECT area = CPrintRichEdit::PrintArea(dc);
  const LONG perPage = (area.bottom - area.top) / 240 * 40;
  edit.starts.clear();
  RecordingJob job;
  const int pages = edit.PrintToDC(dc, "Long", job);
  EXPECT_EQ(pages, static_cast<int>((total + perPage - 1) / perPage));
  EXPECT_GE(pages, 3);
  // Each page starts where the one before stopped.
  ASSERT_EQ(edit.starts.size(), static_cast<size_t>(pages));
  for (int i = 0; i < pages; ++i) EXPECT_EQ(edit.starts[i], i * perPage);
  EXPECT_EQ(job.pagesStarted, pages);
  EXPECT_EQ(job.pagesEnded, pages);
  EXPECT_EQ(job.docsEnded, 1);

  // Twice the text takes more pages.
  edit.SetText(Lines(800).c_str());
  RecordingJob longer;
  EXPECT_GT(edit.PrintToDC(dc, "Longer", longer), pages);
}

TEST_F(PrintRichEditTest, ARenderAreaThatTakesNoTextStops) {
  edit.SetText(Lines(50).c_str());
  const RECT empties[] = {{0, 0, 0, 0}, {500, 500, 500, 500}, {100, 100, 50, 50}};
  for (const RECT& area : empties) {
    RecordingJob job;
    EXPECT_EQ(edit.Paginate(dc, area, job), 1);
    EXPECT_EQ(job.pagesStarted, 1);
  }
}

TEST_F(PrintRichEditTest, ThePlatformsOwnFormatterEndsTheLoopToo) {
  // Whatever the control's own EM_FORMATRANGE answers, a long text ends.
  CPrintRichEdit plain;
  ASSERT_TRUE(plain.Create(host, RECT{0, 0, 100, 100}, 101, ES_MULTILINE));
  plain.SetText(Lines(400).c_str());
  RecordingJob job;
  const int pages = plain.PrintToDC(dc, "Plain", job);
  EXPECT_GE(pages, 1);
  EXPECT_LT(pages, 1000);
  EXPECT_EQ(job.docsEnded, 1);
}

TEST_F(PrintRichEditTest, ADocumentThatCannotStartPrintsNothing) {
  struct RefusingJob : RecordingJob {
    bool StartDoc(HDC, const char*) override { return false; }
  } job;
  edit.SetText("text");
  EXPECT_EQ(edit.PrintToDC(dc, "Refused", job), -1);
  EXPECT_EQ(job.pagesStarted, 0);
}

TEST_F(PrintRichEditTest, PrintWithoutAPrinterFailsWithoutHanging) {
  DWORD needed = 0, count = 0;
  ::EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  ASSERT_EQ(needed, 0u) << "this test needs a machine without printers";
  edit.SetText(Lines(10).c_str());
  EXPECT_FALSE(edit.Print("Tarnwick", FALSE));
}

TEST_F(PrintRichEditTest, TheHorizontalBarFollowsTheThumbWhileDragged) {
  edit.SetText(std::string(600, 'w').c_str());
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
  ::GetScrollInfo(edit, SB_HORZ, &si);
  ASSERT_GT(si.nMax, 40);
  edit.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37));
  EXPECT_EQ(::GetScrollPos(edit, SB_HORZ), 37);
}
}  // namespace
