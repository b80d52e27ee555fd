// Opening web pages in the user's browser, and finding the default browser
// program. Called on the user-interface thread (OpenInBrowser may show a
// message box); GetDefaultBrowser runs once while the settings are built.
#pragma once
#include <string>

// Opens an http or https address: in the program's own browser window when
// `ownBrowser` is set and that window exists (then 0 is returned), else
// through the shell, with the default browser program when the option
// "OpenInNewPage" is on and one is known, falling back on the command of the
// ".htm" file type. The address always reaches the browser as one argument.
// Returns the launch result (greater than 32 on success) or 0; any other kind
// of address is refused with 0. With `mustExist` a missing file is reported
// ("Cannot find the %s file. ") before anything else. `extra` is not used.
int OpenInBrowser(const char* address, int showCommand, int extra, int mustExist, int ownBrowser);

// The default browser's program path, upper-cased and without quotes; empty
// when none is registered.
std::string GetDefaultBrowser();

// Pieces of the above, exposed for tests.
namespace browser_detail {
// True for an address that starts with "http://" or "https://" (any case)
// and has something after the scheme.
bool IsWebAddress(const char* address);
// The address with every byte that could end or split a command-line
// argument (blanks, controls, quotes, backslashes, non-ASCII) percent-encoded.
std::string MakeSafeAddress(const char* address);
// An "open" command as registered: upper-cased, cut after ".EXE", quotes
// removed, at most 259 characters; empty when it names no ".EXE".
std::string ProgramOfCommand(const std::string& command);
// The part of a registered command before its "%1" placeholder ("\"%1\"" or
// "%1"); the whole command when it has none.
std::string CommandBeforeArgument(const std::string& command);
}  // namespace browser_detail
