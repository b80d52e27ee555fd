/*
 * Opens web pages in a browser and finds the default browser's program. OpenInBrowser accepts only
 * http and https addresses and percent-encodes them. It then tries the hooks in ServiceOptions,
 * then ShellExecute, and last the registered ".htm" command. GetDefaultBrowser reads the http
 * handler's command from the registry and reduces it to the program path.
 */
#include "system/Browser.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Win.h"
#include "base/SafeText.h"
#include "system/ServiceOptions.h"

#include <shellapi.h>

namespace browser_detail {

bool IsWebAddress(const char* address) {
  if (address == nullptr) return false;
  size_t skip = 0;
  if (_strnicmp(address, "http://", 7) == 0)
    skip = 7;
  else if (_strnicmp(address, "https://", 8) == 0)
    skip = 8;
  return skip != 0 && address[skip] != '\0';
}

std::string MakeSafeAddress(const char* address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
    unsigned char c = *p;
    // Example: "a b" becomes "a%20b", and the UTF-8 bytes 0xC3 0xA9 become "%C3%A9". A '%' already
    // present is kept, so existing escapes stay as they are.
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>' || c == '|' || c == '^' ||
        c == '`') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ProgramOfCommand(const std::string& command) {
  std::string upper = command;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // Example: "C:\Tools\web.exe" -url "%1" (with the program path quoted) gives C:\TOOLS\WEB.EXE.
  // Everything after the first ".EXE" is cut and the quotes are removed; the result is uppercase
  // and at most 259 characters.
  size_t at = upper.find(".EXE");
  if (at == std::string::npos) return std::string();
  upper.erase(at + 4);
  std::string program;
  for (char c : upper)
    if (c != '"') program += c;
  if (program.size() > 259) program.erase(259);
  return program;
}

std::string CommandBeforeArgument(const std::string& command) {
  // The quoted form is looked for first so that its opening quote is cut off as well.
  size_t at = command.find("\"%1\"");
  if (at == std::string::npos) at = command.find("%1");
  return at == std::string::npos ? command : command.substr(0, at);
}

}  // namespace browser_detail

namespace {
using namespace browser_detail;

// The default value of a key, empty when it cannot be read.
std::string ReadDefaultValue(HKEY root, const std::string& path, const char* name = nullptr) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
  char value[1024];
  // One byte is held back so that a value filling the buffer can still be terminated. A value too
  // large for the buffer fails the query and reads as empty.
  DWORD size = sizeof(value) - 1, type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
  value[size < sizeof(value) ? size : sizeof(value) - 1] = '\0';
  return value;
}

// Runs the registered ".htm" command with the (already made safe) address as
// its one quoted argument; no shell is involved.
int RunHtmlCommand(const std::string& safeAddress, int showCommand) {
  std::string htmClass = ReadDefaultValue(HKEY_CLASSES_ROOT, ".htm");
  if (htmClass.empty()) return 0;
  std::string command = ReadDefaultValue(HKEY_CLASSES_ROOT, htmClass + "\\shell\\open\\command");
  if (command.empty()) return 0;
  std::string line = CommandBeforeArgument(command) + " \"" + safeAddress + "\"";
  // CreateProcessA may change its command line, so it is given a writable copy.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = static_cast<WORD>(showCommand);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;  // as a successful launch reports itself
}
}  // namespace

int OpenInBrowser(const char* address, int showCommand, int /*extra*/, int mustExist, int ownBrowser) {
  if (address == nullptr) return 0;
  const ServiceOptions& options = GetServiceOptions();
  // When the own-browser hook returns true, the call ends with 0.
  if (ownBrowser && options.ShowInOwnBrowser && options.ShowInOwnBrowser(address)) return 0;
  if (mustExist && !IsWebAddress(address) && GetFileAttributesA(address) == INVALID_FILE_ATTRIBUTES) {
    char text[600];
    SafeFormat(text, sizeof(text), "Cannot find the %s file. ", address);
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // Only web pages are opened: anything else (a file, a program, another
  // protocol) could make the shell run something the user never chose.
  if (!IsWebAddress(address)) return 0;
  std::string safe = MakeSafeAddress(address);
  if (options.OpenInSystemBrowser) return options.OpenInSystemBrowser(safe.c_str());
  INT_PTR result;
  // The configured program gets the quoted address as its argument; without one, the shell opens
  // the address with its registered handler.
  if (options.OpenInNewPage && options.BrowserProgram[0] != '\0') {
    std::string argument = "\"" + safe + "\"";
    result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", options.BrowserProgram, argument.c_str(), nullptr, SW_SHOWNORMAL));
  } else {
    result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", safe.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  }
  // ShellExecute reports success with a value above 32. On failure the ".htm" command is tried,
  // and if that fails too, the shell's error code is returned.
  if (result > 32) return static_cast<int>(result);
  int fallback = RunHtmlCommand(safe, showCommand);
  return fallback != 0 ? fallback : static_cast<int>(result);
}

std::string GetDefaultBrowser() {
  std::string command;
  // The user's chosen http handler is read first, then the http class's own command.
  std::string progId = ReadDefaultValue(
      HKEY_CURRENT_USER,
      "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice", "Progid");
  if (!progId.empty()) command = ReadDefaultValue(HKEY_CLASSES_ROOT, progId + "\\shell\\open\\command");
  if (command.empty()) command = ReadDefaultValue(HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
  return ProgramOfCommand(command);
}
