// The settings the HTTP transport takes from the settings object, and the
// seams of the request engine it depends on. The worker that owns a
// CHttpStream fills it: from CAppSettings (the data's Temp folder,
// "HTTPTimeOut", the extra CA file) and from the request queue (its engine
// mode). Tests fill it themselves; connectTo is for tests only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

struct CTransportOptions {
  // Folder of the temporary answer files; empty = the system temp folder.
  std::string tempFolder;
  // "HTTPTimeOut": seconds for a whole transfer; 0 keeps the request's own
  // time-out (40 s as prepared).
  int httpTimeOut = 0;
  // A PEM file of CA certificates trusted besides the system's store.
  std::string extraCaFile;
  // The named cookie mutex's handle; null = the process-wide one.
  HANDLE* cookieMutex = nullptr;
  // The request engine's mode: 1 while bid-class work is about, 2 when it
  // has been quiet. Unset reads as 2.
  std::function<int()> engineMode;
  // Test only: libcurl connect-to entries ("host:port:address:port") that
  // send site hosts to a local server while the names stay in every request.
  std::vector<std::string> connectTo;
  // Test only: a smaller size limit for a page's answer (headers included),
  // so that a test reaches it without moving megabytes through a loaded
  // machine. 0, or a value not below the transport's own limit, keeps that.
  long long pageLimitBytes = 0;
};
