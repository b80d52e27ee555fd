// CWinApp: the program's application object. WinMain hands control to
// CWinApp::Main, which calls InitInstance, runs the UI thread's message loop
// when InitInstance asks for it, and returns ExitInstance's exit code.
// There is one application object per process.
#pragma once
#include <string>
#include "framework/Object.h"
#include "framework/Win.h"

class CWinApp : public CObject {
public:
  CWinApp();
  ~CWinApp() override;

  HINSTANCE m_hInstance = nullptr;
  std::string m_commandLine;  // the arguments, without the program name
  int m_showCmd = SW_SHOWNORMAL;

  // Returns true to enter the message loop, false to end at once.
  virtual bool InitInstance() { return false; }
  // The process exit code.
  virtual int ExitInstance() { return m_exitCode; }
  // Called for every message of the loop (and of modal dialog loops) before
  // it is dispatched; true when the message was consumed.
  virtual bool ProcessMessageFilter(int code, MSG* msg) { (void)code; (void)msg; return false; }
  // Runs the message loop until WM_QUIT; returns its exit code.
  virtual int Run();

  void SetExitCode(int code) { m_exitCode = code; }

  static int Main(HINSTANCE inst, const char* commandLine, int showCmd);

protected:
  int m_exitCode = 0;

private:
  static LRESULT CALLBACK MessageFilterHook(int code, WPARAM wp, LPARAM lp);
  HHOOK m_filterHook = nullptr;
};

// The application object, null before it is constructed.
CWinApp* GetApp();
