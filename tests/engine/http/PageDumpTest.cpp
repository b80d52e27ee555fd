// Page dumps: the archive holds the header entry and each transfer's header
// and page under numbered names, names follow the request and worker, and no
// credential reaches the archive.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>

#include "engine/http/CredentialRedaction.h"
#include "engine/http/PageDump.h"
#include "engine/http/ZipWriter.h"
#include "tests/support/TestPaths.h"

namespace {
// Every entry of an archive by name, inflated.
std::map<std::string, std::string> ReadArchive(const std::string& path) {
  std::map<std::string, std::string> entries;
  unzFile uf = unzOpen(path.c_str());
  // An archive that cannot be opened yields an empty map.
  if (!uf) return entries;
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    char name[256];
    unz_file_info info;
    unzGetCurrentFileInfo(uf, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
    std::string data(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    if (!data.empty()) unzReadCurrentFile(uf, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(uf);
    entries[name] = data;
  }
  unzClose(uf);
  return entries;
}
}  // namespace

// One dump with two streams; the numbering starts at zero, so the streams' entries are prefixed
// 000 and 001.
TEST(PageDump, ArchiveHoldsHeaderAndNumberedStreamsWithoutPasswords) {
  TempFolder temp;
  CPageDump dump;
  dump.SetTarget(temp.Path(), "3.0.0.1");
  dump.Reset(712);
  dump.SetError(561);
  dump.AppendExtra(
      "GetSignAttrib\tp=0\r\nhttps://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome\r\n"
      "&userid=anna&pass=s3cret!&keepMeSignInOption=1\r\n");
  CDumpStream* first = dump.AddStream();
  first->header = "ST_STREAM\r\nuserid=anna&pass=s3cret!\r\n";
  first->content = std::string(3000, 'p') + "<html>sign-in page</html>";
  CDumpStream* second = dump.AddStream();
  second->header = "ST_STREAM\r\nsecond\r\n";  // an empty answer: header only
  // The second stream gets number 1 from AddStream, which is where its 001 prefix comes from.
  EXPECT_EQ(second->number, 1);

  ASSERT_EQ(dump.SavePageDump("SignIn0"), 1);
  std::string path = temp.File("SignIn0.zip");
  auto entries = ReadArchive(path);
  // There are four entries, not five, because the second stream has no content and so no page
  // entry.
  ASSERT_EQ(entries.size(), 4u);
  // Header.txt starts with the request and error numbers and the version given to SetTarget, then
  // the appended text with the pass value blanked.
  EXPECT_EQ(entries["Header.txt"],
            "Request:712\tError:561\t\r\nver:3.0.0.1\r\nGetSignAttrib\tp=0\r\n"
            "https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome\r\n"
            "&userid=anna&pass=*****&keepMeSignInOption=1\r\n");
  EXPECT_EQ(entries["000Header.txt"], "ST_STREAM\r\nuserid=anna&pass=*****\r\n");
  EXPECT_EQ(entries["000Stream1.html"], first->content);
  EXPECT_EQ(entries["001Header.txt"], "ST_STREAM\r\nsecond\r\n");
  EXPECT_EQ(entries.count("001Stream1.html"), 0u);
  // The whole archive file is searched too, not just the inflated entries.
  EXPECT_EQ(ReadWholeFile(path).find("s3cret"), std::string::npos);
}

TEST(PageDump, ArchiveThatCannotBeCreatedIsSkipped) {
  TempFolder temp;
  CPageDump dump;
  dump.SetTarget(temp.File("missing-folder"), "3.0");
  dump.Reset(713);
  // A target folder that does not exist makes SavePageDump return 0 instead of the 1 it returns on
  // success.
  EXPECT_EQ(dump.SavePageDump("Bid2"), 0);
}

TEST(PageDump, SavingAgainOverwritesTheNamedArchive) {
  TempFolder temp;
  CPageDump dump;
  dump.SetTarget(temp.Path(), "3.0");
  dump.Reset(713);
  dump.AddStream()->content = "first";
  ASSERT_EQ(dump.SavePageDump("Bid2"), 1);
  // Reset before the second save clears the first stream, so the archive holds only the new
  // content under the same 000 name.
  dump.Reset(713);
  dump.AddStream()->content = "second";
  ASSERT_EQ(dump.SavePageDump("Bid2"), 1);
  auto entries = ReadArchive(temp.File("Bid2.zip"));
  EXPECT_EQ(entries["000Stream1.html"], "second");
}

// From the table, a dump name given by the caller is joined with the worker (Bid, 2 gives Bid2);
// otherwise the name is item, type letter, result and worker joined by underscores, e.g. item 55,
// type 743, result 1, worker 3 gives 55_w_1_3.
TEST(PageDump, NamesTable) {
  struct Case {
    const char* dumpName;
    int worker;
    const char* item;
    int type;
    long result;
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"Bid", 2, "123", 713, 0, "Bid2", "Bid2.zip"},
      {"", 0, "123", 702, 263, "123_r_263_0", "123_r_263_0.zip"},
      {"", 1, "", 701, 7028, "GET_DATETIME_d_7028_1", "GET_DATETIME_d_7028_1.zip"},
      {"", 3, "55", 743, 1, "55_w_1_3", "55_w_1_3.zip"},
      {"", 0, "", 999, 5, "999_?_5_0", "999___5_0.zip"},                     // '?' cannot be in a file name
      {"", 0, "..\\..\\x", 703, 5, "..\\..\\x_r_5_0", ".._.._x_r_5_0.zip"},  // stays in Temp
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = CPageDump::MakeDumpName(c.dumpName, c.worker, c.item, c.type, c.result);
    EXPECT_EQ(name, c.name);
    CPageDump dump;
    dump.SetTarget(temp.Path(), "1");
    dump.SetName(name);
    // The file name swaps '?' and backslashes for underscores, so the name "..\\..\\x_r_5_0" maps
    // to ".._.._x_r_5_0.zip" inside the target folder.
    EXPECT_EQ(dump.ArchivePath(), temp.File(c.file));
  }
  std::string letter;
  EXPECT_EQ(CPageDump::TypeName(727, &letter), "PRE_BID");
  EXPECT_EQ(letter, "p");
  EXPECT_EQ(CPageDump::TypeName(722, &letter), "BUY_IT_NOW_ITEM");
  EXPECT_EQ(letter, "u");
}

TEST(PageDump, UnnamedArchiveUsesTheTickCount) {
  TempFolder temp;
  CPageDump dump;
  dump.SetTarget(temp.Path(), "1");
  std::string path = dump.ArchivePath();
  // rfind with position 0 checks for a prefix: the archive must sit directly in the target folder.
  ASSERT_EQ(path.rfind(temp.Path() + "\\", 0), 0u);
  std::string file = path.substr(temp.Path().size() + 1);
  EXPECT_EQ(file.substr(file.size() - 4), ".zip");
  // With no name set, the file name is all digits followed by ".zip".
  EXPECT_EQ(file.find_first_not_of("0123456789"), file.size() - 4);
}

// From the table, pass, password, pwd, passwd, req and rowNNN values are blanked in any letter
// case up to the next '&' or line end, so an encoded "x%26y" is one value; keys that merely
// contain these letters, such as bypass or passage, are kept.
TEST(CredentialRedaction, Table) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"userid=anna&pass=x%26y&keep=1", "userid=anna&pass=*****&keep=1"},
      {"pass=abc", "pass=*****"},
      {"&MfcISAPICommand=MakeBid&user=a&Pass=p1", "&MfcISAPICommand=MakeBid&user=a&Pass=*****"},
      {"http://h/x.php?req=A1B2C3", "http://h/x.php?req=*****"},
      {"row000=AAAA\n&row001=BBBB\n", "row000=*****\n&row001=*****\n"},
      {"password=1\r\npwd=2&passwd=3", "password=*****\r\npwd=*****&passwd=*****"},
      {"bypass=1&passage=2&rows=3", "bypass=1&passage=2&rows=3"},
      {"no fields here", "no fields here"},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactCredentials(c.in), c.out) << c.in;
}

TEST(ZipWriter, FilesAndSizes) {
  TempFolder temp;
  std::string source = temp.File("log.txt");
  std::string big(10000, 'z');
  ASSERT_TRUE(WriteWholeFile(source, big));
  CZipWriter zip;
  // Adding before Open fails with -1 and writes nothing.
  EXPECT_EQ(zip.AddText("early.txt", "x"), -1);  // not open yet
  ASSERT_TRUE(zip.Open(temp.File("report.zip")));
  EXPECT_EQ(zip.AddFile("log.txt", source), 0);
  // A missing source file fails with -1 and adds no entry, so the archive ends with two entries.
  EXPECT_EQ(zip.AddFile("gone.txt", temp.File("gone.txt")), -1);
  // The number is written as a three-digit prefix: 7 gives "007Stream1.html".
  EXPECT_EQ(zip.AddNumberedText("Stream1.html", 7, "page"), 0);
  EXPECT_GT(zip.GetSize(), 0u);
  // Ten thousand repeated characters deflate well below their own size, so the size check shows
  // the data is compressed.
  EXPECT_LT(zip.GetSize(), big.size());  // deflated
  EXPECT_EQ(zip.Close(), 0);
  auto entries = ReadArchive(temp.File("report.zip"));
  EXPECT_EQ(entries["log.txt"], big);
  EXPECT_EQ(entries["007Stream1.html"], "page");
  EXPECT_EQ(entries.size(), 2u);
}

// The same cookie rules apply to a full answer with status line and body: only the header value
// changes, and the body after the blank line is left as it is.
TEST(CookieRedactionTest, CookieHeaderValuesAreBlanked) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nSet-Cookie: tw_session=s1-anna; Path=/; Domain=.ebay.com\r\n\r\nbody",
       "HTTP/1.1 200 OK\r\nSet-Cookie: tw_session=*****; Path=/; Domain=.ebay.com\r\n\r\nbody"},
      {"GET / HTTP/1.1\r\ncookie: a=1; b=2\r\n", "GET / HTTP/1.1\r\ncookie: a=*****; b=*****\r\n"},
      {"<p>No Cookie: here=1</p>", "<p>No Cookie: here=1</p>"},
      {"Set-Cookie:", "Set-Cookie:"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RedactCookieHeaders(c.text), c.expected) << c.text;
}
