// The command line as a table: each line and the record, switch and kind it
// gives.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/program/CommandLine.h"
#include "auctions/InstanceMessage.h"

namespace {
// One row of the table: the command line, then the minimize switch, record kind, address, count
// and the two clock values it must give. In the rows, kind 1 is the first add block, 2 the second
// form and 3 the clock block.
struct LineCase {
  const char* name;
  std::string line;
  int minimize;
  int kind;
  std::string address;
  int count;
  int ebayTime;
  int localTime;
};

// Lengths on either side of the address limit. A 2047-character address outside its block is read,
// and a 2048-character one is not. The same 2047 characters inside the block, with the tags added,
// make the block too long, so nothing is read.
const std::string kLong2047(2047, '7');
const std::string kLong2048(2048, '8');

// The rows show which tag wins. The second form and the clock block each set the kind but keep the
// address from the first block. The URL tags match only in upper case, while /MINIMIZE matches in
// any case.
const LineCase kCases[] = {
    {"empty", "", 0, 0, "", 0, 0, 0},
    {"minimize upper", "/MINIMIZE", 1, 0, "", 0, 0, 0},
    {"minimize lower", "/minimize", 1, 0, "", 0, 0, 0},
    {"minimize mixed among tags", "<ADD_TW_ATEM><URL>123456789012</URL></ADD_TW_END> /MiniMize", 1, 1,
     "123456789012", 0, 0, 0},
    {"bare item number ignored", "123456789012", 0, 0, "", 0, 0, 0},
    {"add block", "<ADD_TW_ATEM><URL>123456789012</URL></ADD_TW_END>", 0, 1, "123456789012", 0, 0, 0},
    {"url tag in lower case not read", "<ADD_TW_ATEM><url>123456789012</url></ADD_TW_END>", 0, 1, "", 0, 0,
     0},
    {"second form", "<ADD_TW_AAL_ITEM><URL>223456789012</URL></ADD_TW_END>", 0, 2, "223456789012", 0, 0, 0},
    {"second form wins over first",
     "<ADD_TW_ATEM><URL>1</URL></ADD_TW_END><ADD_TW_AAL_ITEM><URL>2</URL></ADD_TW_END>", 0, 2, "1", 0, 0, 0},
    {"count inside", "<ADD_TW_ATEM><URL>http://x/list</URL><COUNT>25</COUNT></ADD_TW_END>", 0, 1,
     "http://x/list", 25, 0, 0},
    {"count outside the block still read", "<COUNT>7</COUNT> <ADD_TW_ATEM><URL>5</URL></ADD_TW_END>", 0, 1,
     "5", 7, 0, 0},
    {"count and url without a block ignored", "<COUNT>7</COUNT><URL>5</URL>", 0, 0, "", 0, 0, 0},
    {"non-numeric count", "<ADD_TW_ATEM><URL>5</URL><COUNT>abc</COUNT></ADD_TW_END>", 0, 1, "5", 0, 0, 0},
    {"missing closing tag of the block", "<ADD_TW_ATEM><URL>5</URL>", 0, 0, "", 0, 0, 0},
    {"missing closing url tag", "<ADD_TW_ATEM><URL>5</ADD_TW_END>", 0, 1, "", 0, 0, 0},
    {"2047 characters taken", "<ADD_TW_ATEM></ADD_TW_END><URL>" + kLong2047 + "</URL>", 0, 1, kLong2047, 0, 0,
     0},
    {"a block over 2047 characters is absent", "<ADD_TW_ATEM><URL>" + kLong2047 + "</URL></ADD_TW_END>", 0, 0,
     "", 0, 0, 0},
    {"2048 characters absent", "<ADD_TW_ATEM></ADD_TW_END><URL>" + kLong2048 + "</URL>", 0, 1, "", 0, 0, 0},
    {"nested tags: first closing tag ends the value", "<ADD_TW_ATEM><URL><URL>9</URL></URL></ADD_TW_END>", 0,
     1, "<URL>9", 0, 0, 0},
    {"clock block", "<SYNHRO_TIME><EBAY_TIME>1700000000</EBAY_TIME><LOCAL_TIME>-5</LOCAL_TIME></SYNHRO_TIME>",
     0, 3, "", 0, 1700000000, -5},
    {"clock block wins over add",
     "<ADD_TW_ATEM><URL>5</URL></ADD_TW_END><SYNHRO_TIME><EBAY_TIME>10</EBAY_TIME></SYNHRO_TIME>", 0, 3, "5",
     0, 10, 0},
    {"clock block unclosed", "<SYNHRO_TIME><EBAY_TIME>10</EBAY_TIME>", 0, 0, "", 0, 0, 0},
    {"clock block non-numeric",
     "<SYNHRO_TIME><EBAY_TIME>x</EBAY_TIME><LOCAL_TIME>y</LOCAL_TIME></SYNHRO_TIME>", 0, 3, "", 0, 0, 0},
};
}  // namespace

class CommandLineTable : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTable, GivesTheRecord) {
  const LineCase& c = GetParam();
  InstanceMessage record;
  int minimize = 0;
  std::string folder, path;
  // ParseCommandLine returns 1 for every row, even for empty or broken tags. The tags show only in
  // the record and the switch.
  EXPECT_EQ(ParseCommandLine(folder, path, c.line.c_str(), &minimize, &record), 1);
  EXPECT_EQ(minimize, c.minimize);
  EXPECT_EQ(record.Kind, c.kind);
  EXPECT_EQ(std::string(record.Address), c.address);
  EXPECT_EQ(record.Count, c.count);
  EXPECT_EQ(record.EbayTime, c.ebayTime);
  EXPECT_EQ(record.LocalTime, c.localTime);
  // A record read from a command line never carries a group or the received mark; both belong to
  // records taken from another instance.
  EXPECT_EQ(record.Group, 0);
  EXPECT_EQ(record.Received, 0);
  EXPECT_FALSE(path.empty());
  // The folder is the program's path cut before its last backslash.
  EXPECT_EQ(folder, path.substr(0, path.rfind('\\')));
}

// Test names allow only letters, digits and underscores, so every other character becomes '_'. For
// example, "nested tags: first…" becomes "nested_tags__first…". Names must stay distinct after
// this change.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(ClockSetParameters, BuildsTheExactLine) {
  EXPECT_EQ(FormatClockSetParameters(1700000000, -3600),
            "<SYNHRO_TIME><EBAY_TIME>1700000000</EBAY_TIME><LOCAL_TIME>-3600</LOCAL_TIME></SYNHRO_TIME>");
  // The line reads back as the same record.
  InstanceMessage record;
  // The minimize pointer is null here: only the record is wanted from the clock block.
  ReadCommandLineTags(FormatClockSetParameters(42, 7).c_str(), nullptr, &record);
  EXPECT_EQ(record.Kind, 3);
  EXPECT_EQ(record.EbayTime, 42);
  EXPECT_EQ(record.LocalTime, 7);
}
