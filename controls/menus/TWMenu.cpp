/*
 * Holds at most one menu handle. CreatePopupMenu and Attach refuse while one is held, Detach hands
 * it back untouched, and the destructor empties the object list and destroys any handle still
 * held.
 */
#include "controls/menus/TWMenu.h"

CTWMenu::~CTWMenu() {
  m_objects.RemoveAll();
  DestroyMenu();
}

bool CTWMenu::CreatePopupMenu() {
  if (m_menu) return false;
  m_menu = ::CreatePopupMenu();
  return m_menu != nullptr;
}

bool CTWMenu::Attach(HMENU menu) {
  if (m_menu || !menu) return false;
  m_menu = menu;
  return true;
}

HMENU CTWMenu::Detach() {
  HMENU menu = m_menu;
  m_menu = nullptr;
  return menu;
}

bool CTWMenu::DestroyMenu() {
  if (!m_menu) return false;
  bool ok = ::DestroyMenu(m_menu) != 0;
  m_menu = nullptr;
  return ok;
}

bool CTWMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text, int extra) {
  (void)extra;
  if (!m_menu) return false;
  return ::AppendMenuA(m_menu, flags, idOrPopup, text) != 0;
}
