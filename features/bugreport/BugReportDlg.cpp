/*
 * Runs the modeless bug report dialog, which builds errors.zip on a worker thread and then mails
 * it through Simple MAPI on a second thread. OnInitDialog fixes the sources, the archive path and
 * the dump list. StartArchive starts ArchiveThread, whose end is posted back as
 * WM_BUG_ARCHIVE_ENDED; OK starts SendThread, whose result arrives as WM_BUG_SEND_ENDED. m_running
 * and m_sending keep the two jobs from overlapping, and a shared atomic flag carries a cancel to
 * the archive thread. BugReportServices lets callers replace the mail, message box, folder
 * opening, sources and user id.
 */
#include "features/bugreport/BugReportDlg.h"

#include "base/HookCensus.h"
#include <mapi.h>
#include <shellapi.h>

#include <cstring>

#include "base/SafeText.h"
#include "controls/edits/ClipboardText.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"

namespace {

// The threads' notices to the dialog (posted; wParam the result).
constexpr UINT WM_BUG_ARCHIVE_ENDED = WM_APP + 61;
// wParam is the sender's result. With SendMapiMail it is 1 when the mail was sent or the user
// dropped it, and 0 when it failed.
constexpr UINT WM_BUG_SEND_ENDED = WM_APP + 62;

// Shown while the archive is built, but never kept as the status to restore.
constexpr char kPreparing[] = "Please Wait Preparing ....";
constexpr char kReady[] = "Ready";
constexpr char kSending[] = "This dialog will automatically close when the email is sent, or cancelled.";

// The buffer starts zeroed, so an id missing from the resources gives an empty string. Longer
// texts are cut to the buffer.
std::string LoadText(UINT id) {
  char buffer[1024] = {};
  ::LoadStringA(GetResourceInstance(), id, buffer, sizeof(buffer));
  return buffer;
}

// What the archive thread works with: copies, so that the dialog may go
// away while it runs.
struct ArchiveJob {
  // Receives the end notice. Cancel is shared, so the flag lives as long as either the dialog or
  // the thread holds it. Uid is read on the UI thread before the thread starts.
  HWND Window;
  BugReportSources Sources;
  std::vector<CTempFileEntry> Dumps;
  std::shared_ptr<std::atomic<int>> Cancel;
  long Uid;
};

// Owns the job, so the job is freed when the function returns. Unless the sources bring their own
// header, it fills in one built from the program's figures and the uid.
DWORD WINAPI ArchiveThread(void* parameter) {
  std::unique_ptr<ArchiveJob> job(static_cast<ArchiveJob*>(parameter));
  if (!job->Sources.HeaderText) {
    const long uid = job->Uid;
    job->Sources.HeaderText = [uid](int dumps) {
      return FormatBugReportHeader(GatherBugReportFacts(dumps, uid));
    };
  }
  const int result = BuildErrorArchive(job->Sources, job->Dumps, *job->Cancel);
  ::PostMessageA(job->Window, WM_BUG_ARCHIVE_ENDED, static_cast<WPARAM>(result), 0);
  return 0;
}

// Holds copies of the archive path and the address, so the send needs nothing from the dialog.
struct SendJob {
  HWND Window;
  std::string Path;
  std::string Address;
  decltype(BugReportServices::SendMail) SendMail;
};

// The seam, when set, replaces MAPI. The originator is left empty.
DWORD WINAPI SendThread(void* parameter) {
  std::unique_ptr<SendJob> job(static_cast<SendJob*>(parameter));
  const int sent =
      job->SendMail
          ? job->SendMail(job->Path.c_str(), "errors.zip", "", job->Address.c_str(), "TW Bug Report")
          : SendMapiMail(job->Path.c_str(), "errors.zip", "", job->Address.c_str(), "TW Bug Report");
  ::PostMessageA(job->Window, WM_BUG_SEND_ENDED, static_cast<WPARAM>(sent), 0);
  return 0;
}

}  // namespace

// A single instance, made on first call. Empty members select the default behaviour used in this
// file.
BugReportServices& GetBugReportServices() {
  static BugReportServices services;
  return services;
}

// Loads MAPI32.DLL only for this call and frees it afterwards; returns 0 when the library or
// MAPISendMail is missing. The logon UI and dialog flags let the mail program ask for a profile
// and show its compose window, so the call lasts until the user sends or cancels.
int SendMapiMail(const char* filePath, const char* fileName, const char* originator, const char* address,
                 const char* subject) {
  HMODULE library = ::LoadLibraryA("MAPI32.DLL");
  if (library == nullptr) return 0;
  auto send =
      reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(::GetProcAddress(library, "MAPISendMail")));
  if (send == nullptr) {
    ::FreeLibrary(library);
    return 0;
  }
  // The recipient's address gets the "SMTP:" type prefix, while its display name is the plain
  // address.
  std::string smtp = std::string("SMTP:") + address;
  MapiRecipDesc from = {};
  from.ulRecipClass = MAPI_ORIG;
  from.lpszName = const_cast<char*>(originator);
  from.lpszAddress = const_cast<char*>(originator);
  MapiRecipDesc to = {};
  to.ulRecipClass = MAPI_TO;
  to.lpszName = const_cast<char*>(address);
  to.lpszAddress = smtp.data();
  MapiFileDesc file = {};
  // -1 gives the attachment no position in the body text.
  file.nPosition = static_cast<ULONG>(-1);
  file.lpszPathName = const_cast<char*>(filePath);
  file.lpszFileName = const_cast<char*>(fileName);
  MapiMessage message = {};
  message.lpszSubject = const_cast<char*>(subject);
  message.lpOriginator = &from;
  message.nRecipCount = 1;
  message.lpRecips = &to;
  message.nFileCount = 1;
  message.lpFiles = &file;
  const ULONG result = send(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
  ::FreeLibrary(library);
  // A user abort counts as success, so closing the mail window shows no failure message.
  return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT ? 1 : 0;
}

// The "SupportAddress" value of "Options" takes priority; the resource's address is used when the
// value is absent.
std::string GetSupportAddress() {
  const std::string fallback = LoadText(IDS_SUPPORT_ADDRESS);
  return GetProfileStringEx("Options", "SupportAddress", fallback.c_str());
}

CBugReportDlg::CBugReportDlg() : CBaseDialog(IDD_BUG_REPORT, nullptr) {}

// Destroying the window runs OnDestroy, which cancels and joins the thread. The later wait covers
// a window that was already gone while a thread handle remained.
CBugReportDlg::~CBugReportDlg() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  WaitForArchiveThread();
}

// A live window is reused and true is returned. A stale handle is cleared before the window is
// created anew.
bool CBugReportDlg::CreateOnce(HWND owner) {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) return true;
  m_hWnd = nullptr;
  return Create(IDD_BUG_REPORT, owner);
}

// Sources and dumps are fixed once per window and reused by every StartArchive. The explanation
// text depends on whether dumps were found and gets the support address as its argument.
bool CBugReportDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  BugReportServices& services = GetBugReportServices();
  m_sources = services.Sources ? services.Sources() : DefaultBugReportSources();
  m_archivePath = m_sources.DataRoot + "\\errors.zip";
  m_dumps = ListFailedPageDumps(m_sources.DataRoot);
  const std::string format =
      LoadText(m_dumps.empty() ? IDS_BUG_REPORT_NO_ERRORS : IDS_BUG_REPORT_WITH_ERRORS);
  char text[1024];
  SafeFormat(text, sizeof(text), format.c_str(), GetSupportAddress().c_str());
  SetDlgItemText(IDC_BUG_EXPLANATION, text);
  SetDlgItemText(IDC_BUG_ARCHIVE_PATH, m_archivePath.c_str());
  // The anchors keep the controls in place when the dialog is resized.
  AddAnchor(IDC_BUG_STATUS, AnchorTopLeft, AnchorTopRight);
  AddAnchor(IDC_BUG_EXPLANATION, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_BUG_ARCHIVE_PATH, AnchorBottomLeft, AnchorBottomRight);
  AddAnchor(IDC_BUG_COPY_PATH, AnchorBottomLeft);
  AddAnchor(IDC_BUG_OPEN_FOLDER, AnchorBottomLeft);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  return true;
}

// Keeps the text in m_lastStatus, so that a failed archive can put it back.
void CBugReportDlg::SetStatus(const char* text) {
  m_lastStatus = text;
  SetDlgItemText(IDC_BUG_STATUS, text);
}

void CBugReportDlg::EnableButtons(bool ok, bool cancel, bool openFolder) {
  ::EnableWindow(GetDlgItem(IDOK), ok ? TRUE : FALSE);
  ::EnableWindow(GetDlgItem(IDCANCEL), cancel ? TRUE : FALSE);
  ::EnableWindow(GetDlgItem(IDC_BUG_OPEN_FOLDER), openFolder ? TRUE : FALSE);
}

int CBugReportDlg::Message(const char* text, UINT type) {
  BugReportServices& services = GetBugReportServices();
  if (services.MessageBox) return services.MessageBox(m_hWnd, text, "Email Bug Report", type);
  return ::MessageBoxA(m_hWnd, text, "Email Bug Report", type);
}

// Shows the window even when busy, but starts nothing while archiving or mailing. Each run gets a
// new cancel flag, so a cancel from an earlier run cannot stop this one.
void CBugReportDlg::StartArchive(int showCommand) {
  if (m_hWnd == nullptr) return;
  if (showCommand != 0) ShowWindow(showCommand);
  if (m_running || m_sending) return;
  WaitForArchiveThread();
  EnableButtons(false, true, false);
  m_cancel = std::make_shared<std::atomic<int>>(0);
  m_running = 1;
  // The preparing text is shown while m_lastStatus keeps the previous status, which is restored on
  // failure.
  const std::string previous = m_lastStatus;
  SetStatus(kPreparing);
  m_lastStatus = previous;
  BugReportServices& services = GetBugReportServices();
  auto* job = new ArchiveJob{m_hWnd, m_sources, m_dumps, m_cancel, services.ReadUid ? services.ReadUid() : 0};
  DWORD id = 0;
  m_thread = ::CreateThread(nullptr, 0, ArchiveThread, job, 0, &id);
  // A thread that cannot start is handled at once as an archive that was not created.
  if (m_thread == nullptr) {
    delete job;
    OnArchiveEnded(kBugArchiveNotCreated);
  }
}

// Joins the thread before acting on its result. A cancelled result or a set flag closes the
// dialog. A failure shows the path in a message and restores the previous status. Success enables
// all buttons and shows "Ready".
void CBugReportDlg::OnArchiveEnded(int result) {
  WaitForArchiveThread();
  m_running = 0;
  if (result == kBugArchiveCancelled || (m_cancel && *m_cancel)) {
    Close();
    return;
  }
  if (result == kBugArchiveNotCreated) {
    char text[MAX_PATH + 256];
    SafeFormat(text, sizeof(text), LoadText(IDS_BUG_ARCHIVE_FAILED).c_str(), m_archivePath.c_str());
    Message(text, MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemText(IDC_BUG_STATUS, m_lastStatus.c_str());
    EnableButtons(true, true, true);
    return;
  }
  EnableButtons(true, true, true);
  SetStatus(kReady);
}

// Ignored while archiving or already mailing. Only OK is disabled during the send.
void CBugReportDlg::OnOK() {
  if (m_running || m_sending) return;
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  SetStatus(kSending);
  m_sending = 1;
  auto* job = new SendJob{m_hWnd, m_archivePath, GetSupportAddress(), GetBugReportServices().SendMail};
  DWORD id = 0;
  HANDLE thread = ::CreateThread(nullptr, 0, SendThread, job, 0, &id);
  if (thread == nullptr) {
    delete job;
    OnSendEnded(0);
    return;
  }
  // The mail program may keep the thread for as long as the user likes: it
  // owns what it needs and is not waited for.
  ::CloseHandle(thread);
}

// A failure shows a message formatted with the support address and the archive path. The dialog
// closes either way.
void CBugReportDlg::OnSendEnded(int result) {
  m_sending = 0;
  if (!result) {
    char text[MAX_PATH + 1024];
    SafeFormat(text, sizeof(text), LoadText(IDS_BUG_REPORT_MAIL_FAILED).c_str(), GetSupportAddress().c_str(),
               m_archivePath.c_str());
    Message(text, MB_OK | MB_ICONINFORMATION);
  }
  ::EnableWindow(GetDlgItem(IDOK), TRUE);
  Close();
}

// Outside archiving it closes at once, also while mailing. During archiving it only sets the flag
// and disables Cancel; the dialog closes when the thread posts its end.
void CBugReportDlg::OnCancel() {
  if (!m_running) {
    Close();
    return;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  ::EnableWindow(GetDlgItem(IDCANCEL), FALSE);
  if (m_cancel) *m_cancel = 1;
}

void CBugReportDlg::Close() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Sets the flag and blocks until the archive thread returns, which happens at its next check of
// the flag or when its current step ends.
void CBugReportDlg::OnDestroy() {
  if (m_cancel) *m_cancel = 1;
  WaitForArchiveThread();
  m_running = 0;
  CBaseDialog::OnDestroy();
}

// Waits with no time limit. It does nothing when no handle is held, so it may be called again
// after a join.
void CBugReportDlg::WaitForArchiveThread() {
  if (m_thread == nullptr) return;
  ::WaitForSingleObject(m_thread, INFINITE);
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

// Copies what the path field shows, up to MAX_PATH-1 characters. An empty field leaves the
// clipboard unchanged.
void CBugReportDlg::CopyPathToClipboard() {
  char path[MAX_PATH] = {};
  ::GetDlgItemTextA(m_hWnd, IDC_BUG_ARCHIVE_PATH, path, sizeof(path));
  if (path[0] != '\0') WriteClipboardText(m_hWnd, path);
}

bool CBugReportDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code == BN_CLICKED && id == IDC_BUG_COPY_PATH) {
    CopyPathToClipboard();
    return true;
  }
  // Uses the seam when it is set; otherwise the shell's open verb shows the data folder.
  if (code == BN_CLICKED && id == IDC_BUG_OPEN_FOLDER) {
    BugReportServices& services = GetBugReportServices();
    if (services.OpenFolder)
      services.OpenFolder(m_sources.DataRoot.c_str());
    else
      ::ShellExecuteA(m_hWnd, "open", m_sources.DataRoot.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

bool CBugReportDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_BUG_ARCHIVE_ENDED:
      OnArchiveEnded(static_cast<int>(wp));
      *result = 0;
      return true;
    case WM_BUG_SEND_ENDED:
      OnSendEnded(static_cast<int>(wp));
      *result = 0;
      return true;
    // While archiving, the wait cursor stays over the dialog; returning TRUE keeps the default
    // handling from replacing it.
    case WM_SETCURSOR:
      if (m_running) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        *result = TRUE;
        return true;
      }
      break;
    default: break;
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("BugReportServices", [](CHookCensus& census) {
  // Adds one census row per services member, giving its link source and the reason stated for its
  // default.
  const BugReportServices& bugReport = GetBugReportServices();
  TW_HOOK_ROW(census, "BugReportServices", bugReport, SendMail, LinkSource::kDefault,
              "a test seam; empty means Simple MAPI loaded at run time (Wine has no mail client)");
  TW_HOOK_ROW(census, "BugReportServices", bugReport, MessageBox, LinkSource::kDefault,
              kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "BugReportServices", bugReport, OpenFolder, LinkSource::kDefault,
              "a test seam; empty means the shell's open verb on the folder");
  TW_HOOK_ROW(census, "BugReportServices", bugReport, Sources, LinkSource::kDefault,
              "a test seam; empty means the program's own data folder and logs");
  TW_HOOK_ROW(census, "BugReportServices", bugReport, ReadUid, LinkSource::kRoot, nullptr);
});
}  // namespace
