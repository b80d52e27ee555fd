// The small WinInet path used only by the sign-in through the browser, so
// that the session's cookies land in the system browser's cookie store
// rather than in the program's own jars. Blocking calls; any thread (the
// worker that runs the browser sign-in calls them).
#pragma once
#include <string>

// One exchange with server:port (TLS when the port is 443): GET, or POST when
// postBody is not empty. The raw answer headers (CR LF separated) and the
// body are returned; false when WinInet could not make the exchange, and then
// *errorOut (when given) is WinInet's error number for the step that failed.
bool RawRequest(const std::string& server, int port, const std::string& path, const std::string& postBody,
                std::string& headersOut, std::string& bodyOut, unsigned long* errorOut = nullptr);

// RawRequest, and when the answer names a "Location: ", that address is
// fetched once more (same port and body) from its own host; a posted body
// (it carries the password) is sent again only to the same server or to one
// of the sites' own hosts, else the first answer is kept. text = headers
// followed by body; returns the length of text. *errorOut (when given) is
// WinInet's error number of the last exchange that failed, 0 when none did.
int FetchPage(const std::string& server, int port, const std::string& path, const std::string& postBody,
              std::string& text, unsigned long* errorOut = nullptr);
