// The web snipe server settings ("Options\WebSnipe"): the user's web snipe
// login, the server's base address, the HTTP login the server asks for and
// the key the exchange is enciphered with. The passwords are kept enciphered
// like the other stored passwords. The global record is changed on the
// user-interface thread under lock #5, as the other options are, and the
// worker threads read it as a copy taken under that lock.
#pragma once
#include <cstddef>
#include <string>

constexpr const char* kWebSnipeSection = "Options\\WebSnipe";
// The key the web snipe peer has always used; the "Key" setting's default.
constexpr const char* kDefaultWebSnipeKey = "Tz4Rk9Wd";

struct WebSnipeSettings {
  std::string User;
  std::string Pass;
  std::string BaseAddress;  // "https://host/twsrv/www/web"
  std::string HttpUser;     // empty: no Authorization header is sent
  std::string HttpPass;
  std::string Key = kDefaultWebSnipeKey;  // 8 characters

  // Reads and writes the section of the INI store. A stored key that is not
  // 8 characters long gives the default. Save answers 1 when all was written.
  void Load();
  int Save() const;
};

WebSnipeSettings& GetWebSnipeSettings();
// A copy of the global record taken under lock #5 (as it stands while the
// process's locks are not made yet); false (out unchanged) when the lock
// was not had.
bool CopyWebSnipeSettings(WebSnipeSettings* out);

// The user name (up to size - 1 characters) and, when a password is set, the
// lower-case hex MD5 digest of the password, as the peer expects; both empty
// when nothing is set.
void GetWebSnipeCredentials(char* user, char* password, size_t size);
// The same from a copy of the settings.
void GetWebSnipeCredentials(const WebSnipeSettings& settings, char* user, char* password, size_t size);
// Whether a web snipe user name and password are both set.
bool HasWebSnipeLogin();
