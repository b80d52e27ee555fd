// CToolTipCtrl: the system tooltip control as a CWnd; each member is the
// tooltip message it names.
#pragma once
#include "framework/Wnd.h"

class CToolTipCtrl : public CWnd {
public:
  // Creates a tooltip window owned by parent; every tip gets TTS_NOPREFIX
  // besides style, so that it shows its text as it is.
  bool Create(HWND parent, DWORD style);

  BOOL AddTool(const TOOLINFOA& ti) const {
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void DelTool(const TOOLINFOA& ti) const { SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti)); }
  void NewToolRect(const TOOLINFOA& ti) const {
    SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  void Activate(BOOL on) const { SendMessage(TTM_ACTIVATE, on); }
  void Pop() const { SendMessage(TTM_POP); }
  void RelayEvent(MSG* msg) const { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  int SetMaxTipWidth(int width) const { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
};
