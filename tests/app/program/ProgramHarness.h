// Runs the real tarnwick.exe from a test: on the test program's own data
// folder (handed over by the program's data-root environment value), with
// the transport pointed at a fake auction site on 127.0.0.1 by the routing
// settings, which the test switch in its environment lets it take, and the
// first-run mark set in the registry profile.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

class CAuctionItem;
class FakeAuctionSite;

// Writes the options (routing to the site, one account) and an auction file
// with the auctions make adds; sets the first-run mark. Returns the auction
// file's path.
std::string PrepareProgramData(FakeAuctionSite& site, bool firstRunDone = true,
                               const std::function<void()>& make = nullptr);

// Whether the starts below carry the test switch that lets the program take
// the routing settings (on unless a test turns it off to start it as a user
// would).
void SetProgramTestRouting(bool on);

// Starts tarnwick.exe with arguments on the test's data folder and returns
// at once (the caller closes the handles).
bool LaunchProgram(const std::string& arguments, PROCESS_INFORMATION* process);
// The same, with the start's start-up marks in a file of its own (replaced),
// for starts made side by side.
bool LaunchProgramTraced(const std::string& arguments, const std::string& traceFile,
                         PROCESS_INFORMATION* process);

// Keeps the test program's own settings as they were: the options file that
// PrepareProgramData writes for the program under test and the options of
// the test program's settings object are put back when the scope ends, so
// that later tests in the same program see them unchanged.
class ProgramDataScope {
public:
  ProgramDataScope();
  ~ProgramDataScope();
  ProgramDataScope(const ProgramDataScope&) = delete;
  ProgramDataScope& operator=(const ProgramDataScope&) = delete;

private:
  std::string m_optionsPath;
  std::string m_optionsText;
  bool m_hadOptions = false;
  struct Saved;
  Saved* m_saved;
};

class RunningProgram {
public:
  RunningProgram() = default;
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Starts the program with arguments and waits for its main window to have
  // finished its start-up. When it does not, says on the error output why
  // (its exit code, or that its window did not come) and how far its start
  // got.
  bool Start(const std::string& arguments, DWORD timeoutMs = 60000);
  HWND Window() const { return m_window; }
  DWORD ProcessId() const { return m_process.dwProcessId; }
  // The process's first thread: the one that runs the main window.
  HANDLE WindowThread() const { return m_process.hThread; }
  // Sends "Tarnwick.External.Message" 16 and waits for the end; the exit
  // code, or -1 when it did not end (it is then killed).
  int Close(DWORD timeoutMs = 60000);
  bool HasEnded() const;
  // Whether the window still answers a message within timeoutMs.
  bool Answers(DWORD timeoutMs = 5000) const;

private:
  void SayWhyNotStarted(const std::string& what, DWORD start) const;

  PROCESS_INFORMATION m_process = {};
  HWND m_window = nullptr;
};

// Starts the program with arguments and waits for it to end; its exit code,
// or -1 when it did not end within timeoutMs (it is then killed). elapsedMs
// gets the time it took.
int RunProgramToEnd(const std::string& arguments, DWORD timeoutMs, DWORD* elapsedMs = nullptr);

// The main window of a process: the top-level window that carries the
// program's start-up property.
HWND FindProgramWindow(DWORD processId);
// A visible message box (dialog class) of a process other than its main
// window, or null; and the texts
// of its static controls, one per line.
HWND FindMessageBoxOf(DWORD processId);
// Answers the process's file dialog captioned caption (File > Open: "Open")
// as the user does: the path typed into its file name box, then its button
// clicked. False when the dialog did not come, or did not close, within
// timeoutMs each.
bool AnswerFileDialog(DWORD processId, const char* caption, const std::string& path, DWORD timeoutMs = 20000);
std::string MessageBoxText(HWND box);

// The rows of a list view in another process, each row's column texts joined
// by " | ". The item record and the text buffer are put into memory
// allocated in that process, where its list view reads and writes them.
std::vector<std::string> ReadListRowsOfOtherProcess(HWND list);

// The first window below top (at any depth) with that control id, or, with
// a class name, of that window class; null when there is none.
HWND FindDescendant(HWND top, int id, const char* className = nullptr);

// Shows a second pane of the main window (the pane commands toggle) and
// gives the window with the control id inside it, once visible.
HWND ShowPaneWith(HWND main, UINT pane, int id);

// The lines of text (a log read whole) that hold what, and also also when
// it is given.
std::vector<std::string> LinesHolding(const std::string& text, const std::string& what,
                                      const std::string& also = std::string());

// The auction's record in a saved auction file; false when it is not there.
bool SavedAuction(const std::string& fileText, const std::string& number, CAuctionItem* auction);

// The registry profile of the program (HKCU\Software\Tarnwick Free\Tarnwick
// Free\<section>).
void SetProgramProfileInt(const char* section, const char* key, int value);
void DeleteProgramProfileValue(const char* section, const char* key);
