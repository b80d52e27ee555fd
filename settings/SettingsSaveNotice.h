// The one way a command saves the settings for the user: now or, while lock
// #5 is busy, once it is free (SaveSettingsWhenFree), and whatever was not
// saved is told, with its reason. The answer of the save made now is told
// at once; the retry's answer is told on the window thread by a timer of
// the caller's top window (the main window in the program), which polls for
// it, so that the retry's thread never waits for a window and the poll ends
// with that window. An answer not yet told stays until it is, whatever saves
// are asked meanwhile, and it is told only where it opens over no other
// dialog (the window's own dialogs and boxes, a command's or one open
// beside it): it waits until they have closed. While the program's exit is
// under way and may still be called off (its question is up, its save
// runs) nothing is told; an exit called off lets the answers be told
// again. Once the exit goes on nothing more is told: the exit saves the
// values itself, and a failure there leaves the mark that the next start
// tells of.
#pragma once
#include <functional>
#include <string>

#include "framework/Win.h"

class CAppSettings;

// Shows the user the text about a save that was not made, over owner (null
// when the caller has no window).
using SettingsNoticeTell = std::function<void(HWND owner, const std::string& text)>;

// Saves the settings (the arguments of CAppSettings::SaveSettings). owner:
// a window of the calling thread, over which the answer now is shown, and
// whose top window's timer tells the retry's answer; null when the calling
// thread has no windows (a worker): the retry's answer is then told on the
// retry's own thread. tell null: a balloon of the main window.
void SaveSettingsTellingUser(CAppSettings& settings, int savePasswords, int saveLists, HWND owner,
                             SettingsNoticeTell tell = nullptr);

// A balloon of the main window with the text (NotifyMainWindow): the tell
// of callers without a window of their own. Any thread.
void TellSettingsByBalloon(HWND owner, const std::string& text);

// The program's exit has begun (held true) or was called off (false): the
// windows' polls tell nothing meanwhile, and keep what was answered. UI
// thread.
void HoldSettingsNotices(bool held);
// The program's exit goes on: from now on no answer is told (each was
// logged by the save that made it).
void EndSettingsNotices();
// Whether the exit has begun (EndSettingsNotices).
bool SettingsNoticesEnded();
// Answers are told again, as at the start of a run (tests that end one).
void RestartSettingsNotices();
// Answers of retried saves that a window's poll has not taken yet (tests).
int PendingSettingsNotices();
// The id of the timer that polls on a window (tests watch for it).
constexpr UINT_PTR kSettingsNoticeTimerId = 0x5E71;
