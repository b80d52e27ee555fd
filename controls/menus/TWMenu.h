// CTWMenu: a plain pop-up menu (no owner drawing) with a list of objects the
// caller associates with it (not owned: emptying the list deletes nothing).
// The menu builders attach a menu handle, fill it and detach it again; a
// handle still attached when the object goes away is destroyed with it.
// User-interface thread only.
#pragma once
#include "framework/Win.h"
#include "base/ObjectList.h"

class CTWMenu : public CObject {
public:
  CTWMenu() = default;
  ~CTWMenu() override;
  CTWMenu(const CTWMenu&) = delete;
  CTWMenu& operator=(const CTWMenu&) = delete;

  // A new empty pop-up menu, attached; false when one is already attached
  // or Windows cannot make it.
  bool CreatePopupMenu();
  // Takes a handle made elsewhere; false when one is already attached.
  bool Attach(HMENU menu);
  // Gives the handle back without destroying it.
  HMENU Detach();
  HMENU GetSafeHmenu() const { return m_menu; }
  // Destroys the attached handle (and its sub-menus).
  bool DestroyMenu();

  // AppendMenuA on the attached handle: flags 0 (MF_STRING) a command with
  // its id, MF_POPUP a sub-menu given by its handle. extra has no effect.
  bool AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text, int extra = 0);
  int GetMenuItemCount() const { return m_menu ? ::GetMenuItemCount(m_menu) : -1; }

  CObjectList& Objects() { return m_objects; }

private:
  HMENU m_menu = nullptr;
  CObjectList m_objects{false};
};
