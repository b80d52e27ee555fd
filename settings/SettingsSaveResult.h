// What a save of the settings came to, so that whoever asked can tell the
// user the true reason when it was not made: the settings were busy (lock #5
// not had in its wait), some values cannot be stored (named; the rest was
// written), or a file could not be written (the disk). The answer converts
// to nothing, and a stored answer never read is refused by the build too
// (warn_unused): the caller asks it by name.
#pragma once
#include <string>
#include <vector>

enum class SettingsSaveOutcome {
  kSaved,
  kBusy,
  kValuesRefused,
  kWriteFailed,
};

class [[nodiscard]] [[gnu::warn_unused]] SettingsSaveResult {
public:
  SettingsSaveResult() = default;
  explicit SettingsSaveResult(SettingsSaveOutcome outcome) : m_outcome(outcome) {}
  SettingsSaveResult(SettingsSaveOutcome outcome, std::vector<std::string> refused)
      : m_outcome(outcome), m_refused(std::move(refused)) {}
  // A write that failed on files the program cannot change safely (named),
  // and with diskFailed on another file too.
  SettingsSaveResult(std::vector<std::string> refused, std::vector<std::string> unsafeFiles, bool diskFailed)
      : m_outcome(SettingsSaveOutcome::kWriteFailed),
        m_refused(std::move(refused)),
        m_unsafeFiles(std::move(unsafeFiles)),
        m_diskFailed(diskFailed) {}

  SettingsSaveOutcome Outcome() const { return m_outcome; }
  // Every value is on disk.
  bool Saved() const { return m_outcome == SettingsSaveOutcome::kSaved; }
  // Nothing was written: the settings were in use.
  bool Busy() const { return m_outcome == SettingsSaveOutcome::kBusy; }
  // A file could not be written (it stays as it was).
  bool WriteFailed() const { return m_outcome == SettingsSaveOutcome::kWriteFailed; }
  // Every file was written, but some values keep their stored values.
  bool ValuesRefused() const { return m_outcome == SettingsSaveOutcome::kValuesRefused; }
  // "[section] key" of each value that no form stores (also after a failed
  // write of another file).
  const std::vector<std::string>& RefusedValues() const { return m_refused; }

  // Why the save was not made, in sentences for the user ("" when saved);
  // folder is the Settings folder.
  std::string Reason(const std::string& folder) const;
  // The whole message for the user of a save that was not made ("" when
  // saved): what (e.g. "settings", "mail settings") was not saved to the
  // folder, why, and what becomes of the values.
  std::string UserMessage(const std::string& folder, const char* what = "settings") const;

private:
  SettingsSaveOutcome m_outcome = SettingsSaveOutcome::kSaved;
  std::vector<std::string> m_refused;
  std::vector<std::string> m_unsafeFiles;
  bool m_diskFailed = true;
};
