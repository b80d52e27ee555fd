// CPostedBalloon: a balloon of the main window asked for by a thread that
// must never wait for the window thread (the housekeeping thread, which
// only posts to windows): the text is posted to a hidden window of the
// window thread, which hands it to the main window there as a balloon that
// is never a message box. Open and Close on the window thread; Post on any
// thread.
#pragma once
#include <atomic>
#include <string>

#include "framework/MessageWindow.h"

class CPostedBalloon {
public:
  CPostedBalloon() = default;
  ~CPostedBalloon();
  CPostedBalloon(const CPostedBalloon&) = delete;
  CPostedBalloon& operator=(const CPostedBalloon&) = delete;

  // Makes the hidden window on the calling thread (once); false when it
  // cannot be made.
  bool Open();
  // Destroys it; texts still on their way are dropped.
  void Close();
  // False when no window is open or the post failed: nothing is shown (the
  // caller's log line stands).
  bool Post(const std::string& text);

private:
  CMessageWindow m_window;
  // The window's handle as the posting threads read it.
  std::atomic<HWND> m_target{nullptr};
};
