// The texts and rules of the import pages and schedule dialogs that do not
// need a window: the period and type texts of the scheduled-task grid, a new
// task's name, the schedule dialog's caption, the My eBay page's Import
// rule and the 3-minute rule of an automatic period.
#pragma once
#include <string>

class CImportDefinition;

// "%dh %dm", "%dh" or "%dm"; the minutes are shown whenever there are any.
std::string FormatSchedulePeriod(int hours, int minutes);
// "Import from My eBay - watched", "Import seller", ... or empty.
std::string ScheduleTypeText(int type);
// The name a task without one gets.
std::string DefaultTaskName(const CImportDefinition& task);
// The text after "Schedule - " in the caption of "Schedule property".
std::string ScheduleCaptionText(int type);
// Import is allowed on the My eBay page for these checks and fields.
bool MyEbayImportAllowed(int bits, const std::string& user, const std::string& password);
// The period rule (ImportDefinition.h): neither part negative, and 0:00 (no
// period) or at least 3 minutes.
bool SchedulePeriodAccepted(int hours, int minutes);
// The schedule dialog's hours and minutes edits under the period rule, each
// a plain number (empty is 0): false for any other text or period; else the
// two numbers.
bool ReadSchedulePeriod(const std::string& hoursText, const std::string& minutesText, int* hours,
                        int* minutes);
// Cuts trailing blanks.
std::string TrimRight(const std::string& text);
std::string Trim(const std::string& text);
