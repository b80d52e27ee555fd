// The routing settings beside the options: host names of the sites taken
// from Options.ini's "Options\Hosts" section into the host table, and the
// "ConnectTo" option split into its entries. The settings load the hosts at
// start-up, before any worker runs.
#pragma once
#include <string>
#include <vector>

// Every key of "Options\Hosts" that names a table host ("Main", "Offer",
// ...) with a plain host name replaces that host; a value that is not a
// plain host name is ignored with an event-log line. Hosts without a value
// go back to their defaults. Returns the number of hosts taken.
int LoadHostOverrides();
// True when "Options\Hosts" gives any table host a value.
bool HasHostOverrides();

// The ';'-separated entries, blanks around them dropped, empty ones skipped.
std::vector<std::string> SplitConnectTo(const char* text);
