// The auction file: byte-exact round trips, the older layout, unreadable
// lines kept, the atomic save, backups and restore, and moving auctions into
// another file.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/Win.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupList.h"
#include "base/PlaceholderTimes.h"
#include "settings/ProfileStore.h"
#include "base/SyncObjects.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/BidGroupListAccess.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"

namespace {

class AuctionFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_TRUE(CreateDirectoryA(folder.File("BackUp").c_str(), nullptr));
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  // A file object with lists of its own.
  struct Doc {
    CObjectList main{true};
    CObjectList deleted{true};
    CBidGroupList groups;
    std::unique_ptr<CAuctionFile> file;
    int told = 0;
    // What the emptying answers; non-zero: lock #1 was not had, nothing
    // emptied.
    int clearAnswer = 0;
  };
  std::unique_ptr<Doc> MakeDoc(const std::string& name = "Tarnwick.tw3") {
    auto doc = std::make_unique<Doc>();
    AuctionFileStore store;
    Doc* d = doc.get();
    store.Auctions = &d->main;
    store.DeletedAuctions = &d->deleted;
    store.Groups = &GroupsOf(d->groups);
    store.ClearAll = [d] {
      if (d->clearAnswer != 0) return d->clearAnswer;
      d->main.RemoveAll();
      d->deleted.RemoveAll();
      d->groups.RemoveAll();
      return d->clearAnswer;
    };
    store.AfterLoad = [d] { d->groups.OnOptionsLoaded(); };
    store.TellWindow = [d] { ++d->told; };
    d->file = std::make_unique<CAuctionFile>(folder.Path(), folder.File("BackUp"), store);
    d->file->SetFileName(folder.File(name).c_str());
    return doc;
  }

  static CAuctionItem* Auction(const char* number, const char* title, int state = 1) {
    CAuctionItem* a = new CAuctionItem(0);
    CopyItemText(a->ItemNumber, number);
    CopyItemText(a->Title, title);
    a->State = state;
    a->CurrentPrice = 1000;
    a->EndTime = CTime(1700000000);
    CopyItemText(a->BidUserId, "me");
    CopyItemText(a->BidPassword, "secret");
    return a;
  }

  // Two open auctions (one with TAB, CR and LF in its title and an empty
  // subtitle), one deleted auction and two groups.
  void Populate(Doc& d) {
    d.main.Add(Auction("1001", "Tab\there\r\nand lines"));
    d.main.Add(Auction("1002", "Plain"));
    d.deleted.Add(Auction("1003", "Gone", 1 | 512));
    CBidGroup* g = d.groups.AddGroup();
    g->Name = "Cameras\tand more";
    g->RefreshSeconds = 120;
    CBidGroup* empty = d.groups.AddGroup();
    empty->Name = "";
  }

  TempFolder folder;
};

TEST_F(AuctionFileTest, RoundTripIsByteExact) {
  auto first = MakeDoc();
  Populate(*first);
  ASSERT_EQ(first->file->SaveFile(1).Code(), 0);
  std::string bytes = ReadWholeFile(first->file->GetFileName());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.rfind("<!TarnwickHeader!>\r\r\n1001\t", 0), 0u);
  EXPECT_NE(bytes.find("\r\r\n<!BeginTarnwickGroup!>0000000001\r\r\n1\t0\tCameras!@&and more\t120\t-1\t"),
            std::string::npos);
  EXPECT_NE(bytes.find("\r\r\n2\t0\t*\t-1\t-1\t"), std::string::npos);
  EXPECT_EQ(bytes.find("secret"), std::string::npos);
  // Every line ends in CR CR LF.
  size_t lines = 0;
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1), ++lines)
    EXPECT_EQ(bytes.compare(at - 2, 2, "\r\r"), 0);
  EXPECT_EQ(lines, 7u);

  auto second = MakeDoc();
  ASSERT_EQ(second->file->OpenFile(first->file->GetFileName().c_str()).Code(), 0);
  ASSERT_EQ(second->main.GetSize(), 2);
  ASSERT_EQ(second->deleted.GetSize(), 1);
  ASSERT_EQ(second->groups.GetSize(), 2);
  auto* a = static_cast<CAuctionItem*>(second->main.GetAt(0));
  EXPECT_STREQ(a->Title, "Tab\there\r\nand lines");
  EXPECT_STREQ(a->Subtitle, "");
  EXPECT_STREQ(a->BidPassword, "secret");
  EXPECT_EQ(second->groups.GetGroup(0)->Name, "Cameras\tand more");
  EXPECT_EQ(second->groups.GetGroup(1)->Name, "");
  EXPECT_EQ(second->file->Modified, 3);
  EXPECT_EQ(second->file->Version, 2000);
  EXPECT_EQ(second->told, 1);

  second->file->SetFileName(folder.File("Copy.tw3").c_str());
  ASSERT_EQ(second->file->SaveFile(0).Code(), 0);
  EXPECT_EQ(ReadWholeFile(folder.File("Copy.tw3")), bytes);
}

TEST_F(AuctionFileTest, EmptyListSavesHeaderMarkerAndGroups) {
  auto doc = MakeDoc();
  doc->groups.AddGroup()->Name = "Solo";
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  std::string bytes = ReadWholeFile(doc->file->GetFileName());
  EXPECT_EQ(
      bytes.rfind("<!TarnwickHeader!>\r\r\n<!BeginTarnwickGroup!>0000000001\r\r\n1\t0\tSolo\t-1\t-1\t", 0),
      0u);
  ASSERT_EQ(doc->file->LoadFile(0, 0).Code(), 0);
  EXPECT_EQ(doc->main.GetSize(), 0);
  EXPECT_EQ(doc->groups.GetSize(), 1);
  EXPECT_EQ(doc->file->Modified, 0);
  EXPECT_EQ(doc->file->SaveFile(0).Code(), 1);  // nothing to save
}

TEST_F(AuctionFileTest, ReaderTakesEveryLineEnd) {
  auto source = MakeDoc();
  Populate(*source);
  std::string body;
  source->file->FormatFile(body);
  for (const char* end : {"\n", "\r\n"}) {
    std::string text;
    for (size_t at = 0; at < body.size();) {
      size_t stop = body.find("\r\r\n", at);
      text += body.substr(at, stop - at) + end;
      at = stop + 3;
    }
    ASSERT_TRUE(WriteWholeFile(folder.File("ends.tw3"), text));
    auto doc = MakeDoc("ends.tw3");
    EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), 0);
    EXPECT_EQ(doc->main.GetSize(), 2);
    EXPECT_EQ(doc->deleted.GetSize(), 1);
    EXPECT_EQ(doc->groups.GetSize(), 2);
  }
}

TEST_F(AuctionFileTest, OlderFileIsReadAndSavedUnderTheNewExtension) {
  std::vector<std::string> f(57, "0");
  f[0] = "7007";
  f[1] = "Old";
  f[2] = "3.50";
  f[5] = "1";
  f[12] = "*";
  std::string line;
  for (const std::string& field : f) line += field + "\t";
  std::string header = "<!TarnwickHeader!>\r\n";
  // The header only counts on the first line.
  ASSERT_TRUE(WriteWholeFile(folder.File("Old.twf"),
                             line + "\r\n" + header + "<!BeginTarnwickGroup!>0000000005\r\n"));
  auto doc = MakeDoc("Old.twf");
  EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), kAuctionFileLinesKept);
  EXPECT_EQ(doc->file->Version, 0);
  EXPECT_EQ(doc->file->FileCounter, 5);
  ASSERT_EQ(doc->main.GetSize(), 1);
  auto* a = static_cast<CAuctionItem*>(doc->main.GetAt(0));
  EXPECT_STREQ(a->ItemNumber, "7007");
  EXPECT_EQ(a->CurrentPrice, 350);
  EXPECT_EQ(doc->file->GetUnreadLineCount(), 1);

  ASSERT_EQ(doc->file->SaveFile(0).Code(), 0);
  EXPECT_EQ(doc->file->GetFileName(), folder.File("Old.tw3"));
  EXPECT_EQ(doc->file->Version, 2000);
  std::string bytes = ReadWholeFile(folder.File("Old.tw3"));
  EXPECT_EQ(bytes.rfind("<!TarnwickHeader!>\r\r\n7007\t", 0), 0u);
  // The line that could not be read is kept.
  EXPECT_NE(bytes.find("\r\r\n<!TarnwickHeader!>\r\r\n<!BeginTarnwickGroup!>0000000005\r\r\n"),
            std::string::npos);
}

TEST_F(AuctionFileTest, UnreadableLinesAreKeptAndWrittenBack) {
  auto source = MakeDoc();
  Populate(*source);
  std::string body;
  source->file->FormatFile(body);
  std::string badAuction = "2002\t1\tshort line\t";
  std::string badGroup = "9\t1\tname\tsoon\t-1\tx\t";
  body.insert(body.find("<!BeginTarnwickGroup!>"), badAuction + "\r\r\n");
  body += badGroup + "\r\r\n";
  ASSERT_TRUE(WriteWholeFile(folder.File("Tarnwick.tw3"), body));

  auto doc = MakeDoc();
  EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), kAuctionFileLinesKept);
  EXPECT_EQ(doc->main.GetSize(), 2);
  EXPECT_EQ(doc->deleted.GetSize(), 1);
  EXPECT_EQ(doc->groups.GetSize(), 2);
  EXPECT_EQ(doc->file->GetUnreadLineCount(), 2);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_EQ(ReadWholeFile(folder.File("Tarnwick.tw3")), body);
}

TEST_F(AuctionFileTest, InterruptedSaveLeavesThePreviousFile) {
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string before = ReadWholeFile(doc->file->GetFileName());

  for (int k = 0; k < 300; ++k) {
    std::string number = std::to_string(5000 + k);
    doc->main.Add(Auction(number.c_str(), "More"));
  }
  std::string content;
  doc->file->FormatFile(content);
  const size_t half = content.size() / 2;
  size_t written = 0;
  doc->file->SetChunkWriter([&](HANDLE file, const char* data, DWORD size) {
    DWORD take = static_cast<DWORD>(std::min<size_t>(size, half - written));
    DWORD done = 0;
    WriteFile(file, data, take, &done, nullptr);
    written += done;
    return take == size;
  });
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
  EXPECT_EQ(written, half);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), before);
  EXPECT_EQ(GetFileAttributesA((doc->file->GetFileName() + ".new").c_str()), INVALID_FILE_ATTRIBUTES);

  doc->file->SetChunkWriter(nullptr);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), content);
}

TEST_F(AuctionFileTest, FileNameParts) {
  auto doc = MakeDoc();
  struct Case {
    const char* path;
    const char* folder;
    const char* title;
    const char* base;
  } cases[] = {
      {"C:\\a\\b\\List.v2.tw3", "C:\\a\\b", "List.v2.tw3", "List.v2"},
      {"C:\\a\\NoExt", "C:\\a", "NoExt", ""},
      {"Bare.tw3", "", "", ""},
  };
  for (const Case& c : cases) {
    doc->file->SetFileName(c.path);
    EXPECT_STREQ(doc->file->GetFolder(), c.folder) << c.path;
    EXPECT_STREQ(doc->file->GetFileTitle(), c.title) << c.path;
    EXPECT_STREQ(doc->file->GetBaseName(), c.base) << c.path;
  }
}

TEST_F(AuctionFileTest, NewFileEmptiesTheLists) {
  auto doc = MakeDoc();
  Populate(*doc);
  doc->file->FileCounter = 9;
  EXPECT_EQ(doc->file->NewFile(folder.File("Fresh.tw3").c_str()).Code(), 0);
  EXPECT_EQ(doc->main.GetSize() + doc->deleted.GetSize() + doc->groups.GetSize(), 0);
  EXPECT_EQ(doc->file->FileCounter, 1);
  EXPECT_EQ(doc->file->Modified, 0);
  EXPECT_EQ(doc->told, 1);
  EXPECT_EQ(doc->file->GetFileName(), folder.File("Fresh.tw3"));
  EXPECT_EQ(doc->file->Load().Code(), 209);  // never saved
}

// Lists that could not be emptied (lock #1 not had) are never read into:
// New, Open, a load and a restore answer kAuctionFileNotCleared and leave
// the lists, the name and the file on disk as they were.
TEST_F(AuctionFileTest, NothingIsReadIntoListsThatWereNotEmptied) {
  auto other = MakeDoc("Other.tw3");
  other->main.Add(Auction("7001", "Other's own"));
  ASSERT_EQ(other->file->SaveFile(1).Code(), 0);
  const std::string otherPath = other->file->GetFileName();
  const std::string otherText = ReadWholeFile(otherPath);
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string name = doc->file->GetFileName();
  const std::string text = ReadWholeFile(name);
  std::vector<CBackupEntry> backups;
  EXPECT_EQ(doc->file->BackupAuctionFile().Code(), 0);
  ASSERT_EQ(doc->file->ListBackups(backups, 0), 1);
  const struct {
    const char* name;
    std::function<AuctionFileResult(CAuctionFile&)> run;
  } cases[] = {
      {"new", [&](CAuctionFile& f) { return f.NewFile(folder.File("Fresh.tw3").c_str()); }},
      {"open", [&](CAuctionFile& f) { return f.OpenFile(otherPath.c_str()); }},
      {"load", [&](CAuctionFile& f) { return f.LoadFile(1, 1); }},
      {"restore", [&](CAuctionFile& f) { return f.RestoreBackup(backups[0]); }},
  };
  doc->clearAnswer = kAuctionFileNotCleared;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int told = doc->told;
    EXPECT_EQ(c.run(*doc->file).Code(), kAuctionFileNotCleared);
    EXPECT_EQ(doc->main.GetSize(), 2);
    EXPECT_EQ(doc->deleted.GetSize(), 1);
    EXPECT_EQ(doc->groups.GetSize(), 2);
    EXPECT_EQ(doc->file->GetFileName(), name);
    EXPECT_EQ(doc->told, told);
    EXPECT_FALSE(doc->file->IsSaveRefused());
  }
  doc->clearAnswer = 0;
  // The lists still belong to their file: a save writes exactly them.
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_EQ(ReadWholeFile(name), text);
  EXPECT_EQ(ReadWholeFile(otherPath), otherText);
  EXPECT_EQ(::GetFileAttributesA(folder.File("Fresh.tw3").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The start's load that could not empty the lists read nothing, so the
// lists hold nothing of the file: a save (the autosave, the exit's) would
// write them over it. The file is kept from saves until a load takes it.
TEST_F(AuctionFileTest, AStartsLoadThatFoundTheListsBusyKeepsTheFileFromBeingSavedOver) {
  auto earlier = MakeDoc();
  Populate(*earlier);
  ASSERT_EQ(earlier->file->SaveFile(1).Code(), 0);
  const std::string name = earlier->file->GetFileName();
  const std::string text = ReadWholeFile(name);

  auto doc = MakeDoc();
  doc->clearAnswer = kAuctionFileNotCleared;
  EXPECT_EQ(doc->file->LoadAtStart().Code(), kAuctionFileNotCleared);
  EXPECT_EQ(doc->main.GetSize(), 0);
  EXPECT_TRUE(doc->file->IsSaveRefused());
  EXPECT_EQ(doc->file->SaveFile(1).Code(), kAuctionFileProtected);
  EXPECT_EQ(ReadWholeFile(name), text);

  // Once the lists can be emptied, File Open of it loads it and saves go
  // to it again.
  doc->clearAnswer = 0;
  ASSERT_EQ(doc->file->OpenFile(name.c_str()).Code(), 0);
  EXPECT_EQ(doc->main.GetSize(), 2);
  EXPECT_FALSE(doc->file->IsSaveRefused());
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_EQ(ReadWholeFile(name), text);
}

// A backup is either made or told: a file never saved has nothing to copy,
// and a copy that cannot be written (a plain file where the backup folder
// should be) answers why, in the log too. The load it comes before goes on.
TEST_F(AuctionFileTest, ABackupThatCannotBeMadeSaysWhyAndCostsNoLoad) {
  auto doc = MakeDoc();
  EXPECT_EQ(doc->file->BackupAuctionFile().Code(), 0);  // never saved: nothing to copy
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string backupFolder = folder.File("BackUp");
  ASSERT_TRUE(::RemoveDirectoryA(backupFolder.c_str()));
  ASSERT_TRUE(WriteWholeFile(backupFolder, "not a folder"));

  const std::string told = "No backup of the auction file " + doc->file->GetFileName() +
                           " was made: it could not be copied into " + backupFolder + " (Windows error";
  const int logged = LogLinesWith(told.c_str());
  const AuctionFileResult backup = doc->file->BackupAuctionFile();
  EXPECT_EQ(backup.Code(), kAuctionFileBackupFailed);
  EXPECT_EQ(backup.Message().rfind(told, 0), 0u) << backup.Message();
  EXPECT_EQ(LogLinesWith(told.c_str()), logged + 1);

  ASSERT_EQ(doc->file->LoadFile(1, 1).Code(), 0);
  EXPECT_EQ(doc->main.GetSize(), 2);
  EXPECT_EQ(LogLinesWith(told.c_str()), logged + 2);
}

TEST_F(AuctionFileTest, BackupAndRestore) {
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(doc->file->GetFileName());
  EXPECT_EQ(doc->file->BackupAuctionFile().Code(), 0);  // fewer than 7
  std::vector<CBackupEntry> list;
  ASSERT_EQ(doc->file->ListBackups(list, 0), 1);
  EXPECT_TRUE(IsBackupOf(list[0].FileName, "Tarnwick"));
  EXPECT_EQ(ReadWholeFile(list[0].GetPath(doc->file->GetBackupFolder())), saved);

  doc->main.RemoveAll();
  doc->main.Add(Auction("9999", "Changed"));
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);

  EXPECT_EQ(doc->file->RestoreBackup(list[0]).Code(), 0);
  EXPECT_EQ(doc->file->GetFileName(), folder.File("Tarnwick.tw3"));
  ASSERT_EQ(doc->main.GetSize(), 2);
  EXPECT_STREQ(static_cast<CAuctionItem*>(doc->main.GetAt(1))->ItemNumber, "1002");
  ASSERT_EQ(doc->file->SaveFile(0).Code(), 0);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), saved);
}

// A file that is there but cannot be read (held open by another program)
// leaves the lists empty; the following saves, the forced autosave among
// them, must not replace it with those empty lists.
TEST_F(AuctionFileTest, FileThatCouldNotBeReadIsNotOverwrittenByTheEmptyLists) {
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(doc->file->GetFileName());

  HANDLE held = CreateFileA(doc->file->GetFileName().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), 209);
  CloseHandle(held);
  EXPECT_EQ(doc->main.GetSize(), 0);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), saved);

  // Once it is read, it is saved as usual again.
  EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), 0);
  EXPECT_EQ(doc->main.GetSize(), 2);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), saved);
}

namespace {
// text as UTF-16 (little or big endian) or UTF-32 little endian code units,
// ASCII only.
std::string Widen(const std::string& text, int unitSize, bool bigEndian) {
  std::string out;
  for (char c : text) {
    std::string unit(static_cast<size_t>(unitSize), '\0');
    unit[bigEndian ? unit.size() - 1 : 0] = c;
    out += unit;
  }
  return out;
}
}  // namespace

// Files that are not single-byte text are refused whole, named in the
// message, and never written over; without the refusal they were split at
// stray line-feed bytes and saved back altered.
TEST_F(AuctionFileTest, FileThatIsNotTextIsRefusedAndLeftAlone) {
  auto source = MakeDoc();
  Populate(*source);
  std::string body;
  source->file->FormatFile(body);
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-16 LE", "\xFF\xFE" + Widen(body, 2, false)},
      {"UTF-16 BE", "\xFE\xFF" + Widen(body, 2, true)},
      {"UTF-32 LE", std::string("\xFF\xFE\0\0", 4) + Widen(body, 4, false)},
      {"UTF-32 BE", std::string("\0\0\xFE\xFF", 4) + Widen(body, 4, true)},
      {"UTF-16 LE without a mark", Widen(body, 2, false)},
      {"UTF-16 of wide characters only", "\xFF\xFE\x41\x4E\x0A\x4E\x0A\x30"},
      {"binary", garbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("Wide.tw3");
    ASSERT_TRUE(WriteWholeFile(path, c.bytes));
    auto doc = MakeDoc("Wide.tw3");
    EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), kAuctionFileNotText);
    EXPECT_EQ(doc->main.GetSize(), 0);
    EXPECT_EQ(doc->file->GetUnreadLineCount(), 0);
    EXPECT_NE(doc->file->GetLoadMessage().find(path), std::string::npos) << doc->file->GetLoadMessage();
    EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
    EXPECT_EQ(ReadWholeFile(path), c.bytes);

    // A restored backup of that kind protects the current file the same way.
    auto current = MakeDoc();
    Populate(*current);
    ASSERT_EQ(current->file->SaveFile(1).Code(), 0);
    const std::string saved = ReadWholeFile(current->file->GetFileName());
    ASSERT_TRUE(WriteWholeFile(folder.File("BackUp\\Tarnwick_202001010000.tw3"), c.bytes));
    CBackupEntry backup;
    backup.FileName = "Tarnwick_202001010000.tw3";
    EXPECT_EQ(current->file->RestoreBackup(backup).Code(), kAuctionFileNotText);
    EXPECT_EQ(current->file->SaveFile(1).Code(), 209);
    EXPECT_EQ(ReadWholeFile(current->file->GetFileName()), saved);
  }
}

// A backup that has gone in the meantime restores nothing and leaves the
// current file as it was.
TEST_F(AuctionFileTest, FailedRestoreLeavesTheCurrentFileAlone) {
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(doc->file->GetFileName());
  CBackupEntry gone;
  gone.FileName = "Tarnwick_202001010000.tw3";
  EXPECT_EQ(doc->file->RestoreBackup(gone).Code(), 209);
  EXPECT_EQ(doc->file->GetFileName(), folder.File("Tarnwick.tw3"));
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), saved);
}

TEST_F(AuctionFileTest, MovingAuctionsIntoAnotherFile) {
  auto target = MakeDoc("Target.tw3");
  target->main.Add(Auction("1002", "Already there"));
  target->groups.AddGroup()->Name = "Theirs";
  ASSERT_EQ(target->file->SaveFile(1).Code(), 0);
  const std::string before = ReadWholeFile(folder.File("Target.tw3"));

  auto doc = MakeDoc();
  Populate(*doc);
  auto* first = static_cast<CAuctionItem*>(doc->main.GetAt(0));
  auto* second = static_cast<CAuctionItem*>(doc->main.GetAt(1));
  const std::vector<std::string> chosen = {first->ItemNumber, second->ItemNumber};
  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("TARNWICK.TW3").c_str(), chosen).Code(), kMoveSameFile);
  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("Missing.tw3").c_str(), chosen).Code(), kMoveFileError);

  const std::vector<std::string> present = {second->ItemNumber};
  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("Target.tw3").c_str(), present).Code(), kMoveDone);
  EXPECT_EQ(ReadWholeFile(folder.File("Target.tw3")), before);
  // A number that names no auction of this file any more moves nothing.
  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("Target.tw3").c_str(), {"9999999999"}).Code(),
            kMoveDone);
  EXPECT_EQ(ReadWholeFile(folder.File("Target.tw3")), before);

  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("Target.tw3").c_str(), chosen).Code(), kMoveDone);
  std::string line;
  WriteAuctionLine(line, *first, 1);
  std::string header = "<!TarnwickHeader!>\r\r\n";
  EXPECT_EQ(ReadWholeFile(folder.File("Target.tw3")),
            header + line + "\r\r\n" + before.substr(header.size()));

  auto check = MakeDoc("Target.tw3");
  EXPECT_EQ(check->file->LoadFile(0, 0).Code(), 0);
  EXPECT_EQ(check->main.GetSize(), 2);
  EXPECT_EQ(check->groups.GetSize(), 1);

  // An older-layout target would end up with lines of both layouts.
  std::string older = "7007\tOld\t\r\n";
  ASSERT_TRUE(WriteWholeFile(folder.File("Older.twf"), older));
  EXPECT_EQ(doc->file->MoveAuctionsToPath(folder.File("Older.twf").c_str(), chosen).Code(), kMoveTargetOlder);
  EXPECT_EQ(ReadWholeFile(folder.File("Older.twf")), older);
}

TEST_F(AuctionFileTest, InitTakesTheLastFileAndSaveRemembersIt) {
  TempFolder settings;
  SetProfileFolder(settings.Path().c_str());
  {
    auto doc = MakeDoc();
    doc->file->Init(nullptr, nullptr);
    EXPECT_EQ(doc->file->GetFileName(), folder.Path() + "\\Tarnwick.twf");
    EXPECT_EQ(doc->file->SavedTime, CTime(TimeNotSet));
    doc->file->SetFileName(folder.File("Mine.tw3").c_str());
    doc->file->LastFileCount = 4;
    ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  }
  auto doc = MakeDoc();
  doc->file->Init(nullptr, nullptr);
  EXPECT_EQ(doc->file->GetFileName(), folder.File("Mine.tw3"));
  EXPECT_EQ(doc->file->LastFileCount, 4);
  SetProfileFolder(nullptr);
}

TEST_F(AuctionFileTest, ProgramFileFillsTheAuctionCollection) {
  CAuctionList& list = GetAuctionList();
  EXPECT_TRUE(ClearCollection(list));
  CAuctionItem* grouped = Auction("4001", "In group 1");
  grouped->GroupId = 1;
  CAuctionItem* orphan = Auction("4002", "In a group that is gone");
  orphan->GroupId = 8;
  ListedOf(list).Add(grouped);
  ListedOf(list).Add(orphan);
  DeletedOf(list).Add(Auction("4003", "Deleted", 1 | 512));
  GetBidGroupList().AddGroup()->Name = "Only";

  CAuctionFile file(folder.Path(), folder.File("BackUp"), GetCollectionStore());
  file.SetFileName(folder.File("Program.tw3").c_str());
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(file.GetFileName());

  ASSERT_EQ(file.LoadFile(0, 1).Code(), 0);
  ASSERT_EQ(ListedOf(list).GetSize(), 2);
  ASSERT_EQ(DeletedOf(list).GetSize(), 1);
  EXPECT_EQ(GetBidGroupList().GetSize(), 1);
  EXPECT_EQ(static_cast<CAuctionItem*>(ListedOf(list).GetAt(0))->GroupId, 1);
  EXPECT_EQ(static_cast<CAuctionItem*>(ListedOf(list).GetAt(1))->GroupId, 0);
  EXPECT_STREQ(static_cast<CAuctionItem*>(DeletedOf(list).GetAt(0))->ItemNumber, "4003");

  EXPECT_EQ(file.NewFile(folder.File("Empty.tw3").c_str()).Code(), 0);
  EXPECT_EQ(ListedOf(list).GetSize() + DeletedOf(list).GetSize() + GetBidGroupList().GetSize(), 0);
  EXPECT_FALSE(saved.empty());
}

// Lock #1 held by another thread past one whole wait when the program's file
// has loaded: the renumbering of the groups says so in the log and is done
// once the lock is let go, not skipped. Another thread than the window's
// asks for the lock again until it has it; the window thread waits no
// longer than its bound (its windows handle their messages meanwhile) and
// renumbers by a timer once the lock is free.
TEST_F(AuctionFileTest, RenumberingAfterALoadWaitsForTheBusyDataLock) {
  const char* busy = "the bid groups loaded are renumbered once free";
  for (bool onWindowThread : {false, true}) {
    SCOPED_TRACE(onWindowThread ? "the window thread" : "another thread");
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    GetBidGroupList().Add(new CBidGroup(3, "first", -1));
    GetBidGroupList().Add(new CBidGroup(3, "second", -1));
    const AuctionFileStore store = GetCollectionStore();
    const int before = LogLinesWith(busy);
    ASSERT_GE(before, 0);
    HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(held, nullptr);
    std::atomic<bool> holderHasTheLock{false}, loadDone{false}, letGo{false};
    // Lets the lock go once the wait that gave up is in the log (or the
    // renumbering returned without writing it).
    std::thread holder([&, held, busy, before] {
      holderHasTheLock = AcquireLock(kLockData) != 0;
      ::SetEvent(held);
      if (!holderHasTheLock) return;
      while (LogLinesWith(busy) <= before && !loadDone) ::Sleep(20);
      ::Sleep(200);
      ReleaseLock(kLockData);
      letGo = true;
    });
    ::WaitForSingleObject(held, INFINITE);
    bool returnedWhileHeld = false;
    if (holderHasTheLock) {
      if (onWindowThread) {
        store.AfterLoad();
        returnedWhileHeld = !letGo;
      } else {
        std::thread loader([&] { store.AfterLoad(); });
        loader.join();
      }
    }
    loadDone = true;
    holder.join();
    ::CloseHandle(held);
    ASSERT_TRUE(holderHasTheLock);
    EXPECT_GE(LogLinesWith(busy), before + 1) << LogTextsWith(busy);
    if (onWindowThread) {
      EXPECT_TRUE(returnedWhileHeld) << "the window thread's wait ended at its bound";
      PumpUntil(
          [] { return GetBidGroupList().GetSize() == 2 && GetBidGroupList().GetGroup(1)->GroupId == 4; },
          5000);
    }
    ASSERT_EQ(GetBidGroupList().GetSize(), 2);
    EXPECT_EQ(GetBidGroupList().GetGroup(0)->GroupId, 3);
    EXPECT_EQ(GetBidGroupList().GetGroup(1)->GroupId, 4) << "the duplicate id was renumbered";
    GetBidGroupList().RemoveAll();
  }
}

// Every line-end form, with or without a UTF-8 mark, loads the same
// auctions and groups, and the next save writes the file as the program
// writes it.
TEST_F(AuctionFileTest, EveryLineEndAndAUtf8MarkLoadTheSameFile) {
  auto source = MakeDoc("Source.tw3");
  Populate(*source);
  ASSERT_EQ(source->file->SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(source->file->GetFileName());
  ASSERT_NE(saved.find("\r\r\n"), std::string::npos);
  auto withEnds = [&saved](const char* end) {
    std::string out;
    size_t at = 0;
    for (size_t next; (next = saved.find("\r\r\n", at)) != std::string::npos; at = next + 3)
      out.append(saved, at, next - at).append(end);
    return out.append(saved, at, std::string::npos);
  };
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"LF", withEnds("\n")},
      {"CR LF", withEnds("\r\n")},
      {"CR", withEnds("\r")},
      {"CR CR LF", saved},
      {"UTF-8 mark", mark + saved},
      {"UTF-8 mark and CR", mark + withEnds("\r")},
      {"CR without a last line end", withEnds("\r").substr(0, withEnds("\r").size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(folder.File("Ends.tw3"), c.bytes));
    auto doc = MakeDoc("Ends.tw3");
    EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), 0);
    EXPECT_EQ(doc->file->Version, CAuctionFile::kCurrentVersion);
    ASSERT_EQ(doc->main.GetSize(), 2);
    EXPECT_EQ(doc->deleted.GetSize(), 1);
    EXPECT_EQ(doc->groups.GetSize(), 2);
    EXPECT_STREQ(static_cast<CAuctionItem*>(doc->main.GetAt(0))->ItemNumber, "1001");
    EXPECT_STREQ(static_cast<CAuctionItem*>(doc->main.GetAt(0))->Title, "Tab\there\r\nand lines");
    EXPECT_EQ(doc->file->GetUnreadLineCount(), 0);
    ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
    EXPECT_EQ(ReadWholeFile(folder.File("Ends.tw3")), saved);
  }
}

// Text in which not one line is an auction file's is not loaded and never
// saved over; a file of blank lines is an empty auction file.
TEST_F(AuctionFileTest, UnknownContentIsProtectedFromTheNextSave) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  } cases[] = {
      {"notes", "Shopping list\r\nmilk\r\nbread\r\n", kAuctionFileNotRecognised},
      {"one line", "just one line without an end", kAuctionFileNotRecognised},
      {"a web page", "<html>\n<body>auction</body>\n</html>\n", kAuctionFileNotRecognised},
      {"UTF-8 notes", "\xEF\xBB\xBFnotes\rmore notes\r", kAuctionFileNotRecognised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("Unknown.tw3");
    ASSERT_TRUE(WriteWholeFile(path, c.bytes));
    auto doc = MakeDoc("Unknown.tw3");
    EXPECT_EQ(doc->file->LoadFile(0, 0).Code(), c.result);
    EXPECT_EQ(doc->main.GetSize() + doc->deleted.GetSize() + doc->groups.GetSize(), 0);
    EXPECT_NE(doc->file->GetLoadMessage().find(path), std::string::npos) << doc->file->GetLoadMessage();
    EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
    EXPECT_EQ(ReadWholeFile(path), c.bytes);
    // Another file may be chosen and saved.
    doc->file->SetFileName(folder.File("Chosen.tw3").c_str());
    EXPECT_EQ(doc->file->SaveFile(1).Code(), 0);
  }
  // Blank lines only: nothing to lose, an empty file.
  ASSERT_TRUE(WriteWholeFile(folder.File("Blank.tw3"), "\r\n\r\n  \n"));
  auto blank = MakeDoc("Blank.tw3");
  EXPECT_EQ(blank->file->LoadFile(0, 0).Code(), 0);
  EXPECT_EQ(blank->file->SaveFile(1).Code(), 0);
}

// A save that did not write says why in its log line: a write that failed
// (no new file can be made beside the file) is said to be one, and only a
// file whose content was not loaded is said to be left alone for that.
TEST_F(AuctionFileTest, TheLogLineOfASaveNotMadeNamesItsTrueReason) {
  constexpr char kFailed[] = "the file could not be written (the disk may be full or the folder read-only)";
  constexpr char kProtected[] = "the file's content was not loaded, so it is not saved over";
  auto doc = MakeDoc();
  Populate(*doc);
  const std::string name = doc->file->GetFileName();
  ASSERT_TRUE(::CreateDirectoryA((name + ".new").c_str(), nullptr));
  const int failed = LogLinesWith(name.c_str(), kFailed);
  const int protectedLines = LogLinesWith(kProtected);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 209);
  ::RemoveDirectoryA((name + ".new").c_str());
  EXPECT_EQ(LogLinesWith(name.c_str(), kFailed), failed + 1) << LogTextsWith(name.c_str());
  EXPECT_EQ(LogLinesWith(kProtected), protectedLines) << LogTextsWith(name.c_str());

  const std::string notes = folder.File("Notes.tw3");
  ASSERT_TRUE(WriteWholeFile(notes, "Shopping list\r\nmilk\r\n"));
  auto other = MakeDoc("Notes.tw3");
  EXPECT_EQ(other->file->LoadFile(0, 0).Code(), kAuctionFileNotRecognised);
  EXPECT_EQ(other->file->SaveFile(1).Code(), 209);
  EXPECT_EQ(LogLinesWith(notes.c_str(), kProtected), 1) << LogTextsWith(notes.c_str());
  EXPECT_EQ(LogLinesWith(notes.c_str(), kFailed), 0) << LogTextsWith(notes.c_str());
}

// A save that cannot have lock #1 writes nothing and says so: it is not a
// save.
TEST_F(AuctionFileTest, SaveWithoutTheLockIsNoSave) {
  auto doc = MakeDoc();
  Populate(*doc);
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  const std::string saved = ReadWholeFile(doc->file->GetFileName());
  doc->main.Add(Auction("1004", "Added"));
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (AcquireLock(kLockData)) {
      ::SetEvent(held);
      ::WaitForSingleObject(done, 20000);
      ReleaseLock(kLockData);
    }
  });
  ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), kAuctionFileBusy);
  ::SetEvent(done);
  holder.join();
  ::CloseHandle(held);
  ::CloseHandle(done);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), saved);
  EXPECT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_NE(ReadWholeFile(doc->file->GetFileName()).find("1004"), std::string::npos);
}

// A long list is copied for the save a chunk of records per hold of lock
// #1: between two holds another thread takes the lock, and without changes
// meanwhile the file is byte for byte what one hold would have copied.
// A record that leaves for good between two holds is not written; one
// deleted meanwhile is, and loads as deleted.
TEST_F(AuctionFileTest, ALongSaveLetsLockOneGoBetweenItsHolds) {
  auto doc = MakeDoc();
  Populate(*doc);
  constexpr int kLong = 2000;
  for (int k = 0; k < kLong; ++k) {
    char number[16];
    std::snprintf(number, sizeof(number), "52%08d", k);
    doc->main.Add(Auction(number, "Lens\twith case"));
  }
  std::string expected;
  ASSERT_TRUE(AcquireLock(kLockData));
  doc->file->FormatFile(expected);
  ReleaseLock(kLockData);

  int gaps = 0, taken = 0, last = 0;
  bool rises = true;
  doc->file->SetBetweenSaveHolds([&](int copied) {
    ++gaps;
    rises = rises && copied > last;
    last = copied;
    std::thread other([&taken] {
      if (AcquireLock(kLockData)) {
        ++taken;
        ReleaseLock(kLockData);
      }
    });
    other.join();
  });
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  EXPECT_GT(gaps, 0);
  EXPECT_EQ(taken, gaps);
  EXPECT_TRUE(rises);
  EXPECT_LT(last, kLong + 3);
  EXPECT_EQ(ReadWholeFile(doc->file->GetFileName()), expected);

  // Near the end of the list, so that each is copied in a later hold.
  auto* leaving = static_cast<CAuctionItem*>(doc->main.GetAt(kLong - 10));
  auto* deleted = static_cast<CAuctionItem*>(doc->main.GetAt(kLong - 5));
  const std::string leavingNumber = leaving->ItemNumber;
  std::unique_ptr<CAuctionItem> left;
  doc->file->SetBetweenSaveHolds([&](int) {
    if (left != nullptr || !AcquireLock(kLockData)) return;
    // As the collection lets an auction go for good: out of the list, kept
    // whole by the save's hold, marked removed.
    doc->main.DetachAt(doc->main.IndexOf(leaving));
    leaving->State |= kStateRemoved;
    left.reset(leaving);
    doc->main.DetachAt(doc->main.IndexOf(deleted));
    deleted->State |= kStateDeleted;
    doc->deleted.Add(deleted);
    ReleaseLock(kLockData);
  });
  ASSERT_EQ(doc->file->SaveFile(1).Code(), 0);
  doc->file->SetBetweenSaveHolds(nullptr);
  ASSERT_NE(left, nullptr);
  const std::string saved = ReadWholeFile(doc->file->GetFileName());
  EXPECT_EQ(saved.find("\n" + leavingNumber + "\t"), std::string::npos);
  auto check = MakeDoc("Check.tw3");
  ASSERT_TRUE(WriteWholeFile(folder.File("Check.tw3"), saved));
  ASSERT_EQ(check->file->LoadFile(0, 0).Code(), 0);
  EXPECT_EQ(check->main.GetSize(), kLong);
  EXPECT_EQ(check->deleted.GetSize(), 2);
  // In the file's order: the one deleted meanwhile where it was listed.
  EXPECT_STREQ(static_cast<CAuctionItem*>(check->deleted.GetAt(0))->ItemNumber, deleted->ItemNumber);
}

// A call whose pass is not had before the program ends (another thread
// holds the gate throughout) changes nothing: the log says its change was
// not made, so no file is written, renamed or emptied behind the holder.
TEST_F(AuctionFileTest, CallThatMissesTheGateAtTheEndChangesNothing) {
  struct Case {
    const char* what;
    std::function<int(CAuctionFile&, const std::string& other)> call;
  };
  const Case cases[] = {
      {"a forced save", [](CAuctionFile& file, const std::string&) { return file.SaveFile(1).Code(); }},
      {"Save As",
       [](CAuctionFile& file, const std::string& other) { return file.SaveFileAs(other.c_str()).Code(); }},
      {"File New",
       [](CAuctionFile& file, const std::string& other) { return file.NewFile(other.c_str()).Code(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = MakeDoc();
    Populate(*doc);
    const std::string name = doc->file->GetFileName();
    const std::string other = folder.File("Other.tw3");
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
      CAuctionFilePass pass("a holder until the end");
      held = pass.Held();
      while (!done) ::Sleep(5);
    });
    while (!held) ::Sleep(5);
    SignalProgramExit();
    const int result = c.call(*doc->file, other);
    done = true;
    holder.join();
    ClearProgramExit();
    EXPECT_EQ(result, kAuctionFileBusy);
    EXPECT_EQ(doc->file->GetFileName(), name);
    EXPECT_EQ(::GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesA(other.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(doc->main.GetSize(), 2);
    EXPECT_FALSE(doc->file->IsSaveRefused());
  }
}

}  // namespace

namespace {
std::vector<std::string> g_moveMessages;
int RecordMoveMessage(HWND, const char* text, const char*, UINT) {
  g_moveMessages.push_back(text);
  return IDOK;
}
}  // namespace

// Move with the auction file held by another thread past the window's wait:
// its own message (not the "Error open file" of a file that cannot be
// opened), naming the holder, and nothing written; a target that cannot be
// opened keeps "Error open file".
TEST_F(AuctionFileTest, MoveWithTheFileBusyHasItsOwnMessage) {
  auto target = MakeDoc("Target.tw3");
  target->main.Add(Auction("1009", "Theirs"));
  ASSERT_EQ(target->file->SaveFile(1).Code(), 0);
  const std::string before = ReadWholeFile(folder.File("Target.tw3"));
  auto doc = MakeDoc();
  Populate(*doc);
  const std::vector<std::string> chosen = {"1001"};
  std::string chosenPath = folder.File("Target.tw3");
  doc->file->SetFileDialog([&chosenPath](std::string& result, int) {
    result = chosenPath;
    return 1;
  });
  const AuctionListServices saved = GetAuctionListServices();
  GetAuctionListServices().AskUser = &RecordMoveMessage;
  g_moveMessages.clear();
  CAuctionFileGate::SetUiWaitMs(300);
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (!GetAuctionFileGate().Enter("a scheduled import's save", 5000)) return;
    ::SetEvent(held);
    ::WaitForSingleObject(release, 25000);
    GetAuctionFileGate().Leave();
  });
  ASSERT_EQ(::WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  const AuctionMoveResult busy = doc->file->MoveAuctionsToFile(chosen, nullptr);
  ::SetEvent(release);
  holder.join();
  CAuctionFileGate::SetUiWaitMs(CAuctionFileGate::kUiWaitMs);
  EXPECT_EQ(busy.Code(), kMoveBusy);
  ASSERT_EQ(g_moveMessages.size(), 1u);
  EXPECT_NE(g_moveMessages[0].find("in use by a scheduled import's save"), std::string::npos)
      << g_moveMessages[0];
  EXPECT_NE(g_moveMessages[0].find(chosenPath), std::string::npos) << g_moveMessages[0];
  EXPECT_EQ(ReadWholeFile(folder.File("Target.tw3")), before);

  g_moveMessages.clear();
  chosenPath = folder.File("Missing.tw3");
  EXPECT_EQ(doc->file->MoveAuctionsToFile(chosen, nullptr).Code(), kMoveFileError);
  ASSERT_EQ(g_moveMessages.size(), 1u);
  EXPECT_EQ(g_moveMessages[0], "Error open file");
  GetAuctionListServices() = saved;
  doc->file->SetFileDialog(nullptr);
  ::CloseHandle(held);
  ::CloseHandle(release);
}
