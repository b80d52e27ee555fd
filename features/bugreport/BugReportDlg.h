// CBugReportDlg ("Email Bug Report", template 320): a modeless dialog,
// made once by the auction grid and shown again for each report, that
// builds the archive "errors.zip" (BugReportArchive.h) on a thread of its
// own, then on OK hands it to the user's mail program through Simple MAPI on
// another thread, addressed to the support address (the option
// "SupportAddress" of "Options", default in the resources). The threads
// reach the dialog only by posted messages; the dialog lives on the
// user-interface thread.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogs/BaseDialog.h"
#include "features/bugreport/BugReportArchive.h"

// What the bug report does to the world outside, replaceable by tests.
struct BugReportServices {
  // SendMapiMail's form: 1 sent (or cancelled by the user), 0 failed.
  std::function<int(const char* path, const char* name, const char* originator, const char* address,
                    const char* subject)>
      SendMail;
  std::function<int(HWND owner, const char* text, const char* caption, UINT type)> MessageBox;
  std::function<void(const char* folder)> OpenFolder;
  // The archive's sources (unset: the program's).
  std::function<BugReportSources()> Sources;
  // The "UID" value of the registry profile's "Options" (unset: 0).
  std::function<long()> ReadUid;
};
BugReportServices& GetBugReportServices();

// Simple MAPI's MAPISendMail of "MAPI32.DLL", loaded for the call: the
// message with the one file for the user to send. 1 on success or when the
// user cancelled in the mail program, else 0 (also without MAPI).
int SendMapiMail(const char* filePath, const char* fileName, const char* originator, const char* address,
                 const char* subject);

// The support address: the option, else the resource default.
std::string GetSupportAddress();

class CBugReportDlg : public CBaseDialog {
public:
  CBugReportDlg();
  ~CBugReportDlg() override;

  // Creates the dialog when it does not exist (owner: the grid's window).
  bool CreateOnce(HWND owner);
  // Disables "Open directory" and OK, enables Cancel and builds the archive
  // on a new thread; shows the dialog with showCommand unless it is 0.
  void StartArchive(int showCommand);

  bool IsRunning() const { return m_running != 0; }
  bool IsSending() const { return m_sending != 0; }
  const std::string& GetArchivePath() const { return m_archivePath; }
  const std::vector<CTempFileEntry>& GetDumps() const { return m_dumps; }

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  struct Shared;
  void SetStatus(const char* text);
  void EnableButtons(bool ok, bool cancel, bool openFolder);
  void OnArchiveEnded(int result);
  void OnSendEnded(int result);
  int Message(const char* text, UINT type);
  void CopyPathToClipboard();
  void WaitForArchiveThread();
  void Close();

  BugReportSources m_sources;
  std::string m_archivePath;
  std::vector<CTempFileEntry> m_dumps;
  std::shared_ptr<std::atomic<int>> m_cancel;
  int m_running = 0;
  int m_sending = 0;
  HANDLE m_thread = nullptr;
  std::string m_lastStatus;
};
