// Whether this start may take the settings that route the site's traffic
// elsewhere: "ConnectTo" and "CaFile" of "Options\Internet" (the mail
// sender's extra certificate authority too) and the host names of
// "Options\Hosts". They exist for tests against a local fake site; in a
// user's start an edited options file would send every request, passwords
// included, to another server and trust its certificate authority. The
// program decides once at its start, before the settings are loaded
// (tarnwick.exe: only with a data folder of its own and the switch below
// set in its environment); test programs allow it for themselves. Off until
// allowed. Any thread may read it.
#pragma once

// The environment switch of a test start ("1" turns it on).
constexpr char kTestRoutingVariable[] = "TARNWICK_TEST_ROUTING";
// The update manifest's address in the options file, which only a start
// with test routing takes: any other start fetches the maker's manifest
// (which names the program the update will run), whatever the file holds.
constexpr char kUpdateManifestSection[] = "Options\\Update";
constexpr char kUpdateManifestEntry[] = "ManifestUrl";

void AllowTestRouting(bool allowed);
bool TestRoutingAllowed();
// True when the environment names a data folder (dataRootVariable, not
// empty) and sets the switch to "1".
bool TestRoutingAskedFor(const char* dataRootVariable);
// The settings' load notes whether it left out routing values the options
// file holds; the core's start, once its event log is open, says so in one
// line (LogIgnoredTestRouting), which tells nothing when none were left out.
// It says so in a line of its own for a stored update manifest address
// that this start does not take.
void NoteTestRoutingIgnored(bool ignored);
void LogIgnoredTestRouting();
