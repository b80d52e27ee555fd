// CMainApp: the program's application object. It prepares the process, reads
// the command line into a hand-over record, hands that record to a copy that
// is already running (and ends), or runs the main window as a modal dialog
// for the whole life of the program. Afterwards it releases the start-up
// atom and starts the restart command when one was asked for.
#pragma once
#include <string>

#include "app/program/SingleCopy.h"
#include "auctions/InstanceMessage.h"
#include "framework/App.h"

class CMainDlg;

// The start-up atom "Tarnwick.ProgramIsStarted": every copy holds one
// reference; the running copy's main window carries it as a window property,
// which is how later starts find that window.
ATOM GetStartupAtom();
// The registered message "Tarnwick.External.Message" (wParam 16 closes the
// program).
UINT GetExternalMessage();
constexpr WPARAM kExternalClose = 16;

// The program's own file and its folder (no trailing backslash).
const std::string& GetProgramPath();
const std::string& GetProgramFolder();

// EnumWindows callback: stores the first window that carries the start-up
// atom as a property in *(HWND*)lParam and stops.
BOOL CALLBACK FindRunningInstance(HWND window, LPARAM lParam);
// The running copy's main window, or null.
HWND FindRunningCopy();

// The environment value that gives the program a data folder of its own (the
// end-to-end tests use it); read only when set. Such a start never sets the
// computer's clock.
constexpr char kDataRootVariable[] = "TARNWICK_DATA_ROOT";

class CMainApp : public CWinApp {
public:
  bool InitInstance() override;
  int ExitInstance() override;
  bool ProcessMessageFilter(int code, MSG* msg) override;

  // The previous version's registry values (HKCU\software\Tarnwick\Tarnwick
  // \<section>); the default when the key or the value is missing.
  static int GetRegistryProfileInt(const char* section, const char* key, int defaultValue);
  static std::string GetRegistryProfileString(const char* section, const char* key, const char* defaultValue);

  // A restart after the program has ended: the program file (an absolute
  // path) and its parameters.
  void RequestRestart(const std::string& program, const std::string& parameters);
  bool IsRestartRequested() const { return m_restartRequested != 0; }
  const std::string& GetRestartProgram() const { return m_restartProgram; }

  // The running copy's state for later starts (SingleCopy.h): its main
  // window (null once it is gone), and whether it is ending, from the start
  // of its exit (its question included) until the process ends or the exit
  // is called off.
  void PublishMainWindow(HWND window) { m_singleCopy.PublishWindow(window); }
  void PublishEnding(bool ending) { m_singleCopy.PublishEnding(ending); }

  int m_minimizeAtStart = 0;
  InstanceMessage m_startRecord;
  COPYDATASTRUCT m_startData = {};

  // How long a later start waits for the first copy's main window while
  // that copy neither shows it nor answers (it waits on while the copy
  // ends), and for that window to take the hand-over.
  static constexpr DWORD kFirstWindowWaitMs = 30000;
  static constexpr DWORD kHandOverWaitMs = 5000;
  // The single-copy name of this start: its user and data folder.
  static std::string SingleCopyScope();

  // What a later start's hand-over came to.
  enum class HandOver {
    kDone,        // the running copy took it (exit code 0)
    kNotDone,     // it did not answer, or the clock could not be set (exit code 1)
    kCopyEnding,  // the copy is ending and took nothing: the start waits for the next
  };
  // The hand-over's outcome from what the start saw: whether its message
  // (the record, or without one a message that only asks for an answer)
  // was answered in time and what the answer was, and whether the copy was
  // ending by then (its window gone or without its property, or the copy
  // saying so). A record the copy took is taken, whatever the copy does
  // next: it adds it before its last save.
  static HandOver JudgeHandOver(bool record, bool sent, DWORD_PTR answer, bool copyEnding);

private:
  // Why a later start ends without handing over.
  enum StartEnd {
    kNameHeldByAnother,      // the single-copy name is held by no copy of this program
    kNoWindowCame,           // the running copy showed no window and did not answer in time
    kEndingCopyHangs,        // the copy that is ending has not answered for long
    kCopyDoesNotTakeRecord,  // the running copy did not take the record in time
    kCopyDoesNotAnswer,      // the running copy did not answer in time
  };
  // A later start: brings the running copy forward and hands the record
  // over, each step bounded; the user is told when it was not done.
  [[nodiscard]] HandOver HandOverToRunningCopy(HWND running);
  // A later start waits for the window of the copy that holds the name;
  // running gets it, or null when this start took the name over (the copy
  // ended). False when neither came: the user was told, the exit code is 1.
  [[nodiscard]] bool WaitForRunningCopy(HWND* running);
  // Tells the user why this start ends (a message box that waits for them).
  void TellStartEnds(StartEnd why) const;
  void StartRestartCommand();

  CSingleCopy m_singleCopy;

  HACCEL m_accelerators = nullptr;
  CMainDlg* m_mainDlg = nullptr;
  int m_restartRequested = 0;
  std::string m_restartProgram;
  std::string m_restartParameters;
};

// The application object of the program (null in test programs).
CMainApp* GetMainApp();
// Starts program (an absolute path) with parameters: CreateProcess with the
// application name set and the path quoted on the command line, else
// ShellExecute "open" on the same file. 1 when started.
int StartProgramByPath(const std::string& program, const std::string& parameters);
