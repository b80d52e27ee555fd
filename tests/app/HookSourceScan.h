// Finds the program's links in its sources, for the census test: every
// function-valued member (a function pointer, std::function, an atomic
// function pointer or a value of a function alias type) of a record that has
// a process-wide instance (a static or namespace-scope object, or a member of
// one), and every function-valued variable kept outside a record (at
// namespace scope or static). Constant tables are not links. Reads the
// files as text with a few line rules that the tree's clang-format layout
// keeps true; it does not compile anything.
#pragma once
#include <string>
#include <vector>

struct FoundHookLink {
  std::string File;  // relative to the root, with forward slashes
  int Line = 0;
  std::string Record;  // the record's own name (last component); empty for a variable
  std::string Member;  // the member's or the variable's name
};

struct HookSourceScan {
  std::vector<FoundHookLink> RecordMembers;
  std::vector<FoundHookLink> LooseVariables;
  int FilesRead = 0;
};

// root: the source tree (a Windows path); folders: those to read.
HookSourceScan ScanHookLinks(const std::string& root, const std::vector<std::string>& folders);
