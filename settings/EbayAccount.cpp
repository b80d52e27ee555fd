#include "settings/EbayAccount.h"

#include "base/SafeText.h"

void CEbayAccount::SetUserName(const char* name) {
  SafeFormat(UserName, sizeof(UserName), "%s", name ? name : "");
}

void CEbayAccount::SetPassword(const char* password) {
  SafeFormat(Password, sizeof(Password), "%s", password ? password : "");
}

void CEbayAccount::SetPostalCode(const char* code) {
  SafeFormat(PostalCode, sizeof(PostalCode), "%s", code ? code : "");
}
