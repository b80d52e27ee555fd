// A settings save cut off at any moment. A child process of this test
// program loads the settings, changes them and saves them, and is ended on
// the spot (TerminateProcess) at a chosen step of the save's writes of
// Options.ini, through the writers' step seam: the creation of a new file,
// each chunk (half written), its flush, each write of the system's writer
// into its copy, the replace. Whatever form the file has (ANSI, marked
// UTF-8 with a change outside ASCII, UTF-16, holding a NUL byte), the file
// is as the last completed save left it, byte for byte, and the next load
// has each of its values. Kills at random moments of a run of saves keep
// the same promise: a few per form here, TARNWICK_RANDOM_KILLS=n runs n.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"
#include "system/FileVersionInfo.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

constexpr char kChildVariable[] = "TARNWICK_SETTINGS_KILL";
constexpr char kRandomKillsVariable[] = "TARNWICK_RANDOM_KILLS";
// The exit code of a child ended at its step.
constexpr UINT kKilled = 77;
// Saves of a child that saves until it is ended.
constexpr int kMostSaves = 400;

enum class Form { kAnsi, kUtf8, kUtf16, kNul };

struct FormCase {
  const char* name;
  Form form;
  bool systemWriter;  // whether the save goes through the system's writer
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

const FormCase kForms[] = {
    {"Ansi", Form::kAnsi, false},
    {"Utf8WithAChangeOutsideAscii", Form::kUtf8, true},
    {"Utf16", Form::kUtf16, true},
    {"HoldingANul", Form::kNul, true},
};

// The values a save of version v writes; the marked UTF-8 file gets one
// outside ASCII each time.
int AutoRefreshOf(int v) {
  return 60 + v;
}
std::string ProxyOf(Form form, int v) {
  return "proxy" + std::to_string(v) + (form == Form::kUtf8 ? "\xE9" : "");
}
std::string UserOf(int v) {
  return "user" + std::to_string(v);
}
std::string PasswordOf(int v) {
  return "secret" + std::to_string(v);
}

const std::string kNulLine = std::string("[Bin]\r\nRaw=a") + '\0' + "b\r\n";

std::string ProgramVersion() {
  std::string version;
  GetProgramVersion("FILEVERSION", version);
  return version;
}

// Options.ini in the form, as the user's last run left it.
std::string OptionsFile(Form form) {
  const std::string text =
      "[Options]\r\nVersion=" + ProgramVersion() +
      "\r\n[Options\\General]\r\nAutoRefresh=600\r\nSpineTime=9\r\n"
      "[Options\\Internet]\r\nUseProxy=0\r\nProxyName=" +
      std::string(form == Form::kUtf8 ? "proxy0\xC3\xA9" : "proxy0") +
      "\r\n[Notes]\r\nKeep=" + std::string(form == Form::kUtf8 ? "caf\xC3\xA9" : "kept") + "\r\n";
  switch (form) {
    case Form::kAnsi: return text;
    case Form::kUtf8: return "\xEF\xBB\xBF" + text;
    case Form::kUtf16: {
      std::string wide = "\xFF\xFE";
      for (char c : text) {
        wide += c;
        wide += '\0';
      }
      return wide;
    }
    case Form::kNul: return text + kNulLine;
  }
  return text;
}

// A file holding a NUL byte gets it back when a save through the system's
// writer has dropped it (the writer keeps what its reader sees, "a"): an
// editor's doing.
std::string WithNulBack(std::string bytes) {
  const std::string dropped = "Raw=a\r\n";
  const size_t at = bytes.find(dropped);
  if (bytes.find('\0') == std::string::npos && at != std::string::npos)
    bytes.replace(at, dropped.size(), kNulLine.substr(sizeof("[Bin]\r\n") - 1));
  return bytes;
}

// The same on the file, put in place as a whole file.
void PutNulBack(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  const std::string back = WithNulBack(bytes);
  if (back != bytes && WriteFileReplacing(path, back) == 0)
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}

bool FormKept(Form form, const std::string& bytes) {
  switch (form) {
    case Form::kAnsi: return bytes.find('\0') == std::string::npos && bytes.rfind("\xEF\xBB\xBF", 0) != 0;
    case Form::kUtf8: return bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    case Form::kUtf16: return bytes.rfind("\xFF\xFE", 0) == 0;
    case Form::kNul: return bytes.find('\0') != std::string::npos;
  }
  return false;
}

// Every value of a file as the profile reader gives it, by "section\nkey".
using Values = std::map<std::string, std::string>;
Values ReaderValues(const std::string& path) {
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  auto list = [](const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> names;
    for (DWORD at = 0; at < length && buffer[at] != '\0';) {
      names.emplace_back(&buffer[at]);
      at += static_cast<DWORD>(names.back().size()) + 1;
    }
    return names;
  };
  std::vector<char> buffer(1 << 16);
  Values values;
  const DWORD length =
      ::GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  for (const std::string& section : list(buffer, length)) {
    std::vector<char> lines(1 << 16);
    const DWORD got = ::GetPrivateProfileSectionA(section.c_str(), lines.data(),
                                                  static_cast<DWORD>(lines.size()), path.c_str());
    for (const std::string& line : list(lines, got)) {
      const size_t equals = line.find('=');
      values.emplace(section + "\n" + line.substr(0, equals),
                     equals == std::string::npos ? std::string() : line.substr(equals + 1));
    }
  }
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  return values;
}

std::string Describe(const Values& values) {
  std::string text;
  for (const auto& [name, value] : values) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    text += shown + "=" + value + "\n";
  }
  return text;
}

// ---- the child

int g_killAt = 0;
int g_steps = 0;
int g_systemWrites = 0;
bool g_killInChunk = false;
std::string g_options;

void KillNow() {
  ::TerminateProcess(::GetCurrentProcess(), kKilled);
}

bool SamePrefix(const std::string& path, const std::string& prefix) {
  return path.size() >= prefix.size() && _strnicmp(path.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Counts the steps of the writes of Options.ini (the file, its ".new" and
// its system writer's copy) and ends the process at step g_killAt: before
// the step, or for a chunk half way through it.
void CountAndKillSteps() {
  SetFileWriteStepSeam([](const char* step, const std::string& path) {
    if (!SamePrefix(path, g_options)) return;
    ++g_steps;
    if (std::string(step) == "system write") ++g_systemWrites;
    if (g_steps != g_killAt) return;
    if (std::string(step) == "write")
      g_killInChunk = true;
    else
      KillNow();
  });
  SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
    DWORD written = 0;
    if (g_killInChunk) {
      ::WriteFile(file, data, size / 2, &written, nullptr);
      KillNow();
    }
    return ::WriteFile(file, data, size, &written, nullptr) && written == size;
  });
}

void SetVersion(CAppSettings& settings, Form form, int v) {
  ASSERT_TRUE(settings.SetAutoRefresh(AutoRefreshOf(v)));
  CSettingsLockHold lock;
  std::snprintf(settings.ProxyName, sizeof(settings.ProxyName), "%s", ProxyOf(form, v).c_str());
  CObjectList& accounts = AccountsOf(settings);
  if (accounts.IsEmpty()) accounts.Add(new CEbayAccount);
  auto* account = static_cast<CEbayAccount*>(accounts.GetAt(0));
  account->SetUserName(UserOf(v).c_str());
  account->SetPassword(PasswordOf(v).c_str());
}

void AppendLine(const std::string& path, const std::string& line) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}

using SettingsKillChild = AppSettingsFixture;

}  // namespace

// Runs only as the child of the tests below, given
// "<mode>|<root>|<form>|<version>|<step>". "one": one save of the version,
// ended at that step (0: none), its steps counted into <root>\steps.txt;
// Options.ini as it was before the save is copied to <root>\before.ini and,
// after a save not ended, to <root>\after.ini. "loop": saves the version
// and each after it until it is ended, a line in <root>\done.txt after
// each, Options.ini after the first copied to <root>\after.ini before that
// save's line.
TEST_F(SettingsKillChild, SavesAndIsEndedAtTheStepItIsGiven) {
  const char* spec = std::getenv(kChildVariable);
  if (spec == nullptr || *spec == '\0') GTEST_SKIP() << "run as the child of the settings kill tests";
  char mode[8] = "", root[MAX_PATH] = "";
  int form = 0, version = 0;
  ASSERT_EQ(std::sscanf(spec, "%7[^|]|%259[^|]|%d|%d|%d", mode, root, &form, &version, &g_killAt), 5) << spec;
  const std::string folder = root;
  auto settings = std::make_unique<CAppSettings>(root);
  settings->SetSystemKeys(m_keys);
  settings->LoadSettings(nullptr, nullptr);
  g_options = settings->GetSettingsFolder() + "\\Options.ini";
  if (std::string(mode) == "one") {
    SetVersion(*settings, static_cast<Form>(form), version);
    ASSERT_TRUE(::CopyFileA(g_options.c_str(), (folder + "\\before.ini").c_str(), FALSE));
    CountAndKillSteps();
    const SettingsSaveResult saved = settings->SaveSettings(1, 1);
    SetFileWriteStepSeam(FileWriteStepSeam());
    SetProcessChunkWriter(FileChunkWriter());
    EXPECT_TRUE(saved.Saved()) << saved.Reason(settings->GetSettingsFolder());
    ASSERT_TRUE(::CopyFileA(g_options.c_str(), (folder + "\\after.ini").c_str(), FALSE));
    ASSERT_TRUE(WriteWholeFile(folder + "\\steps.txt",
                               std::to_string(g_steps) + " " + std::to_string(g_systemWrites)));
    return;
  }
  for (int v = version; v < version + kMostSaves; ++v) {
    if (static_cast<Form>(form) == Form::kNul) PutNulBack(g_options);
    SetVersion(*settings, static_cast<Form>(form), v);
    const SettingsSaveResult saved = settings->SaveSettings(1, 1);
    ASSERT_TRUE(saved.Saved()) << saved.Reason(settings->GetSettingsFolder());
    if (v == version) {
      ASSERT_TRUE(::CopyFileA(g_options.c_str(), (folder + "\\after.ini").c_str(), FALSE));
    }
    AppendLine(folder + "\\done.txt", std::to_string(v) + "\n");
  }
}

namespace {

class SettingsKillTest : public AppSettingsFixture, public ::testing::WithParamInterface<FormCase> {
protected:
  std::string Settings() const { return Root() + "\\Settings"; }
  std::string Options() const { return Settings() + "\\Options.ini"; }

  // The Settings folder holds the files given and nothing else; the
  // child's files of a run before are gone.
  void Restore(const std::map<std::string, std::string>& files) {
    ::CreateDirectoryA(Root().c_str(), nullptr);
    ::CreateDirectoryA(Settings().c_str(), nullptr);
    for (const auto& [name, bytes] : SettingsFiles()) ::DeleteFileA((Settings() + "\\" + name).c_str());
    for (const char* name : {"before.ini", "after.ini", "steps.txt", "done.txt"})
      ::DeleteFileA((Root() + "\\" + name).c_str());
    for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteWholeFile(Settings() + "\\" + name, bytes));
  }

  std::map<std::string, std::string> SettingsFiles() const {
    std::map<std::string, std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((Settings() + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        files.emplace(found.cFileName, ReadWholeFile(Settings() + "\\" + found.cFileName));
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return files;
  }

  // The last completed save: version 1 saved over Options.ini in the form,
  // as the user's last run left it. Its files are kept in m_saved.
  void SaveVersionOne() {
    Restore({{"Options.ini", OptionsFile(GetParam().form)}});
    ASSERT_EQ(RunChild("one", 1, 0), 0);
    m_saved = SettingsFiles();
    // The system's writer keeps no NUL: the user's editor put one in again.
    if (GetParam().form == Form::kNul) m_saved["Options.ini"] = WithNulBack(m_saved["Options.ini"]);
    ASSERT_TRUE(FormKept(GetParam().form, m_saved["Options.ini"])) << "the save changed the file's form";
  }

  // Starts this program as the child; the test shards' variables stay out
  // of its environment, so that it runs its one test.
  HANDLE StartChild(const char* mode, int version, int step) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, sizeof(self));
    const std::string spec = std::string(mode) + "|" + Root() + "|" +
                             std::to_string(static_cast<int>(GetParam().form)) + "|" +
                             std::to_string(version) + "|" + std::to_string(step);
    std::string line = std::string("\"") + self + "\" --gtest_filter=SettingsKillChild.*";
    char total[32] = "", index[32] = "";
    const bool sharded = ::GetEnvironmentVariableA("GTEST_TOTAL_SHARDS", total, sizeof(total)) > 0;
    ::GetEnvironmentVariableA("GTEST_SHARD_INDEX", index, sizeof(index));
    ::SetEnvironmentVariableA("GTEST_TOTAL_SHARDS", nullptr);
    ::SetEnvironmentVariableA("GTEST_SHARD_INDEX", nullptr);
    ::SetEnvironmentVariableA(kChildVariable, spec.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL started =
        ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableA(kChildVariable, nullptr);
    if (sharded) {
      ::SetEnvironmentVariableA("GTEST_TOTAL_SHARDS", total);
      ::SetEnvironmentVariableA("GTEST_SHARD_INDEX", index);
    }
    if (!started) return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
  }

  // Runs the child to its end: its exit code, or -1 when it did not start
  // or end within a minute (it is ended then).
  long RunChild(const char* mode, int version, int step) {
    HANDLE child = StartChild(mode, version, step);
    if (child == nullptr) return -1;
    DWORD code = 0;
    if (::WaitForSingleObject(child, 60000) != WAIT_OBJECT_0) {
      ::TerminateProcess(child, 1);
      code = static_cast<DWORD>(-1);
    } else {
      ::GetExitCodeProcess(child, &code);
    }
    ::CloseHandle(child);
    return static_cast<long>(code);
  }

  // The next start's load: what a cut left beside the file is settled.
  std::unique_ptr<CAppSettings> NextLoad() {
    auto settings = Make();
    settings->LoadSettings(nullptr, nullptr);
    return settings;
  }

  void ExpectNothingLeftBeside() {
    EXPECT_EQ(::GetFileAttributesA((Options() + ".new").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA((Options() + kSystemWriterCopySuffix).c_str()), INVALID_FILE_ATTRIBUTES);
  }

  std::map<std::string, std::string> m_saved;
};

std::string AccountUser(CAppSettings& settings) {
  CSettingsLockHold lock;
  const CObjectList& accounts = AccountsOf(settings);
  return accounts.IsEmpty() ? std::string() : static_cast<const CEbayAccount*>(accounts.GetAt(0))->UserName;
}

std::string AccountPassword(CAppSettings& settings) {
  CSettingsLockHold lock;
  const CObjectList& accounts = AccountsOf(settings);
  return accounts.IsEmpty() ? std::string() : static_cast<const CEbayAccount*>(accounts.GetAt(0))->Password;
}

std::string ProxyName(CAppSettings& settings) {
  CSettingsLockHold lock;
  return settings.ProxyName;
}

// The values of one save the next load has: every one of them.
void ExpectVersion(CAppSettings& loaded, Form form, int v) {
  EXPECT_EQ(loaded.AutoRefresh, AutoRefreshOf(v));
  EXPECT_EQ(ProxyName(loaded), ProxyOf(form, v));
  EXPECT_EQ(AccountUser(loaded), UserOf(v));
  EXPECT_EQ(AccountPassword(loaded), PasswordOf(v));
}

}  // namespace

TEST_P(SettingsKillTest, AKillAtEachStepLeavesTheLastCompletedSaveWhole) {
  const FormCase& c = GetParam();
  SaveVersionOne();
  const std::string last = m_saved["Options.ini"];
  // Version 2 saved whole, its steps counted.
  Restore(m_saved);
  ASSERT_EQ(RunChild("one", 2, 0), 0);
  ASSERT_TRUE(ReadWholeFile(Root() + "\\before.ini") == last) << "the load changed the file";
  int steps = 0, systemWrites = 0;
  ASSERT_EQ(std::sscanf(ReadWholeFile(Root() + "\\steps.txt").c_str(), "%d %d", &steps, &systemWrites), 2);
  EXPECT_EQ(systemWrites > 0, c.systemWriter) << systemWrites << " writes through the system";
  const Values saved = ReaderValues(Options());
  EXPECT_EQ(saved.at("Options\\Internet\nProxyName"), ProxyOf(c.form, 2)) << Describe(saved);
  ASSERT_GE(steps, 4);
  std::printf("%s: %d steps, %d of them writes through the system\n", c.name, steps, systemWrites);

  Restore(m_saved);
  const Values expected = ReaderValues(Options());
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step) + " of " + std::to_string(steps));
    Restore(m_saved);
    ASSERT_EQ(RunChild("one", 2, step), static_cast<long>(kKilled));
    // Never written in place: the file is as the last completed save left it.
    EXPECT_TRUE(ReadWholeFile(Options()) == last) << "the file is not as the last save left it";
    auto loaded = NextLoad();
    ExpectNothingLeftBeside();
    const Values found = ReaderValues(Options());
    EXPECT_EQ(found, expected) << "found:\n" << Describe(found) << "expected:\n" << Describe(expected);
    ExpectVersion(*loaded, c.form, 1);
  }

  // A save that is not cut off is what the next load has.
  Restore(m_saved);
  ASSERT_EQ(RunChild("one", 2, 0), 0);
  auto loaded = NextLoad();
  ExpectNothingLeftBeside();
  EXPECT_EQ(ReaderValues(Options()), saved);
  ExpectVersion(*loaded, c.form, 2);
}

// Ended at a random moment of a run of saves: the next load has every value
// of the last save that was done, or all of the one after it, and the rest
// of the file as the run's first save left it.
TEST_P(SettingsKillTest, AKillAtARandomMomentLeavesOneWholeSave) {
  const FormCase& c = GetParam();
  const char* asked = std::getenv(kRandomKillsVariable);
  const int kills = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 2;
  std::mt19937 random(static_cast<unsigned>(::GetTickCount()));
  const std::vector<std::string> changing = {"Options\\General\nAutoRefresh", "Options\\Internet\nProxyName",
                                             "Options\\Users\nUserName0", "Options\\Users\nUserPass0"};
  SaveVersionOne();
  int lastDone = 0, beingMade = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill + 1));
    Restore(m_saved);
    HANDLE child = StartChild("loop", 2, 0);
    ASSERT_NE(child, nullptr);
    // Once the run's first save is done, up to a few saves' worth more.
    const std::string done = Root() + "\\done.txt";
    for (int wait = 0; wait < 3000 && ReadWholeFile(done).empty(); ++wait) ::Sleep(10);
    ::Sleep(std::uniform_int_distribution<DWORD>(0, 120)(random));
    ::TerminateProcess(child, kKilled);
    ::WaitForSingleObject(child, 30000);
    ::CloseHandle(child);
    const std::string lines = ReadWholeFile(done);
    const int saves = static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    ASSERT_GE(saves, 1) << "the child saved nothing";
    ASSERT_LT(saves, kMostSaves) << "the child ended before it was killed";
    const int last = 1 + saves;
    const Values first = ReaderValues(Root() + "\\after.ini");
    auto loaded = NextLoad();
    ExpectNothingLeftBeside();
    const Values found = ReaderValues(Options());
    const int v = loaded->AutoRefresh - AutoRefreshOf(0);
    EXPECT_TRUE(v == last || v == last + 1) << v << " after version " << last << " was saved";
    (v == last ? lastDone : beingMade) += 1;
    ExpectVersion(*loaded, c.form, v);
    Values rest = found, firstRest = first;
    for (const std::string& name : changing) {
      rest.erase(name);
      firstRest.erase(name);
    }
    EXPECT_EQ(rest, firstRest) << "found:\n"
                               << Describe(found) << "after the first save:\n"
                               << Describe(first);
  }
  std::printf("%s: %d kills; the next load had the last save done %d times, the one being made %d times\n",
              c.name, kills, lastDone, beingMade);
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingsKillTest, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });
