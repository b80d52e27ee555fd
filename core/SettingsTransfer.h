// Moving settings in and out of the program: the export of chosen groups of
// settings to a text file in INI form, their import back, the custom import
// of item numbers (with an optional bid price) from a plain text file, and
// the import of the previous version's settings from its registry profile.
// The export and import go through a working file, "<Settings>\export.ini",
// that the INI store fills under "export\..." section names; it holds the
// passwords, so it is deleted after each use. Runs on the user-interface
// thread; the live lists change under lock #5.
#pragma once
#include <string>

#include "framework/Win.h"
#include "settings/SettingsSaveNotice.h"

class CAppSettings;
class CImportSource;
class CObjectList;

// The groups of the check list, in list order.
enum SettingsGroup : int {
  kGroupFavoritesSearch = 0,
  kGroupFavoritesSeller,
  kGroupScheduled,
  kGroupBlockedSellers,
  kGroupUsers,
  kGroupAutoDelete,
  kGroupColors,
  kGroupAlerts,
  kSettingsGroupCount
};
// The previous version's import offers the first six.
constexpr int kOldSettingsGroupCount = kGroupColors;

constexpr unsigned GroupBit(int group) {
  return 1u << group;
}

struct SettingsGroupRow {
  const char* Name;       // the check list's text
  const char* Section;    // the live section; the working file's is "export\<Section>"
  const char* MarkerKey;  // present (non-zero) in an exported file when the group was exported
};
const SettingsGroupRow& GetSettingsGroup(int group);

// Favourite types that belong to one group only.
constexpr int kSellerFavoriteType = 3;
constexpr int kSearchFavoriteType = 4;

// Answers of the operations.
enum TransferResult : int {
  kTransferOk = 0,
  kTransferCannotOpen = 1,    // "Unable to open file %s"
  kTransferCannotCreate = 2,  // "Unable to create file %s"
  kTransferNotIni = 3,        // the file is not a settings file
};
// The message of a failed operation for the file (empty for kTransferOk).
std::string FormatTransferMessage(int result, const char* file);

// What the transfer needs from the alert engine, which lives above: writing
// and reading its alert settings in a section. Null: the program has none.
struct SettingsTransferServices {
  int (*SaveAlertSettings)(const char* section) = nullptr;
  int (*LoadAlertSettings)(const char* section) = nullptr;
};
SettingsTransferServices& GetSettingsTransferServices();

// "<Settings folder>\export.ini".
std::string GetTransferWorkFile(const CAppSettings& settings);

// Writes the checked groups (GroupBit mask) into file, replacing it whole.
int ExportSettings(CAppSettings& settings, unsigned groups, const char* file);
// Takes file as the working file and gives the mask of the groups found in it.
int OpenSettingsFile(CAppSettings& settings, const char* file, unsigned* found);
// Imports the checked groups from the working file opened by
// OpenSettingsFile into the live settings, saves them and deletes the
// working file. Returns the number of records and groups taken. What of
// the save was not made is told through tell over owner
// (SaveSettingsTellingUser; null: a balloon of the main window).
int ImportSettings(CAppSettings& settings, unsigned groups, HWND owner = nullptr,
                   SettingsNoticeTell tell = nullptr);
// Deletes the working file (an import that was cancelled).
void DiscardSettingsFile(CAppSettings& settings);

// Whether the live favourites hold one of the same type, sub-type (Source)
// and name (without regard to case).
bool IsFavoriteKnown(const CAppSettings& settings, const CImportSource& favorite);

// Reads a custom import file into entries (CItemEntry, owned by the list, the
// bid price in cents in Spare, 0 for none), each with the bid group. Returns
// kTransferOk or kTransferCannotOpen.
int ReadCustomImportFile(const char* file, int groupId, CObjectList& entries);

// Where the previous version kept its profile: HKEY_CURRENT_USER\<key>.
constexpr const char* kOldProfileKey = "Software\\Tarnwick\\Tarnwick";
// Copies the checked groups of the first six from the previous version's
// profile into the live settings and the INI store. Returns the number of
// records and values taken. The save is told as ImportSettings tells it.
int ImportOldSettings(CAppSettings& settings, unsigned groups, const char* profileKey = kOldProfileKey,
                      HWND owner = nullptr, SettingsNoticeTell tell = nullptr);
