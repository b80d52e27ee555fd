// The main window's import from files: File > Import's file kinds.
#include "app/program/MainDlg.h"
#include "features/imports/ImportFileDlg.h"

namespace {
struct FileImportCommand {
  UINT Command;
  int Kind;
};
// Pairs each File > Import command with the file kind that ImportFromFile is given; the lookup
// goes in order, so the first match wins.
constexpr FileImportCommand kFileImportCommands[] = {
    {ID_CMD_IMPORT_CSV, kImportFileCsv},   {ID_CMD_IMPORT_TAB, kImportFileTab},
    {ID_CMD_IMPORT_TEXT, kImportFileText}, {ID_CMD_IMPORT_TWF, kImportFileTwf},
    {ID_CMD_IMPORT_TW3, kImportFileTw3},   {ID_CMD_IMPORT_OTHER, kImportFileLotkeeper},
};
}  // namespace

int FileImportKindOf(UINT command) {
  for (const FileImportCommand& entry : kFileImportCommands)
    if (entry.Command == command) return entry.Kind;
  // A command not in the table gives 0.
  return 0;
}

void CMainDlg::ImportFromFile(int kind) {
  // When set, the seam takes the place of the modal dialog and gets the same kind and current bid
  // group.
  if (Seams.RunFileImport) {
    Seams.RunFileImport(m_hWnd, kind, m_currentGroup);
    return;
  }
  CImportFileDlg dialog(kind, m_currentGroup, m_hWnd);
  dialog.DoModal();
}
