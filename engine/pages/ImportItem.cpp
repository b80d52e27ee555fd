/*
 * Checks by exact item number whether a list of import rows already holds that item.
 */
#include "engine/pages/ImportItem.h"

#include <cstring>

int IsItemNumberNotInArray(const char* itemNumber, const CObjectList& rows) {
  for (CObject* object : rows) {
    auto* row = dynamic_cast<CImportItem*>(object);
    if (row && std::strcmp(row->ItemNumber, itemNumber) == 0) return 0;
  }
  return 1;
}
