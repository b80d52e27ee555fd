/*
 * Sets the account's text fields, reading a null as empty, and routes the class's allocation
 * through a switch that fills freed accounts with kPoisonByte.
 */
#include "settings/EbayAccount.h"

#include <atomic>
#include <cstring>
#include <new>

#include "base/SafeText.h"

namespace {
std::atomic<bool> g_poisonFreed{false};
}  // namespace

void CEbayAccount::SetPoisonFreedAccounts(bool on) {
  g_poisonFreed = on;
}

void* CEbayAccount::operator new(std::size_t size) {
  return ::operator new(size);
}

void CEbayAccount::operator delete(void* block, std::size_t size) {
  // size is the account object's size, so the whole object is filled before the block is released.
  if (block != nullptr && g_poisonFreed.load()) std::memset(block, kPoisonByte, size);
  ::operator delete(block);
}

void CEbayAccount::SetUserName(const char* name) {
  SafeFormat(UserName, sizeof(UserName), "%s", name ? name : "");
}

void CEbayAccount::SetPassword(const char* password) {
  SafeFormat(Password, sizeof(Password), "%s", password ? password : "");
}

void CEbayAccount::SetPostalCode(const char* code) {
  SafeFormat(PostalCode, sizeof(PostalCode), "%s", code ? code : "");
}
