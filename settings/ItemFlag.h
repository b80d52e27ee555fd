// CItemFlag: one of the user flags an auction can carry (a name and the
// image the grid shows for it). The settings object owns the fixed list of 17
// flags, built when the settings load; after that it does not change, so any
// thread may read it.
#pragma once
#include <string>

#include "framework/Object.h"

class CObjectList;

class CItemFlag : public CObject {
public:
  CItemFlag(int id, const char* name, int imageIndex) : Id(id), Name(name), ImageIndex(imageIndex) {}

  int Id = 0;
  std::string Name;
  int ImageIndex = -1;  // -1: no image
};

constexpr int kItemFlagCount = 17;

// Empties the list and appends the 17 fixed flags, id 0 ("No flag") first,
// each with its id. The list should own its objects.
void FillItemFlags(CObjectList& flags);
