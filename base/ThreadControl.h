// CThreadControl: the start-threads / stop-threads interface carried as a
// second base by the worker pool and the alert engine. Called on the UI
// thread during start-up and shut-down.
#pragma once

class CThreadControl {
public:
  virtual ~CThreadControl() = default;
  virtual int StartThreads() { return 0; }
  virtual int StopThreads() { return 0; }
  virtual int ThreadControlSpare() { return 0; }
};
