#include "features/imports/ImportPageScheduled.h"

#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "controls/ListUtils.h"
#include "engine/imports/ImportRun.h"
#include "features/imports/ImportPages.h"
#include "features/imports/ImportTexts.h"
#include "features/imports/ScheduleTaskDlg.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"
#include "site/DateText.h"

namespace {
const char kViewsSection[] = "Views\\Import";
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
  for (int c = 0; c < 5; ++c) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = kColumns[c].format;
    column.cx = kColumns[c].width;
    column.pszText = const_cast<char*>(kColumns[c].heading);
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  LoadListColumns(list, kViewsSection, kGridKey);
  Rebuild();
  SelectionChanged();
  // Nothing here stops the schedule (its runs end with the program): the
  // button is shown greyed rather than answering a click with nothing.
  ::EnableWindow(GetDlgItem(IDC_IMP_STOP_TASKS), FALSE);
  return true;
}

void CDlgImportPageScheduled::OnDestroy() {
  SaveListColumns(ListOf(m_hWnd), kViewsSection, kGridKey);
  CBaseImportPage::OnDestroy();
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
  char when[128] = "";
  if (IsTimeSet(task.LastRun)) FormatDateTime(task.LastRun, 1, when, sizeof when, "%m %d,%y");
  SetCell(list, row, 4, when);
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
}

void CDlgImportPageScheduled::UpdateButtons() {
  if (!m_hWnd) return;
  EnableImportButtons(FALSE);
  if (RowCount() != GetAppSettings().Scheduled.GetSize()) Rebuild();
}

CImportTask* CDlgImportPageScheduled::SelectedTask() const {
  return reinterpret_cast<CImportTask*>(GetListCtrlSelData(ListOf(m_hWnd)));
}

void CDlgImportPageScheduled::SelectionChanged() {
  BOOL any = SelectedTask() != nullptr;
  for (int id : {IDC_IMP_PROPERTIES, IDC_IMP_DELETE, IDC_IMP_RUN_TASK}) ::EnableWindow(GetDlgItem(id), any);
}

void CDlgImportPageScheduled::ShowTask(CImportTask* task) {
  if (!m_hWnd) return;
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
  task->LastScheduledStart = CTime::GetCurrentTime();
  ReleaseLock(kLockSettings);
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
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
  ::SendMessageA(ListOf(m_hWnd), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
  if (AcquireLock(kLockSettings)) {
    GetAppSettings().Scheduled.Remove(task);
    ReleaseLock(kLockSettings);
  }
  SelectionChanged();
  MarkChanged();
  return 1;
}

int CDlgImportPageScheduled::EditSelected() {
  int row = -1;
  auto* task = reinterpret_cast<CImportTask*>(GetListCtrlSelData(ListOf(m_hWnd), &row));
  if (!task) return 0;
  // The dialog edits a copy; the task takes it under lock #5, which the
  // scheduled imports' runner holds while it reads the tasks and stamps
  // their times (kept as they are now).
  if (!AcquireLock(kLockSettings)) return 0;
  CImportTask edited;
  edited.CopyFrom(*task);
  ReleaseLock(kLockSettings);
  CSchedulePropertyDlg dialog(&edited, m_hWnd);
  if (dialog.DoModal() != IDOK) return 0;
  if (!AcquireLock(kLockSettings)) return 0;
  edited.LastScheduledStart = task->LastScheduledStart;
  edited.LastRun = task->LastRun;
  task->CopyFrom(edited);
  ReleaseLock(kLockSettings);
  FillRow(row, *task);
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
    if (hdr->code == NM_DBLCLK) {
      RunSelectedTask();
      *result = 0;
      return true;
    }
  }
  return CBaseImportPage::OnNotify(id, hdr, result);
}
