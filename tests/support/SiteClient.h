// The transport tests' client of the fake auction site over TLS: the
// process's locks under the test's own scope, libcurl's global state, the
// site started with its "/page" and "/setcookie" answers, transport options
// that trust the site's test authority and send its host names to it, and a
// stream set up with them and the default account's cookie jar.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/http/HttpStream.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestPaths.h"

// Starts it all; temp takes the stream's temporary files, comm the cookie
// jars. A failure says which step failed.
::testing::AssertionResult StartSiteClient(const std::string& scope, FakeAuctionSite& site,
                                           CTransportOptions& options, CHttpStream& stream,
                                           const TempFolder& temp, const TempFolder& comm);
// Stops the site and gives back libcurl's global state and the locks.
void StopSiteClient(FakeAuctionSite& site);

// Whether a request to host (lower case) falls under a cookie domain: the
// domain itself or a host below it.
bool HostUnderDomain(const std::string& host, const std::string& domain);
