/*
 * A fixed-size dialog that edits a favourite's name and, when given an address, its address and
 * folder. The constructor's address decides the mode: null hides the address and folder controls
 * and titles the dialog as a folder. OnInitDialog fills the folder combo from the settings; OnOK
 * checks the fields, stores them in members and ends the dialog with IDOK, and the caller reads
 * them back afterwards.
 */
#include "features/imports/AddFavoriteDlg.h"

#include "controls/tray/BalloonTip.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportSource.h"

namespace {
constexpr int kSearchType = 4;
}  // namespace

CAddFavoriteDlg::CAddFavoriteDlg(bool isNew, const char* name, const char* address, int folderId, HWND parent)
    : CBaseDialog(IDD_ADD_FAVORITE, parent),
      m_isNew(isNew),
      m_hasAddress(address != nullptr),
      m_name(name ? name : ""),
      m_address(address ? address : ""),
      m_folderId(folderId) {
  SetResizable(FALSE);
}

bool CAddFavoriteDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_IMP_NAME, m_name.c_str());
  HWND combo = GetDlgItem(IDC_IMP_FAV_FOLDER);
  if (!m_hasAddress) {
    for (int id : {IDC_IMP_FAV_URL, IDC_IMP_FAV_FOLDER}) ::ShowWindow(GetDlgItem(id), SW_HIDE);
    SetWindowText(m_isNew ? "Add Folder" : "Edit Folder");
    return true;
  }
  if (!m_isNew) SetWindowText("Edit Favorite");
  SetDlgItemText(IDC_IMP_FAV_URL, m_address.c_str());
  // The first entry is blank with data 0 and stays selected unless a folder below matches
  // m_folderId.
  auto first = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(first), 0);
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(first), 0);
  for (CObject* object : GetAppSettings().Favorites) {
    auto* entry = static_cast<CImportSource*>(object);
    // Only folders of kSearchType are offered.
    if (!entry->Folder || entry->Type != kSearchType) continue;
    auto index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->Name.c_str()));
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(entry->ID));
    if (entry->ID == m_folderId) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  return true;
}

void CAddFavoriteDlg::OnOK() {
  std::string name = GetDlgItemString(IDC_IMP_NAME, 255);
  if (name.empty()) {
    m_balloon = "Please enter link name";
    ShowBalloon(m_balloon.c_str(), m_hWnd, IDC_IMP_NAME, 5);
    return;
  }
  m_name = name;
  m_newFolder.clear();
  if (m_hasAddress) {
    std::string address = GetDlgItemString(IDC_IMP_FAV_URL, 2047);
    // With RequireAddress, an address of only blanks and tabs keeps the dialog open.
    if (m_requireAddress && address.find_first_not_of(" \t") == std::string::npos) {
      m_balloon = "Please enter link address";
      ShowBalloon(m_balloon.c_str(), m_hWnd, IDC_IMP_FAV_URL, 5);
      return;
    }
    m_address = address;
    HWND combo = GetDlgItem(IDC_IMP_FAV_FOLDER);
    auto index = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // Index 0 is the blank entry and -1 means text was typed without a pick; both give folder 0
    // and take the combo's text as a new folder name, e.g. typing "Cameras" gives folder 0 and
    // NewFolder "Cameras".
    m_folderId = index > 0
                     ? static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0))
                     : 0;
    if (index <= 0) m_newFolder = GetDlgItemString(IDC_IMP_FAV_FOLDER, 255);
  }
  EndDialog(IDOK);
}
