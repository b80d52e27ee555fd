// CBaseDialog: the base of the program's ordinary dialogs: a resizable frame
// with a size grip and a minimum size, anchored child controls that follow
// the frame, and a window placement kept in the registry profile.
#pragma once
#include <string>
#include "base/ReceiverDialog.h"
#include "controls/dialogs/LayoutAnchor.h"
#include "framework/ToolTipCtrl.h"

class CBaseDialog : public CReceiverDialog {
public:
  explicit CBaseDialog(UINT templateId = 0, HWND parent = nullptr);
  ~CBaseDialog() override = default;

  // Anchors a control; AnchorNone as bottomRight moves it at constant size.
  // Anchoring a control again replaces its record.
  void AddAnchor(HWND control, AnchorPoint topLeft, AnchorPoint bottomRight = AnchorNone);
  void AddAnchor(int id, AnchorPoint topLeft, AnchorPoint bottomRight = AnchorNone) {
    AddAnchor(GetDlgItem(id), topLeft, bottomRight);
  }
  void ArrangeLayout();

  void SetResizable(BOOL on) {
    m_resizable = on;
    m_gripShown = on;
  }
  void ShowSizeGrip(BOOL show);
  // Another minimum size than the one at initialisation.
  void SetMinTrackSize(const POINT* size);

  // Keeps the placement under the profile section and entry, saves it on
  // destroy and applies the saved one now.
  void LoadPlacement(const char* section, const char* entry, DWORD flags, int showCommand);
  void SavePlacement();
  // -1 keeps the saved show command; any other replaces it.
  void RestorePlacement(int showCommand);

  // Hands mouse messages to the dialog's tooltip (when a derived dialog made one).
  bool PreTranslateMessage(MSG* msg) override;

  const CAnchorLayout& Layout() const { return m_layout; }
  RECT GetGripRect() const { return m_gripRect; }
  POINT GetMinTrackSize() const { return m_minTrack; }
  bool IsInitialised() const { return m_initialised != 0; }

protected:
  bool OnInitDialog() override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

  CToolTipCtrl m_toolTip;

private:
  void UpdateGripRect();

  BOOL m_resizable = TRUE;
  BOOL m_gripShown = TRUE;
  BOOL m_useMinTrack = TRUE;
  BOOL m_savePlacement = FALSE;
  DWORD m_placementFlags = 0;
  std::string m_section, m_entry;
  int m_initialised = 0;
  int m_gripWidth, m_gripHeight;
  RECT m_gripRect = {};
  POINT m_minTrack = {0, 0};
  CAnchorLayout m_layout{true};
};

// Draws the size grip in rc; shared by the resizable dialogs and sheets.
void DrawSizeGrip(HWND hwnd, const RECT& rc);
