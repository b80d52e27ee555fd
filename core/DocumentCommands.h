// The document commands that are not CAppCore's own: the save of settings
// and auctions, the save of changed import lists, the clock-sync command and
// the status bar's clock text. UI thread unless a line says otherwise.
#pragma once
#include <cstddef>
#include <string>

#include "framework/Win.h"
#include "auctions/AuctionFileResult.h"
#include "settings/SettingsSaveNotice.h"

// Saves the settings and the auction file (with a wait cursor on window,
// when given); the file's result. What of the settings was not saved, now
// or once they are free, is told through tell over window
// (SaveSettingsTellingUser; null: a balloon of the main window).
AuctionFileResult SaveSettingsAndAuctions(HWND window, SettingsNoticeTell tell = nullptr);
// What the user is told when the auction file was not saved (a SaveFile
// result other than 0 and 1): the file and why. Any thread.
std::string DescribeAuctionSaveFailure(const AuctionFileResult& result, const char* path);
// When the import lists were changed (read under lock #5; 0 without it),
// saves the favourites and scheduled imports, clears the flag and returns 1;
// else 0. The lists are copied as a numbered copy of the settings and
// written after lock #5 is let go; a file that a later copy held back is
// written again from a fresh copy, and a list that did not reach the disk
// stays marked. Any thread (the workers call it after an import).
int SaveImportsIfChanged();
// Queues a clock sync (701) for window with message; difference gets the
// clock's last difference and roundTripMs (when given) the last
// synchronisation's round trip. Whether the clock was ever synchronised.
int QueueClockSyncRequest(HWND window, int message, int* difference, int* roundTripMs = nullptr);
// What the status bar's clock text came to: written, or lock #1 was busy
// and the buffer was left as it was, so that the line keeps its last text
// until the next tick (the window's timer never waits for another thread).
enum class ClockStatusRead { kWritten, kBusy };
// The status bar's clock text: the last sync time, or "Unable to
// synchronize clock ".
[[nodiscard]] ClockStatusRead FormatClockStatus(char* buffer, size_t size);
