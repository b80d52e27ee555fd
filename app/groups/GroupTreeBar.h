// CGroupTreeBar: the "Bid groups" pane of the main window. It lives behind a
// drop-down button whose face it paints (the selected group's name and
// count on the group's colour) and whose menu it builds: add, edit and
// delete a group, view all, and one item per group. Choosing a group tells
// the owner (the main window) to filter the auction views. The selected
// group is kept in "LastSelectedGroup" of "Views\View". UI thread only.
#pragma once
#include <string>
#include "controls/buttons/DropDownButton.h"
#include "controls/menus/KVMenu.h"
#include "controls/dialogs/PaneDlg.h"

class CGroupTreeBar : public CPaneDlg {
public:
  enum Command : UINT {
    kAddGroup = 4097,
    kGroupProperties = 4098,
    kDeleteGroup = 4099,
    kViewAll = 4100,
    kFirstGroupCommand = 36864,  // + the group id (never 0: 36864 is the button's menu command)
    kLastGroupCommand = 46864,
  };
  // The view record sent with WM_UI_MESSAGE code 1: group -1 is all groups.
  struct ViewFilter {
    int Mask, ViewId, GroupId, ListingKind, ClearGroup;
  };
  static constexpr int kSplitPartWidth = 22;

  CGroupTreeBar();

  // Creates the pane window (template 140) as a child of owner, reads the
  // selected group and recounts the groups.
  bool CreatePane(CWnd* owner, DWORD flags) override;
  // Builds the group menu and tracks it at the button rectangle's left and
  // bottom edges (screen coordinates); runs the chosen command.
  void ShowPaneAt(int left, int top, int right, int bottom) override;
  void DrawButtonFace(const RECT& face, const RECT& item, DRAWITEMSTRUCT* dis) override;

  // The drop-down button that hosts the pane (not owned).
  void SetHostButton(CDropDownButton* button) { m_hostButton = button; }
  void SelectGroup(int groupId, int notify);
  // A new auction count for the selected group; repaints the button.
  void UpdateCount(int count);
  int GetSelectedGroup() const { return m_selectedGroup; }
  int GetSelectionGroup() const { return m_selectionGroup; }
  // The group the menu's edit and delete items act on.
  int MenuGroup() const { return m_selectionGroup != 0 ? m_selectionGroup : m_selectedGroup; }
  // Fills menu (an empty popup) as ShowPaneAt shows it; asks the grid for
  // its selection's group when no group is selected.
  void BuildMenu(KVMenu& menu);
  // The menu's commands; false for an id that is not one of them.
  bool RunCommand(UINT id);
  UINT GetSplitCommand() const { return m_splitCommand; }
  const char* GetSplitTip() const { return m_splitTip; }
  // The caption the button face shows.
  std::string FaceText() const;

protected:
  void OnDestroy() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void SetSplitPart();
  void Repaint() const;

  int m_selectedGroup = 0;
  int m_selectionGroup = 0;
  int m_selectedCount = 0;
  CDropDownButton* m_hostButton = nullptr;
  KVMenu* m_trackedMenu = nullptr;
  UINT m_splitCommand = 0;
  const char* m_splitTip = "";
};
