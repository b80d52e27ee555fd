// The data exchange between controls and INI values: loading shows the
// stored value, saving stores the control's content; a text that is not a
// whole number is refused.
#include <gtest/gtest.h>

#include "features/options/ProfileExchange.h"
#include "tests/features/options/OptionsFixture.h"

using namespace options_test;

// The refusal check at the end expects exactly one entry in Messages(), so it relies on that list
// being empty when each test starts.
class ProfileExchangeTest : public OptionsFixture {};

// Surrounding blanks and tabs are accepted and leading zeros collapse to 0, while a lone sign, a
// leading plus and a value too large for an int are refused.
TEST(ParseDialogInt, Table) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"12", true, 12},  {"  -7\t", true, -7}, {"0", true, 0},  {" 00 ", true, 0}, {"", false, 0},
      {"abc", false, 0}, {"12x", false, 0},    {"-", false, 0}, {"+0", false, 0},  {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    // Seeded with 12345 so that a parse that reports success without writing would fail the value
    // check.
    int value = 12345;
    EXPECT_EQ(ParseDialogInt(c.text, &value), c.ok) << c.text;
    // Only accepted texts have their value compared; what a refused text leaves in value is not
    // checked.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(ProfileExchangeTest, ControlsAndStoredValuesExchange) {
  CDialog dialog(IDD_USER, nullptr);
  ASSERT_TRUE(dialog.Create());
  HWND window = dialog.m_hWnd;
  // The trailing blanks are stored on purpose: the load below expects "stored", so the text
  // exchange drops them.
  WriteProfileStringEx("Options\\Test", "Name", "stored   ");
  WriteProfileIntEx("Options\\Test", "Number", 42);
  WriteProfileIntEx("Options\\Test", "Flag", 1);

  // A fresh CDataExchange loads; the save below is the same struct with SaveAndValidate set to
  // true.
  CDataExchange load;
  load.Dialog = window;
  char name[16] = "";
  int number = 0, flag = 0;
  DDX_ProfileText(&load, "Options\\Test", "Name", IDC_USER_NAME, name, sizeof(name), "default");
  DDX_ProfileInt(&load, "Options\\Test", "Number", IDC_USER_PASSWORD, &number, 5);
  DDX_ProfileCheck(&load, "Options\\Test", "Flag", IDC_USER_DEFAULT, &flag, 0);
  EXPECT_STREQ(name, "stored");
  EXPECT_EQ(Text(window, IDC_USER_NAME), "stored");
  EXPECT_EQ(number, 42);
  EXPECT_EQ(Text(window, IDC_USER_PASSWORD), "42");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(::IsDlgButtonChecked(window, IDC_USER_DEFAULT), static_cast<UINT>(BST_CHECKED));
  // A value already held is kept by the number exchange.
  int held = 9;
  DDX_ProfileInt(&load, "Options\\Test", "Number", IDC_USER_PASSWORD, &held, 5);
  EXPECT_EQ(held, 9);

  // The name buffer holds 16 bytes, so the save keeps 15 characters plus the terminator: "a much
  // longer n", which is also what reaches the profile.
  SetText(window, IDC_USER_NAME, "a much longer name than fits  ");
  // Blanks around the number are accepted on save as well, giving 17.
  SetText(window, IDC_USER_PASSWORD, " 17 ");
  ::CheckDlgButton(window, IDC_USER_DEFAULT, BST_UNCHECKED);
  CDataExchange save = load;
  save.SaveAndValidate = true;
  DDX_ProfileText(&save, "Options\\Test", "Name", IDC_USER_NAME, name, sizeof(name), "");
  DDX_ProfileInt(&save, "Options\\Test", "Number", IDC_USER_PASSWORD, &number, 5);
  DDX_ProfileCheck(&save, "Options\\Test", "Flag", IDC_USER_DEFAULT, &flag, 0);
  EXPECT_FALSE(save.Failed);
  EXPECT_STREQ(name, "a much longer n");
  EXPECT_EQ(GetProfileStringEx("Options\\Test", "Name", ""), "a much longer n");
  EXPECT_EQ(number, 17);
  EXPECT_EQ(GetProfileIntEx("Options\\Test", "Number", 0), 17);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(GetProfileIntEx("Options\\Test", "Flag", 5), 0);

  // Garbage is refused; nothing is stored and later exchanges are skipped.
  SetText(window, IDC_USER_PASSWORD, "12abc");
  // The copy starts with SaveAndValidate true and Failed false, so only the garbage text below
  // makes the exchange fail.
  CDataExchange bad = save;
  DDX_ProfileInt(&bad, "Options\\Test", "Number", IDC_USER_PASSWORD, &number, 5);
  EXPECT_TRUE(bad.Failed);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Please enter an integer.");
  EXPECT_EQ(number, 17);
  EXPECT_EQ(GetProfileIntEx("Options\\Test", "Number", 0), 17);
  ::CheckDlgButton(window, IDC_USER_DEFAULT, BST_CHECKED);
  // The box is now checked, but Failed is already set, so this exchange does nothing and the
  // stored Flag stays 0.
  DDX_ProfileCheck(&bad, "Options\\Test", "Flag", IDC_USER_DEFAULT, &flag, 0);
  EXPECT_EQ(GetProfileIntEx("Options\\Test", "Flag", 5), 0);
  ::DestroyWindow(window);
}
