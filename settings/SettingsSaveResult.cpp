#include "settings/SettingsSaveResult.h"

std::string SettingsSaveResult::Reason(const std::string& folder) const {
  std::string text;
  switch (m_outcome) {
    case SettingsSaveOutcome::kSaved: return text;
    case SettingsSaveOutcome::kBusy:
      return "The settings are in use by another task of the program, so they were not saved yet.";
    case SettingsSaveOutcome::kWriteFailed:
      text = "A settings file in " + folder +
             " could not be written: the disk may be full or the folder read-only.";
      break;
    case SettingsSaveOutcome::kValuesRefused: break;
  }
  if (!m_refused.empty()) {
    if (!text.empty()) text += "\n";
    text += m_refused.size() == 1 ? "This value cannot be stored and keeps its stored value:"
                                  : "These values cannot be stored and keep their stored values:";
    for (const std::string& name : m_refused) text += "\n" + name;
    text += "\nEvery other value was saved.";
  }
  return text;
}
