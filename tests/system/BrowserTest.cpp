// Only web addresses are opened, always as one argument; registered browser
// commands are read down to their program.
#include <gtest/gtest.h>

#include <string>

#include "system/Browser.h"
#include "system/ServiceOptions.h"

using namespace browser_detail;

// Only an http or https scheme counts, in any letter case. The scheme must be followed by more
// than "://", and a leading space is already enough to refuse an address.
TEST(Browser, OnlyHttpAndHttpsAreWebAddresses) {
  struct Case {
    const char* address;
    bool web;
  } cases[] = {
      {"http://www.ebay.com/itm/1", true},
      {"HTTPS://www.ebay.de", true},
      {"http://", false},
      {"file:///C:/windows/notepad.exe", false},
      {"C:\\windows\\notepad.exe", false},
      {"calc", false},
      {"javascript:alert(1)", false},
      {"", false},
      {" http://x", false},
  };
  // Streaming the address into the failure message names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
  EXPECT_FALSE(IsWebAddress(nullptr));
}

TEST(Browser, SafeAddressCannotSplitOrEndAnArgument) {
  EXPECT_EQ(MakeSafeAddress("http://www.ebay.com/sch/a?_nkw=x&y=%20"),
            "http://www.ebay.com/sch/a?_nkw=x&y=%20");
  // The quote, spaces and backslash are percent-encoded, so the address cannot close its quoted
  // argument or start a new one. The & and the existing %20 in the first case are kept unchanged.
  EXPECT_EQ(MakeSafeAddress("http://x/\" --new-arg \"a b\\"), "http://x/%22%20--new-arg%20%22a%20b%5C");
  // Control characters, shell metacharacters, DEL and bytes above 0x7F are encoded too.
  EXPECT_EQ(MakeSafeAddress("http://x/\r\n\t|<>^`\x7F\xE9"), "http://x/%0D%0A%09%7C%3C%3E%5E%60%7F%E9");
}

TEST(Browser, ProgramOfRegisteredCommand) {
  struct Case {
    const char* command;
    const char* program;
  } cases[] = {
      {"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"",
       "C:\\PROGRAM FILES\\MOZILLA FIREFOX\\FIREFOX.EXE"},
      {"C:\\windows\\system32\\winebrowser.exe -nohome", "C:\\WINDOWS\\SYSTEM32\\WINEBROWSER.EXE"},
      {"rundll32 url.dll,FileProtocolHandler %1", ""},
      {"", ""},
  };
  // The expected program has its quotes and arguments removed and is upper-cased. A bare name with
  // no path, like rundll32, gives an empty result.
  for (const Case& c : cases) EXPECT_EQ(ProgramOfCommand(c.command), c.program) << c.command;
  std::string longCommand = "C:\\" + std::string(300, 'a') + ".exe";
  // The input is 307 characters long ("C:\" plus 300 letters plus ".exe"), and the result is cut
  // to 259.
  EXPECT_EQ(ProgramOfCommand(longCommand).size(), 259u);
}

TEST(Browser, CommandBeforeItsArgument) {
  // The command is cut just before %1, dropping its opening quote as well. A command without %1
  // comes back whole.
  EXPECT_EQ(CommandBeforeArgument("\"C:\\b.exe\" -url \"%1\""), "\"C:\\b.exe\" -url ");
  EXPECT_EQ(CommandBeforeArgument("C:\\b.exe %1"), "C:\\b.exe ");
  EXPECT_EQ(CommandBeforeArgument("C:\\b.exe"), "C:\\b.exe");
}

namespace {
const char* g_shown = nullptr;
bool RecordShown(const char* address) {
  g_shown = address;
  return true;
}
}  // namespace

// The own-window hook is swapped for a recorder. Refused addresses must never reach it, and the
// final argument of 1 sends the page there. The pointer comparison checks that the same string was
// passed on.
TEST(Browser, RefusesAnythingButWebPagesAndUsesTheOwnWindowWhenAsked) {
  ServiceOptions saved = GetServiceOptions();
  GetServiceOptions().ShowInOwnBrowser = &RecordShown;
  EXPECT_EQ(OpenInBrowser("C:\\windows\\system32\\calc.exe", SW_SHOW, 0, 0, 0), 0);
  EXPECT_EQ(OpenInBrowser("file:///C:/windows/system32/calc.exe", SW_SHOW, 0, 0, 0), 0);
  EXPECT_EQ(OpenInBrowser(nullptr, SW_SHOW, 0, 0, 0), 0);
  EXPECT_EQ(g_shown, nullptr);
  const char* page = "http://www.ebay.com/itm/1";
  EXPECT_EQ(OpenInBrowser(page, SW_SHOW, 0, 0, 1), 0);
  EXPECT_EQ(g_shown, page);
  // The saved options are restored so later tests see the original hook.
  GetServiceOptions() = saved;
}

TEST(Browser, DefaultBrowserIsAProgramOrNothing) {
  std::string program = GetDefaultBrowser();
  // An empty result is accepted, since there may be no registered browser. Otherwise the result
  // must be an unquoted program ending in .EXE.
  if (!program.empty()) {
    ASSERT_GE(program.size(), 4u);
    EXPECT_EQ(program.substr(program.size() - 4), ".EXE");
    EXPECT_EQ(program.find('"'), std::string::npos);
  }
}
