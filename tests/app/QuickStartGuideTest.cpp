// The Quick Start Guide's own words against the windows they describe:
// every button, choice and menu command the guide tells the user to use is
// one the program's windows have, under the name the guide gives it.
#include <gtest/gtest.h>

#include "framework/Win.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Wnd.h"
#include "resources/resource.h"

namespace {

// A guide page's document (resource type "TXT"), as stored.
std::string GuideText(int id) {
  HRSRC found = ::FindResourceA(GetResourceInstance(), MAKEINTRESOURCEA(id), "TXT");
  if (found == nullptr) return "";
  const char* data = static_cast<const char*>(::LockResource(::LoadResource(GetResourceInstance(), found)));
  return data != nullptr ? std::string(data, ::SizeofResource(GetResourceInstance(), found)) : "";
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// A control's caption in a dialog template.
std::string ControlCaption(int dialogId, int controlId) {
  HWND dialog =
      ::CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(dialogId), nullptr, &PlainDialogProc, 0);
  if (dialog == nullptr) return "(no dialog)";
  char text[256] = "";
  ::GetDlgItemTextA(dialog, controlId, text, sizeof(text));
  ::DestroyWindow(dialog);
  return text;
}

// A command's text in a menu resource, its key after the tab left out.
std::string MenuCommand(int menuId, int command, std::string* key = nullptr) {
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(menuId));
  if (menu == nullptr) return "(no menu)";
  char text[256] = "";
  ::GetMenuStringA(menu, static_cast<UINT>(command), text, sizeof(text), MF_BYCOMMAND);
  ::DestroyMenu(menu);
  std::string caption = text;
  const size_t tab = caption.find('\t');
  if (key != nullptr) *key = tab == std::string::npos ? "" : caption.substr(tab + 1);
  return caption.substr(0, tab);
}

std::string PopupTitle(int menuId) {
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(menuId));
  char text[64] = "";
  ::GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
  ::DestroyMenu(menu);
  return text;
}

}  // namespace

TEST(QuickStartGuideTest, EveryNameTheGuideGivesIsThatOfTheWindowItDescribes) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
  ::InitCommonControlsEx(&icc);
  std::string detailsKey, logKey;
  const std::string details = MenuCommand(IDM_VIEW, ID_CMD_PANE_DETAILS, &detailsKey);
  const std::string logPane = MenuCommand(IDM_VIEW, ID_CMD_PANE_LOG, &logKey);
  const struct {
    const char* what;
    int guide;
    std::string phrase;  // the guide's words
  } rows[] = {
      {"the item window's bid button", IDR_TXT_BIDDING, "press " + ControlCaption(IDD_ITEM, IDOK) + "."},
      {"the snipe choice", IDR_TXT_BIDDING, ControlCaption(IDD_ITEM, IDC_ITEM_SNIPE)},
      {"the amount's caption", IDR_TXT_BIDDING,
       ControlCaption(IDD_ITEM, IDC_ITEM_AMOUNT_CAPTION).substr(0, std::string("My max bid").size())},
      {"the details pane's command", IDR_TXT_MAIN_SCREEN,
       PopupTitle(IDM_VIEW) + " - " + details + ", " + detailsKey},
      {"the log pane's command", IDR_TXT_MAIN_SCREEN, PopupTitle(IDM_VIEW) + " - " + logPane + ", " + logKey},
      {"the options' command", IDR_TXT_QUICK_START,
       PopupTitle(IDM_TOOLS) + " - " + MenuCommand(IDM_TOOLS, ID_CMD_OPTIONS) + " - Users"},
      {"the guide's own command", IDR_TXT_MORE_INFO, PopupTitle(IDM_HELP)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string guide = GuideText(row.guide);
    ASSERT_FALSE(guide.empty());
    EXPECT_NE(guide.find(row.phrase), std::string::npos) << "\"" << row.phrase << "\" is not in:\n" << guide;
  }
  // No name of a button or place the windows do not have.
  const struct {
    int guide;
    const char* words;
  } absent[] = {{IDR_TXT_BIDDING, "press Snipe"}, {IDR_TXT_MAIN_SCREEN, "on the left"}};
  for (const auto& row : absent)
    EXPECT_EQ(GuideText(row.guide).find(row.words), std::string::npos) << row.words;
}
