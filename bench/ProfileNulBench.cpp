// Settings files holding a NUL byte: such a file is changed through the
// system's own profile writer, and every other value is checked to read as
// before. Measures, for Options.ini files of growing size with and without
// one NUL byte: reading every value, one write, a batch of 50 writes, and a
// whole load and save of the settings object. Time per kilobyte that stays
// flat as the file grows shows the cost linear in the file's size.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/SyncObjects.h"
#include "bench/BenchHarness.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"

namespace {

// The benchmark's data root, a folder of its own under the temporary folder.
std::string BenchRoot() {
  char temp[MAX_PATH];
  ::GetTempPathA(sizeof(temp), temp);
  return std::string(temp) + "ProfileNulBench" + std::to_string(::GetCurrentProcessId());
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  if (WriteFileReplacing(path, text) != 0) std::printf("  (%s could not be written)\n", path.c_str());
}

// An Options.ini of about `kilobytes` KB: the sections the program keeps
// there, filled with numbered values; the NUL, when asked for, in the
// middle of one value's line.
std::string MakeOptions(int kilobytes, bool nul) {
  std::string text;
  const char* sections[] = {"Options\\General", "Options\\Internet", "Options\\Advanced", "Options\\Extra"};
  int key = 0;
  for (size_t i = 0; i < 4; ++i) {
    text += std::string("[") + sections[i] + "]\r\n";
    const size_t target = static_cast<size_t>(kilobytes) * 1024 * (i + 1) / 4;
    for (; text.size() < target; ++key)
      text += "Value" + std::to_string(key) + "=text of value " + std::to_string(key) + "\r\n";
  }
  if (nul) {
    const size_t at = text.find("Value7=");
    text.insert(at + 5, 1, '\0');
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line[0] == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals != std::string::npos) keys.push_back({section, line.substr(0, equals)});
  }
  return keys;
}

void Measure(int kilobytes, bool nul) {
  auto settings = std::make_unique<CAppSettings>(BenchRoot().c_str());
  const std::string folder = settings->GetSettingsFolder();
  const std::string path = folder + "\\Options.ini";
  const std::string text = MakeOptions(kilobytes, nul);
  const auto keys = KeysOf(text);
  SetProfileFolder(folder.c_str());
  char label[128];
  const char* kind = nul ? "NUL" : "plain";

  WriteWholeFile(path, text);
  std::snprintf(label, sizeof(label), "%s %3d KB (%zu values): read every value", kind, kilobytes,
                keys.size());
  RunBenchmark(label, 3, [&] {
    for (const auto& [section, key] : keys) GetProfileStringEx(section.c_str(), key.c_str(), "");
  });

  int round = 0;
  std::snprintf(label, sizeof(label), "%s %3d KB: one write", kind, kilobytes);
  const double one = RunBenchmark(label, 3, [&] {
    WriteWholeFile(path, text);
    WriteProfileIntEx("Options\\General", "Value1", ++round);
  });

  std::snprintf(label, sizeof(label), "%s %3d KB: a batch of 50 writes", kind, kilobytes);
  RunBenchmark(label, 3, [&] {
    WriteWholeFile(path, text);
    CProfileWriteBatch batch;
    for (int i = 0; i < 50; ++i)
      WriteProfileIntEx("Options\\Advanced", ("New" + std::to_string(i)).c_str(), i);
    if (!batch.Commit()) std::printf("  (the batch was not written)\n");
  });

  std::snprintf(label, sizeof(label), "%s %3d KB: load and save the settings", kind, kilobytes);
  RunBenchmark(label, 2, [&] {
    WriteWholeFile(path, text);
    settings->LoadSettings(nullptr, nullptr);
    if (!settings->SaveSettings(1, 1).Saved()) std::printf("  (the settings were not saved)\n");
  });
  std::printf("%s %3d KB: one write %.3f ms per KB\n", kind, kilobytes, one / kilobytes);
  SetProfileFolder(nullptr);
}

}  // namespace

int main() {
  const std::string scope = ".nulbench" + std::to_string(::GetCurrentProcessId());
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0) return 1;
  for (int kilobytes : {10, 20, 40, 80})
    for (bool nul : {false, true}) Measure(kilobytes, nul);
  return 0;
}
