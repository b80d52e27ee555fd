/*
 * Scans a list of import entries for an exact name match, starting from an index the caller keeps.
 */
#include "settings/EntryLookup.h"

#include "settings/ImportSource.h"
#include "base/ObjectList.h"

CImportSource* FindEntryByName(const CObjectList& list, const char* name, int* index) {
  if (name == nullptr || index == nullptr) return nullptr;
  // A negative start is clamped to 0.
  if (*index < 0) *index = 0;
  for (; *index < list.GetSize(); ++*index) {
    CImportSource* entry = static_cast<CImportSource*>(list.GetAt(*index));
    if (entry->Name == name) return entry;
  }
  return nullptr;
}
