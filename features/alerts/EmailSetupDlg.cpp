#include "features/alerts/EmailSetupDlg.h"

#include <string>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "features/alerts/SmtpMailer.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {
constexpr char kSection[] = "Options\\Alerts";
constexpr int kTextChars = 255;
// Posted by the test mail's thread when it has ended.
constexpr UINT kTestMailDone = WM_APP + 73;

struct TextField {
  int control;
  const char* key;
  char* (*field)(CAppSettings&);
};

const TextField kTextFields[] = {
    {IDC_MAIL_SEND_TO, "eMailSendTo", [](CAppSettings& s) { return s.eMailSendTo; }},
    {IDC_MAIL_SEND_FROM, "eMailSendFrom", [](CAppSettings& s) { return s.eMailSendFrom; }},
    {IDC_MAIL_SERVER, "eMailServer", [](CAppSettings& s) { return s.eMailServer; }},
    {IDC_MAIL_USER, "eMailUser", [](CAppSettings& s) { return s.eMailUser; }},
};

struct CheckField {
  int control;
  const char* key;
  int CAppSettings::*field;
};

const CheckField kCheckFields[] = {
    {IDC_MAIL_SSL, "eMailUseSSL", &CAppSettings::eMailUseSSL},
    {IDC_MAIL_AUTH, "eMailUseAuth", &CAppSettings::eMailUseAuth},
    {IDC_MAIL_PLAIN, "eMailPlainText", &CAppSettings::eMailPlainText},
};

std::string ControlText(HWND dialog, int id) {
  char text[kTextChars + 1] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof(text));
  std::string value = text;
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

void CopyOption(char* field, const std::string& value) {
  SafeFormat(field, AppOptions::kMailTextSize, "%s", value.c_str());
}
}  // namespace

CEmailSetupDlg::CEmailSetupDlg(HWND parent) : CBaseDialog(IDD_EMAIL_SETUP, parent) {}

void CEmailSetupDlg::LoadControls() {
  CAppSettings& s = GetAppSettings();
  for (const TextField& f : kTextFields) {
    char* field = f.field(s);
    const std::string value = GetProfileStringEx(kSection, f.key, field);
    CopyOption(field, value);
    ::SendDlgItemMessageA(m_hWnd, f.control, EM_LIMITTEXT, kTextChars, 0);
    SetDlgItemText(f.control, field);
  }
  // The password is never read from or written to the INI file in clear:
  // the settings object holds it, deciphered from its store.
  ::SendDlgItemMessageA(m_hWnd, IDC_MAIL_PASSWORD, EM_LIMITTEXT, kTextChars, 0);
  SetDlgItemText(IDC_MAIL_PASSWORD, s.eMailPass);
  s.eMailServerPort = GetProfileIntEx(kSection, "eMailServerPort", s.eMailServerPort);
  SetDlgItemInt(IDC_MAIL_PORT, s.eMailServerPort, false);
  for (const CheckField& f : kCheckFields) {
    s.*f.field = GetProfileIntEx(kSection, f.key, s.*f.field);
    CheckDlgButton(f.control, s.*f.field ? BST_CHECKED : BST_UNCHECKED);
  }
}

void CEmailSetupDlg::SaveControls() {
  CAppSettings& s = GetAppSettings();
  for (const TextField& f : kTextFields) CopyOption(f.field(s), ControlText(m_hWnd, f.control));
  CopyOption(s.eMailPass, ControlText(m_hWnd, IDC_MAIL_PASSWORD));
  s.eMailServerPort = static_cast<int>(GetDlgItemInt(IDC_MAIL_PORT, nullptr, false));
  for (const CheckField& f : kCheckFields) s.*f.field = IsDlgButtonChecked(f.control) == BST_CHECKED ? 1 : 0;
  s.SaveMailSettings();
}

bool CEmailSetupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LoadControls();
  if (GetAppSettings().eMailUser[0] != '\0') CheckDlgButton(IDC_MAIL_AUTH, BST_CHECKED);
  ApplyAuthState();
  return true;
}

void CEmailSetupDlg::ApplyAuthState() {
  const bool on = IsDlgButtonChecked(IDC_MAIL_AUTH) == BST_CHECKED;
  if (!on) {
    CAppSettings& s = GetAppSettings();
    s.eMailUser[0] = '\0';
    SecureZeroMemory(s.eMailPass, sizeof(s.eMailPass));
    SetDlgItemText(IDC_MAIL_USER, "");
    SetDlgItemText(IDC_MAIL_PASSWORD, "");
  }
  ::EnableWindow(GetDlgItem(IDC_MAIL_USER), on);
  ::EnableWindow(GetDlgItem(IDC_MAIL_PASSWORD), on);
}

bool CEmailSetupDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_MAIL_AUTH && code == BN_CLICKED) {
    ApplyAuthState();
    return true;
  }
  if (id == IDC_MAIL_TEST && code == BN_CLICKED) {
    SendTestMail();
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

void CEmailSetupDlg::OnOK() {
  SaveControls();
  EndDialog(IDOK);
}

// The test mail's own state, shared with its thread: the dialog may be
// closed before the mail is through.
struct CEmailSetupDlg::TestMail {
  CSmtpMailer mailer;
  int sent = 0;
  std::string error;
};

bool CEmailSetupDlg::SendTestMail() {
  if (m_test != nullptr) return false;
  SaveControls();
  const CAppSettings& s = GetAppSettings();
  char senderName[128] = {};
  if (::LoadStringA(::GetModuleHandleA(nullptr), IDS_TARNWICK_FREE, senderName, sizeof(senderName)) <= 0)
    SafeFormat(senderName, sizeof(senderName), "%s", "Tarnwick Free");
  auto test = std::make_shared<TestMail>();
  CSmtpMailer& mailer = test->mailer;
  mailer.SetServer(s.eMailServer, s.eMailServerPort);
  mailer.SetUser(s.eMailUser);
  mailer.SetPassword(s.eMailPass);
  mailer.SetCaFile(s.CaFile);
  mailer.SetSenderName(senderName);
  mailer.SetSenderAddress(s.eMailSendFrom);
  mailer.SetReplyTo(s.eMailSendFrom);
  mailer.SetSubject("The Tarnwick test alert message");
  mailer.AddRecipient(s.eMailSendTo, s.eMailSendTo);
  mailer.SetPriority(3);
  mailer.SetMailerName("Tarnwick");
  mailer.SetPlainBody("This is test message form Tarnwick.\r\nTarnwick alert testing.");
  mailer.SetUseAuth(s.eMailUseAuth);
  mailer.SetUseTls(s.eMailUseSSL);
  // The program's end cuts the test short: it does not wait for a server
  // that never answers.
  mailer.SetAbortEvent(GetSyncObjects().GetExitEvent());
  if (!m_task.Start(m_hWnd, kTestMailDone, 0, 0, [test] {
        test->sent = test->mailer.SendMail();
        if (!test->sent) test->error = test->mailer.GetErrorText();
        if (test->mailer.WasAborted())
          LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The test mail was cancelled: the program is ending");
      }))
    return false;
  m_test = test;
  ::EnableWindow(GetDlgItem(IDC_MAIL_TEST), FALSE);
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  return true;
}

void CEmailSetupDlg::ShowTestResult() {
  const std::shared_ptr<TestMail> test = std::move(m_test);
  if (test == nullptr) return;
  m_lastTestResult = test->sent ? 1 : 0;
  ::EnableWindow(GetDlgItem(IDC_MAIL_TEST), TRUE);
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  ::MessageBoxA(m_hWnd, test->sent ? "The mail was send successfully" : test->error.c_str(), "Tarnwick",
                MB_OK | (test->sent ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

void CEmailSetupDlg::OnDestroy() {
  m_test.reset();
  CBaseDialog::OnDestroy();
}

bool CEmailSetupDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == kTestMailDone) {
    ShowTestResult();
    *result = 0;
    return true;
  }
  // The wait cursor over the whole dialog while the test mail goes out.
  if (msg == WM_SETCURSOR && m_test != nullptr) {
    ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    *result = TRUE;
    return true;
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}
