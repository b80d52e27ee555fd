// Finds a saved import entry (favourite, scheduled import) by its name, for
// the import pages that walk a list looking for every entry of one name.
// Run where the list does not change meanwhile (UI thread, or lock #5).
#pragma once

class CObjectList;
class CImportSource;

// From *index on, the first entry of list whose name equals name exactly;
// *index is left on it. Null (and *index past the end) when none.
CImportSource* FindEntryByName(const CObjectList& list, const char* name, int* index);
