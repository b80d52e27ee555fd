/*
 * Builds the guide sheet and its pages. The sheet's constructor gives each page, in order, its
 * document from kDocuments. Each page streams that document into its rich edit and shows "Page n
 * of m" in its tab and in the sheet's title. It also sets the wizard buttons by its place. The
 * position is written on init, on activation, and once more from a posted message after the
 * activation has finished.
 */
#include "features/options/WizardSheet.h"

#include "base/SafeText.h"
#include "features/options/RtfDocument.h"
#include "framework/App.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "system/StringResource.h"

namespace {
// The order of the pages; the first and last entries also decide which wizard buttons a page gets.
constexpr WORD kDocuments[CWizardSheet::kPageCount] = {IDR_TXT_QUICK_START, IDR_TXT_ADDING, IDR_TXT_BIDDING,
                                                       IDR_TXT_MAIN_SCREEN, IDR_TXT_MORE_INFO};
// Posted by a page that became active: the sheet sets its caption from the
// page's template after the activation, so the position goes on after it.
constexpr UINT kShowPositionMessage = WM_APP + 0x51;
}  // namespace

LRESULT CGuideText::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The rich edit's own handling runs first and only its answer is narrowed; clearing these flags
  // hands Tab, Enter and Escape back to the dialog manager while the arrow keys still reach the
  // text.
  const LRESULT answer = CWnd::WindowProc(msg, wp, lp);
  // A rich edit asks for every key: in a text that cannot be changed the
  // keyboard would stay caught there.
  if (msg == WM_GETDLGCODE)
    return answer & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  return answer;
}

CDlgInfoPageWizard::CDlgInfoPageWizard() : CSettingPage(IDD_WIZARD_INFO) {}

void CDlgInfoPageWizard::ShowPosition() {
  CPropertySheet* sheet = GetSheet();
  HWND sheetWindow = ::GetParent(m_hWnd);
  if (sheet == nullptr || sheetWindow == nullptr) return;
  HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheetWindow, PSM_GETTABCONTROL, 0, 0));
  // PSM_HWNDTOINDEX gives the page's zero-based place, so the first page reads "Page 1 of 5".
  int index =
      static_cast<int>(::SendMessageA(sheetWindow, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(m_hWnd), 0));
  char text[128];
  SafeFormat(text, sizeof(text), "Quick Start Guide - Page %ld of %d", static_cast<long>(index + 1),
             sheet->GetPageCount());
  if (tab != nullptr) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    ::SendMessageA(tab, TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  // The wizard shows the page's caption as its own.
  ::SendMessageA(sheetWindow, PSM_SETTITLEA, 0, reinterpret_cast<LPARAM>(text));
}

bool CDlgInfoPageWizard::OnInitDialog() {
  ShowPosition();
  // Each page writes the same value as it is created, so repeated writes change nothing.
  if (CWinApp* app = GetApp()) app->WriteProfileInt("Options\\General", "FirstRun", 1);
  m_richEdit = GetDlgItem(IDC_RICHTEXT);
  // Subclassing sends the rich edit's messages through CGuideText::WindowProc, which is what
  // changes its key handling.
  m_text.SubclassWindow(m_richEdit);
  m_streamed = StreamRtfResource(m_richEdit, m_document);
  return true;
}

BOOL CDlgInfoPageWizard::OnSetActive() {
  ShowPosition();
  DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT;
  // Pages are told apart by document id: the first gets only Next, the last gets Back and Finish,
  // and pages in between get Back and Next.
  if (m_document == kDocuments[0]) buttons = PSWIZB_NEXT;
  if (m_document == kDocuments[CWizardSheet::kPageCount - 1]) buttons = PSWIZB_BACK | PSWIZB_FINISH;
  ::SendMessageA(::GetParent(m_hWnd), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
  ::PostMessageA(m_hWnd, kShowPositionMessage, 0, 0);
  return TRUE;
}

bool CDlgInfoPageWizard::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kShowPositionMessage) {
    ShowPosition();
    *result = 0;
    return true;
  }
  return CSettingPage::OnMessage(msg, wp, lp, result);
}

CWizardSheet::CWizardSheet(CAppSettings* settings, HWND parent)
    : CPropertySheet(LoadStringResource(IDS_SETTINGS_WIZARD), parent) {
  LoadRichEditLibrary();
  CAppSettings* used = settings ? settings : &GetAppSettings();
  SetWizardMode();
  for (int i = 0; i < kPageCount; ++i) {
    m_pages[i].SetSettings(used);
    m_pages[i].SetDocument(kDocuments[i]);
    AddPage(&m_pages[i]);
  }
}
