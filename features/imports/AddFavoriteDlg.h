// CAddFavoriteDlg: names a search favourite (its address and folder) or a
// folder of favourites. Without an address it edits a folder. UI thread.
#pragma once
#include <string>

#include "controls/dialogs/BaseDialog.h"

class CAddFavoriteDlg : public CBaseDialog {
public:
  CAddFavoriteDlg(bool isNew, const char* name, const char* address, int folderId, HWND parent);
  // OK then also wants an address (a favourite without one opens nothing).
  void RequireAddress() { m_requireAddress = true; }

  const std::string& Name() const { return m_name; }
  const std::string& Address() const { return m_address; }
  int FolderId() const { return m_folderId; }
  // A folder name typed into the folder combo with no folder chosen.
  const std::string& NewFolder() const { return m_newFolder; }
  // The balloon shown for an empty name (the dialog stays), for tests.
  const std::string& LastBalloon() const { return m_balloon; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  bool m_isNew;
  bool m_hasAddress;
  bool m_requireAddress = false;
  std::string m_name, m_address, m_newFolder, m_balloon;
  int m_folderId;
};
