// CShutdownDlg: the five-minute countdown before the program switches the
// computer off once every auction with a bid has ended; "Cancel Shut Down"
// stops it. ShutdownWindows does the switching off through a seam that tests
// replace, so no test can ever power the machine down. UI thread only.
#pragma once
#include <functional>
#include <string>

#include "controls/dialogs/BaseDialog.h"

// What switching off needs of the system.
struct ShutdownSeam {
  // Enables (or disables) the shutdown privilege of the process; false when refused.
  std::function<bool(bool enable)> SetPrivilege;
  // Asks Windows to power the computer off; false when refused.
  std::function<bool()> PowerOff;
  // Sets the program's exit event, so that its threads begin to end.
  std::function<void()> SignalExit;
  // Records a refusal in the event log.
  std::function<void(const char* text)> Log;
};
ShutdownSeam& GetShutdownSeam();

// 1 when the power-off was asked for; 0 when the privilege or the power-off
// was refused (logged; the program and its threads keep running).
int ShutdownWindows();

class CShutdownDlg : public CBaseDialog {
public:
  static constexpr UINT_PTR kTimerId = 1;

  explicit CShutdownDlg(HWND parent);

  // One second of the countdown (the timer calls it).
  void Tick();
  int GetSecondsLeft() const { return m_secondsLeft; }
  std::string GetCountdownText() const;

protected:
  bool OnInitDialog() override;
  bool OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

private:
  UINT_PTR m_timer = 0;
  int m_secondsLeft = 300;
};
