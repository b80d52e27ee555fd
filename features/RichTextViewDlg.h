// CRichTextViewDlg: "Tarnwick License Agreement", the licence text kept in
// the program's resources, shown in a read-only rich edit with "Print". The
// main window's Help command opens it modally. UI thread only.
#pragma once
#include "framework/Dialog.h"

class CRichTextViewDlg : public CDialog {
public:
  explicit CRichTextViewDlg(HWND parent);

  // The last Print: pages printed, 0 none, -1 failure.
  int Print();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
};
