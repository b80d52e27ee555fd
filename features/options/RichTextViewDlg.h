// CRichTextViewDlg: "Tarnwick License Agreement", the licence text kept in
// the program's resources, shown in a read-only rich edit with "Print". The
// main window's Help command opens it modally. UI thread only.
#pragma once
#include "controls/pictures/PrintRichEdit.h"
#include "framework/Dialog.h"

class CRichTextViewDlg : public CDialog {
public:
  explicit CRichTextViewDlg(HWND parent);

  // Prints the text with the caption as the document name; false when
  // nothing was printed (no printer: the user is told).
  bool Print();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  CPrintRichEdit m_text;
};
