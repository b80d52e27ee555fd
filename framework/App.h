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
  virtual bool ProcessMessageFilter(int code, MSG* msg) {
    (void)code;
    (void)msg;
    return false;
  }
  // Runs the message loop until WM_QUIT; returns its exit code.
  virtual int Run();

  void SetExitCode(int code) { m_exitCode = code; }

  // The application's registry profile: values live under
  // HKEY_CURRENT_USER\Software\<registry key>\<profile name>\<section>.
  void SetRegistryKey(const char* registryKey, const char* profileName);
  const std::string& GetRegistryPath() const { return m_registryPath; }
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue) const;
  bool WriteProfileInt(const char* section, const char* entry, int value) const;
  std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
  bool WriteProfileString(const char* section, const char* entry, const char* value) const;

  static int Main(HINSTANCE inst, const char* commandLine, int showCmd);

protected:
  int m_exitCode = 0;
  std::string m_registryPath;  // "Software\\<key>\\<profile>", empty until set

private:
  static LRESULT CALLBACK MessageFilterHook(int code, WPARAM wp, LPARAM lp);
  HHOOK m_filterHook = nullptr;
};

// The application object, null before it is constructed.
CWinApp* GetApp();
