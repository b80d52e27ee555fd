// The default alert sounds: the program carries one short sound for each
// default sound file name of the alert kinds, and writes each one that is
// missing into the settings folder, so that alerts are heard out of the box.
// A file already there, the user's own included, is never replaced.
#pragma once
#include <string>

// Writes the missing default sound files into folder; returns how many were
// written. Any thread.
int InstallDefaultAlertSounds(const std::string& folder);
