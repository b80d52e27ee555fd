// What the options windows need of the windows above them (the auction grid,
// the grid's column dialog) and of the user (message boxes, the font and
// print dialogs): one record of functions that the program fills at start-up
// and tests replace. Null members use the defaults given with each; UI
// thread only.
#pragma once
#include <string>

#include "framework/Win.h"

struct OptionsServices {
  // MessageBoxA.
  int (*ShowMessage)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
  // The auction grid's window, for "Delete All" on the Auto delete page; no
  // message is sent without one.
  HWND (*AuctionGridWindow)() = nullptr;
  // The grid column dialog of the Advanced page; the button does nothing
  // without one.
  void (*RunGridColumnDialog)(HWND parent) = nullptr;
  // ChooseFontA on the font; true when the user chose one.
  bool (*ChooseFont)(HWND owner, LOGFONTA* font) = nullptr;
};
OptionsServices& GetOptionsServices();

// The options windows' message box (through the services).
int OptionsMessage(HWND owner, const char* text, UINT type);
// Their warning of a save of the settings that was not made
// (SaveSettingsTellingUser's tell).
void TellOptionsNotSaved(HWND owner, const std::string& text);
