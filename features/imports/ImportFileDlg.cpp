#include "features/imports/ImportFileDlg.h"

#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupCombo.h"
#include "base/SafeText.h"
#include "base/UiMessage.h"
#include "controls/lists/ListUtils.h"
#include "core/AppCore.h"
#include "core/DocumentCommands.h"
#include "base/EventLog.h"
#include "framework/App.h"
#include "resources/resource.h"

namespace {
const char kSection[] = "Views\\ImportForm";
const char kFilter[] =
    "CSV Files (*.csv)|*.csv|Tab-delimited Files (*.tdf)|*.tdf|Text Files (*.txt)|*.txt|Tarnwick Files "
    "(*.twf);(*.tw3)|*.twf;*.tw3|Lotkeeper Files (*.dat)|*.dat|All Files (*.*)|*.*||";
// The main window's answer to this code is the id of a group it added.
constexpr int kUiAddBidGroup = 23;

bool IsAuctionFileKind(int kind) {
  return kind == kImportFileTwf || kind == kImportFileLotkeeper || kind == kImportFileTw3;
}

void Tell(HWND owner, const char* text) {
  AskAuctionListUser(owner, text, "Tarnwick", MB_OK | MB_ICONWARNING);
}

void TellNotImported(HWND owner, const std::string& why) {
  Tell(owner, ("No auction was imported: " + why + ". Try again once it is done.").c_str());
}
}  // namespace

std::string FormatImportCountText(int checked, int count, int already) {
  char text[160];
  if (already != 0)
    SafeFormat(text, sizeof(text), "%d items of %d (%d already imported)", checked, count, already);
  else
    SafeFormat(text, sizeof(text), "%d items of %d ", checked, count);
  return text;
}

CImportFileDlg::CImportFileDlg(int kind, int groupId, HWND parent)
    : CBaseDialog(IDD_IMPORT_FILE, parent), m_kind(kind), m_groupId(groupId) {}

bool CImportFileDlg::AskFileName() {
  std::string filter = kFilter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  char path[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(m_kind);
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof(path);
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!::GetOpenFileNameA(&ofn)) return false;
  m_path = path;
  return true;
}

bool CImportFileDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CheckDlgButton(IDC_IMPORT_FILE_NO_REFRESH, BST_CHECKED);
  if (!m_pathGiven && !AskFileName()) {
    EndDialog(IDCANCEL);
    return true;
  }
  EnableAndShowIfCreated(GetDlgItem(IDC_IMPORT_FILE_NO_REFRESH), IsAuctionFileKind(m_kind) ? 1 : 0);
  m_list.Attach(m_hWnd, IDC_IMPORT_FILE_LIST, &m_reader);
  AddAnchor(IDC_IMPORT_FILE_LIST, AnchorTopLeft, AnchorBottomRight);
  for (int id : {IDC_IMPORT_FILE_CHECK_ALL, IDC_IMPORT_FILE_UNCHECK_ALL, IDC_IMPORT_FILE_GROUP,
                 IDC_IMPORT_FILE_NEW_GROUP, IDC_IMPORT_FILE_NO_REFRESH})
    AddAnchor(id, AnchorBottomLeft);
  AddAnchor(IDC_IMPORT_FILE_COUNT, AnchorBottomLeft, AnchorBottomRight);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  LoadPlacement(kSection, "Size", 0, -1);
  ReadImportFile();
  FillBidGroupCombo(GetDlgItem(IDC_IMPORT_FILE_GROUP), m_groupId, 1);
  LoadListColumns(m_list.m_hWnd, kSection, "Grid");
  return true;
}

void CImportFileDlg::OnDestroy() {
  if (m_list.m_hWnd != nullptr) SaveListColumns(m_list.m_hWnd, kSection, "Grid");
  CBaseDialog::OnDestroy();
}

int CImportFileDlg::ReadImportFile() {
  m_reader.Clear();
  const std::string separator = m_kind == kImportFileCsv ? GetCsvSeparator() : std::string(",");
  const int read = m_reader.ReadFile(m_kind, m_path.c_str(), separator.c_str());
  if (read == kImportFileOpenError) {
    char text[256] = "";
    if (::LoadStringA(GetResourceInstance(), IDS_ERROR_OPEN_FILE, text, sizeof(text)) == 0)
      SafeFormat(text, sizeof(text), "Error open file");
    Tell(m_hWnd, text);
  } else if (read == 0 && m_reader.AlreadyImported == 0) {
    char text[MAX_PATH + 192];
    SafeFormat(text, sizeof(text), "No auction numbers were found in the file %s", m_path.c_str());
    // The line readers split at LF only: a file whose lines end otherwise
    // reads as one line, and the line ends say why nothing was found.
    if (m_kind == kImportFileCsv || m_kind == kImportFileTab || m_kind == kImportFileText)
      SafeFormat(text + std::strlen(text), sizeof(text) - std::strlen(text), " (line ends found: %s)",
                 DescribeLineEnds(m_reader.LineEnds()).c_str());
    Tell(m_hWnd, text);
  }
  if (m_list.m_hWnd != nullptr) m_list.Reload();
  UpdateCount();
  return m_reader.GetCount();
}

void CImportFileDlg::UpdateCount() {
  const int checked = m_reader.CheckedCount();
  SetDlgItemText(IDC_IMPORT_FILE_COUNT,
                 FormatImportCountText(checked, m_reader.GetCount(), m_reader.AlreadyImported).c_str());
  ::EnableWindow(GetDlgItem(IDOK), checked > 0 ? TRUE : FALSE);
}

void CImportFileDlg::AddNewGroup() {
  CUiMessage message;
  const LRESULT group = SendUiMessageTo(&message, ::GetParent(m_hWnd), kUiAddBidGroup, nullptr, 0);
  if (group == 0) return;
  FillBidGroupCombo(GetDlgItem(IDC_IMPORT_FILE_GROUP), static_cast<int>(group), 1);
}

bool CImportFileDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_IMPORT_FILE_LIST:
      if (code == kImportListChecksChanged) UpdateCount();
      return true;
    case IDC_IMPORT_FILE_CHECK_ALL:
    case IDC_IMPORT_FILE_UNCHECK_ALL: m_list.CheckAll(id == IDC_IMPORT_FILE_CHECK_ALL); return true;
    case IDC_IMPORT_FILE_NEW_GROUP: AddNewGroup(); return true;
    default: return CBaseDialog::OnCommand(id, code, ctrl);
  }
}

void CImportFileDlg::OnOK() {
  const int options =
      IsDlgButtonChecked(IDC_IMPORT_FILE_NO_REFRESH) == BST_CHECKED ? kImportNoClosedRefresh : 0;
  const int groupId = static_cast<int>(GetComboSelData(GetDlgItem(IDC_IMPORT_FILE_GROUP)));
  CAuctionFile& file = GetAuctionFile();
  // The save, the adds and the save after them meet one file.
  CAuctionFilePass pass("the custom import");
  if (!pass.Held()) {
    // The dialog stays open with its choices: the user may try again.
    TellNotImported(m_hWnd, DescribeGateBusy(pass.BusyWith()));
    return;
  }
  // The file as it was before the import; when this save cannot write, the
  // one after the adds writes both.
  const AuctionFileResult before = file.SaveFile(1);

  // The checked candidates stay the dialog's until the list has taken them:
  // an add that was not done keeps every record and the user's choice.
  CObjectList toAdd(false);
  std::vector<int> groupsBefore;
  for (CObject* object : m_reader.Candidates) {
    auto* record = static_cast<CAuctionItem*>(object);
    if ((record->StatusFlags & kStatusImportChecked) == 0) continue;
    groupsBefore.push_back(record->GroupId);
    record->GroupId = groupId;
    toAdd.Add(record);
  }
  CObjectList added(false);
  const AuctionAddResult result = toAdd.IsEmpty()
                                      ? AuctionAddResult(0, 0)
                                      : GetAppCore().AddAuctions(kImportFileSource, toAdd, &added, options);
  if (!result.Done()) {
    for (int i = 0; i < toAdd.GetSize(); ++i)
      static_cast<CAuctionItem*>(toAdd.GetAt(i))->GroupId = groupsBefore[static_cast<size_t>(i)];
    // The dialog stays open with its records: the user may try again.
    TellNotImported(m_hWnd, result.Reason());
    return;
  }
  // The list owns what it took; the rest (numbers it had already) stay
  // candidates, freed with the dialog.
  for (CObject* object : added) {
    const int index = m_reader.Candidates.IndexOf(object);
    if (index >= 0) m_reader.Candidates.DetachAt(index);
  }
  m_added = result.Added();
  if (!added.IsEmpty()) GetAuctionList().ValidateGroupIds(&added);
  if (m_list.m_hWnd != nullptr) m_list.Reload();
  const AuctionFileResult after = file.SaveFile(1);
  if (!after.Saved()) {
    // The auctions are in the list; the autosave writes them at its next
    // pass, so this only tells the user the file on disk is behind.
    const std::string text = "The imported auctions were added, but " +
                             DescribeAuctionSaveFailure(after, file.GetFileName().c_str()) +
                             "\nThe program tries again at its next save.";
    Tell(m_hWnd, text.c_str());
  } else if (!before.Saved()) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The save before the custom import did not write (%d); the save after it did", before.Code());
  }
  CBaseDialog::OnOK();
}
