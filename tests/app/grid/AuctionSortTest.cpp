// The grid's sort keys, its exchange sort (equal keys exchanged) and the
// search words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCells.h"
#include "app/grid/GridColumns.h"
#include "auctions/BidGroupList.h"
#include "tests/app/grid/GridFixture.h"

namespace {

// Reads each row's ItemNumber in list order, so a test can compare a whole order at once; every
// entry is cast to CAuctionItem, so the list must hold only auctions.
std::vector<std::string> Order(const CObjectList& list) {
  std::vector<std::string> numbers;
  for (CObject* o : list) numbers.push_back(static_cast<CAuctionItem*>(o)->ItemNumber);
  return numbers;
}

class AuctionSortTest : public ::testing::Test {
protected:
  void SetUp() override { EnsureGridTestLocks(); }
  // Clears the global group list that the first test fills, so no later test sees its three
  // groups.
  void TearDown() override { GetBidGroupList().RemoveAll(); }
  // Three auctions "A", "B", "C" (in that list order), each given its key.
  void Make(const std::function<void(CAuctionItem*, int)>& key) {
    const char* numbers[] = {"A", "B", "C"};
    // The callback gets each new auction and its index 0 to 2, and sets that auction's sort key.
    for (int i = 0; i < 3; ++i) key(set.Add(MakeAuction(numbers[i], "t")), i);
    // rows is filled only after all three auctions exist and holds the same objects as set.list,
    // in A, B, C order.
    for (CObject* o : set.list) rows.Add(o);
  }
  AuctionSet set;
  CObjectList rows{false};
};

struct SortCase {
  const char* name;
  int column;
  std::function<void(CAuctionItem*, int)> key;  // keys 2, 0, 1 for A, B, C
};

}  // namespace

TEST_F(AuctionSortTest, OneCasePerKeyKindAscendingAndDescending) {
  auto rank = [](int i) { return (i + 2) % 3; };  // A 2, B 0, C 1
  // The group-name case sets GroupId to rank + 1, so its expected order holds only if these
  // groups, named group0 to group2, get ids 1 to 3 in that order.
  GetBidGroupList().RemoveAll();
  for (int i = 0; i < 3; ++i) {
    CBidGroup* g = GetBidGroupList().AddGroup();
    g->Name = std::string("group") + static_cast<char>('0' + i);
  }
  // With ranks 2, 0, 1 every case sorts ascending as B, C, A; "total" gives every row ShippingCost
  // -1 so only the price differs, and "shipping code" uses costs -2 to 0.
  const SortCase cases[] = {
      {"title", kColTitle,
       [&](CAuctionItem* a, int i) { CopyItemText(a->Title, std::to_string(rank(i)).c_str()); }},
      {"seller", kColSeller,
       [&](CAuctionItem* a, int i) { CopyItemText(a->Seller, std::string(1, 'a' + rank(i)).c_str()); }},
      {"group name", kColBidGroup, [&](CAuctionItem* a, int i) { a->GroupId = rank(i) + 1; }},
      {"flag", kColFlag, [&](CAuctionItem* a, int i) { a->FlagId = rank(i); }},
      {"price", kColHighBid, [&](CAuctionItem* a, int i) { a->CurrentPrice = 100 * rank(i); }},
      {"shipping code", kColShipping, [&](CAuctionItem* a, int i) { a->ShippingCost = rank(i) - 2; }},
      {"total", kColTotal,
       [&](CAuctionItem* a, int i) { a->CurrentPrice = 100 * rank(i), a->ShippingCost = -1; }},
      {"added", kColAddedTime,
       [&](CAuctionItem* a, int i) { a->AddedTime = CTime(2026, 1, 1 + rank(i), 0, 0, 0); }},
      {"end time (time left)", kColTimeLeft,
       [&](CAuctionItem* a, int i) { a->EndTime = CTime(2026, 5, 1 + rank(i), 0, 0, 0); }},
      {"end time (picture)", kColPicture,
       [&](CAuctionItem* a, int i) { a->EndTime = CTime(2026, 5, 1 + rank(i), 0, 0, 0); }},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is rebuilt from scratch, so the keys set by the previous case cannot affect it.
    set.list.RemoveAll();
    rows.RemoveAll();
    Make(c.key);
    // Direction 1 is ascending: ranks 0, 1, 2 give B, C, A. Direction 0 then sorts that result
    // descending to A, C, B.
    ExchangeSortAuctions(rows, c.column, 1);
    EXPECT_EQ(Order(rows), (std::vector<std::string>{"B", "C", "A"}));
    ExchangeSortAuctions(rows, c.column, 0);
    EXPECT_EQ(Order(rows), (std::vector<std::string>{"A", "C", "B"}));
  }
}

TEST_F(AuctionSortTest, TextKeysAreCaseSensitiveByteOrder) {
  // In byte order uppercase letters come before lowercase ones, so "Zulu" (B) sorts ahead of
  // "alpha" (C) and "beta" (A).
  Make([](CAuctionItem* a, int i) { CopyItemText(a->Title, i == 0 ? "beta" : i == 1 ? "Zulu" : "alpha"); });
  ExchangeSortAuctions(rows, kColTitle, 1);
  EXPECT_EQ(Order(rows), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(AuctionSortTest, EqualKeysAreExchangedToo) {
  const char* numbers[] = {"A", "B", "C", "D"};
  for (const char* n : numbers) rows.Add(set.Add(MakeAuction(n, "same")));
  ExchangeSortAuctions(rows, kColTitle, 1);
  // i=0: swaps with B, C, D in turn: D A B C ... -> worked out by hand:
  // start ABCD; i0: j1 BACD, j2 CABD, j3 DABC; i1: j2 DBAC, j3 DCAB; i2: j3 DCBA.
  EXPECT_EQ(Order(rows), (std::vector<std::string>{"D", "C", "B", "A"}));
  // Four equal keys come out reversed, so the sort does not keep equal rows in their order.
  EXPECT_NE(Order(rows), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(AuctionSortTest, EmptyListAndUnknownColumnSortByEndTime) {
  CObjectList empty(false);
  // An empty list must come through the sort still empty.
  ExchangeSortAuctions(empty, kColTitle, 1);
  EXPECT_TRUE(empty.IsEmpty());
  // End days are June 3, 2 and 1 for A, B and C; column 99 matches no key, and the result is
  // ascending end time, C, B, A.
  Make([](CAuctionItem* a, int i) { a->EndTime = CTime(2026, 6, 3 - i, 0, 0, 0); });
  ExchangeSortAuctions(rows, 99, 1);
  EXPECT_EQ(Order(rows), (std::vector<std::string>{"C", "B", "A"}));
}

TEST(AuctionSearch, WordsAreUpperCasedAndAllMustMatchOverSevenFields) {
  EnsureGridTestLocks();
  // Runs of spaces and tabs split the words, leading and trailing blanks give no empty words, and
  // each word is upper-cased.
  EXPECT_EQ(SplitSearchWords("  leica  m6\tlens "), (std::vector<std::string>{"LEICA", "M6", "LENS"}));
  EXPECT_TRUE(SplitSearchWords("   ").empty());
  std::unique_ptr<CAuctionItem> a(MakeAuction("220011", "Leica M6 body"));
  CopyItemText(a->Seller, "CamStore");
  CopyItemText(a->Notes, "mint");
  CopyItemText(a->HighBidder, "bidder9");
  CopyItemText(a->Location, "Bonn");
  CopyItemText(a->ShipsTo, "Europe");
  struct Case {
    const char* text;
    bool match;
  };
  // "leica canon" fails because one word matches no field; "2200" matches part of the item number
  // 220011; mixed-case field text matches upper-cased words, so the compare ignores case.
  const Case cases[] = {{"leica", true},         {"LEICA body", true}, {"leica canon", false},
                        {"camstore mint", true}, {"2200", true},       {"BIDDER9 bonn europe", true},
                        {"tokyo", false},        {"m6 MINT", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AuctionMatchesWords(a.get(), SplitSearchWords(c.text)), c.match);
  }
}
