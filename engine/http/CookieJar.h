// One eBay account's cookie jar file ("<user>.AN2user" in the Comm folder,
// Netscape cookie-file format), shared by every thread and every running
// copy of the program. It is read before and written after each transfer
// under the named cookie mutex; a wait longer than 2000 ms goes on without
// the mutex. Saves are atomic (a new file moved over the old one). A
// transfer writes back only what it changed itself: transfers of one account
// overlap (a sign-in while a slow pre-bid runs), and a whole jar read before
// the other's save would put back a session cookie the site has replaced.
// A cookie that another owner planted for a domain above the site's own
// (SiteCookieScope) is neither loaded nor written back.
// Any thread; each call stands alone.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

class CCookieJar {
public:
  static constexpr DWORD kMutexWaitMs = 2000;
  static constexpr size_t kMaxLineLength = 5000;

  // "%s\\%s%s" of the folder, the user ("default" when empty) with each of
  // / \ * " < > | : replaced by a to h, and ".AN2user".
  static std::string PathFor(const std::string& folder, const std::string& user);

  // The cookie lines of the file (comment and empty lines left out, the
  // "#HttpOnly_" lines kept); empty when there is no file. *owner gets who
  // the jar belongs to now (see Remove), for the save after the transfer.
  static std::vector<std::string> Load(const std::string& path, HANDLE* mutex, unsigned* owner);
  // Under one hold of the mutex: reads the file as it is now, applies the
  // changes from before to after (the cookies a transfer set, changed or
  // dropped), and writes libcurl's header lines and one line per cookie. A
  // cookie the transfer left as it found it keeps whatever the file holds
  // now. When the jar has another owner than it had when the transfer
  // loaded it (ownerAtLoad: that account was deleted meanwhile) nothing is
  // written and nothing removed, since a jar there now is the new owner's;
  // true. False when the file cannot be written (the old file is then left
  // as it was).
  static bool SaveChanges(const std::string& path, const std::vector<std::string>& before,
                          const std::vector<std::string>& after, HANDLE* mutex, unsigned ownerAtLoad);
  // Deletes the jar file of an account that was removed, under the mutex,
  // and gives the jar a new owner: the account that takes the name next. A
  // transfer of the removed account still running then writes nothing,
  // and one of the new account keeps its jar. True when the file is gone
  // (or was never there).
  static bool Remove(const std::string& path, HANDLE* mutex);
  // The merge itself: current with every line of after that is not in
  // before set (replacing the line of the same cookie), and every cookie of
  // before that after lacks removed, unless current holds it changed.
  // Cookies are known by domain, path and name.
  static std::vector<std::string> Merge(const std::vector<std::string>& current,
                                        const std::vector<std::string>& before,
                                        const std::vector<std::string>& after);
};
