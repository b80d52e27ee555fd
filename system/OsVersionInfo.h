// Classifies the Windows version the program runs on: whether wake timers must
// be allowed with powercfg (Vista and later), whether the processor is 64-bit,
// which browser key to read and the default of "HideMainIcon".
// Construction reads everything; objects are owned by their caller; any thread.
#pragma once
#include <cstdint>

#include "framework/Win.h"

// Version codes; every code from WinVista on counts as "Vista or later".
enum WindowsVersionCode {
  WinUnknown = 0,
  WinWin32s = 1,
  Win95 = 2,
  Win95Osr2 = 3,
  Win98 = 4,
  Win98Se = 5,
  WinMe = 6,
  WinNt351 = 7,
  WinNt4Workstation = 8,
  WinNt4Server = 9,
  Win2000 = 10,
  WinXp = 11,
  WinXp64 = 12,
  WinHomeServer = 13,
  WinServer2003 = 14,
  WinServer2003R2 = 15,
  WinVista = 16,
  WinServer2008 = 17,
  WinServer2008R2 = 18,
  Win7 = 19,
  Win8 = 20,
  WinServer2012 = 21,
  Win81 = 22,
  WinServer2012R2 = 23,
  Win10 = 24,
  WinServer2016 = 25,
  Win11 = 26,
};

class COsVersionInfo {
public:
  COsVersionInfo();

  int GetVersionCode() const { return m_versionCode; }
  int GetEditionCode() const { return m_editionCode; }
  // "<service pack> (Build <n>)\n".
  const char* GetServicePackText() const { return m_servicePack; }
  const OSVERSIONINFOEXA& GetVersionRecord() const { return m_version; }
  const SYSTEM_INFO& GetSystemInfo() const { return m_system; }
  int HasExtendedRecord() const { return m_hasExtended; }
  // Processor architecture IA64, ALPHA64 or AMD64.
  int Is64BitCpu() const;

  // The tables behind the codes, open to tests.
  static int ClassifyVersion(const OSVERSIONINFOEXA& v, WORD processorArchitecture, int serverR2);
  static int ClassifyEdition(const OSVERSIONINFOEXA& v);
  // Without the extended record: the registry's "ProductType" text decides.
  static int ClassifyByProductType(const char* productType, DWORD major, DWORD minor, int& edition);

private:
  int m_versionCode = 0;
  int m_editionCode = 0;
  char m_servicePack[128] = {};
  OSVERSIONINFOEXA m_version = {};
  SYSTEM_INFO m_system = {};
  int m_hasExtended = 0;
};

// 1 when Windows is Vista or later; *is64Bit (may be null) tells whether the
// processor is 64-bit.
int IsVistaOrLater(int* is64Bit);
