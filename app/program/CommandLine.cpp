/*
 * Reads a command line into an InstanceMessage and a minimize flag. "/MINIMIZE" is matched in any
 * case; the tagged blocks are matched exactly. ParseCommandLine also reads the program's own path
 * from the module file name. FormatClockSetParameters builds the clock block that
 * ReadCommandLineTags reads back into EbayTime and LocalTime.
 */
#include "app/program/CommandLine.h"

#include <cctype>
#include <cstdlib>

#include "auctions/InstanceMessage.h"
#include "base/SafeText.h"
#include "engine/pages/HtmlText.h"
#include "framework/Win.h"

namespace {
// A tagged value: the first opening tag, the first closing tag after it, and
// at most 2047 characters between (a longer one, or no closing tag, is
// treated as absent).
bool TaggedValue(const std::string& line, const char* open, const char* close, std::string& value) {
  // Any nonzero result counts as not found.
  if (ExtractBetweenFrom(line, value, open, close, nullptr, 0, 0, 0) != 0) return false;
  if (value.size() > InstanceMessage::kAddressSize - 1) {
    value.clear();
    return false;
  }
  return true;
}
}  // namespace

void ReadCommandLineTags(const char* commandLine, int* minimize, InstanceMessage* record) {
  const std::string line = commandLine != nullptr ? commandLine : "";
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The switch counts wherever it appears, even inside a tagged value.
  if (upper.find("/MINIMIZE") != std::string::npos && minimize != nullptr) *minimize = 1;
  if (record == nullptr) return;

  std::string value;
  if (TaggedValue(line, "<ADD_TW_ATEM>", "</ADD_TW_END>", value))
    record->Kind = InstanceMessage::KindAddAuction;
  // Tested after the first block, so when both blocks are present the alternate kind wins.
  if (TaggedValue(line, "<ADD_TW_AAL_ITEM>", "</ADD_TW_END>", value))
    record->Kind = InstanceMessage::KindAddAuctionAlt;
  if (record->Kind == InstanceMessage::KindAddAuction || record->Kind == InstanceMessage::KindAddAuctionAlt) {
    if (TaggedValue(line, "<COUNT>", "</COUNT>", value))
      record->Count = static_cast<int32_t>(std::atol(value.c_str()));
    if (TaggedValue(line, "<URL>", "</URL>", value)) record->SetAddress(value.c_str());
  }
  if (TaggedValue(line, "<SYNHRO_TIME>", "</SYNHRO_TIME>", value)) {
    // Overrides an add kind set above; a count or address already stored stays in the record.
    record->Kind = InstanceMessage::KindSetClock;
    if (TaggedValue(line, "<EBAY_TIME>", "</EBAY_TIME>", value))
      record->EbayTime = static_cast<int32_t>(std::atol(value.c_str()));
    if (TaggedValue(line, "<LOCAL_TIME>", "</LOCAL_TIME>", value))
      record->LocalTime = static_cast<int32_t>(std::atol(value.c_str()));
  }
}

int ParseCommandLine(std::string& programFolder, std::string& programPath, const char* commandLine,
                     int* minimize, InstanceMessage* record) {
  ReadCommandLineTags(commandLine, minimize, record);
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A truncated path may leave the buffer without a terminator, so one is forced.
  path[MAX_PATH - 1] = '\0';
  programPath = path;
  const size_t slash = programPath.rfind('\\');
  // "C:\\A\\b.exe" gives folder "C:\\A"; a path with no backslash gives an empty folder.
  programFolder = slash == std::string::npos ? std::string() : programPath.substr(0, slash);
  return 1;
}

std::string FormatClockSetParameters(long lastSync, long offset) {
  char buffer[256];
  // lastSync 100 and offset -5 give
  // "<SYNHRO_TIME><EBAY_TIME>100</EBAY_TIME><LOCAL_TIME>-5</LOCAL_TIME></SYNHRO_TIME>"; both
  // values are narrowed to int first.
  SafeFormat(buffer, sizeof(buffer), "%s%s%d%s%s%d%s%s", "<SYNHRO_TIME>", "<EBAY_TIME>",
             static_cast<int>(lastSync), "</EBAY_TIME>", "<LOCAL_TIME>", static_cast<int>(offset),
             "</LOCAL_TIME>", "</SYNHRO_TIME>");
  return buffer;
}
