// The line format of the auction file: one auction as its 50 tab-separated
// fields (and the 57-field layout of first-generation files, still read),
// one bid group as its 6 fields, and the header and group marker lines. The
// same lines serve the export of auctions, the import of auction files and
// the request log. Text fields are escaped (FieldEscape.h); numbers are
// decimal, money in cents, times in seconds since 1970.
//
// Pure functions on the records they are given: the caller holds lock #1
// over the auction or the group list while a line is written or read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class CAuctionItem;
class CBidGroup;
class CObjectList;

inline constexpr char kAuctionFileHeader[] = "<!TarnwickHeader!>";
inline constexpr char kGroupMarker[] = "<!BeginTarnwickGroup!>";
// Every line ends in these bytes on disk; readers also take LF and CR LF.
inline constexpr char kAuctionLineEnd[] = "\r\r\n";

constexpr int kAuctionFieldCount = 50;
constexpr int kAuctionFieldCountV1 = 57;
constexpr int kGroupFieldCount = 6;

// Results of the line readers. Any result but kLineRead leaves the record
// (or the group list) exactly as it was.
enum AuctionLineResult : int {
  kLineRead = 0,
  kLineFieldCount = 1,  // not the layout's number of fields
  kLineBadNumber = 2,   // a number field holds no number
};

// Splits a line at tabs and line feeds, a run of separators counting as one,
// and stops at the first part that begins with a carriage return (so the
// line end and anything after it are not fields).
std::vector<std::string_view> SplitLineFields(std::string_view line);

// The auction's 50 fields, each followed by a tab, without the line end.
// The password field is written (escaped and enciphered) only with
// withCredentials; otherwise it is "*". WriteAuctionLine replaces line;
// AppendAuctionLine adds to out.
std::string& WriteAuctionLine(std::string& line, const CAuctionItem& auction, int withCredentials);
void AppendAuctionLine(std::string& out, const CAuctionItem& auction, int withCredentials);

// Reads a 50-field line into the auction (a fresh record). Loading raises no
// alerts: the pending alert is 0 afterwards.
int ParseAuctionLine(std::string_view line, CAuctionItem& auction);
// Reads a first-generation 57-field line (amounts as decimal texts).
int ParseAuctionLineV1(std::string_view line, CAuctionItem& auction);

// The group's line without the line end: id, win limit, escaped name,
// refresh seconds, colour and the alert settings text, each followed by a
// tab.
void AppendGroupLine(std::string& out, const CBidGroup& group);
// Reads a group line and appends the group (a new CBidGroup) to groups. A
// 5-field line is a group whose empty name older files wrote as nothing.
int ParseGroupLine(std::string_view line, CObjectList& groups);

// The group marker line with its counter ("%010.0f"), without the line end.
void AppendGroupMarker(std::string& out, int fileCounter);
// Whether the line is the marker; *fileCounter gets the ten digits after it
// (1 when they are not a number).
bool ReadGroupMarker(std::string_view line, int* fileCounter);
