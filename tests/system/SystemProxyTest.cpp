// Reading the system proxy text and the autostart value.
#include <gtest/gtest.h>

#include <string>

#include "framework/Win.h"
#include "system/Autostart.h"
#include "system/SystemProxy.h"

// Http is chosen over other entries whatever their order, and socks gives type 4. A bare
// "host:port" keeps the host without a scheme, and a missing port gives 0. An http entry with an
// empty host fails the whole text, even when a valid socks entry follows it.
TEST(SystemProxyTest, ProxyServerTexts) {
  struct Case {
    const char* text;
    int found;
    const char* name;
    int port;
    int type;
  } cases[] = {
      {"http=h:8080;ftp=f:21", 1, "http://h", 8080, 0},
      {"ftp=f:21;http=h:8080", 1, "http://h", 8080, 0},
      {"ftp=f:21", 1, "ftp://f", 21, 0},
      {"socks=s:1080", 1, "socks://s", 1080, 4},
      {"h:3128", 1, "h", 3128, 0},
      {"proxy.example", 1, "proxy.example", 0, 0},
      {"", 0, "", 0, 0},
      {":80", 0, "", 0, 0},
      // An entry without a host is no proxy.
      {"socks=", 0, "", 0, 0},
      {"http=:", 0, "", 0, 0},
      {"http=:8080;socks=s:1080", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    // The start values "x", -5 and -5 check that all three outputs are written, including when
    // nothing is found.
    std::string name = "x";
    int port = -5;
    int type = -5;
    EXPECT_EQ(ParseProxyServerText(c.text, name, port, type), c.found) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
  }
}

TEST(SystemProxyTest, DisabledOrMissingKeyGivesNone) {
  // The key name carries the process id, so parallel runs under HKEY_CURRENT_USER do not share a
  // key.
  std::string key = "Software\\TarnwickTests\\proxy" + std::to_string(::GetCurrentProcessId());
  std::string name;
  int port = 0;
  int type = 0;
  // A key that does not exist yet gives no proxy.
  EXPECT_EQ(ReadSystemProxy(key.c_str(), name, port, type), 0);
  HKEY h;
  ASSERT_EQ(
      ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
      ERROR_SUCCESS);
  DWORD off = 0;
  ::RegSetValueExA(h, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof(off));
  ::RegSetValueExA(h, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>("h:1"), 4);
  // A server is stored but ProxyEnable is 0, so no proxy is reported.
  EXPECT_EQ(ReadSystemProxy(key.c_str(), name, port, type), 0);
  DWORD on = 1;
  ::RegSetValueExA(h, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
  EXPECT_EQ(ReadSystemProxy(key.c_str(), name, port, type), 1);
  EXPECT_EQ(name, "h");
  EXPECT_EQ(port, 1);
  ::RegCloseKey(h);
  ::RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}

TEST(AutostartTest, WriteReadRemove) {
  std::string key = "Software\\TarnwickTests\\run" + std::to_string(::GetCurrentProcessId());
  EXPECT_EQ(ReadAutostart(key.c_str()), 0);
  // Disabling when no value exists still succeeds.
  EXPECT_EQ(WriteAutostart(key.c_str(), 0, "C:\\p.exe"), 1);
  ASSERT_EQ(WriteAutostart(key.c_str(), 1, "C:\\Program Files\\T\\tarnwick.exe"), 1);
  EXPECT_EQ(ReadAutostart(key.c_str()), 1);
  char value[MAX_PATH] = "";
  DWORD size = sizeof(value);
  ASSERT_EQ(
      ::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), kRunValueName, RRF_RT_REG_SZ, nullptr, value, &size),
      ERROR_SUCCESS);
  // The stored command line quotes the path, so spaces survive, and appends /MINIMIZE.
  EXPECT_STREQ(value, "\"C:\\Program Files\\T\\tarnwick.exe\" /MINIMIZE");
  // Disabling with an empty path removes the value, so ReadAutostart falls back to 0.
  EXPECT_EQ(WriteAutostart(key.c_str(), 0, ""), 1);
  EXPECT_EQ(ReadAutostart(key.c_str()), 0);
  ::RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
}
