/*
 * Works out a Windows version code, an edition code and a service-pack line from the operating
 * system's version record. The constructor fills the record with GetVersionExA, preferring the
 * extended form, overwrites its numbers with RtlGetVersion when that is available, and reads the
 * native processor information. With the extended record, the static tables ClassifyVersion and
 * ClassifyEdition decide; without it on NT, the registry's ProductType text does. The codes stay
 * WinUnknown and 0 when no record could be read.
 */
#include "system/OsVersionInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// False for an empty text; otherwise, whether its first character is one of the letters.
bool StartsWithAny(const char* text, const char* letters) {
  return text[0] && std::strchr(letters, text[0]) != nullptr;
}

// GetVersionEx reports the version the program was marked for, not the one it
// runs on (8.1 and later say 6.2); the kernel's own call tells the truth.
void TakeTrueVersion(OSVERSIONINFOEXA& v) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                   reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                             : nullptr;
  // Without the call, or when it fails, the record keeps what GetVersionExA gave.
  if (!rtlGetVersion) return;
  OSVERSIONINFOEXW w = {};
  w.dwOSVersionInfoSize = sizeof(w);
  if (rtlGetVersion(&w) != 0) return;
  // Only numbers and flags are copied; szCSDVersion stays as GetVersionExA filled it.
  v.dwMajorVersion = w.dwMajorVersion;
  v.dwMinorVersion = w.dwMinorVersion;
  v.dwBuildNumber = w.dwBuildNumber;
  v.dwPlatformId = w.dwPlatformId;
  v.wProductType = w.wProductType;
  v.wSuiteMask = w.wSuiteMask;
}

bool KeyExists(const char* path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

}  // namespace

// The 9x branch tells the second editions apart by the first letter of szCSDVersion; NT versions
// are split by major and minor number and by whether the product type is workstation.
int COsVersionInfo::ClassifyVersion(const OSVERSIONINFOEXA& v, WORD processorArchitecture, int serverR2) {
  const DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
  const bool workstation = v.wProductType == VER_NT_WORKSTATION;
  switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return WinWin32s;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (major != 4) return WinUnknown;
      if (minor == 0) return StartsWithAny(v.szCSDVersion, "BC") ? Win95Osr2 : Win95;
      if (minor == 10) return StartsWithAny(v.szCSDVersion, "A") ? Win98Se : Win98;
      if (minor == 90) return WinMe;
      return WinUnknown;
    case VER_PLATFORM_WIN32_NT: break;
    default: return WinUnknown;
  }
  if (major == 3) return WinNt351;
  if (major == 4)
    return v.wProductType == 3 ? WinNt4Server : v.wProductType == 1 ? WinNt4Workstation : WinUnknown;
  if (major == 5) {
    if (minor == 0) return Win2000;
    if (minor == 1) return WinXp;
    if (minor == 2) {
      if (workstation && processorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) return WinXp64;
      if (v.wSuiteMask & 0x8000) return WinHomeServer;
      return serverR2 ? WinServer2003R2 : WinServer2003;
    }
    return WinUnknown;
  }
  if (major == 6) {
    switch (minor) {
      case 0: return workstation ? WinVista : WinServer2008;
      case 1: return workstation ? Win7 : WinServer2008R2;
      case 2: return workstation ? Win8 : WinServer2012;
      case 3: return workstation ? Win81 : WinServer2012R2;
      // Any later 6.x minor is treated as 8.1 or its server.
      default: return workstation ? Win81 : WinServer2012R2;
    }
  }
  // Every server from major 10 on maps to WinServer2016; workstations are split by build, so 22621
  // gives Win11 and 19045 gives Win10.
  if (major >= 10) {
    if (!workstation) return WinServer2016;
    return v.dwBuildNumber >= 22000 ? Win11 : Win10;
  }
  return WinUnknown;
}

// Returns 0 outside NT and for every major other than 4 and 5.
int COsVersionInfo::ClassifyEdition(const OSVERSIONINFOEXA& v) {
  if (v.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  const WORD suite = v.wSuiteMask;
  if (v.dwMajorVersion == 4) {
    if (v.wProductType == 1) return 1;
    if (v.wProductType == 3) return (suite & 0x2) ? 14 : 11;
    return 0;
  }
  if (v.dwMajorVersion == 5) {
    if (v.wProductType == 1) return (suite & 0x200) ? 4 : 52;
    if (v.dwMinorVersion == 0) return (suite & 0x80) ? 12 : (suite & 0x2) ? 3 : 2;
    if (suite & 0x80) return 12;
    if (suite & 0x2) return 14;
    if (suite & 0x400) return 21;
    return 11;
  }
  return 0;
}

// Only the three product-type texts, compared without case, together with NT 4, 2000 or Server
// 2003 numbers give a version; everything else, including a null text, gives WinUnknown with
// edition 0.
int COsVersionInfo::ClassifyByProductType(const char* productType, DWORD major, DWORD minor, int& edition) {
  edition = 0;
  if (!productType) return WinUnknown;
  if (_stricmp(productType, "WINNT") == 0) {
    if (major < 5) {
      edition = 1;
      return WinNt4Workstation;
    }
  } else if (_stricmp(productType, "LANMANNT") == 0) {
    if (major < 5) {
      edition = 2;
      return WinNt4Workstation;
    }
    if (major == 5 && minor == 2) return WinServer2003;
    if (major == 5 && minor == 0) {
      edition = 2;
      return Win2000;
    }
  } else if (_stricmp(productType, "SERVERNT") == 0) {
    if (major < 5) {
      edition = 14;
      return WinNt4Workstation;
    }
    if (major == 5 && minor == 2) {
      edition = 14;
      return WinServer2003;
    }
    if (major == 5 && minor == 0) {
      edition = 3;
      return Win2000;
    }
  }
  return WinUnknown;
}

COsVersionInfo::COsVersionInfo() {
  m_version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Asks first for the extended record; systems that refuse its size are asked again with the
  // basic size, and m_hasExtended records which one succeeded.
  m_hasExtended = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&m_version)) ? 1 : 0;
  bool haveVersion = m_hasExtended;
  if (!m_hasExtended) {
    m_version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    haveVersion = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&m_version)) != 0;
  }
#pragma GCC diagnostic pop
  ::GetNativeSystemInfo(&m_system);
  // Native system information is read even without a version record, so Is64BitCpu still answers;
  // with no record, every code stays 0 and the service-pack text stays empty.
  if (!haveVersion) return;
  if (m_hasExtended) TakeTrueVersion(m_version);

  if (m_hasExtended) {
    m_versionCode =
        ClassifyVersion(m_version, m_system.wProcessorArchitecture, ::GetSystemMetrics(SM_SERVERR2));
    m_editionCode = ClassifyEdition(m_version);
  } else if (m_version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    char productType[81] = {};
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                        KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      // One byte short of the zeroed buffer, so the text stays terminated even when the stored
      // value has no terminator.
      DWORD size = sizeof(productType) - 1;
      if (::RegQueryValueExA(key, "ProductType", nullptr, nullptr, reinterpret_cast<BYTE*>(productType),
                             &size) != ERROR_SUCCESS)
        productType[0] = '\0';
      ::RegCloseKey(key);
    }
    m_versionCode =
        ClassifyByProductType(productType, m_version.dwMajorVersion, m_version.dwMinorVersion, m_editionCode);
  }

  // Only the low 16 bits of the build number are shown.
  const int build = (int)(m_version.dwBuildNumber & 0xFFFF);
  // NT 4 with Service Pack 6 is reported as 6a when that hotfix key is present.
  if (m_version.dwPlatformId == VER_PLATFORM_WIN32_NT && m_version.dwMajorVersion == 4 &&
      _stricmp(m_version.szCSDVersion, "Service Pack 6") == 0 &&
      KeyExists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009")) {
    std::snprintf(m_servicePack, sizeof(m_servicePack), "Service Pack 6a (Build %d)\n", build);
  } else {
    std::snprintf(m_servicePack, sizeof(m_servicePack), "%s (Build %d)\n", m_version.szCSDVersion, build);
  }
}

int COsVersionInfo::Is64BitCpu() const {
  const WORD arch = m_system.wProcessorArchitecture;
  return arch == PROCESSOR_ARCHITECTURE_IA64 || arch == PROCESSOR_ARCHITECTURE_ALPHA64 ||
         arch == PROCESSOR_ARCHITECTURE_AMD64;
}

// Builds a fresh object on each call, so every call reads the system again; the codes are ordered
// so that one comparison with WinVista covers all later versions.
int IsVistaOrLater(int* is64Bit) {
  COsVersionInfo info;
  if (is64Bit) *is64Bit = info.Is64BitCpu();
  return info.GetVersionCode() >= WinVista ? 1 : 0;
}
