/*
 * Runs the settings transfer dialogs. Each OK path picks a file through a replaceable chooser,
 * calls the SettingsTransfer functions, and reports failures through a replaceable message box.
 * The hooks object returned by GetSettingsTransferDialogHooks is shared by every dialog: any
 * member that is set replaces the file dialog, the message box or the adding of custom import
 * entries. Import mode needs OpenSettingsFile to run in OnInitDialog before ImportSettings runs in
 * OnOK, and its Cancel deletes the working file in between. Both dialogs draw their owner-drawn
 * group check list through HandleListMessage.
 */
#include "core/SettingsTransferDlg.h"

#include "base/HookCensus.h"
#include <commdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/ItemEntry.h"
#include "base/ObjectList.h"
#include "base/SyncObjects.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {
// The custom import when the auctions could not be added now.
const char kCustomImportBusyText[] =
    "The auctions were not added: the auction file or the account list is busy. Please import again.";

// The text put into the sample control in custom import mode and returned by SampleText; its lines
// are CR LF separated.
const char kSample[] =
    "Sample file formats\r\n"
    "Import auctions only:\r\n"
    "Auction Number;\r\n"
    "5423652323456\r\n"
    "3454345678999\r\n"
    "\r\n"
    "Import auctions and set bids with default user:\r\n"
    "Auction number; price;\r\n"
    "012648972354;110.55;\r\n"
    "012656972555;40.00;";

// The wait cursor for the length of an operation, put back on every path.
class WaitCursor {
public:
  // Keeps the cursor that SetCursor replaced so that the destructor puts it back; copying is
  // deleted so that each saved cursor is restored only once.
  WaitCursor() : m_old(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

private:
  HCURSOR m_old;
};

// Handles the owner-draw messages only for the group check list. Messages for other controls
// return false so that the dialog's default handling still runs. For WM_DRAWITEM it also returns
// false when the list's DrawItem declines the item. A handled message sets *result to TRUE.
bool HandleListMessage(HWND dialog, CCheckListBox& list, UINT msg, LPARAM lp, LRESULT* result) {
  if (msg == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (item->CtlID != IDC_TRANSFER_GROUPS) return false;
    CCheckListBox::MeasureItem(dialog, item);
    *result = TRUE;
    return true;
  }
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    if (item->CtlID != IDC_TRANSFER_GROUPS || !list.DrawItem(item)) return false;
    *result = TRUE;
    return true;
  }
  return false;
}

// Uses the ShowMessage hook when it is set, otherwise a plain MessageBoxA with the program's
// caption; every message of both dialogs goes through here.
void ShowUserMessage(HWND owner, const char* text, UINT type) {
  const SettingsTransferDialogHooks& hooks = GetSettingsTransferDialogHooks();
  if (hooks.ShowMessage)
    hooks.ShowMessage(owner, text, type);
  else
    ::MessageBoxA(owner, text, "Tarnwick", type);
}

// Has the shape of the not-saved tell passed to the import functions, and shows their text as a
// warning owned by the given window.
void TellNotSaved(HWND owner, const std::string& text) {
  ShowUserMessage(owner, text.c_str(), MB_OK | MB_ICONWARNING);
}

}  // namespace

// A function-local static, so there is one hooks object, created on the first call and shared by
// the dialogs and by the tests that set it.
SettingsTransferDialogHooks& GetSettingsTransferDialogHooks() {
  static SettingsTransferDialogHooks hooks;
  return hooks;
}

// The buffer starts zeroed, so the dialog opens with no file name, and it is twice MAX_PATH long.
// path is left unchanged when the user cancels.
bool ChooseTextFile(HWND owner, bool open, std::string& path) {
  std::vector<char> buffer(MAX_PATH * 2, '\0');
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  // Pairs of display text and pattern, each ending in a null, with an extra null closing the list.
  ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0";
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrDefExt = "txt";
  // OFN_OVERWRITEPROMPT only takes effect in the save dialog; the open dialog ignores it.
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  BOOL ok = open ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
  if (!ok) return false;
  path = buffer.data();
  return true;
}

// An empty list returns 0 without touching the auction list or the accounts. The credentials are
// taken before anything is added, so a failed account lock returns kCustomImportBusy with no
// auction added.
int AddCustomImportEntries(CObjectList& entries) {
  if (entries.IsEmpty()) return 0;
  CAuctionList& list = GetAuctionList();
  CObjectList added(false);
  const CAppSettings& settings = GetAppSettings();
  // The default account (else the first), copied: the list may change.
  std::string user, password;
  // Without the copy the snipes below would be stored with no account.
  if (settings.GetItemCredentials(nullptr, user, password, 1) == CAppSettings::kAccountLockFailed)
    return kCustomImportBusy;
  // A null user is passed when no account name was copied.
  if (!list.AddAuctionEntries(0, nullptr, entries, added, user.empty() ? nullptr : user.c_str(), 0).Done())
    return kCustomImportBusy;
  // A line with a price sets a snipe at that price for the default account
  // with the default snipe time, as the item dialog sets one; the auctions
  // were added by this call on this thread, and only they get one.
  for (CObject* object : entries) {
    auto* entry = static_cast<CItemEntry*>(object);
    // Only an entry with an auction, a positive price and an auction present in added gets a
    // snipe. For example, lines priced 110.55 and 0 give Spare values 11055 and 0, so only the
    // first auction gets a bid.
    if (entry->Auction == nullptr || entry->Spare <= 0 || added.IndexOf(entry->Auction) < 0) continue;
    list.PlacePendingBid(entry->Auction, kSnipeAtBidTime, 1, 0, entry->Spare, 1, settings.SpineTime,
                         user.c_str(), password.c_str(), nullptr, 1, 0, 0);
  }
  // This is the number of auctions actually added, which can be lower than the number of entries
  // read.
  return added.GetSize();
}

const char* CSettingsTransferDlg::SampleText() {
  return kSample;
}

CSettingsTransferDlg::CSettingsTransferDlg(int mode, int groupId, HWND parent, CAppSettings* settings)
    : CDialog(IDD_SETTINGS_TRANSFER, parent),
      m_mode(mode),
      m_groupId(groupId),
      m_settings(settings ? settings : &GetAppSettings()) {}

void CSettingsTransferDlg::Tell(const std::string& text, UINT type) {
  ShowUserMessage(m_hWnd, text.c_str(), type);
}

bool CSettingsTransferDlg::Choose(bool open) {
  const SettingsTransferDialogHooks& hooks = GetSettingsTransferDialogHooks();
  return hooks.ChooseFile ? hooks.ChooseFile(m_hWnd, open, m_file) : ChooseTextFile(m_hWnd, open, m_file);
}

// Bit i is set for each checked row i. The bound on kSettingsGroupCount keeps any extra rows from
// setting bits past the groups. For example, rows 0 and 2 checked give 0b101, which is 5.
unsigned CSettingsTransferDlg::CheckedGroups() {
  unsigned mask = 0;
  for (int i = 0; i < m_groups.GetCount() && i < kSettingsGroupCount; ++i)
    if (m_groups.GetCheck(i)) mask |= GroupBit(i);
  return mask;
}

bool CSettingsTransferDlg::OnInitDialog() {
  m_groups.Attach(m_hWnd, IDC_TRANSFER_GROUPS);
  for (int i = 0; i < kSettingsGroupCount; ++i)
    m_groups.AddString(GetSettingsGroup(i).Name, m_mode == kExport);
  switch (m_mode) {
    case kImport: {
      SetWindowText("Tarnwick 3 - Import");
      // A cancelled chooser closes the dialog before it is shown.
      if (!Choose(true)) {
        EndDialog(IDCANCEL);
        return true;
      }
      unsigned found = 0;
      int result = OpenSettingsFile(*m_settings, m_file.c_str(), &found);
      if (result != kTransferOk) {
        Tell(FormatTransferMessage(result, m_file.c_str()), MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return true;
      }
      // The checks mirror the mask OpenSettingsFile found: groups absent from the file stay
      // unchecked.
      for (int i = 0; i < kSettingsGroupCount; ++i) m_groups.SetCheck(i, (found & GroupBit(i)) != 0);
      break;
    }
    case kCustomImport:
      SetWindowText("Tarnwick 3 - Custom import");
      m_groups.ShowWindow(SW_HIDE);
      m_groups.EnableWindow(FALSE);
      SetDlgItemText(IDC_TRANSFER_SAMPLE, kSample);
      ::ShowWindow(GetDlgItem(IDC_TRANSFER_SAMPLE), SW_SHOW);
      SetDlgItemText(IDOK, "Import");
      // The sample is there to be read, not edited: the focus starts on OK.
      ::SetFocus(GetDlgItem(IDOK));
      // Returning false tells Windows that the focus was already set, so its default focus does
      // not override the SetFocus on OK.
      return false;
    default: SetWindowText("Tarnwick 3 - Export"); break;
  }
  return true;
}

// In export and custom import modes, a cancelled chooser or a failed operation returns early and
// leaves the dialog open, so the user can try another file.
void CSettingsTransferDlg::OnOK() {
  switch (m_mode) {
    case kExport: {
      if (!Choose(false)) return;
      int result;
      {
        // The block ends the wait cursor before any error message box appears.
        WaitCursor wait;
        result = ExportSettings(*m_settings, CheckedGroups(), m_file.c_str());
      }
      if (result != kTransferOk) {
        Tell(FormatTransferMessage(result, m_file.c_str()), MB_OK | MB_ICONERROR);
        return;
      }
      break;
    }
    case kImport: {
      WaitCursor wait;
      // ImportSettings deletes the working file itself, so OK needs no DiscardSettingsFile.
      m_imported = ImportSettings(*m_settings, CheckedGroups(), m_hWnd, &TellNotSaved);
      break;
    }
    case kCustomImport: {
      if (!Choose(true)) return;
      CObjectList entries(true);
      int result = ReadCustomImportFile(m_file.c_str(), m_groupId, entries);
      if (result != kTransferOk) {
        Tell(FormatTransferMessage(result, m_file.c_str()), MB_OK | MB_ICONERROR);
        return;
      }
      // m_imported counts the entries read from the file, not the number the adder returns.
      m_imported = entries.GetSize();
      if (m_imported > 0) {
        WaitCursor wait;
        const SettingsTransferDialogHooks& hooks = GetSettingsTransferDialogHooks();
        const int added = hooks.AddEntries ? hooks.AddEntries(entries) : AddCustomImportEntries(entries);
        if (added == kCustomImportBusy) {
          // The dialog stays open: the same file can be imported again.
          m_imported = 0;
          Tell(kCustomImportBusyText, MB_OK | MB_ICONWARNING);
          return;
        }
      }
      break;
    }
    default: break;
  }
  EndDialog(IDOK);
}

// Only import mode has a working file to delete; the other modes just close.
void CSettingsTransferDlg::OnCancel() {
  if (m_mode == kImport) DiscardSettingsFile(*m_settings);
  EndDialog(IDCANCEL);
}

bool CSettingsTransferDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  return HandleListMessage(m_hWnd, m_groups, msg, lp, result);
}

// A null profileKey falls back to kOldProfileKey; the key is copied into m_profileKey.
CImportOldSettingsDlg::CImportOldSettingsDlg(HWND parent, CAppSettings* settings, const char* profileKey)
    : CDialog(IDD_IMPORT_OLD_SETTINGS, parent),
      m_settings(settings ? settings : &GetAppSettings()),
      m_profileKey(profileKey ? profileKey : kOldProfileKey) {}

bool CImportOldSettingsDlg::OnInitDialog() {
  m_groups.Attach(m_hWnd, IDC_TRANSFER_GROUPS);
  // Only the first kOldSettingsGroupCount groups are offered, and all of them start checked.
  for (int i = 0; i < kOldSettingsGroupCount; ++i) m_groups.AddString(GetSettingsGroup(i).Name, true);
  return true;
}

void CImportOldSettingsDlg::OnOK() {
  unsigned mask = 0;
  for (int i = 0; i < m_groups.GetCount() && i < kOldSettingsGroupCount; ++i)
    if (m_groups.GetCheck(i)) mask |= GroupBit(i);
  // The tell may come later, from the retry of a busy save: it keeps its
  // own flag.
  auto notSaved = std::make_shared<bool>(false);
  {
    WaitCursor wait;
    // The count ImportOldSettings returns is not used; the user sees either the not-saved warning
    // or the completion message.
    ImportOldSettings(*m_settings, mask, m_profileKey.c_str(), m_hWnd,
                      [notSaved](HWND owner, const std::string& text) {
                        *notSaved = true;
                        TellNotSaved(owner, text);
                      });
  }
  // A save not made was told instead (one left for later is told when it
  // fails).
  if (!*notSaved) ShowUserMessage(m_hWnd, "Import completed.", MB_OK | MB_ICONINFORMATION);
  // The dialog closes with IDOK even when nothing was taken or saved.
  EndDialog(IDOK);
}

bool CImportOldSettingsDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  return HandleListMessage(m_hWnd, m_groups, msg, lp, result);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("SettingsTransferDialogHooks", [](CHookCensus& census) {
  const SettingsTransferDialogHooks& transferDialog = GetSettingsTransferDialogHooks();
  // Each row names one member of the hooks struct and why it is there.
  TW_HOOK_ROW(census, "SettingsTransferDialogHooks", transferDialog, ChooseFile, LinkSource::kDefault,
              "a test seam; empty means the open or save file dialog");
  TW_HOOK_ROW(census, "SettingsTransferDialogHooks", transferDialog, ShowMessage, LinkSource::kDefault,
              kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "SettingsTransferDialogHooks", transferDialog, AddEntries, LinkSource::kDefault,
              "a test seam; empty means the custom import's own adding");
});
}  // namespace
