// The program's version from its own version resource, version resources of
// other files, and the Windows version table.
#include <gtest/gtest.h>

#include <string>

#include "system/FileVersionInfo.h"
#include "system/OsVersionInfo.h"
#include "resources/version.h"
#include "tests/support/TestPaths.h"

TEST(FileVersionInfo, ProgramVersionComesFromItsResource) {
  // "stale" checks that the version text is overwritten with the resource's text.
  std::string version = "stale";
  ASSERT_EQ(GetProgramVersion("FILEVERSION", version), 1);
  EXPECT_EQ(version, TW_VERSION_TEXT);

  CFileVersionInfo info;
  // A null module reads the running program's own version resource.
  ASSERT_EQ(info.Create(nullptr), 1);
  const VS_FIXEDFILEINFO& fixed = info.GetFixedInfo();
  // Every VS_FIXEDFILEINFO block carries this signature.
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // The version is packed as four 16-bit parts: major and minor in the high and low words of the
  // MS value, then patch and build in the LS value.
  EXPECT_EQ(HIWORD(fixed.dwFileVersionMS), TW_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed.dwFileVersionMS), TW_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed.dwFileVersionLS), TW_VERSION_PATCH);
  EXPECT_EQ(LOWORD(fixed.dwFileVersionLS), TW_VERSION_BUILD);
  EXPECT_EQ(info.GetText(CFileVersionInfo::ProductName), "Tarnwick");
  // A string the resource does not carry gives an empty text, not a failure.
  EXPECT_EQ(info.GetText(CFileVersionInfo::Comments), "");
}

TEST(FileVersionInfo, ReadsOtherFiles) {
  char system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryA(system, sizeof(system)), 0u);
  CFileVersionInfo info;
  ASSERT_EQ(info.Read((std::string(system) + "\\kernel32.dll").c_str()), 1);
  EXPECT_FALSE(info.GetFileVersion().empty());
  EXPECT_NE(info.GetFileVersion(), TW_VERSION_TEXT);

  TempFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder.File("plain.txt"), "no resources here"));
  // A file without resources makes Read return 0 and resets the object. Neither the version nor
  // the signature keeps kernel32's values.
  EXPECT_EQ(info.Read(folder.File("plain.txt").c_str()), 0);
  EXPECT_EQ(info.GetFileVersion(), "");
  EXPECT_EQ(info.GetFixedInfo().dwSignature, 0u);
  EXPECT_EQ(info.Read(folder.File("missing.exe").c_str()), 0);
}

// Comma-separated parts become dot-separated with spaces dropped. Dotted and empty texts pass
// through unchanged.
TEST(FileVersionInfo, NormalizeVersionText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"3, 0, 0, 1", "3.0.0.1"},
      {"3.0.0.1", "3.0.0.1"},
      {" 10 ,2", "10.2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeVersionText(c.in), c.out) << c.in;
}

// Each row is {language, code page}, and the result is a row index or -1 for an empty table. An
// exact language match wins, then the same primary language (0x0807 and 0x0407 share the low bits
// PRIMARYLANGID keeps), which beats English. Failing those, a neutral entry or English is taken,
// and otherwise the first row.
TEST(FileVersionInfo, PickTranslation) {
  const uint16_t usAndGerman[][2] = {{0x0409, 1200}, {0x0407, 1252}};
  const uint16_t britishOnly[][2] = {{0x0809, 1252}};
  const uint16_t neutralAndFrench[][2] = {{0x040C, 1252}, {0x0000, 1200}};
  const uint16_t frenchAndSpanish[][2] = {{0x040C, 1252}, {0x0C0A, 1252}};
  struct Case {
    const uint16_t (*table)[2];
    size_t count;
    uint16_t user;
    int pick;
  } cases[] = {
      {usAndGerman, 2, 0x0407, 1},       // the user's language exactly
      {usAndGerman, 2, 0x0807, 1},       // Swiss German user: same primary language
      {usAndGerman, 2, 0x0411, 0},       // Japanese user: falls to English
      {britishOnly, 1, 0x0409, 0},       // English of another country
      {neutralAndFrench, 2, 0x0411, 1},  // the neutral language before English
      {frenchAndSpanish, 2, 0x0411, 0},  // neither the user's nor English: the first
      {usAndGerman, 0, 0x0409, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CFileVersionInfo::PickTranslation(c.table, c.count, c.user), c.pick) << c.user;
}

namespace {
// Builds a filled extended record with only the fields classification reads. snprintf bounds the
// service-pack text to its buffer.
OSVERSIONINFOEXA Version(DWORD platform, DWORD major, DWORD minor, BYTE type, WORD suite = 0, DWORD build = 0,
                         const char* csd = "") {
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof(v);
  v.dwPlatformId = platform;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  v.wProductType = type;
  v.wSuiteMask = suite;
  v.dwBuildNumber = build;
  snprintf(v.szCSDVersion, sizeof(v.szCSDVersion), "%s", csd);
  return v;
}
const DWORD kNt = VER_PLATFORM_WIN32_NT, k9x = VER_PLATFORM_WIN32_WINDOWS;
const WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL, kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;
}  // namespace

// Each case gives the version record, the processor architecture and the r2 flag. The service-pack
// text tells apart 9x releases with the same numbers: " C" and "C" give different codes. Product
// type separates client from server at the same version. AMD64 on 5.2 gives WinXp64, and a suite
// bit or r2 picks the 2003 variants. Build numbers split 10.0.
TEST(OsVersionInfo, VersionTable) {
  struct Case {
    OSVERSIONINFOEXA v;
    WORD arch;
    int r2;
    int code;
    bool vistaOrLater;
  } cases[] = {
      {Version(k9x, 4, 0, 0, 0, 0, " C"), kX86, 0, Win95, false},
      {Version(k9x, 4, 0, 0, 0, 0, "C"), kX86, 0, Win95Osr2, false},
      {Version(k9x, 4, 10, 0, 0, 0, "A"), kX86, 0, Win98Se, false},
      {Version(k9x, 4, 90, 0), kX86, 0, WinMe, false},
      {Version(kNt, 4, 0, 3), kX86, 0, WinNt4Server, false},
      {Version(kNt, 5, 1, 1), kX86, 0, WinXp, false},
      {Version(kNt, 5, 2, 1), kAmd64, 0, WinXp64, false},
      {Version(kNt, 5, 2, 3, 0x8000), kX86, 0, WinHomeServer, false},
      {Version(kNt, 5, 2, 3), kX86, 1, WinServer2003R2, false},
      {Version(kNt, 6, 0, 1), kX86, 0, WinVista, true},
      {Version(kNt, 6, 0, 3), kX86, 0, WinServer2008, true},
      {Version(kNt, 6, 1, 1), kAmd64, 0, Win7, true},
      {Version(kNt, 6, 1, 3), kAmd64, 0, WinServer2008R2, true},
      {Version(kNt, 6, 2, 1), kAmd64, 0, Win8, true},
      {Version(kNt, 6, 3, 1), kAmd64, 0, Win81, true},
      {Version(kNt, 6, 3, 3), kAmd64, 0, WinServer2012R2, true},
      {Version(kNt, 10, 0, 1, 0, 19045), kAmd64, 0, Win10, true},
      {Version(kNt, 10, 0, 1, 0, 22631), kAmd64, 0, Win11, true},
      {Version(kNt, 10, 0, 3, 0, 20348), kAmd64, 0, WinServer2016, true},
  };
  for (const auto& c : cases) {
    int code = COsVersionInfo::ClassifyVersion(c.v, c.arch, c.r2);
    EXPECT_EQ(code, c.code) << c.v.dwMajorVersion << "." << c.v.dwMinorVersion;
    // The codes are ordered so that every code from WinVista on means Vista or later.
    EXPECT_EQ(code >= WinVista, c.vistaOrLater) << code;
  }
}

TEST(OsVersionInfo, EditionTable) {
  struct Case {
    OSVERSIONINFOEXA v;
    int edition;
  } cases[] = {
      {Version(kNt, 4, 0, 1), 1},        {Version(kNt, 4, 0, 3, 0x2), 14}, {Version(kNt, 4, 0, 3), 11},
      {Version(kNt, 5, 1, 1, 0x200), 4}, {Version(kNt, 5, 1, 1), 52},      {Version(kNt, 5, 0, 3, 0x80), 12},
      {Version(kNt, 5, 0, 3, 0x2), 3},   {Version(kNt, 5, 0, 3), 2},       {Version(kNt, 5, 2, 3, 0x400), 21},
      {Version(kNt, 5, 2, 3), 11},       {Version(kNt, 6, 1, 1), 0},
  };
  // The edition comes from version, product type and suite bits. 6.1 gives 0 here.
  for (const auto& c : cases) EXPECT_EQ(COsVersionInfo::ClassifyEdition(c.v), c.edition);
}

TEST(OsVersionInfo, ProductTypeWithoutExtendedRecord) {
  struct Case {
    const char* type;
    DWORD major, minor;
    int code, edition;
  } cases[] = {
      {"WINNT", 4, 0, WinNt4Workstation, 1},     {"LANMANNT", 4, 0, WinNt4Workstation, 2},
      {"LANMANNT", 5, 2, WinServer2003, 0},      {"SERVERNT", 5, 0, Win2000, 3},
      {"SERVERNT", 4, 0, WinNt4Workstation, 14}, {"WINNT", 5, 1, WinUnknown, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 checks that the edition is always written, 0 included.
    int edition = -1;
    // This path is used without an extended record and classifies by the product type text.
    // "WINNT" on 5.1 is not known and gives WinUnknown.
    EXPECT_EQ(COsVersionInfo::ClassifyByProductType(c.type, c.major, c.minor, edition), c.code) << c.type;
    EXPECT_EQ(edition, c.edition) << c.type;
  }
}

TEST(OsVersionInfo, ThisSystem) {
  COsVersionInfo info;
  EXPECT_EQ(info.HasExtendedRecord(), 1);
  EXPECT_GE(info.GetVersionCode(), Win7);  // the program's own minimum
  int is64 = 0;
  EXPECT_EQ(IsVistaOrLater(&is64), 1);
  // IsVistaOrLater reports the same 64-bit result as Is64BitCpu.
  EXPECT_EQ(is64, info.Is64BitCpu());
  EXPECT_NE(std::string(info.GetServicePackText()).find("(Build "), std::string::npos);
}
