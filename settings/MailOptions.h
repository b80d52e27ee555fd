// The options with which alert e-mail is sent ("Options\Alerts"): the alert
// thread copies them at every send while the e-mail set-up may change them,
// so they are set and copied whole under lock #5 and a copy never mixes a
// server of one choice with the user or password of another. Any thread.
#pragma once
#include <string>

class CAppSettings;

struct MailOptions {
  std::string SendTo;
  std::string SendFrom;
  std::string Server;
  std::string User;
  std::string Pass;
  int ServerPort = 25;
  int UseSSL = 0;
  int UseAuth = 0;
  int PlainText = 0;
};

// The options as they are now, copied under lock #5 (LockSettingsOrLog: a
// busy lock is logged and asked for again). False when the program ends
// meanwhile or, on the UI thread, once its bounded wait passed; out is then
// left as it was.
[[nodiscard]] bool CopyMailOptions(const CAppSettings& settings, MailOptions* out);
// Sets the options whole (texts cut to the fields' size); the same waits as
// the copy (false: nothing set).
[[nodiscard]] bool SetMailOptions(CAppSettings& settings, const MailOptions& options);
// The alert address for a window of the UI thread, the only thread that
// changes the mail options: read there as it stands, without the lock.
std::string MailSendToOnUiThread(const CAppSettings& settings);
// What the queueing of an alert looks at: whether mail goes out, to whom
// and in which form. The queueing may run under lock #1, where lock #5
// cannot be waited for, so this looks at the copy the settings publish at
// every change (CAppSettings::LiveMailFacts); the alert thread takes the
// options again, whole under lock #5, when it sends.
struct MailQueueFacts {
  std::string SendTo;
  int PlainText = 0;
};
MailQueueFacts LookAtMailForQueueing(const CAppSettings& settings);
