// Saves the settings again once lock #5 is free, after a save that found it
// busy: the user's values are in use at once, and the save they asked for is
// made as soon as whoever holds the settings lets them go. The retry runs on
// a thread of its own (never the window thread, which must not wait for the
// lock), one try after another, each waiting lock #5's own bound, until a
// try is not busy or the program ends (whose own save then writes them).
// Commands reach it through SaveSettingsTellingUser (SettingsSaveNotice.h),
// which tells the user what such a save did not save.
#pragma once
#include <functional>

#include "framework/Win.h"
#include "settings/SettingsSaveResult.h"

class CAppSettings;

// Runs on the retry thread with the answer of the save that was made.
using SettingsSavedHandler = std::function<void(const SettingsSaveResult&)>;

// Asks for a save of settings with these arguments once the lock is free.
// While a retry of the same object waits, the arguments join it (a wider
// save wins) and done is added to those it calls. The object must outlive
// the retry (WaitForSettingsRetry).
void SaveSettingsWhenFree(CAppSettings& settings, int savePasswords, int saveLists,
                          SettingsSavedHandler done = nullptr);

// Whether a retry is waiting or saving.
bool SettingsRetryPending();
// Waits until no retry is pending, at most timeoutMs; true when none is.
bool WaitForSettingsRetry(DWORD timeoutMs);
