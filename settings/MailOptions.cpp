/*
 * Copies and sets the alert mail options under lock #5 so that all nine values move together. A
 * reader on the UI thread can read the address without the lock. The queueing path reads the copy
 * the settings publish instead.
 */
#include "settings/MailOptions.h"

#include <cstring>

#include "base/LockCapabilities.h"
#include "base/SafeText.h"
#include "base/UiThread.h"
#include "settings/AppSettings.h"

namespace {
// Bounded by kMailTextSize, so a longer value is cut to the field.
void SetText(char* field, const std::string& value) {
  SafeFormat(field, AppOptions::kMailTextSize, "%s", value.c_str());
}
}  // namespace

// All nine fields are copied within one lock hold, so a copy never mixes values from two settings.
// If the lock is not taken, the function returns before touching out.
bool CopyMailOptions(const CAppSettings& settings, MailOptions* out) {
  if (!LockSettingsOrLog("The settings are busy; a copy of the mail options waits for them")) return false;
  out->SendTo = settings.eMailSendTo;
  out->SendFrom = settings.eMailSendFrom;
  out->Server = settings.eMailServer;
  out->User = settings.eMailUser;
  out->Pass = settings.eMailPass;
  out->ServerPort = settings.eMailServerPort;
  out->UseSSL = settings.eMailUseSSL;
  out->UseAuth = settings.eMailUseAuth;
  out->PlainText = settings.eMailPlainText;
  UnlockSettings();
  return true;
}

// PublishMailFacts runs before the lock is released. The copy read by LookAtMailForQueueing is
// then updated within the same lock hold as the fields.
bool SetMailOptions(CAppSettings& settings, const MailOptions& options) {
  if (!LockSettingsOrLog("The settings are busy; a change of the mail options waits for them")) return false;
  SetText(settings.eMailSendTo, options.SendTo);
  SetText(settings.eMailSendFrom, options.SendFrom);
  SetText(settings.eMailServer, options.Server);
  SetText(settings.eMailUser, options.User);
  SetText(settings.eMailPass, options.Pass);
  settings.eMailServerPort = options.ServerPort;
  settings.eMailUseSSL = options.UseSSL;
  settings.eMailUseAuth = options.UseAuth;
  settings.eMailPlainText = options.PlainText;
  settings.PublishMailFacts();
  UnlockSettings();
  return true;
}

// NO_THREAD_SAFETY_ANALYSIS opts this function out of the lock analysis, because it reads without
// lock #5. CheckUiThreadRead is called with the name of what is being read.
std::string MailSendToOnUiThread(const CAppSettings& settings) NO_THREAD_SAFETY_ANALYSIS {
  CheckUiThreadRead("the mail options");
  return settings.eMailSendTo;
}

// This function waits for no lock, so it can be called under lock #1.
MailQueueFacts LookAtMailForQueueing(const CAppSettings& settings) {
  MailQueueFacts facts;
  settings.LiveMailFacts(&facts.SendTo, &facts.PlainText);
  return facts;
}
