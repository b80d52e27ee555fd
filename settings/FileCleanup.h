// The start-up clean-ups of the data folders: the cookie jars of the last
// run and page dumps 18 days old or older. Called once by the core start-up
// on the UI thread before any worker runs. Only plain files directly in the
// given folder are touched; patterns are the program's own constants.
#pragma once
#include "framework/Time.h"

// Deletes each "<name>.new" file that a write cut short left in the Settings
// folder beside a whole "<name>" (WriteFileReplacing writes the new content
// there first); one beside a torn or missing file is kept, since it may be
// the only whole copy. Returns the number deleted.
int DeleteLeftNewFiles(const char* settingsFolder);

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
