/*
 * Turns the outcome of a settings save into text for the user. Reason builds the sentences of why:
 * a write failure, the files left as they were, and the values that keep their stored values.
 * UserMessage puts those sentences between a line on what was not saved and where, and a line on
 * what becomes of the changed values. Both return an empty string for a saved result.
 */
#include "settings/SettingsSaveResult.h"

std::string SettingsSaveResult::Reason(const std::string& folder) const {
  std::string text;
  switch (m_outcome) {
    case SettingsSaveOutcome::kSaved: return text;
    case SettingsSaveOutcome::kBusy:
      return "The settings are in use by another task of the program, so they were not saved yet.";
    case SettingsSaveOutcome::kWriteFailed:
      // The disk sentence comes when the disk failed or when no unsafe file is named, so a failed
      // write always gives at least one sentence. For example, unsafe files {"a.ini"} with
      // diskFailed false give only the one-file sentence and the name.
      if (m_diskFailed || m_unsafeFiles.empty())
        text = "A settings file in " + folder +
               " could not be written: the disk may be full or the folder read-only.";
      if (!m_unsafeFiles.empty()) {
        if (!text.empty()) text += "\n";
        text += m_unsafeFiles.size() == 1
                    ? "This settings file cannot be changed safely (it is damaged, or too large to check), "
                      "so it was left as it was:"
                    : "These settings files cannot be changed safely (they are damaged, or too large to "
                      "check), so they were left as they were:";
        for (const std::string& file : m_unsafeFiles) text += "\n" + file;
      }
      break;
    // This case has no sentence of its own: its text is the refused-values list below, which a
    // failed write can carry as well.
    case SettingsSaveOutcome::kValuesRefused: break;
  }
  // A busy result has already returned, so this list is added only after a failed write or refused
  // values.
  if (!m_refused.empty()) {
    if (!text.empty()) text += "\n";
    text += m_refused.size() == 1 ? "This value cannot be stored and keeps its stored value:"
                                  : "These values cannot be stored and keep their stored values:";
    for (const std::string& name : m_refused) text += "\n" + name;
    text += "\nEvery other value was saved.";
  }
  return text;
}

std::string SettingsSaveResult::UserMessage(const std::string& folder, const char* what) const {
  if (Saved()) return std::string();
  // A null what falls back to "settings".
  const std::string subject = what != nullptr ? what : "settings";
  if (Busy())
    return "The " + subject + " were not saved to " + folder +
           ": they are in use by another task of the program just now. Please try again.";
  // Any result that is not saved, busy or refused takes the last branch, the message for a failed
  // write.
  if (ValuesRefused())
    return "Not all of the " + subject + " could be saved to " + folder + ".\n" + Reason(folder) +
           "\n\nThe changed values are in use until the program ends.";
  // The values are in use all the same; the program's end saves them again.
  return "The " + subject + " were not saved to " + folder + ".\n" + Reason(folder) +
         "\n\nThe changes are in use until the program ends, which tries to save them again.";
}
