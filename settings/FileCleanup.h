// The start-up clean-ups of the data folders: the cookie jars of the last
// run, page dumps 18 days old or older and what cut-short settings writes
// left. Called once by the core start-up
// on the UI thread before any worker runs. Only plain files directly in the
// given folder are touched; patterns are the program's own constants.
#pragma once
#include "framework/Time.h"

// Settles each "<name>.new" that a write of the settings store cut short
// left in the Settings folder (WriteFileReplacing writes the new content
// there first), before anything reads or writes the files. Only the store's
// own files are looked at: the INI files and the blocked-auctions list.
// Beside a whole "<name>" the ".new" is deleted. Beside a missing one it is
// the only copy, and beside a torn one a whole ".new" is the only whole
// copy: it is put in the file's place, so that the first write of the file
// cannot overwrite it. A torn ".new" beside a torn file is kept aside as
// "<name>.kept" (or "<name>.kept2" and on). A copy "<name>.edit" that the
// system's writer was changing (kSystemWriterCopySuffix) is removed: the
// file it was to replace is the last whole save; only beside a missing file
// is it put in its place. Returns the number settled.
int SettleLeftNewFiles(const char* settingsFolder);

// Deletes every "*.AN2user" cookie jar in the folder. Returns the number
// deleted.
int DeleteCookieJars(const char* commFolder);
// Deletes the files of the pattern in the folder whose last write lies 18 or
// more whole days before now. Returns the number deleted.
int DeleteOldFiles(const char* folder, const char* pattern, const CTime& now);
// DeleteOldFiles for "*.html" and "*.zip".
int DeleteOldDumps(const char* tempFolder, const CTime& now);

// The same on the settings object's Comm and Temp folders, now.
int DeleteCookieJars();
int DeleteOldFiles(const char* pattern);
int DeleteOldDumps();
