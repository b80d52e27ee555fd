// The window thread's waits, and the windows that must not open inside them.
// While the thread that runs the windows waits for something another thread
// holds (the auction file, a numbered lock, the housekeeping thread's pause)
// it paints and answers what other threads send it, and nothing of its own
// starts: no command, no dialog, box or menu, whose loop would run the
// queued commands in the middle of the one that waits. A wait marks itself
// with CUiWaitMark for its length; a handler of a sent message asks
// IsInsideUiWait() and leaves its work for later. A dialog, box or menu that
// opens inside a mark all the same is counted (the waits log it): a fault
// of the program, and what the tests look at. Any thread; the marks are the
// calling thread's own.
#pragma once
#include <string>

#include "framework/Win.h"

// For the length of a wait of the calling thread: it is inside a UI wait.
// Marks nest.
class CUiWaitMark {
public:
  CUiWaitMark();
  ~CUiWaitMark();
  CUiWaitMark(const CUiWaitMark&) = delete;
  CUiWaitMark& operator=(const CUiWaitMark&) = delete;
};

bool IsInsideUiWait();

// Where a modal window is about to open (a dialog run, a message box): when
// the thread is inside a wait it is counted under what, and for its own life
// the dialog boxes and menus the thread creates are not counted again (the
// ones that no such place announces are counted when they are created).
class CModalOpening {
public:
  explicit CModalOpening(const char* what);
  ~CModalOpening();
  CModalOpening(const CModalOpening&) = delete;
  CModalOpening& operator=(const CModalOpening&) = delete;

private:
  bool m_inside;
};

// The windows opened inside a wait in this process so far, and what the last
// one was.
int ModalsOpenedInsideWaits();
std::string LastModalOpenedInsideWait();
// The marks begun in this process so far: a test sees that a wait is under
// way when the count moves.
int UiWaitsBegun();
