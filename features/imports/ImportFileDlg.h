// CImportFileDlg: "Import" (template 342), the import of auctions from a
// file. It asks for the file (the kind picks the first filter and the
// reader), lists what the file names with a check box each, and on Import
// adds the checked auctions that are still new to the auction list in the
// chosen bid group, saving the auction file before and after. UI thread;
// run modally by the main window's file-import commands.
#pragma once
#include <cstdint>
#include <string>

#include "controls/dialogs/BaseDialog.h"
#include "features/imports/ImportFileReader.h"
#include "features/imports/ImportListCtrl.h"

// The source with which imported auctions are added (an interactive import).
constexpr uint32_t kImportFileSource = 0x8000000;
// The adding option that leaves closed auctions unrefreshed.
constexpr int kImportNoClosedRefresh = 0x40;

class CImportFileDlg : public CBaseDialog {
public:
  CImportFileDlg(int kind, int groupId, HWND parent);

  // The file to read instead of asking for one (tests, a dropped file).
  void SetPath(const std::string& path) {
    m_path = path;
    m_pathGiven = true;
  }
  const std::string& GetPath() const { return m_path; }

  // Reads the file into the list and sets the count text; the number of
  // candidates (0 also when the file could not be opened, which is told).
  int ReadImportFile();
  // "%d items of %d (%d already imported)", or "%d items of %d " when
  // nothing was already there; and Import is enabled while any is checked.
  void UpdateCount();

  CImportFileReader& Reader() { return m_reader; }
  CImportListCtrl& List() { return m_list; }
  // The auctions the last Import added.
  int GetAddedCount() const { return m_added; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;
  void OnDestroy() override;

private:
  bool AskFileName();
  void AddNewGroup();

  int m_kind;
  int m_groupId;
  std::string m_path;
  bool m_pathGiven = false;
  int m_added = 0;
  CImportFileReader m_reader;
  CImportListCtrl m_list;
};

// The count text for checked, candidate and already-imported counts.
std::string FormatImportCountText(int checked, int count, int already);
