// The browser control the main window's tests give its browser pane: a
// plain child window that records the pages it is asked to show and
// reports a set LocationURL; its creation can be made to fail, as on a
// platform without a browser.
#pragma once
#include <string>
#include <vector>

#include "features/browser/BrowserControl.h"

struct StandInBrowserState {
  bool canCreate = true;
  int creations = 0;                   // every Create, made or failed
  std::string location;                // what GetLocationUrl answers
  std::vector<std::string> navigated;  // every Navigate, in order
  int focused = 0;                     // every Focus (which also focuses its window)
};

// The one state all stand-ins share (a test starts it afresh with = {}).
StandInBrowserState& GetStandInBrowserState();
// Makes every browser pane from now on with the stand-in (until the
// factory is set back with SetBrowserControlFactory(nullptr)).
void UseStandInBrowser();
