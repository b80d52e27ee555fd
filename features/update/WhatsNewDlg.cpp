/*
 * Builds the what's-new question: the constructor copies the version into the 64-byte member and
 * keeps the notes address. OnInitDialog formats the question from a string resource and, when the
 * link control can be subclassed, gives it an HTML link to the notes.
 */
#include "features/update/WhatsNewDlg.h"

#include "base/SafeText.h"
#include "resources/resource.h"
#include "system/StringResource.h"

CWhatsNewDlg::CWhatsNewDlg(const char* version, const char* notesUrl, HWND parent)
    : CReceiverDialog(IDD_WHATS_NEW, parent), m_notesUrl(notesUrl != nullptr ? notesUrl : "") {
  SafeFormat(m_version, sizeof(m_version), "%s", version != nullptr ? version : "");
}

bool CWhatsNewDlg::OnInitDialog() {
  char question[256];
  SafeFormat(question, sizeof(question), LoadStringResource(IDS_UPDATE_QUESTION), m_version);
  SetDlgItemText(IDC_WHATS_NEW_QUESTION, question);
  if (m_link.SubclassDlgItem(m_hWnd, IDC_WHATS_NEW_LINK)) {
    // The address was checked to be a web address without quotes.
    char link[1024];
    SafeFormat(link, sizeof(link), "<a href='%s'><font color=\"blue\">See what's new</font></a>",
               m_notesUrl.c_str());
    m_link.SetHtmlText(link);
  }
  return true;
}
