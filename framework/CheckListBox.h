// CCheckListBox: an owner-drawn list box whose items each carry a check box.
// It subclasses a list box of a dialog template (LBS_OWNERDRAWFIXED and
// LBS_HASSTRINGS); a click on an item's box or the space bar toggles it. The
// dialog hands the list box's WM_DRAWITEM and WM_MEASUREITEM to it. UI
// thread only.
#pragma once
#include "framework/Wnd.h"

class CCheckListBox : public CWnd {
public:
  // Subclasses the dialog's list box with that id.
  bool Attach(HWND dialog, int id);

  int AddString(const char* text, bool checked = false);
  int GetCount() const;
  bool GetCheck(int index) const;
  void SetCheck(int index, bool checked);
  void ResetContent();

  // The owner's WM_DRAWITEM for this control; true when handled.
  bool DrawItem(const DRAWITEMSTRUCT* item);
  // The owner's WM_MEASUREITEM, which comes while the dialog creates the
  // list box (before Attach): an item is as high as the owner's font or the
  // check box, whichever is higher.
  static void MeasureItem(HWND owner, MEASUREITEMSTRUCT* item);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  static int BoxSize();
  void Toggle(int index);
};
