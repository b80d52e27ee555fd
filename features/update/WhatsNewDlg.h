// CWhatsNewDlg: tells the user that a newer version of the program is
// available, with a link to the notes of that version, and asks whether to
// update now (OK) or not now (Cancel). Modal; UI thread only.
#pragma once
#include <string>

#include "base/ReceiverDialog.h"
#include "controls/labels/HtmlStatic.h"

class CWhatsNewDlg : public CReceiverDialog {
public:
  CWhatsNewDlg(const char* version, const char* notesUrl, HWND parent);

  const char* GetVersion() const { return m_version; }

protected:
  bool OnInitDialog() override;

private:
  char m_version[64] = {};
  std::string m_notesUrl;
  CHtmlStatic m_link;
};
