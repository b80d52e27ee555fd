// CButtonBar: the main window's bar of image buttons. Callers describe the
// buttons in a table of definitions; the bar lays them out left and right,
// hides right-aligned ones that would overlap, and hands their commands on
// to its parent.
#pragma once
#include <cstdint>
#include <memory>
#include "controls/buttons/ImageButton.h"
#include "framework/GdiObjects.h"
#include "framework/Wnd.h"

// One button of the bar. A table ends with a command id of 0.
struct ButtonDefinition {
  int32_t commandId = 0;  // also the button's control id
  char caption[64] = {};
  int32_t iconId = 0;     // 0 = none
  int32_t alignment = 0;  // kAlignRight, anything else left-aligned
  char tooltip[128] = {};
  int32_t menuId = 0;            // drop-down menu resource, 0 = none
  int32_t hidden = 0;            // not shown by ShowDefaultButtons
  uint32_t style = 0;            // extra window style bits
  HWND commandWindow = nullptr;  // receives the menu's commands; null = the bar's parent
};

class CButtonBar : public CWnd {
public:
  static constexpr int kMaxButtons = 20;
  static constexpr int32_t kAlignRight = 512;
  static constexpr int kBarId = 258;
  static constexpr int kGap = 6;

  // Lets the main window prepare a button's drop-down menu when the button
  // is made.
  using MenuPrepareHook = void (*)(CTWMenu* menu, UINT menuId);
  static void SetMenuPrepareHook(MenuPrepareHook hook);

  CButtonBar();
  ~CButtonBar() override;

  // Creates the bar over a placeholder control of the parent dialog (two
  // bars over one placeholder take control ids of their own).
  bool Create(int placeholderId, HWND parentDialog, int barId = kBarId);

  // Copies up to 20 definitions, stopping at a command id of 0.
  void SetButtons(const ButtonDefinition* table);
  int GetButtonCount() const { return m_count; }
  void ShowDefaultButtons();
  // 1 when oldId was displayed and is now newId; 0 changes nothing.
  int ReplaceButton(int oldId, int newId);
  // state -1 toggles.
  void SetButtonCheck(int id, int state);
  void EnableButton(int id, BOOL enable);
  int FindButton(int id) const;
  void HideAllButtons();
  void LayoutButtons();
  void Relayout() {
    HideAllButtons();
    LayoutButtons();
  }
  void SetIconVariant(int on) { m_iconVariant = on; }
  // The button of a command id, null when not made yet.
  CImageButton* GetButton(int id) const;
  const int* GetDisplayOrder() const { return m_order; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  ButtonDefinition m_defs[kMaxButtons];
  std::unique_ptr<CImageButton> m_buttons[kMaxButtons];
  int m_order[kMaxButtons];
  int m_count = 0;
  COLORREF m_barColour;
  CBrush m_brush;
  int m_iconVariant = 0;
};
