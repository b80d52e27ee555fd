#include "settings/ImportDefinition.h"

#include "base/PlaceholderTimes.h"
#include "settings/ProfileSink.h"
#include "settings/ProfileStore.h"

CImportDefinition::CImportDefinition() : LastScheduledStart(CurrentTime()), LastRun(TimeNotSet.Get()) {}

void CImportDefinition::LoadFromProfile(const char* section, int index) {
  LoadSource(section, index);
  ImportOnStart = GetProfileIntIdx(section, "ImportOnStart", index, 0);
  NoFixedPrice = GetProfileIntIdx(section, "ImportNoFixed", index, 0);
  AlertOnNewItems = GetProfileIntIdx(section, "AlertOnNewItems", index, 0);
  BlockSeller = GetProfileIntIdx(section, "BlockSeller", index, 1);
  TimeHour = GetProfileIntIdx(section, "TimeHour", index, 0);
  TimeMin = GetProfileIntIdx(section, "TimeMinute", index, 0);
}

int CImportDefinition::SaveToProfile(CProfileSink& sink, int index, int savePasswords) const {
  int ok = SaveSource(sink, index, savePasswords);
  ok &= sink.WriteIntIdx("ImportOnStart", index, ImportOnStart);
  ok &= sink.WriteIntIdx("ImportNoFixed", index, NoFixedPrice);
  ok &= sink.WriteIntIdx("AlertOnNewItems", index, AlertOnNewItems);
  ok &= sink.WriteIntIdx("BlockSeller", index, BlockSeller);
  ok &= sink.WriteIntIdx("TimeHour", index, TimeHour);
  ok &= sink.WriteIntIdx("TimeMinute", index, TimeMin);
  return ok;
}

void CImportDefinition::CopyFrom(const CImportDefinition& other) {
  if (&other == this) return;
  ID = other.ID;
  Type = other.Type;
  Folder = other.Folder;
  Parent = other.Parent;
  Limit = other.Limit;
  Login = other.Login;
  GroupID = other.GroupID;
  Source = other.Source;
  TimeHour = other.TimeHour;
  TimeMin = other.TimeMin;
  ImportOnStart = other.ImportOnStart;
  NoFixedPrice = other.NoFixedPrice;
  AlertOnNewItems = other.AlertOnNewItems;
  BlockSeller = other.BlockSeller;
  Message = other.Message;
  Sheduled = other.Sheduled;
  LastScheduledStart = other.LastScheduledStart;
  LastRun = other.LastRun;
  Name = other.Name;
  Url = other.Url;
  Favorite = other.Favorite;
  SetUser(other.User);
  SetPass(other.Pass);
  SetGroupName(other.GroupName);
}
