// What the alert engine needs from the sound device and the tray icon,
// handed in as plain functions so that tests put recording fakes in their
// place and the engine does not depend on the tray icon's class. Set on the
// UI thread before the alert thread starts.
#pragma once

class CAuctionItem;

struct AlertServices {
  // Plays a sound file to its end; null means PlaySound with the file name.
  // A failure (no sound device, no file) is not reported.
  void (*PlaySoundFile)(const char* path) = nullptr;
  // Shows the alert's balloon at the tray icon; runs on the UI thread. Null
  // means the main window's notice 710 (value 18, the item number, the text).
  void (*ShowBalloon)(const char* text, const char* itemNumber) = nullptr;
};

AlertServices& GetAlertServices();
void PlayAlertSound(const char* path);
