// CImportProgressDlg: the "Importing" window of an interactive import run.
// Run starts the run's work on a worker thread and shows the dialog
// modally until the work has ended; ShowMessage shows the same window as a
// message box. The worker never touches the dialog's controls: its texts and
// its end reach the dialog as posted messages carrying copies. Cancel is
// cooperative: a cancel thread sets the cancel signal of this dialog's run
// and no other (the page loops look at it between pages, a loading page's
// transfer aborts on it), waits for the worker to end (kCancelWaitMs at
// most) and posts WM_WORKER_DONE; no thread is terminated. Run returns only
// once the work has ended; a cancelled work that outlasts its dialog is
// waited for as the window thread's other waits do (base/UiLockWait.h):
// what the user or another program asks for meanwhile runs after Run.
// Made and run on the UI thread; one interactive run at a time.
#pragma once
#include <atomic>
#include <string>

#include "base/ReceiverDialog.h"
#include "engine/imports/ImportServices.h"

class CImportProgressDlg : public CReceiverDialog {
public:
  // Posted by the worker: a progress text (lParam a heap std::string the
  // dialog frees), and the work's end (wParam its result).
  static constexpr UINT kProgressText = WM_APP + 12;
  static constexpr UINT kWorkEnded = WM_APP + 13;
  // After Cancel the dialog closes when the worker has stopped, or after this
  // long at the latest.
  static constexpr DWORD kCancelWaitMs = 10000;
  // What a run asked for while another one is still stopping shows.
  static constexpr const char* kStillStopping =
      "The import you cancelled is still stopping. Please start the import again in a moment.";

  CImportProgressDlg(HWND parent, long limit);
  ~CImportProgressDlg() override;

  // Without the dialog: the work's result on the calling thread. With it:
  // the worker runs the work while the dialog is shown; 1 (also when the
  // thread could not be made: then nothing ran and no dialog was shown).
  // While another run with a dialog has not yet returned (a cancelled one
  // still stopping), nothing runs: kStillStopping is shown instead.
  int Run(ImportWorkFunction work, CImportTask* job, int showDialog);
  // The dialog as a message box: the text, and the Cancel button captioned
  // "OK".
  void ShowMessage(const char* text);

  // The dialog that runs this job's work right now, or null; posts its
  // texts there (any thread). false when no dialog runs the job.
  static bool PostProgressText(const CImportTask& job, const char* text);
  static CImportProgressDlg* Current() { return s_current.load(); }

  // The caption the constructor chose.
  const std::string& Caption() const { return m_caption; }
  int WorkResult() const { return m_workResult; }
  bool Cancelling() const { return m_cancelling; }

protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  static DWORD WINAPI WorkerProc(void* self);
  static DWORD WINAPI CancelProc(void* self);
  void StopAnimation();
  void DropPendingTexts();

  static std::atomic<CImportProgressDlg*> s_current;
  // A run with a dialog has started and not yet returned.
  static std::atomic<bool> s_running;

  std::string m_caption;
  std::string m_message;
  ImportWorkFunction m_work = nullptr;
  CImportTask* m_job = nullptr;
  HANDLE m_worker = nullptr;  // owned: closed when Run ends
  HANDLE m_canceller = nullptr;
  int m_workResult = -2;
  bool m_messageMode = false;
  bool m_workRunning = false;
  bool m_cancelling = false;
};
