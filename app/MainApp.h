// CMainApp: the program's application object. It prepares the process and
// runs the main window as a modal dialog for the whole life of the program.
#pragma once
#include "framework/App.h"

class CMainApp : public CWinApp {
public:
  bool InitInstance() override;
};

extern CMainApp theApp;
