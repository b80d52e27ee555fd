// The alert kinds table: the fifteen kinds of alert in the order every list
// shows them, each with its name, its current and default sound file, the
// delivery mask it starts with, whether it carries a value condition and, for
// the ending-soon kinds, the minutes before the end. The row index (not the
// id) keys the per-row options. One table for the process; the sound files
// and minutes are changed on the UI thread (options, alert page) and read by
// the threads that raise alerts, which copy what they need.
#pragma once
#include <cstdint>

struct AlertKindRecord;

struct AlertKind {
  int Id;
  const char* Name;
  char SoundFile[260];  // the current path; empty until the options are loaded
  const char* DefaultSoundFile;
  uint8_t DefaultMask;
  int HasCondition;
  int MinutesBeforeEnd;
};

enum : int { kAlertKindRows = 15 };

// The rows, kAlertKindRows of them followed by a row whose name is null.
AlertKind* GetAlertKinds();
// The row of an id, or null.
AlertKind* FindAlertKind(int id);
// The row index of an id, or -1.
int FindAlertKindRow(int id);
// Whether the kind is one of the ending-soon kinds (6, 7, 8, 12).
bool IsEndingSoonKind(int id);
// The row as the core's housekeeping reads it (its minutes as they are now),
// or null.
const AlertKindRecord* FindAlertKindRecord(int id);
// The rows back to their defaults: no sound file, ten minutes.
void ResetAlertKinds();
// A row's minutes before the end, read and written whole: the housekeeping
// thread reads them at every pass and the alert thread when it words an
// alert, while the options page and a settings import change them.
int AlertMinutesOf(const AlertKind& row);
void SetAlertMinutes(AlertKind& row, int minutes);
