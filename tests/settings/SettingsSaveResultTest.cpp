// What the user is told of a save of the settings, for each answer: nothing
// for a save made, and for the others what was not saved, where, and why.
// The answer converts to nothing: a caller asks it by name.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "settings/SettingsSaveResult.h"

// The three assertions make any code that tests SettingsSaveResult as a bool or reads it as an int
// fail to compile. The third one also rules out an explicit operator bool, which `if (result)`
// could still use. A caller must ask Saved(), Busy(), WriteFailed() or ValuesRefused().
static_assert(!std::is_convertible_v<SettingsSaveResult, bool>, "asked by name, never tested as a bool");
static_assert(!std::is_convertible_v<SettingsSaveResult, int>, "asked by name, never read as a code");
static_assert(!std::is_constructible_v<bool, SettingsSaveResult>, "no explicit bool either");

namespace {

// One row of the message table: the answer, the words put into the sentence ("settings" or "mail
// settings"), the substrings the message must contain, and one substring it must not.
struct MessageCase {
  const char* name;
  SettingsSaveResult result;
  const char* what;
  // Parts the message holds, and one it must not ("" for none).
  std::vector<std::string> holds;
  const char* never;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

// Every UserMessage call gets this folder, and several expected parts quote it, so changing it
// means changing those parts too.
const char kFolder[] = "C:\\Data\\Settings";

class SettingsSaveMessageTest : public ::testing::TestWithParam<MessageCase> {};

}  // namespace

TEST_P(SettingsSaveMessageTest, TheMessageSaysWhatWhereAndWhy) {
  const MessageCase& c = GetParam();
  // For a saved answer the message must be empty, so that row's holds and never fields are not
  // checked.
  const std::string text = c.result.UserMessage(kFolder, c.what);
  if (c.result.Saved()) {
    EXPECT_EQ(text, "");
    return;
  }
  // Each part is searched as a substring, so wording around or between the parts may change
  // freely.
  for (const std::string& part : c.holds)
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // An empty never has to be skipped: text.find("") returns 0, not npos, so the check below would
  // always fail.
  if (*c.never != '\0') {
    EXPECT_EQ(text.find(c.never), std::string::npos) << text;
  }
}

// The last argument makes each case's name field its test-name suffix, so names must stay unique
// and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Answers, SettingsSaveMessageTest,
    ::testing::Values(
        MessageCase{"Saved", SettingsSaveResult(), "settings", {}, ""},
        MessageCase{"Busy",
                    SettingsSaveResult(SettingsSaveOutcome::kBusy),
                    "mail settings",
                    {"The mail settings were not saved to C:\\Data\\Settings", "in use by another task"},
                    "disk"},
        MessageCase{"WriteFailed",
                    SettingsSaveResult(SettingsSaveOutcome::kWriteFailed),
                    "settings",
                    {"The settings were not saved to C:\\Data\\Settings", "the disk may be full",
                     "in use until the program ends"},
                    "cannot be stored"},
        MessageCase{"ValuesRefused",
                    SettingsSaveResult(SettingsSaveOutcome::kValuesRefused, {"[Options\\Internet] HomePage"}),
                    "settings",
                    {"Not all of the settings could be saved to C:\\Data\\Settings",
                     "[Options\\Internet] HomePage", "Every other value was saved"},
                    "disk"},
        MessageCase{
            "WriteFailedAndARefusedValue",
            SettingsSaveResult(SettingsSaveOutcome::kWriteFailed, {"[Options\\Alerts] eMailServer"}),
            "mail settings",
            {"The mail settings were not saved", "the disk may be full", "[Options\\Alerts] eMailServer"},
            ""}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(SettingsSaveResultQuestions, EachOutcomeAnswersOneQuestion) {
  // Each row expects exactly one question to be true; for kBusy, only Busy() answers true.
  const struct {
    SettingsSaveOutcome outcome;
    bool saved, busy, writeFailed, refused;
  } cases[] = {
      {SettingsSaveOutcome::kSaved, true, false, false, false},
      {SettingsSaveOutcome::kBusy, false, true, false, false},
      {SettingsSaveOutcome::kWriteFailed, false, false, true, false},
      {SettingsSaveOutcome::kValuesRefused, false, false, false, true},
  };
  for (const auto& c : cases) {
    const SettingsSaveResult result(c.outcome);
    // The trace shows the outcome's integer value, so a failure names its row.
    SCOPED_TRACE(static_cast<int>(c.outcome));
    EXPECT_EQ(result.Saved(), c.saved);
    EXPECT_EQ(result.Busy(), c.busy);
    EXPECT_EQ(result.WriteFailed(), c.writeFailed);
    EXPECT_EQ(result.ValuesRefused(), c.refused);
  }
}
