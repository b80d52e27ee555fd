/*
 * Reads and writes a favourite import's keys by entry index and keeps its three fixed-size text
 * fields. User and Pass are stored enciphered and deciphered on load. The setters take null as
 * empty text and cut longer text to the buffer.
 */
#include "settings/ImportSource.h"

#include "settings/ProfileSink.h"
#include "settings/ProfileStore.h"
#include "base/SafeText.h"
#include "settings/StoredField.h"

// SafeFormat is bounded by sizeof(User), so at most kTextSize - 1 characters are kept. Pass and
// GroupName use the same scheme.
void CImportSource::SetUser(const char* user) {
  SafeFormat(User, sizeof(User), "%s", user ? user : "");
}
void CImportSource::SetPass(const char* pass) {
  SafeFormat(Pass, sizeof(Pass), "%s", pass ? pass : "");
}
void CImportSource::SetGroupName(const char* name) {
  SafeFormat(GroupName, sizeof(GroupName), "%s", name ? name : "");
}

void CImportSource::LoadSource(const char* section, int index) {
  ID = GetProfileIntIdx(section, "ID", index, 0);
  Name = GetProfileStringIdx(section, "Name", index, "");
  Type = GetProfileIntIdx(section, "Type", index, 0);
  Url = GetProfileStringIdx(section, "Url", index, "");
  Limit = GetProfileIntIdx(section, "Limit", index, 0);
  Folder = GetProfileIntIdx(section, "Folder", index, 0);
  Parent = GetProfileIntIdx(section, "Parent", index, 0);
  // The stored text is deciphered with a cap of kTextSize - 1 characters, which matches what the
  // setter can hold.
  SetUser(DecipherStoredField(GetProfileStringIdx(section, "User", index, ""), kTextSize - 1).c_str());
  SetPass(DecipherStoredField(GetProfileStringIdx(section, "Pass", index, ""), kTextSize - 1).c_str());
  GroupID = GetProfileIntIdx(section, "GroupID", index, -1);
  char group[kTextSize];
  // GroupName is read straight into a kTextSize buffer rather than into a std::string.
  GetProfileStringIdxBuf(section, "GroupName", index, group, sizeof(group), "");
  SetGroupName(group);
  // The current Source value is passed as the default, so a missing key leaves the field
  // unchanged.
  Source = GetProfileIntIdx(section, "Source", index, Source);
}

// Every key is written even after one write fails. ok ends as 0 if any write failed.
int CImportSource::SaveSource(CProfileSink& sink, int index, int savePasswords) const {
  int ok = 1;
  ok &= sink.WriteIntIdx("ID", index, ID);
  ok &= sink.WriteStringIdx("Name", index, Name.c_str());
  ok &= sink.WriteIntIdx("Type", index, Type);
  ok &= sink.WriteStringIdx("Url", index, Url.c_str());
  ok &= sink.WriteIntIdx("Limit", index, Limit);
  ok &= sink.WriteIntIdx("Folder", index, Folder);
  ok &= sink.WriteIntIdx("Parent", index, Parent);
  ok &= sink.WriteStringIdx("User", index, EncipherStoredField(User).c_str());
  // Without savePasswords, KeepStringIdx takes the place of the write, so the Pass key already in
  // the section is kept.
  if (savePasswords)
    ok &= sink.WriteStringIdx("Pass", index, EncipherStoredField(Pass).c_str());
  else
    ok &= sink.KeepStringIdx("Pass", index);
  ok &= sink.WriteIntIdx("GroupID", index, GroupID);
  ok &= sink.WriteStringIdx("GroupName", index, GroupName);
  ok &= sink.WriteIntIdx("Source", index, Source);
  return ok;
}
