/*
 * Keeps one process-wide WebSnipeSettings record that is read from and written to the web snipe
 * section of the INI store. Both passwords are stored through EncipherStoredField and read back
 * through DecipherStoredField. Worker code takes a copy with CopyWebSnipeSettings under the
 * settings lock, and GetWebSnipeCredentials turns a record into the user name and the lower-case
 * MD5 hex of the password.
 */
#include "settings/WebSnipeSettings.h"

#include <cctype>
#include <cstring>

#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "settings/ProfileStore.h"
#include "settings/StoredField.h"
#include "settings/StoredTextCipher.h"
#include "settings/TextCodecs.h"

namespace {

// Deciphered passwords are cut to 255 characters.
constexpr size_t kSecretChars = 255;

std::string ReadSecret(const char* key) {
  return DecipherStoredField(GetProfileStringEx(kWebSnipeSection, key, ""), kSecretChars);
}

}  // namespace

void WebSnipeSettings::Load() {
  User = GetProfileStringEx(kWebSnipeSection, "User", "");
  Pass = ReadSecret("Pass");
  BaseAddress = GetProfileStringEx(kWebSnipeSection, "BaseAddress", "");
  HttpUser = GetProfileStringEx(kWebSnipeSection, "HttpUser", "");
  HttpPass = ReadSecret("HttpPass");
  Key = GetProfileStringEx(kWebSnipeSection, "Key", kDefaultWebSnipeKey);
  // A stored key of any length but 8 falls back to the default, so Key always holds 8 characters
  // after Load.
  if (Key.size() != kCipherKeyLength) Key = kDefaultWebSnipeKey;
}

int WebSnipeSettings::Save() const {
  // Every entry is written even after one fails; ok stays 1 only while each write returns 1.
  int ok = 1;
  ok &= WriteProfileStringEx(kWebSnipeSection, "User", User.c_str());
  ok &= WriteProfileStringEx(kWebSnipeSection, "Pass", EncipherStoredField(Pass.c_str()).c_str());
  ok &= WriteProfileStringEx(kWebSnipeSection, "BaseAddress", BaseAddress.c_str());
  ok &= WriteProfileStringEx(kWebSnipeSection, "HttpUser", HttpUser.c_str());
  ok &= WriteProfileStringEx(kWebSnipeSection, "HttpPass", EncipherStoredField(HttpPass.c_str()).c_str());
  ok &= WriteProfileStringEx(kWebSnipeSection, "Key", Key.c_str());
  return ok;
}

WebSnipeSettings& GetWebSnipeSettings() {
  // A function-local static, built on its first use and shared by every caller.
  static WebSnipeSettings settings;
  return settings;
}

bool CopyWebSnipeSettings(WebSnipeSettings* out) {
  if (out == nullptr) return false;
  // Before the process's sync objects exist, the record is copied without locking.
  const bool locks = GetSyncObjects().IsCreated();
  // When the lock cannot be taken, out is left unchanged.
  if (locks && !AcquireLock(kLockSettings)) return false;
  *out = GetWebSnipeSettings();
  if (locks) ReleaseLock(kLockSettings);
  return true;
}

void GetWebSnipeCredentials(char* user, char* password, size_t size) {
  GetWebSnipeCredentials(GetWebSnipeSettings(), user, password, size);
}

void GetWebSnipeCredentials(const WebSnipeSettings& settings, char* user, char* password, size_t size) {
  if (user && size) SafeFormat(user, size, "%s", settings.User.c_str());
  if (!password || !size) return;
  password[0] = '\0';
  // An empty password gives an empty string rather than the digest of no bytes.
  if (settings.Pass.empty()) return;
  char digest[33];
  if (!Md5Hex(digest, sizeof(digest), settings.Pass.data(), settings.Pass.size())) return;
  // Md5Hex writes upper case; this lowers each digit, and the terminator passes through unchanged.
  for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  SafeFormat(password, size, "%s", digest);
}

bool HasWebSnipeLogin() {
  const WebSnipeSettings& settings = GetWebSnipeSettings();
  return !settings.User.empty() && !settings.Pass.empty();
}
