// The main window's File > Import commands for files: each opens the file
// import dialog with its file kind and the current bid group, and the menu
// offers them; an import dialog's request for a new bid group runs the
// add-group dialog and answers with the new group's id.
#include <string>
#include <vector>

#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/UiMessage.h"
#include "resources/resource.h"
#include "tests/app/program/MainWindowFixture.h"

namespace {
struct FileCommand {
  UINT command;
  int kind;
  const char* text;
};
const FileCommand kFileCommands[] = {
    {ID_CMD_IMPORT_CSV, 1, "&CSV File (.csv)"},         {ID_CMD_IMPORT_TAB, 2, "Tab-&delimited File (.tdf)"},
    {ID_CMD_IMPORT_TEXT, 3, "&Text File (.txt)"},       {ID_CMD_IMPORT_TWF, 4, "&Tarnwick File (.twf)"},
    {ID_CMD_IMPORT_OTHER, 5, "&Lotkeeper File (.dat)"}, {ID_CMD_IMPORT_TW3, 6, "Tarnwick 3 File (.tw3)"},
};

// The enabled state of a command anywhere in a menu and its submenus.
bool FindEnabled(HMENU menu, UINT command, bool* enabled) {
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (::GetMenuItemID(menu, i) == command) {
      *enabled = (::GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) == 0;
      return true;
    }
    if (HMENU sub = ::GetSubMenu(menu, i); sub != nullptr && FindEnabled(sub, command, enabled)) return true;
  }
  return false;
}
}  // namespace

TEST_F(MainWindowTest, FileImportCommandsOpenTheDialogWithTheirKindAndTheCurrentGroup) {
  Open();
  std::vector<std::string> runs;
  dlg->Seams.RunFileImport = [&runs](HWND, int kind, int groupId) {
    runs.push_back(std::to_string(kind) + "/" + std::to_string(groupId));
  };
  ViewRecord view = {};
  view.Mask = ViewRecord::kGroupValid;
  view.GroupId = 7;
  dlg->OnViewChanged(&view);
  ASSERT_EQ(dlg->GetCurrentGroup(), 7);
  HMENU resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_FILE));
  HMENU file = ::GetSubMenu(resource, 0);
  dlg->UpdateMenuItemStates(file, IDM_FILE);
  for (const FileCommand& c : kFileCommands) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(FileImportKindOf(c.command), c.kind);
    EXPECT_TRUE(dlg->IsCommandAvailable(c.command));
    bool enabled = false;
    ASSERT_TRUE(FindEnabled(file, c.command, &enabled));
    EXPECT_TRUE(enabled);
    char text[64] = {};
    ::GetMenuStringA(file, c.command, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ(text, c.text);
    runs.clear();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, c.command, 0);
    EXPECT_EQ(runs, std::vector<std::string>{std::to_string(c.kind) + "/7"});
  }
  ::DestroyMenu(resource);
  EXPECT_EQ(FileImportKindOf(ID_CMD_SAVE), 0);
}

TEST_F(MainWindowTest, ANewBidGroupAskedForByADialogAnswersWithItsId) {
  Open();
  GetBidGroupList().Add(new CBidGroup(4, "four", -1));
  // The add-group dialog runs modally: a timer fills it in and presses OK.
  static bool filled;
  filled = false;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND add = ::FindWindowA(nullptr, "Add Bid Group");
    if (add == nullptr) return;
    ::KillTimer(nullptr, id);
    ::SetDlgItemTextA(add, IDC_GROUP_NAME, "from a dialog");
    filled = true;
    ::SendMessageA(add, WM_COMMAND, IDOK, 0);
  });
  CUiMessage message;
  const LRESULT answer = SendUiMessageTo(&message, dlg->m_hWnd, 23, nullptr, 0);
  ::KillTimer(nullptr, timer);
  ASSERT_TRUE(filled);
  const CBidGroup* group = GetBidGroupList().FindGroup(static_cast<int>(answer));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(answer, 5);
  EXPECT_EQ(group->Name, "from a dialog");
}
