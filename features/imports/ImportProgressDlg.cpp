#include "features/imports/ImportProgressDlg.h"

#include <cstdio>

#include "base/UiLockWait.h"
#include "engine/imports/ImportRun.h"
#include "resources/resource.h"
#include "settings/ImportTask.h"

std::atomic<CImportProgressDlg*> CImportProgressDlg::s_current{nullptr};
std::atomic<bool> CImportProgressDlg::s_running{false};

namespace {
// The texts come printf-style ("%%" for a percent sign).
std::string Shown(const char* text) {
  std::string shown;
  for (const char* p = text ? text : ""; *p; ++p) {
    shown += *p;
    if (p[0] == '%' && p[1] == '%') ++p;
  }
  return shown;
}

// Waits for a thread as the window thread's other waits do: its windows
// paint and answer what other threads send them, and nothing of their own
// runs meanwhile (the user's input, a command posted by the tray, a timer
// wait for the end of the wait). A quit posted meanwhile does not end it:
// the job the thread works on lives on the caller's stack.
void WaitServingWindows(HANDLE thread, const char* what) {
  // A message sent meanwhile ends a slice at once; after a quit the slices
  // are short, as only the peek between them answers.
  constexpr DWORD kSliceMs = 100;
  constexpr DWORD kSliceAfterQuitMs = 30;
  const CUiThreadWait windows(what);
  while (::WaitForSingleObject(thread, 0) == WAIT_TIMEOUT) {
    if (WaitPumping(thread, kSliceMs)) continue;
    LetWindowsRun();
    ::WaitForSingleObject(thread, kSliceAfterQuitMs);
  }
}
}  // namespace

CImportProgressDlg::CImportProgressDlg(HWND parent, long limit)
    : CReceiverDialog(IDD_IMPORT_PROGRESS, parent) {
  char caption[96];
  if (limit == 0)
    std::snprintf(caption, sizeof caption, "Importing current page only");
  else
    std::snprintf(caption, sizeof caption, "Importing ( import limit %ld )", limit);
  m_caption = caption;
}

CImportProgressDlg::~CImportProgressDlg() {
  if (m_worker) ::CloseHandle(m_worker);
  if (m_canceller) ::CloseHandle(m_canceller);
}

int CImportProgressDlg::Run(ImportWorkFunction work, CImportTask* job, int showDialog) {
  m_work = work;
  m_job = job;
  if (!showDialog) return work(*job);
  // One run with a dialog at a time. A cancelled run may still be stopping
  // after its dialog has closed (its work has not yet seen its Cancel):
  // a new run waits for it, and the user is told instead.
  if (s_running.exchange(true)) {
    ShowMessage(kStillStopping);
    return 1;
  }
  m_worker = ::CreateThread(nullptr, 0, &CImportProgressDlg::WorkerProc, this, CREATE_SUSPENDED, nullptr);
  if (!m_worker) {
    s_running.store(false);
    return 1;
  }
  m_workRunning = true;
  s_current.store(this);
  INT_PTR shown = DoModal();
  if (shown == -1) ::ResumeThread(m_worker);  // no dialog: the work still runs to its end
  // The job lives on the caller's stack: the worker (and a cancel thread
  // still waiting for it) must be gone before Run returns.
  // A cancelled worker may outlast the dialog by a little: the program's
  // windows paint and answer meanwhile, and what the user does then waits
  // until this run has returned.
  WaitServingWindows(m_worker, "a cancelled import's work");
  if (m_canceller) WaitServingWindows(m_canceller, "a cancelled import's work");
  s_current.store(nullptr);
  s_running.store(false);
  return 1;
}

void CImportProgressDlg::ShowMessage(const char* text) {
  m_messageMode = true;
  m_message = Shown(text);
  DoModal();
}

bool CImportProgressDlg::PostProgressText(const CImportTask& job, const char* text) {
  CImportProgressDlg* dialog = s_current.load();
  if (!dialog || dialog->m_job != &job || !dialog->m_hWnd) return false;
  auto* copy = new std::string(Shown(text));
  if (!::PostMessageA(dialog->m_hWnd, kProgressText, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
  return true;
}

DWORD WINAPI CImportProgressDlg::WorkerProc(void* self) {
  auto* dialog = static_cast<CImportProgressDlg*>(self);
  int result = dialog->m_work(*dialog->m_job);
  // Cancelled work ends quietly: the cancel thread tells the dialog.
  if (result != -1 && dialog->m_hWnd)
    ::PostMessageA(dialog->m_hWnd, kWorkEnded, static_cast<WPARAM>(result), 0);
  dialog->m_workResult = result;
  return 0;
}

DWORD WINAPI CImportProgressDlg::CancelProc(void* self) {
  auto* dialog = static_cast<CImportProgressDlg*>(self);
  // Only this dialog's run: a scheduled run or another import goes on.
  CancelImportRun(*dialog->m_job);
  // The dialog closes when the worker has stopped, and at the latest after
  // the cancel limit. The worker is never terminated (it may hold a lock or
  // be half-way through the auction list); Run waits for its end with the
  // windows served.
  ::WaitForSingleObject(dialog->m_worker, kCancelWaitMs);
  HWND window = dialog->m_hWnd;
  if (window != nullptr) ::PostMessageA(window, WM_WORKER_DONE, 0, 0);
  ::WaitForSingleObject(dialog->m_worker, INFINITE);
  return 0;
}

bool CImportProgressDlg::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  HWND animation = GetDlgItem(IDC_IMP_ANIMATION);
  if (m_messageMode) {
    ::ShowWindow(animation, SW_HIDE);
    SetWindowText("Import");
    SetDlgItemText(IDC_IMP_PROGRESS_TEXT, m_message.c_str());
    SetDlgItemText(IDCANCEL, "OK");
    ::EnableWindow(GetDlgItem(IDCANCEL), TRUE);
    return true;
  }
  if (::SendMessageA(animation, ACM_OPENA, 0, static_cast<LPARAM>(IDR_IMPORT_BUSY_AVI)) != 0)
    ::SendMessageA(animation, ACM_PLAY, 1000000, MAKELPARAM(0, 0xFFFF));
  SetWindowText(m_caption.c_str());
  if (m_worker) {
    m_workerThread = m_worker;
    ::ResumeThread(m_worker);
  }
  return true;
}

void CImportProgressDlg::StopAnimation() {
  HWND animation = GetDlgItem(IDC_IMP_ANIMATION);
  ::SendMessageA(animation, ACM_STOP, 0, 0);
  ::ShowWindow(animation, SW_HIDE);
}

bool CImportProgressDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case kProgressText: {
      auto* text = reinterpret_cast<std::string*>(lp);
      SetDlgItemText(IDC_IMP_PROGRESS_TEXT, text->c_str());
      delete text;
      *result = 0;
      return true;
    }
    case kWorkEnded:
      m_workRunning = false;
      m_workerThread = nullptr;
      *result = 0;
      // A Cancel already under way closes the dialog through WM_WORKER_DONE.
      if (m_cancelling) return true;
      StopAnimation();
      if (static_cast<int>(wp) != 0)
        EndDialog(IDOK);
      else
        SetDlgItemText(IDCANCEL, "OK");
      return true;
    case WM_WORKER_DONE:
      m_workRunning = false;
      *result = OnOperationDone(wp);
      return true;
    default: return CReceiverDialog::OnMessage(msg, wp, lp, result);
  }
}

// Enter does not end a running import.
void CImportProgressDlg::OnOK() {
  if (!m_workRunning) EndDialog(IDOK);
}

void CImportProgressDlg::OnCancel() {
  if (m_cancelling) {
    // WM_WORKER_DONE from the cancel thread.
    if (!m_workRunning && m_canceller && ::WaitForSingleObject(m_canceller, 0) == WAIT_OBJECT_0)
      EndDialog(IDCANCEL);
    else if (!m_workerThread && !m_cancelThread)
      EndDialog(IDCANCEL);
    return;
  }
  if (m_messageMode || !m_workRunning) {
    EndDialog(IDCANCEL);
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  m_cancelling = true;
  SetDlgItemText(IDCANCEL, "Canceling...");
  ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
  m_canceller = ::CreateThread(nullptr, 0, &CImportProgressDlg::CancelProc, this, 0, nullptr);
  m_cancelThread = m_canceller;
  if (!m_canceller) {
    // Without the cancel thread the run is cancelled here and the worker's
    // own end closes the dialog.
    CancelImportRun(*m_job);
    m_cancelling = false;
  }
}

void CImportProgressDlg::DropPendingTexts() {
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, kProgressText, kProgressText, PM_REMOVE))
    delete reinterpret_cast<std::string*>(msg.lParam);
}

void CImportProgressDlg::OnDestroy() {
  DropPendingTexts();
  CReceiverDialog::OnDestroy();
}
