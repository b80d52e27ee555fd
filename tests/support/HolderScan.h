// A reading of the sources for raw auction and account pointers kept beyond
// one call (the record-holder check): a class member or a variable that
// outlives its call (namespace scope, static), a posted message's data, a
// thread's or timer's argument, and a lambda that captures one and is
// stored or handed to another thread for later; a pointer stored in a
// control's item data (the data messages, an item record's lParam, the
// SetItemData wrappers); and, since auctions are also kept in untyped lists,
// a class member that is a list which does not own its objects. It reads the text, not the
// compiled program: names are matched within the file, comments and string
// literals are left out.
#pragma once
#include <string>
#include <vector>

struct HolderFinding {
  std::string file;  // relative to the scanned root, with forward slashes
  int line = 0;      // 1-based
  std::string kind;  // "member", "variable", "list", "posted", "thread", "lambda", "itemdata"
  std::string name;  // the member, variable or captured name
  std::string text;  // the statement, shortened
};

// The findings in one source text (file names the text in the findings).
std::vector<HolderFinding> ScanForHolders(const std::string& file, const std::string& text);
// The findings in every .h and .cpp under root/folder (recursively) for
// each folder.
std::vector<HolderFinding> ScanTreeForHolders(const std::string& root,
                                              const std::vector<std::string>& folders);
// The text with its comments, string and character literals and
// preprocessor lines blanked (lines kept): what the scan reads.
std::string CodeOnly(const std::string& text);
// "file:line: kind name: text".
std::string DescribeFinding(const HolderFinding& finding);
