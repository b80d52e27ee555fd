/*
 * Shows the settings' scheduled import tasks in a list view whose rows carry pointers to the task
 * records, and lets the user edit, run or delete them. Every read or change of those records
 * happens under kLockSettings, the lock the scheduled runner also takes. Editing and running work
 * on copies taken under that lock, so the dialog and the import itself run with it released. A
 * one-second timer compares the runner's stamp count with the count last shown and rewrites the
 * Last import column only when it has moved. Column widths are loaded when the page is created and
 * saved when it is destroyed.
 */
#include "features/imports/ImportPageScheduled.h"

#include <string>
#include <vector>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "controls/lists/ListUtils.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/ImportPages.h"
#include "features/imports/ImportTexts.h"
#include "features/imports/ImportWindowServices.h"
#include "features/imports/ScheduleTaskDlg.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"
#include "site/DateText.h"

namespace {
const char kViewsSection[] = "Views\\Import";
// The look for the runner's new stamps.
constexpr UINT_PTR kStampTimer = 0x5C4E;
constexpr UINT kStampTimerMs = 1000;
const char kGridKey[] = "SheduleGrid";

struct ColumnSpec {
  const char* heading;
  int format;
  int width;
};
const ColumnSpec kColumns[] = {{"Name", LVCFMT_LEFT, 160},
                               {"Type", LVCFMT_LEFT, 170},
                               {"Time", LVCFMT_RIGHT, 55},
                               {"On Start", LVCFMT_LEFT, 45},
                               {"Last import", LVCFMT_LEFT, 115}};

HWND ListOf(HWND page) {
  return ::GetDlgItem(page, IDC_IMP_TASK_LIST);
}

void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

CDlgImportPageScheduled::CDlgImportPageScheduled() : CBaseImportPage(IDD_IMPORT_PAGE_SCHEDULED, "") {}

bool CDlgImportPageScheduled::OnInitDialog() {
  CBaseImportPage::OnInitDialog();
  HWND list = ListOf(m_hWnd);
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
  // The 5 matches the entries of kColumns; Last import is column 4, which only RefreshStamps
  // fills.
  for (int c = 0; c < 5; ++c) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = kColumns[c].format;
    column.cx = kColumns[c].width;
    column.pszText = const_cast<char*>(kColumns[c].heading);
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  // Saved widths are applied once the columns exist and before any rows are added.
  LoadListColumns(list, kViewsSection, kGridKey);
  Rebuild();
  // No row is selected yet, so Properties, Delete and Run start greyed.
  SelectionChanged();
  // Nothing here stops the schedule (its runs end with the program): the
  // button is shown greyed rather than answering a click with nothing.
  ::EnableWindow(GetDlgItem(IDC_IMP_STOP_TASKS), FALSE);
  ::SetTimer(m_hWnd, kStampTimer, kStampTimerMs, nullptr);
  return true;
}

void CDlgImportPageScheduled::OnDestroy() {
  ::KillTimer(m_hWnd, kStampTimer);
  SaveListColumns(ListOf(m_hWnd), kViewsSection, kGridKey);
  CBaseImportPage::OnDestroy();
}

bool CDlgImportPageScheduled::OnTimer(UINT_PTR id) {
  if (id != kStampTimer) return CBaseImportPage::OnTimer(id);
  RefreshStamps();
  return true;
}

int CDlgImportPageScheduled::RefreshStamps(bool force) {
  if (!m_hWnd) return 0;
  const unsigned long stamps = ScheduledStampCount();
  // An unchanged count means no task has been stamped since the last refresh; forced calls, made
  // after a rebuild or an edit, skip this test.
  if (!force && stamps == m_stampsShown) return 1;
  HWND list = ListOf(m_hWnd);
  const int rows = RowCount();
  std::vector<std::string> texts(static_cast<size_t>(rows));
  // The runner stamps the tasks from its own thread under lock #5.
  if (!AcquireLock(kLockSettings)) {
    // On a busy lock, m_stampsShown stays as it was, so the next tick tries again.
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled Import page: the scheduled list is busy; its last import times are shown later");
    return 0;
  }
  const CObjectList& scheduled = GetAppSettings().Scheduled;
  for (int row = 0; row < rows; ++row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    auto* task = reinterpret_cast<CImportTask*>(item.lParam);
    // A row whose task has left the scheduled list meanwhile keeps an empty time, and its record
    // is not read.
    if (task == nullptr || scheduled.IndexOf(task) < 0) continue;
    char when[128] = "";
    // A task that has never run leaves its cell empty.
    if (IsTimeSet(task->LastRun)) FormatDateTime(task->LastRun, 1, when, sizeof when, "%m %d,%y");
    texts[static_cast<size_t>(row)] = when;
  }
  ReleaseLock(kLockSettings);
  // Cells are written only after the lock is released, so list-view messages are never sent while
  // the runner is kept waiting.
  for (int row = 0; row < rows; ++row) SetCell(list, row, 4, texts[static_cast<size_t>(row)]);
  m_stampsShown = stamps;
  return 1;
}

int CDlgImportPageScheduled::RowCount() const {
  return static_cast<int>(::SendMessageA(ListOf(m_hWnd), LVM_GETITEMCOUNT, 0, 0));
}

std::string CDlgImportPageScheduled::CellText(int row, int column) const {
  char text[512] = "";
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendMessageA(ListOf(m_hWnd), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

void CDlgImportPageScheduled::FillRow(int row, const CImportTask& task) {
  HWND list = ListOf(m_hWnd);
  SetCell(list, row, 0, task.Name);
  SetCell(list, row, 1, ScheduleTypeText(task.Type));
  SetCell(list, row, 2,
          task.TimeHour != 0 || task.TimeMin != 0 ? FormatSchedulePeriod(task.TimeHour, task.TimeMin) : "");
  SetCell(list, row, 3, task.ImportOnStart ? "Yes" : "");
}

void CDlgImportPageScheduled::Rebuild() {
  HWND list = ListOf(m_hWnd);
  ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (CObject* object : GetAppSettings().Scheduled) {
    auto* task = static_cast<CImportTask*>(object);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<char*>(task->Name.c_str());
    item.lParam = reinterpret_cast<LPARAM>(task);
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    FillRow(row++, *task);
  }
  RefreshStamps(true);
}

void CDlgImportPageScheduled::UpdateButtons() {
  if (!m_hWnd) return;
  EnableImportButtons(FALSE);
  // A row count that differs from the settings' list, for example after a task was added
  // elsewhere, rebuilds the rows; a change that keeps the count is not caught here.
  if (RowCount() != GetAppSettings().Scheduled.GetSize()) Rebuild();
}

CImportTask* CDlgImportPageScheduled::SelectedTask() const {
  return reinterpret_cast<CImportTask*>(GetListCtrlSelData(ListOf(m_hWnd)));
}

void CDlgImportPageScheduled::SelectionChanged() {
  BOOL any = SelectedTask() != nullptr;
  // All three buttons need a selected task.
  for (int id : {IDC_IMP_PROPERTIES, IDC_IMP_DELETE, IDC_IMP_RUN_TASK}) ::EnableWindow(GetDlgItem(id), any);
}

void CDlgImportPageScheduled::ShowTask(CImportTask* task) {
  if (!m_hWnd) return;
  // Rebuilding first makes sure a newly added task has a row to select.
  Rebuild();
  SelectListCtrlByData(ListOf(m_hWnd), reinterpret_cast<LPARAM>(task));
  SelectionChanged();
}

int CDlgImportPageScheduled::RunSelectedTask() {
  CImportTask* task = SelectedTask();
  if (!task) return 0;
  // The scheduled imports' runner reads and stamps the tasks under lock #5.
  if (!AcquireLock(kLockSettings)) return 0;
  CImportTask run;
  run.CopyFrom(*task);
  // The stored task is stamped as started now, while the lock is held; the copy runs after
  // release, so the runner is not held up for the whole import.
  task->LastScheduledStart = CTime::GetCurrentTime();
  ReleaseLock(kLockSettings);
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  // These two fields are set on the copy only; the stored task keeps its own values.
  run.Message = 1;
  run.Sheduled = 0;
  RunImport(run);
  ::SetCursor(previous);
  return 1;
}

int CDlgImportPageScheduled::DeleteSelected() {
  int row = -1;
  auto* task = reinterpret_cast<CImportTask*>(GetListCtrlSelData(ListOf(m_hWnd), &row));
  if (!task) return 0;
  if (AskAboutName(m_hWnd, IDS_DELETE_TASK_ASK, task->Name) != IDYES) return 0;
  // The runner reads the list under lock #5: without it the task stays,
  // and so does its row, and the user may try again.
  const std::string name = task->Name;
  if (!AcquireLock(kLockSettings)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled task \"%s\" was not deleted: the scheduled list is busy", name.c_str());
    ImportMessageBox(m_hWnd,
                     "The scheduled tasks are busy just now; the task was not deleted. Please try again.",
                     MB_OK | MB_ICONWARNING);
    return 0;
  }
  // Only the settings' list changes under the lock; the row and the buttons are updated after
  // release.
  GetAppSettings().Scheduled.Remove(task);
  ReleaseLock(kLockSettings);
  ::SendMessageA(ListOf(m_hWnd), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  SelectionChanged();
  MarkChanged();
  return 1;
}

bool CDlgImportPageScheduled::StoreEdited(CImportTask* task, const CImportTask& edited, HWND owner) {
  // The runner reads the list and stamps the tasks' times under lock #5:
  // the edited copy goes in place under it, keeping the times as they are now.
  if (!AcquireLock(kLockSettings)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled task \"%s\" was not changed: the scheduled list is busy", edited.Name.c_str());
    ImportMessageBox(owner,
                     "The scheduled tasks are in use by another task just now: nothing was changed. Please "
                     "press OK again.",
                     MB_OK | MB_ICONWARNING);
    return false;
  }
  CImportTask placed;
  placed.CopyFrom(edited);
  // Example: if the runner stamped LastRun while the dialog was open, that newer time survives OK
  // instead of the copy's older one.
  placed.LastScheduledStart = task->LastScheduledStart;
  placed.LastRun = task->LastRun;
  task->CopyFrom(placed);
  ReleaseLock(kLockSettings);
  return true;
}

int CDlgImportPageScheduled::EditSelected() {
  int row = -1;
  auto* task = reinterpret_cast<CImportTask*>(GetListCtrlSelData(ListOf(m_hWnd), &row));
  if (!task) return 0;
  // The dialog edits a copy, taken under lock #5 (the runner's lock).
  if (!AcquireLock(kLockSettings)) {
    ImportMessageBox(m_hWnd,
                     "The scheduled tasks are in use by another task just now; the task's properties cannot "
                     "be shown. Please try again.",
                     MB_OK | MB_ICONWARNING);
    return 0;
  }
  CImportTask edited;
  edited.CopyFrom(*task);
  ReleaseLock(kLockSettings);
  CSchedulePropertyDlg dialog(&edited, m_hWnd);
  // OK stores the copy before the dialog closes: when the list stays busy
  // the dialog stays open with the user's edits.
  dialog.SetStore([this, task, &edited](HWND owner) { return StoreEdited(task, edited, owner); });
  // The lambda holds edited by reference, and edited lives until this function returns, which is
  // after DoModal.
  if (dialog.DoModal() != IDOK) return 0;
  // The row is refilled from the stored task, which StoreEdited has just updated.
  FillRow(row, *task);
  RefreshStamps(true);
  MarkChanged();
  return 1;
}

bool CDlgImportPageScheduled::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_IMP_PROPERTIES: EditSelected(); return true;
      case IDC_IMP_RUN_TASK: RunSelectedTask(); return true;
      case IDC_IMP_DELETE: DeleteSelected(); return true;
      default: break;
    }
  }
  return CBaseImportPage::OnCommand(id, code, ctrl);
}

bool CDlgImportPageScheduled::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id == IDC_IMP_TASK_LIST) {
    if (hdr->code == LVN_ITEMCHANGED) {
      SelectionChanged();
      *result = 0;
      return true;
    }
    // A double click runs the selected task at once, as the Run button does.
    if (hdr->code == NM_DBLCLK) {
      RunSelectedTask();
      *result = 0;
      return true;
    }
  }
  return CBaseImportPage::OnNotify(id, hdr, result);
}
