/*
 * Prints the rich edit text: Print gets a printer context from the print dialog or the default
 * printer, PrintToDC opens the document, and Paginate formats page after page with EM_FORMATRANGE
 * until the text runs out. Every document and page call goes through CPrintJob, so tests can stand
 * in for the printer.
 */
#include "controls/pictures/PrintRichEdit.h"

#include <commdlg.h>

bool CPrintJob::StartDoc(HDC dc, const char* name) {
  DOCINFOA di = {};
  di.cbSize = sizeof(di);
  di.lpszDocName = name;
  return ::StartDocA(dc, &di) > 0;
}
bool CPrintJob::StartPage(HDC dc) {
  return ::StartPage(dc) > 0;
}
bool CPrintJob::EndPage(HDC dc) {
  return ::EndPage(dc) > 0;
}
void CPrintJob::EndDoc(HDC dc) {
  ::EndDoc(dc);
}
void CPrintJob::AbortDoc(HDC dc) {
  ::AbortDoc(dc);
}

bool CPrintRichEdit::Print(const char* docName, BOOL showDialog) {
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof(pd);
  pd.hwndOwner = m_hWnd;
  pd.Flags =
      PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
  if (!showDialog) pd.Flags |= PD_RETURNDEFAULT;
  const BOOL chosen = ::PrintDlgA(&pd);
  // The device mode and device names blocks are freed at once; only the returned context is used.
  if (pd.hDevMode != nullptr) ::GlobalFree(pd.hDevMode);
  if (pd.hDevNames != nullptr) ::GlobalFree(pd.hDevNames);
  if (!chosen || pd.hDC == nullptr) {
    if (pd.hDC != nullptr) ::DeleteDC(pd.hDC);
    return false;
  }
  ::SetMapMode(pd.hDC, MM_TEXT);
  CPrintJob job;
  int pages = PrintToDC(pd.hDC, docName, job);
  ::DeleteDC(pd.hDC);
  return pages > 0;
}

RECT CPrintRichEdit::PrintArea(HDC dc) {
  SIZE c = {};
  ::GetTextExtentPoint32A(dc, "C", 1, &c);
  const int dpiX = ::GetDeviceCaps(dc, LOGPIXELSX), dpiY = ::GetDeviceCaps(dc, LOGPIXELSY);
  RECT rc;
  rc.left = c.cy;
  rc.top = c.cy;
  // Example: HORZRES 4960 at 600 dpi gives 8 whole inches, 11520 twips; the integer division drops
  // the part inch.
  rc.right = dpiX > 0 ? ::GetDeviceCaps(dc, HORZRES) / dpiX * 1440 : 0;
  rc.bottom = dpiY > 0 ? ::GetDeviceCaps(dc, VERTRES) / dpiY * 1440 : 0;
  return rc;
}

int CPrintRichEdit::PrintToDC(HDC dc, const char* docName, CPrintJob& job) {
  const RECT area = PrintArea(dc);
  if (!job.StartDoc(dc, docName ? docName : "")) return -1;
  int pages = Paginate(dc, area, job);
  // A document with no page printed is aborted rather than ended.
  if (pages > 0)
    job.EndDoc(dc);
  else
    job.AbortDoc(dc);
  return pages;
}

int CPrintRichEdit::Paginate(HDC dc, const RECT& area, CPrintJob& job) {
  const LONG total = GetTextLength();
  FORMATRANGE fr = {};
  fr.hdc = dc;
  fr.hdcTarget = dc;
  fr.chrg.cpMin = 0;
  fr.chrg.cpMax = -1;
  int pages = 0;
  for (;;) {
    if (!job.StartPage(dc)) break;
    // Formatting changes rc to the area actually used, so both rectangles are reset for each page.
    fr.rc = area;
    fr.rcPage = area;
    const LONG next = FormatPage(&fr, TRUE);
    DisplayBand(&fr.rc);
    const bool ended = job.EndPage(dc);
    ++pages;
    // A page that took no text would be followed by the same page forever.
    if (!ended || next >= total || next <= fr.chrg.cpMin) break;
    // Example: 1000 characters taken 400 per page give next 400, 800, then 1000 which reaches
    // total, so three pages.
    fr.chrg.cpMin = next;
  }
  // A null range releases the control's cached formatting data.
  FormatRange(nullptr, FALSE);
  return pages;
}

LRESULT CPrintRichEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = CRichEditCtrl::WindowProc(msg, wp, lp);
  // Keep the bar under the thumb while it is dragged.
  if (msg == WM_HSCROLL && LOWORD(wp) == SB_THUMBTRACK) ::SetScrollPos(m_hWnd, SB_HORZ, HIWORD(wp), TRUE);
  return r;
}
