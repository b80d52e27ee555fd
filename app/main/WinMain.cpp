#include "app/program/MainApp.h"

// The application object, constructed before WinMain runs.
CMainApp theApp;

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR commandLine, int showCmd) {
  return CWinApp::Main(inst, commandLine, showCmd);
}
