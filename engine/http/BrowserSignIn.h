// The small WinInet path used only by the sign-in through the browser, so
// that the session's cookies land in the system browser's cookie store
// rather than in the program's own jars. Blocking calls; any thread (the
// worker that runs the browser sign-in calls them).
#pragma once
#include <string>

// FetchPage's error number for an answer whose address may not be followed:
// WinInet's own ERROR_HTTP_REDIRECT_FAILED.
constexpr unsigned long kRedirectNotFollowed = 12156;

// One exchange with server:port (TLS when the port is 443): GET, or POST when
// postBody is not empty; a redirect is not followed. The raw answer headers (CR LF separated) and the
// body are returned; false when WinInet could not make the exchange, and then
// *errorOut (when given) is WinInet's error number for the step that failed.
bool RawRequest(const std::string& server, int port, const std::string& path, const std::string& postBody,
                std::string& headersOut, std::string& bodyOut, unsigned long* errorOut = nullptr);

// RawRequest, and when the answer names a "Location: ", one more step to
// that address (same port), taken only over https, only to the server asked
// or one of the sites' own hosts, and with the posted body (it carries the
// password) only on a 307 or 308 to the same server; after a 301, 302 or 303
// the step is a GET. text = headers followed by body; returns the length of
// text. An answer whose address may not be followed gives 0, an empty text
// and kRedirectNotFollowed. *errorOut (when given) is WinInet's error
// number of the last exchange that failed, 0 when none did.
int FetchPage(const std::string& server, int port, const std::string& path, const std::string& postBody,
              std::string& text, unsigned long* errorOut = nullptr);
