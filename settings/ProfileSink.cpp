/*
 * Forms list-element keys by appending the decimal index to a stem, and passes a
 * CProfileStoreSink's writes to the INI store under the section it was built with.
 */
#include "settings/ProfileSink.h"

#include "settings/ProfileStore.h"

std::string IndexedKey(const char* stem, int index) {
  // A null stem counts as empty: IndexedKey("Name", 12) gives "Name12", IndexedKey(nullptr, 3)
  // gives "3".
  return std::string(stem ? stem : "") + std::to_string(index);
}

int CProfileSink::WriteIntIdx(const char* stem, int index, int value) {
  // The temporary key lives until the full expression ends, so its c_str() stays valid through
  // WriteInt.
  return WriteInt(IndexedKey(stem, index).c_str(), value);
}

int CProfileSink::WriteStringIdx(const char* stem, int index, const char* text) {
  return WriteString(IndexedKey(stem, index).c_str(), text);
}

int CProfileStoreSink::WriteInt(const char* key, int value) {
  return WriteProfileIntEx(m_section.c_str(), key, value);
}

int CProfileStoreSink::WriteString(const char* key, const char* text) {
  return WriteProfileStringEx(m_section.c_str(), key, text);
}
