#include "features/alerts/EmailSetupDlg.h"

#include <string>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "features/alerts/SmtpMailer.h"
#include "features/options/OptionsServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/MailOptions.h"
#include "settings/ProfileStore.h"

namespace {
constexpr char kSection[] = "Options\\Alerts";
constexpr int kTextChars = 255;
// Posted by the test mail's thread when it has ended.
constexpr UINT kTestMailDone = WM_APP + 73;

struct TextField {
  int control;
  const char* key;
  std::string MailOptions::*field;
};

const TextField kTextFields[] = {
    {IDC_MAIL_SEND_TO, "eMailSendTo", &MailOptions::SendTo},
    {IDC_MAIL_SEND_FROM, "eMailSendFrom", &MailOptions::SendFrom},
    {IDC_MAIL_SERVER, "eMailServer", &MailOptions::Server},
    {IDC_MAIL_USER, "eMailUser", &MailOptions::User},
};

struct CheckField {
  int control;
  const char* key;
  int MailOptions::*field;
};

const CheckField kCheckFields[] = {
    {IDC_MAIL_SSL, "eMailUseSSL", &MailOptions::UseSSL},
    {IDC_MAIL_AUTH, "eMailUseAuth", &MailOptions::UseAuth},
    {IDC_MAIL_PLAIN, "eMailPlainText", &MailOptions::PlainText},
};

std::string ControlText(HWND dialog, int id) {
  char text[kTextChars + 1] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof(text));
  std::string value = text;
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

constexpr char kBusyText[] =
    "The mail settings are in use by another task just now: nothing was changed. Please try again.";
}  // namespace

CEmailSetupDlg::CEmailSetupDlg(HWND parent) : CBaseDialog(IDD_EMAIL_SETUP, parent) {}

bool CEmailSetupDlg::LoadControls() {
  // The alert thread copies these whole at every send: read and written
  // back whole under lock #5.
  MailOptions mail;
  if (!CopyMailOptions(GetAppSettings(), &mail)) return false;
  for (const TextField& f : kTextFields) {
    std::string& field = mail.*f.field;
    field = GetProfileStringEx(kSection, f.key, field.c_str()).substr(0, kTextChars);
    ::SendDlgItemMessageA(m_hWnd, f.control, EM_LIMITTEXT, kTextChars, 0);
    SetDlgItemText(f.control, field.c_str());
  }
  // The password is never read from or written to the INI file in clear:
  // the settings object holds it, deciphered from its store.
  ::SendDlgItemMessageA(m_hWnd, IDC_MAIL_PASSWORD, EM_LIMITTEXT, kTextChars, 0);
  SetDlgItemText(IDC_MAIL_PASSWORD, mail.Pass.c_str());
  mail.ServerPort = GetProfileIntEx(kSection, "eMailServerPort", mail.ServerPort);
  SetDlgItemInt(IDC_MAIL_PORT, mail.ServerPort, false);
  for (const CheckField& f : kCheckFields) {
    mail.*f.field = GetProfileIntEx(kSection, f.key, mail.*f.field);
    CheckDlgButton(f.control, mail.*f.field ? BST_CHECKED : BST_UNCHECKED);
  }
  if (!mail.User.empty()) CheckDlgButton(IDC_MAIL_AUTH, BST_CHECKED);
  return SetMailOptions(GetAppSettings(), mail);
}

bool CEmailSetupDlg::SaveControls() {
  MailOptions mail;
  for (const TextField& f : kTextFields) mail.*f.field = ControlText(m_hWnd, f.control);
  mail.Pass = ControlText(m_hWnd, IDC_MAIL_PASSWORD);
  mail.ServerPort = static_cast<int>(GetDlgItemInt(IDC_MAIL_PORT, nullptr, false));
  for (const CheckField& f : kCheckFields)
    mail.*f.field = IsDlgButtonChecked(f.control) == BST_CHECKED ? 1 : 0;
  if (!SetMailOptions(GetAppSettings(), mail)) {
    OptionsMessage(m_hWnd, kBusyText, MB_OK | MB_ICONWARNING);
    return false;
  }
  // In use from now on; a save that did not reach the disk keeps the dialog
  // open, so that the user knows they are not stored yet (the next save of
  // the settings, at the program's end at the latest, writes them).
  const SettingsSaveResult saved = GetAppSettings().SaveMailSettings();
  if (saved.Saved()) return true;
  TellOptionsNotSaved(m_hWnd, saved.UserMessage(GetAppSettings().GetSettingsFolder(), "mail settings"));
  return false;
}

bool CEmailSetupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (!LoadControls()) {
    OptionsMessage(m_hWnd, kBusyText, MB_OK | MB_ICONWARNING);
    EndDialog(IDCANCEL);
    return true;
  }
  ApplyAuthState();
  return true;
}

void CEmailSetupDlg::ApplyAuthState() {
  const bool on = IsDlgButtonChecked(IDC_MAIL_AUTH) == BST_CHECKED;
  if (!on) {
    // The settings' user name and password go at once, whole under lock
    // #5; when it stays busy the emptied fields still reach them at OK.
    MailOptions mail;
    if (CopyMailOptions(GetAppSettings(), &mail)) {
      mail.User.clear();
      SecureZeroMemory(mail.Pass.data(), mail.Pass.size());
      mail.Pass.clear();
      if (!SetMailOptions(GetAppSettings(), mail))
        LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s",
                 "The mail settings are busy: the user name and password are emptied at OK");
    }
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
  // Not stored (the settings busy past their wait): the dialog stays open.
  if (SaveControls()) EndDialog(IDOK);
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
  if (!SaveControls()) return false;
  MailOptions s;
  if (!CopyMailOptions(GetAppSettings(), &s)) return false;
  char senderName[128] = {};
  if (::LoadStringA(::GetModuleHandleA(nullptr), IDS_TARNWICK_FREE, senderName, sizeof(senderName)) <= 0)
    SafeFormat(senderName, sizeof(senderName), "%s", "Tarnwick Free");
  auto test = std::make_shared<TestMail>();
  CSmtpMailer& mailer = test->mailer;
  mailer.SetServer(s.Server.c_str(), s.ServerPort);
  mailer.SetUser(s.User.c_str());
  mailer.SetPassword(s.Pass.c_str());
  mailer.SetCaFile(GetAppSettings().CaFile);
  mailer.SetSenderName(senderName);
  mailer.SetSenderAddress(s.SendFrom.c_str());
  mailer.SetReplyTo(s.SendFrom.c_str());
  mailer.SetSubject("The Tarnwick test alert message");
  mailer.AddRecipient(s.SendTo.c_str(), s.SendTo.c_str());
  mailer.SetPriority(3);
  mailer.SetMailerName("Tarnwick");
  mailer.SetPlainBody("This is test message form Tarnwick.\r\nTarnwick alert testing.");
  mailer.SetUseAuth(s.UseAuth);
  mailer.SetUseTls(s.UseSSL);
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
