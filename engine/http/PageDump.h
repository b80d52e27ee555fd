// A request's record of its transfers, kept for diagnosis when a page was not
// understood or a bid, sign-in or watch-list request ended: every transfer's
// request line, form body and full answer, saved as a zip archive in the
// data's Temp folder. One per worker thread, reset for each request; used
// only by that thread.
//
// Until the settings object exists the Temp folder and the program version
// come through SetTarget; the worker fills them from the settings and the
// version information.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/http/DumpStream.h"

class CPageDump {
public:
  void SetTarget(const std::string& tempFolder, const std::string& programVersion);

  // Empties everything but keeps the request type.
  void Reset(int requestType);
  void SetError(int code) { m_error = code; }
  int RequestType() const { return m_type; }
  int Error() const { return m_error; }

  // Appends an empty stream numbered after the ones before it.
  CDumpStream* AddStream();
  CDumpStream* LastStream();
  size_t StreamCount() const { return m_streams.size(); }
  const CDumpStream& StreamAt(size_t i) const { return *m_streams[i]; }

  // Stage lines, post bodies, the request's name and trace; credentials and
  // cookie values are blanked when the archive is written (the streams'
  // headers and pages too).
  void AppendExtra(const std::string& text) { m_extra += text; }
  const std::string& Extra() const { return m_extra; }

  void SetName(const std::string& name) { m_name = name; }
  const std::string& Name() const { return m_name; }

  // "%s\\%s.zip" of the Temp folder and the name, or "%s\\%ld.zip" with the
  // tick count when there is no name. Characters not allowed in a file name
  // (path separators among them) become '_'.
  std::string ArchivePath() const;

  // Writes the archive (a non-empty name replaces the dump name first): 1,
  // or 0 when the archive cannot be created or an entry or the archive's
  // end cannot be written; a half-written archive is removed (the request's
  // result is not affected).
  int SavePageDump(const char* name = nullptr);

  // The type name and letter of a request type: 701 "GET_DATETIME" "d",
  // refreshes "GET_REFRESH_ITEM" "r", ... any other type its number and "?".
  static std::string TypeName(int requestType, std::string* letter);
  // "%s%d" of dumpName and the worker when a dump name is given; else
  // "%s_%s_%ld_%ld" of the item number (the type name when empty), the type
  // letter, the result and the worker.
  static std::string MakeDumpName(const std::string& dumpName, int workerIndex, const std::string& itemNumber,
                                  int requestType, long result);

private:
  std::string m_tempFolder;
  std::string m_version;
  std::vector<std::unique_ptr<CDumpStream>> m_streams;
  std::string m_extra;
  std::string m_name;
  int m_type = 0;
  int m_error = 0;
};
