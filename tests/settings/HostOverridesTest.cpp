// Routing settings: host overrides from "Options\Hosts" and the two
// "Options\Internet" values that route the transport.
#include "settings/HostOverrides.h"
#include "settings/TestRouting.h"
#include "site/EbayHosts.h"
#include "base/LogEntry.h"
#include "tests/settings/AppSettingsFixture.h"

using HostOverridesTest = AppSettingsFixture;

TEST_F(HostOverridesTest, PlainHostsAreTakenOthersIgnoredWithALogLine) {
  {
    // The values are written while a loaded object has the fixture's folder. The block ends before
    // the second load reads them.
    auto settings = MakeLoaded();
    WriteProfileStringEx("Options\\Hosts", "Main", "www.ebay.test");
    // Surrounding spaces are trimmed. A value with a scheme or path, or with a port, is refused
    // and its default host stays.
    WriteProfileStringEx("Options\\Hosts", "SignIn", " signin.ebay.test ");
    WriteProfileStringEx("Options\\Hosts", "Offer", "https://evil.example/");
    WriteProfileStringEx("Options\\Hosts", "Mobile", "m.ebay.test:8080");
  }
  auto settings = MakeLoaded();
  EXPECT_STREQ(GetEbayHost(kHostMain), "www.ebay.test");
  EXPECT_STREQ(GetEbayHost(kHostSignIn), "signin.ebay.test");
  EXPECT_STREQ(GetEbayHost(kHostOffer), "offer.ebay.com");
  EXPECT_STREQ(GetEbayHost(kHostMobile), "m.ebay.com");
  // Frame was never written and keeps its default.
  EXPECT_STREQ(GetEbayHost(kHostFrame), "frame.ebay.com");
  // All event-log texts are joined, one per line, so each expected "ignored" line can be searched
  // for.
  std::string logs;
  CEventLog& log = GetEventLog();
  for (int i = 0; i < log.GetSize(); ++i)
    logs += static_cast<CLogEntry*>(log.GetAt(i))->Text + std::string("\n");
  EXPECT_NE(logs.find("Options\\Hosts Offer ignored"), std::string::npos);
  EXPECT_NE(logs.find("Options\\Hosts Mobile ignored"), std::string::npos);
  // An accepted value logs nothing.
  EXPECT_EQ(logs.find("Options\\Hosts Main ignored"), std::string::npos);

  // Values taken out again: the defaults come back at the next load.
  WriteProfileStringEx("Options\\Hosts", "Main", "");
  // Each LoadSettings reads the hosts again. An emptied key gives the default back.
  settings->LoadSettings(nullptr, nullptr);
  EXPECT_STREQ(GetEbayHost(kHostMain), "www.ebay.com");
  WriteProfileStringEx("Options\\Hosts", "SignIn", "");
  settings->LoadSettings(nullptr, nullptr);
  // The host table outlives the settings object, so it is reset for the tests that follow.
  ResetEbayHosts();
}

TEST_F(HostOverridesTest, RoutingValuesAreReadOnlyAndEmptyByDefault) {
  {
    auto settings = MakeLoaded();
    EXPECT_STREQ(settings->CaFile, "");
    EXPECT_STREQ(settings->ConnectTo, "");
    WriteProfileStringEx("Options\\Internet", "CaFile", "C:\\ca\\test.pem");
    WriteProfileStringEx("Options\\Internet", "ConnectTo", ":443:127.0.0.1:4443; :80:127.0.0.1:8080;;");
  }
  auto settings = MakeLoaded();
  EXPECT_STREQ(settings->CaFile, "C:\\ca\\test.pem");
  // Entries are split on ';', trimmed, and empty ones dropped: "...4443; :80...;;" yields two
  // entries.
  std::vector<std::string> entries = SplitConnectTo(settings->ConnectTo);
  EXPECT_EQ(entries, (std::vector<std::string>{":443:127.0.0.1:4443", ":80:127.0.0.1:8080"}));
  // The values are only read, so a save leaves the raw string in the file, spaces and empty
  // entries included.
  ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
  // Saving leaves them as the user wrote them.
  EXPECT_EQ(GetProfileStringEx("Options\\Internet", "ConnectTo", ""),
            ":443:127.0.0.1:4443; :80:127.0.0.1:8080;;");
  EXPECT_TRUE(SplitConnectTo(nullptr).empty());
  EXPECT_TRUE(SplitConnectTo(" ; ;").empty());
}

namespace {
// An entry counts once however often it contains the part.
int LogLinesWith(const char* part) {
  int lines = 0;
  CEventLog& log = GetEventLog();
  for (int i = 0; i < log.GetSize(); ++i)
    lines += std::string(static_cast<CLogEntry*>(log.GetAt(i))->Text).find(part) != std::string::npos ? 1 : 0;
  return lines;
}

// The test start lasts for the scope: the settings below load as a user's.
class UserStart {
public:
  // The destructor turns test routing back on even when an ASSERT leaves the scope early, so the
  // fixture's later loads are test starts again.
  UserStart() { AllowTestRouting(false); }
  ~UserStart() { AllowTestRouting(true); }
};
}  // namespace

// A start that is not a test start takes none of the routing values from the
// options file, whichever are set, and says so in one line; the file keeps
// them as the user wrote them.
TEST_F(HostOverridesTest, AUserStartIgnoresEveryRoutingValueWithOneLine) {
  struct Case {
    const char* name;
    const char* caFile;
    const char* connectTo;
    const char* mainHost;
    int lines;
  };
  // The ignored line is logged once when any routing value is set, and not at all when none is.
  const Case cases[] = {
      {"none set", "", "", "", 0},
      {"connect-to", "", ":443:127.0.0.1:4443", "", 1},
      {"CA file", "C:\\ca\\test.pem", "", "", 1},
      {"host names", "", "", "www.ebay.test", 1},
      {"all of them", "C:\\ca\\test.pem", ":443:127.0.0.1:4443", "www.ebay.test", 1},
  };
  const char kLine[] = "are for tests only: ignored";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The case's values are written through a test-start load, so an empty string clears what
      // the previous case left.
      auto settings = MakeLoaded();
      WriteProfileStringEx("Options\\Internet", "CaFile", c.caFile);
      WriteProfileStringEx("Options\\Internet", "ConnectTo", c.connectTo);
      WriteProfileStringEx("Options\\Hosts", "Main", c.mainHost);
    }
    // Taking the count first keeps lines from earlier cases out of this one.
    const int before = LogLinesWith(kLine);
    {
      UserStart user;
      auto settings = MakeLoaded();
      LogIgnoredTestRouting();
      EXPECT_STREQ(settings->CaFile, "");
      EXPECT_STREQ(settings->ConnectTo, "");
      EXPECT_STREQ(GetEbayHost(kHostMain), "www.ebay.com");
      EXPECT_EQ(LogLinesWith(kLine) - before, c.lines);
      // The user-start save must not drop values it ignored: the file still holds exactly what was
      // written.
      ASSERT_TRUE(settings->SaveSettings(1, 1).Saved());
      EXPECT_EQ(GetProfileStringEx("Options\\Internet", "ConnectTo", ""), c.connectTo);
      EXPECT_EQ(GetProfileStringEx("Options\\Internet", "CaFile", ""), c.caFile);
    }
    // The same file in a test start.
    auto settings = MakeLoaded();
    EXPECT_STREQ(settings->CaFile, c.caFile);
    EXPECT_STREQ(settings->ConnectTo, c.connectTo);
    // An empty Main override means the default host.
    EXPECT_STREQ(GetEbayHost(kHostMain), c.mainHost[0] ? c.mainHost : "www.ebay.com");
  }
  // Empty routing values are restored so later tests start without overrides.
  WriteProfileStringEx("Options\\Hosts", "Main", "");
  WriteProfileStringEx("Options\\Internet", "CaFile", "");
  WriteProfileStringEx("Options\\Internet", "ConnectTo", "");
  ResetEbayHosts();
}
