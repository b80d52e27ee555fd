/*
 * Collects one request's transfers as numbered CDumpStream entries plus free text, and writes them
 * to a zip archive in the Temp folder set by SetTarget. Reset starts a new request, and AddStream
 * and AppendExtra fill it. SavePageDump builds a top line, redacts credentials and cookies, and
 * writes Header.txt followed by a numbered header and page entry for each stream. TypeName and
 * MakeDumpName are static helpers that build dump names from the request type, item number, result
 * and worker.
 */
#include "engine/http/PageDump.h"

#include <cstdio>

#include "engine/http/CredentialRedaction.h"
#include "engine/http/ZipWriter.h"
#include "framework/Win.h"

void CPageDump::SetTarget(const std::string& tempFolder, const std::string& programVersion) {
  m_tempFolder = tempFolder;
  m_version = programVersion;
}

void CPageDump::Reset(int requestType) {
  m_streams.clear();
  m_extra.clear();
  m_name.clear();
  m_error = 0;
  m_type = requestType;
}

CDumpStream* CPageDump::AddStream() {
  m_streams.push_back(std::make_unique<CDumpStream>());
  // Numbers are zero-based positions: the first stream is 0, the second 1.
  m_streams.back()->number = static_cast<int>(m_streams.size()) - 1;
  return m_streams.back().get();
}

CDumpStream* CPageDump::LastStream() {
  return m_streams.empty() ? nullptr : m_streams.back().get();
}

std::string CPageDump::ArchivePath() const {
  // The name is made of item numbers and type names that may come from a
  // page or the user: characters that would leave the folder or are not
  // allowed in file names become '_'.
  std::string safeName = m_name;
  for (char& c : safeName)
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|' || static_cast<unsigned char>(c) < 32)
      c = '_';
  // A name made only of dots, such as "..", is dropped, and the tick count names the file instead.
  if (safeName.find_first_not_of('.') == std::string::npos) safeName.clear();
  // snprintf cuts a path longer than the buffer short instead of writing past it.
  char path[MAX_PATH + 64];
  if (!safeName.empty())
    std::snprintf(path, sizeof(path), "%s\\%s.zip", m_tempFolder.c_str(), safeName.c_str());
  else
    std::snprintf(path, sizeof(path), "%s\\%ld.zip", m_tempFolder.c_str(),
                  static_cast<long>(::GetTickCount()));
  return path;
}

int CPageDump::SavePageDump(const char* name) {
  // A null or empty name keeps the name already set.
  if (name && *name) m_name = name;
  char top[256];
  // Example: type 713 with error 0 starts "Request:713\tError:0\t\r\nver:" followed by the
  // version.
  std::snprintf(top, sizeof(top), "Request:%d\tError:%d\t\r\nver:%s\r\n", m_type, m_error, m_version.c_str());
  std::string header = top + RedactForDump(m_extra);

  const std::string path = ArchivePath();
  CZipWriter zip;
  if (!zip.Open(path)) return 0;
  // The writer's results are combined by OR, so any nonzero result from an entry or from Close
  // marks the archive failed.
  int failed = 0;
  if (!header.empty()) failed |= zip.AddText("Header.txt", header);
  for (size_t i = 0; i < m_streams.size(); ++i) {
    const CDumpStream& s = *m_streams[i];
    // Entries are numbered by stream position i, so each stream's header and page share a number.
    if (!s.header.empty())
      failed |= zip.AddNumberedText("Header.txt", static_cast<int>(i), RedactForDump(s.header));
    // The answer starts with the transfer's headers, the session cookies
    // among them: a dump is made to be sent to others.
    if (!s.content.empty())
      failed |= zip.AddNumberedText("Stream1.html", static_cast<int>(i), RedactCookieHeaders(s.content));
  }
  failed |= zip.Close();
  if (failed != 0) {
    // A half-written archive cannot be read back; it would only mislead.
    ::DeleteFileA(path.c_str());
    return 0;
  }
  return 1;
}

std::string CPageDump::TypeName(int requestType, std::string* letter) {
  const char* name = nullptr;
  const char* code = "?";
  switch (requestType) {
    case 701:
      name = "GET_DATETIME";
      code = "d";
      break;
    case 702:
    case 703:
    case 725:
    case 731:
      name = "GET_REFRESH_ITEM";
      code = "r";
      break;
    case 712:
      name = "EBAY_SIGN_IN";
      code = "s";
      break;
    case 713:
      name = "BID_ITEM";
      code = "b";
      break;
    case 722:
      name = "BUY_IT_NOW_ITEM";
      code = "u";
      break;
    case 727:
      name = "PRE_BID";
      code = "p";
      break;
    case 743:
      name = "ADD_WATCH_LIST";
      code = "w";
      break;
    default: break;
  }
  if (letter) *letter = code;
  // An unknown type gives its number and "?": 999 gives "999" and letter "?".
  return name ? name : std::to_string(requestType);
}

std::string CPageDump::MakeDumpName(const std::string& dumpName, int workerIndex,
                                    const std::string& itemNumber, int requestType, long result) {
  char text[256];
  if (!dumpName.empty()) {
    // Example: dumpName "bid" with worker 2 gives "bid2".
    std::snprintf(text, sizeof(text), "%s%d", dumpName.c_str(), workerIndex);
  } else {
    std::string letter;
    std::string typeName = TypeName(requestType, &letter);
    // Example: item "123", type 713, result 0 and worker 2 give "123_b_0_2"; with no item number
    // the same values give "BID_ITEM_b_0_2".
    std::snprintf(text, sizeof(text), "%s_%s_%ld_%ld",
                  itemNumber.empty() ? typeName.c_str() : itemNumber.c_str(), letter.c_str(), result,
                  static_cast<long>(workerIndex));
  }
  return text;
}
