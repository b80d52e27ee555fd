// The two settings transfer dialogs. CSettingsTransferDlg (template 196)
// exports the checked groups of settings to a text file (mode 2), imports
// them back (mode 1: the file is chosen as the dialog opens and the groups
// found in it are checked) or imports item numbers with optional bid prices
// from a text file into a bid group (mode 3). CImportOldSettingsDlg
// (template 190) takes the checked groups over from the previous version's
// registry profile. Both run modally on the user-interface thread.
#pragma once
#include <string>

#include "core/SettingsTransfer.h"
#include "framework/CheckListBox.h"
#include "framework/Dialog.h"

class CAppSettings;

// What the dialogs ask of the user and the program; tests replace them.
// Null members use the defaults: ChooseTextFile, MessageBoxA and adding
// the entries to the auction list with the default account.
struct SettingsTransferDialogHooks {
  bool (*ChooseFile)(HWND owner, bool open, std::string& path) = nullptr;
  void (*ShowMessage)(HWND owner, const char* text, UINT type) = nullptr;
  // The number added, or kCustomImportBusy.
  int (*AddEntries)(CObjectList& entries) = nullptr;
};
SettingsTransferDialogHooks& GetSettingsTransferDialogHooks();

// The file dialog for a text file: open when open is set, else save;
// filter "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"; false when
// cancelled.
bool ChooseTextFile(HWND owner, bool open, std::string& path);

// Adds the custom import's entries to the auction list with the default
// account; each new auction whose line has a price gets a snipe at that
// price (the default snipe time, the default account). Returns the number
// added, or kCustomImportBusy when nothing was added because the account
// list's lock, the auction file's gate or lock #1 was not had (the user is
// told and may import again).
constexpr int kCustomImportBusy = -1;
[[nodiscard]] int AddCustomImportEntries(CObjectList& entries);

class CSettingsTransferDlg : public CDialog {
public:
  enum Mode : int { kImport = 1, kExport = 2, kCustomImport = 3 };

  // settings null: the program's settings object.
  CSettingsTransferDlg(int mode, int groupId, HWND parent, CAppSettings* settings = nullptr);

  int GetMode() const { return m_mode; }
  const std::string& GetFilePath() const { return m_file; }
  int GetImportedCount() const { return m_imported; }
  CCheckListBox& GetGroupList() { return m_groups; }
  // The sample lines of the custom import, CR LF separated.
  static const char* SampleText();

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  unsigned CheckedGroups();
  bool Choose(bool open);
  void Tell(const std::string& text, UINT type);

  int m_mode;
  int m_groupId;
  CAppSettings* m_settings;
  std::string m_file;
  CCheckListBox m_groups;
  int m_imported = 0;
};

class CImportOldSettingsDlg : public CDialog {
public:
  explicit CImportOldSettingsDlg(HWND parent, CAppSettings* settings = nullptr,
                                 const char* profileKey = kOldProfileKey);
  CCheckListBox& GetGroupList() { return m_groups; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  CAppSettings* m_settings;
  std::string m_profileKey;
  CCheckListBox m_groups;
};
