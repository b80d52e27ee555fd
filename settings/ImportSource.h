// CImportSource: a favourite import (a My eBay list, a seller, a search
// address) or a folder of favourites, as the import pages keep it and as it
// is saved in "Favorites". It is also the first part of every import
// definition and import job. The favourites list of the settings object owns
// its records; they are changed on the user-interface thread under lock #5.
#pragma once
#include <string>

#include "framework/Object.h"

class CProfileSink;

class CImportSource : public CObject {
public:
  static constexpr int kTextSize = 256;

  // Reads the source keys of entry `index` ("ID<index>" ...) from a section
  // of the INI store. "Source" keeps its value when absent.
  void LoadSource(const char* section, int index);
  // Writes the source keys of entry `index`; "Pass" only with savePasswords
  // (else the stored value stays). 1 when every value was written.
  int SaveSource(CProfileSink& sink, int index, int savePasswords) const;

  void SetUser(const char* user);
  void SetPass(const char* pass);
  void SetGroupName(const char* name);

  std::string Name;
  int ID = 0;
  int Type = 0;
  int Folder = 0;        // 1 for a folder of favourites
  int Parent = 0;        // id of the folder holding it, 0 at top level
  std::string Url;       // list or search address, or the seller
  std::string Favorite;  // name of the saved definition a run came from; not stored
  int Limit = 0;
  int CurrentPageOnly = 0;  // not stored
  int Login = 0;            // not stored
  char User[kTextSize] = "";
  char Pass[kTextSize] = "";
  int GroupID = -1;  // target bid group, -1 none
  char GroupName[kTextSize] = "";
  int Source = 0;
};
