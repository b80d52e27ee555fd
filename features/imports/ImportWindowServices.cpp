#include "features/imports/ImportWindowServices.h"

#include "base/HookCensus.h"
#include <cstring>

#include "engine/imports/ImportServices.h"
#include "features/imports/ImportProgressDlg.h"
#include "features/imports/ImportSelectDlg.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"
#include "system/Browser.h"

namespace {
// The run's windows are owned by the window that was active when it began
// (the import sheet), for the whole run: the window active at its end may be
// another (the main window, after a file switch meanwhile), and a box owned
// by it would come up behind the sheet.
HWND OwnerOf(CImportTask& job) {
  if (job.OwnerWindow != nullptr && ::IsWindow(job.OwnerWindow)) return job.OwnerWindow;
  HWND owner = ::GetActiveWindow();
  if (!owner && job.TargetWindow) owner = ::GetAncestor(job.TargetWindow, GA_ROOT);
  job.OwnerWindow = owner;
  return owner;
}

}  // namespace

int RunImportProgressWindow(ImportWorkFunction work, CImportTask& job, int show) {
  if (!show) return work(job);
  CImportProgressDlg dialog(OwnerOf(job), job.Limit);
  return dialog.Run(work, &job, 1);
}

// The engine's own answer for runs without a dialog (scheduled runs on
// their own thread): the job's text window, else its log.
void ShowImportProgressWindowText(CImportTask& job, const char* text) {
  if (CImportProgressDlg::PostProgressText(job, text)) return;
  std::string shown;
  for (const char* p = text ? text : ""; *p; ++p) {
    shown += *p;
    if (p[0] == '%' && p[1] == '%') ++p;
  }
  if (job.ProgressText) {
    ::SetWindowTextA(job.ProgressText, shown.c_str());
  } else if (job.Log) {
    *job.Log += shown;
    *job.Log += "\r\n";
  }
}

void ShowImportProgressMessage(CImportTask& job, const char* text) {
  if (!job.Message || job.Sheduled) {
    ShowImportProgressWindowText(job, text);
    return;
  }
  CImportProgressDlg dialog(OwnerOf(job), job.Limit);
  dialog.ShowMessage(text);
}

int RunImportSelectWindow(CImportTask& job) {
  if (!job.Message || job.Sheduled) return 1;
  CImportSelectDlg dialog(&job, OwnerOf(job));
  return dialog.DoModal() == IDOK ? 1 : 0;
}

ImportWindowServices& GetImportWindowServices() {
  static ImportWindowServices services;
  return services;
}

int ImportMessageBox(HWND owner, const char* text, UINT type) {
  if (GetImportWindowServices().ShowMessage)
    return GetImportWindowServices().ShowMessage(owner, text, "Tarnwick", type);
  return ::MessageBoxA(owner, text, "Tarnwick", type);
}

int ImportAddBidGroup(HWND parent, HWND combo) {
  return GetImportWindowServices().AddBidGroup ? GetImportWindowServices().AddBidGroup(parent, combo) : 0;
}

int ImportChooseFlag(HWND parent, int* flag) {
  return GetImportWindowServices().ChooseFlag ? GetImportWindowServices().ChooseFlag(parent, flag) : 0;
}

int ImportOpenAddress(const char* address) {
  if (!address || (std::strncmp(address, "http://", 7) != 0 && std::strncmp(address, "https://", 8) != 0))
    return 0;
  if (GetImportWindowServices().OpenAddress) {
    GetImportWindowServices().OpenAddress(address);
    return 1;
  }
  OpenInBrowser(address, SW_SHOWNORMAL, 0, 0, GetAppSettings().UseIntBrowser);
  return 1;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ImportWindowServices", [](CHookCensus& census) {
  const ImportWindowServices& importWindows = GetImportWindowServices();
  TW_HOOK_ROW(census, "ImportWindowServices", importWindows, ShowMessage, LinkSource::kDefault,
              kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "ImportWindowServices", importWindows, AddBidGroup, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportWindowServices", importWindows, ChooseFlag, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "ImportWindowServices", importWindows, OpenAddress, LinkSource::kDefault,
              "a test seam; empty means OpenInBrowser with the internal-browser option");
});
}  // namespace
