// CPrintRichEdit: a rich edit control that prints its text, page by page,
// on the printer the user picks (or the default printer). UI thread only.
#pragma once
#include "framework/RichEditCtrl.h"

// The document and page calls of a print job on a device context; the
// printer's own by default. Tests stand in for the printer with their own.
class CPrintJob {
public:
  virtual ~CPrintJob() = default;
  virtual bool StartDoc(HDC dc, const char* name);
  virtual bool StartPage(HDC dc);
  virtual bool EndPage(HDC dc);
  virtual void EndDoc(HDC dc);
  virtual void AbortDoc(HDC dc);
};

class CPrintRichEdit : public CRichEditCtrl {
public:
  // Prints the whole text as the named document; with showDialog the print
  // dialog chooses the printer (cancel prints nothing), else the default
  // printer. False when nothing was printed (no printer, cancelled, failed).
  bool Print(const char* docName, BOOL showDialog);
  // Prints on an open printer context through job; the pages printed, or -1
  // when the document could not be started.
  int PrintToDC(HDC dc, const char* docName, CPrintJob& job);
  // The page and render rectangle in twips: a margin of the height of "C" at
  // the left and top, whole inches of the printable area at the right and bottom.
  static RECT PrintArea(HDC dc);
  // The page loop: each page formats from where the last one stopped, until
  // the text is all out or a page takes none of it. The pages printed.
  int Paginate(HDC dc, const RECT& area, CPrintJob& job);

protected:
  // Formats one page (EM_FORMATRANGE); the first character left for the next.
  virtual LONG FormatPage(FORMATRANGE* fr, BOOL render) { return FormatRange(fr, render); }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
