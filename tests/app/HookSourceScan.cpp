/*
 * Lists every .h and .cpp file under the given folders, reads them all as text, and finds the
 * function-valued links they declare. A first pass over all files collects the names of `using`
 * aliases for function-pointer or std::function types; it must finish before any file is scanned,
 * because an alias can be used in a file other than the one that declares it. Scanner::Read then
 * walks each file line by line, tracking brace scopes. For each record it notes the
 * function-valued members and the types of its data members, and it also notes the types of static
 * and namespace-scope objects and any loose function-valued variables. Result runs after every
 * file is read and keeps only the records reached from those object types.
 */
#include "tests/app/HookSourceScan.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "framework/Win.h"

namespace {

// Recurses into subfolders, keeping the Windows path (backslashes) and the relative path (forward
// slashes) in step. A folder that cannot be opened adds nothing.
void ListSources(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListSources(folder + "\\" + name, relative + "/" + name, out);
    } else if ((name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) ||
               (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0)) {
      out.push_back(relative + "/" + name);
    }
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
}

// Strips spaces, tabs and carriage returns; a line of only those gives an empty string.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool StartsWith(const std::string& text, const char* head) {
  return text.rfind(head, 0) == 0;
}

bool EndsWith(const std::string& text, char c) {
  return !text.empty() && text.back() == c;
}

// The last component of a type name, without template arguments.
std::string BaseName(std::string type) {
  // "a::b::C<int>" is cut at '<' to "a::b::C", then after the last "::" to "C".
  const size_t angle = type.find('<');
  if (angle != std::string::npos) type.resize(angle);
  const size_t colon = type.rfind("::");
  return colon == std::string::npos ? type : type.substr(colon + 2);
}

// The one type argument of a template name ("std::unique_ptr<X>" gives X).
std::string InnerName(const std::string& type) {
  // Matches only a single name between angle brackets. "std::vector<std::unique_ptr<X>>" finds
  // "<X>" and gives X, while "std::map<A, B>" gives empty.
  static const std::regex inner(R"(<\s*([\w:]+)\s*>)");
  std::smatch m;
  return std::regex_search(type, m, inner) ? BaseName(m[1].str()) : std::string();
}

// Used to tell whether parentheses are balanced across a statement.
long Count(const std::string& text, char c) {
  long n = 0;
  for (char x : text) n += x == c;
  return n;
}

class Scanner {
public:
  explicit Scanner(std::set<std::string> aliases) : m_aliases(std::move(aliases)) {}

  // The name a declaration gives a function-valued value, or empty.
  std::string FunctionValued(const std::string& declaration) const {
    // Matches "(*Name)(". takesPointer rejects a function declaration whose parameter is a
    // pointer: "void (*Hook)(int);" is kept, but "void Set(void (*cb)(int));" matches "void Set("
    // and is dropped.
    static const std::regex pointer(R"(\(\s*\*\s*(\w+)\s*\)\s*\()");
    static const std::regex takesPointer(R"(^[\w:<>\s\*&]+\s+\w+\s*\()");
    static const std::regex function(
        R"(^(?:static\s+|mutable\s+|inline\s+)*std::function<.*>\s+(\w+)\s*(=.*|\{.*\})?;$)");
    static const std::regex atomic(
        R"(^(?:static\s+|mutable\s+|inline\s+)*std::atomic<\s*([\w:]+)\s*>\s+(\w+)\s*(=.*|\{.*\})?;$)");
    static const std::regex aliased(
        R"(^(?:static\s+|mutable\s+|inline\s+)*([\w:]+)\s+(\w+)\s*(=.*|\{.*\})?;$)");
    const std::string& d = declaration;
    if (!EndsWith(d, ';') || StartsWith(d, "using") || StartsWith(d, "typedef") || StartsWith(d, "return") ||
        StartsWith(d, "friend"))
      return "";
    std::smatch m;
    if (std::regex_search(d, m, pointer) && !std::regex_search(d, takesPointer)) return m[1].str();
    if (std::regex_match(d, m, function)) return m[1].str();
    // An atomic counts only when its argument's last component is a collected alias.
    if (std::regex_match(d, m, atomic) && m_aliases.count(BaseName(m[1].str()))) return m[2].str();
    // A plain declaration counts only when its type's last component is a collected alias.
    if (std::regex_match(d, m, aliased) && m_aliases.count(BaseName(m[1].str()))) return m[2].str();
    return "";
  }

  void Read(const std::string& file, const std::string& text) {
    struct Scope {
      bool isClass;
      bool isNamespace;
      std::string name;
    };
    std::vector<Scope> stack;
    bool pending = false;
    Scope pendingScope{false, false, ""};
    std::string joined;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    // A struct or class line with no ';' after the name is a head; a forward declaration is not.
    static const std::regex classHead(R"(^\s*(?:template\s*<.*>\s*)?(?:struct|class)\s+(\w+)\b[^;]*$)");
    static const std::regex memberData(R"(^(?:mutable\s+)?([\w:]+(?:<[^;]*>)?)\s+(\w+)\s*(=.*|\{.*\})?;$)");
    static const std::regex staticObject(R"(^static\s+([\w:]+(?:<[^;{]*>)?)\s+(\w+)\s*(;|=|\{|\())");
    static const std::regex scopeObject(R"(^([\w:]+(?:<[^;{]*>)?)\s+(\w+)\s*(;|=.*;|\{.*\};)$)");
    while (std::getline(lines, raw)) {
      ++number;
      // Everything from the first "//" is dropped before matching.
      std::string code = raw.substr(0, raw.find("//"));
      std::string statement = Trim(code);
      std::smatch m;
      if (std::regex_match(code, m, classHead)) {
        pending = true;
        pendingScope = {true, false, m[1].str()};
      } else if (StartsWith(statement, "namespace")) {
        pending = true;
        pendingScope = {false, true, ""};
      }
      // The file level (empty stack) counts as namespace scope; inside any non-namespace brace,
      // atNamespace is false.
      const bool inClass = !stack.empty() && stack.back().isClass;
      bool atNamespace = true;
      for (const Scope& s : stack) atNamespace = atNamespace && s.isNamespace;
      // A declaration over several lines is read as one.
      if ((inClass || atNamespace) && joined.empty() && !statement.empty() &&
          Count(statement, '(') != Count(statement, ')') && !EndsWith(statement, '{')) {
        joined = statement;
        continue;
      }
      if (!joined.empty()) {
        joined += " " + statement;
        if (Count(joined, '(') != Count(joined, ')') ||
            !(EndsWith(joined, ';') || EndsWith(joined, '{') || EndsWith(joined, '}')))
          continue;
        statement = joined;
        joined.clear();
      }
      // For a joined statement, the recorded line is the one that completes it.
      if (inClass && EndsWith(statement, ';')) {
        const std::string member = FunctionValued(statement);
        if (!member.empty())
          m_records[stack.back().name].push_back({file, number, stack.back().name, member});
        // Every data member's type is kept, not only links, so Result can reach records held
        // inside an instance.
        if (std::regex_match(statement, m, memberData))
          m_memberTypes[stack.back().name].push_back(BaseName(m[1].str()));
      }
      const bool constant = StartsWith(statement, "const") || StartsWith(statement, "static const") ||
                            StartsWith(statement, "static constexpr");
      // Statements starting const, static const or static constexpr are constant tables and never
      // count as objects or links.
      if (!constant && (EndsWith(statement, ';') || EndsWith(statement, '{'))) {
        // Outside a class this also catches function-local statics.
        if (!inClass && std::regex_search(statement, m, staticObject)) {
          m_instances.push_back(m[1].str());
        } else if (atNamespace && std::regex_match(statement, m, scopeObject) &&
                   !StartsWith(statement, "using") && !StartsWith(statement, "typedef") &&
                   !StartsWith(statement, "return") && !StartsWith(statement, "extern")) {
          m_instances.push_back(m[1].str());
        }
        // Namespace-scope and static variables are reported on their own, with an empty record
        // name.
        if (atNamespace || (!inClass && StartsWith(statement, "static"))) {
          const std::string variable = FunctionValued(statement);
          if (!variable.empty()) m_loose.push_back({file, number, "", variable});
        }
      }
      // The first '{' after a head opens that head's scope; any other brace opens a plain scope.
      for (char c : code) {
        if (c == '{') {
          stack.push_back(pending ? pendingScope : Scope{false, false, ""});
          pending = false;
        } else if (c == '}' && !stack.empty()) {
          stack.pop_back();
        }
      }
      // A head followed by a statement ending in ';' before any '{' was only a declaration, so a
      // later brace is not taken for it.
      if (pending && pendingScope.isClass && EndsWith(statement, ';') && code.find('{') == std::string::npos)
        pending = false;
    }
  }

  HookSourceScan Result() const {
    HookSourceScan scan;
    std::set<std::string> wide;
    for (const std::string& type : m_instances) {
      // "static std::unique_ptr<Services> g;" gives the candidates unique_ptr and Services. A
      // record held as a member of Services is reached, but records nested deeper are not.
      for (const std::string& candidate : {BaseName(type), InnerName(type)}) {
        if (candidate.empty()) continue;
        if (m_records.count(candidate)) wide.insert(candidate);
        auto members = m_memberTypes.find(candidate);
        if (members == m_memberTypes.end()) continue;
        for (const std::string& memberType : members->second)
          if (m_records.count(memberType)) wide.insert(memberType);
      }
    }
    // Every name in `wide` came from m_records, so at() finds it.
    for (const std::string& record : wide)
      for (const FoundHookLink& link : m_records.at(record)) scan.RecordMembers.push_back(link);
    // Loose variables are returned unfiltered.
    scan.LooseVariables = m_loose;
    return scan;
  }

private:
  std::set<std::string> m_aliases;
  // Links per record, keyed by the record's last name component.
  std::map<std::string, std::vector<FoundHookLink>> m_records;
  std::map<std::string, std::vector<std::string>> m_memberTypes;
  // Types of static and namespace-scope objects, as written.
  std::vector<std::string> m_instances;
  std::vector<FoundHookLink> m_loose;
};

std::string ReadText(const std::string& path) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

HookSourceScan ScanHookLinks(const std::string& root, const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::string windowsFolder = folder;
    for (char& c : windowsFolder)
      if (c == '/') c = '\\';
    ListSources(root + "\\" + windowsFolder, folder, files);
  }
  // Keyed by relative path, so files are read in sorted order.
  std::map<std::string, std::string> texts;
  for (const std::string& file : files) {
    std::string path = root + "\\" + file;
    for (char& c : path)
      if (c == '/') c = '\\';
    texts[file] = ReadText(path);
  }
  // The names of function types (function pointer and std::function aliases).
  std::set<std::string> aliases;
  // The whole alias must sit on one line to be found.
  static const std::regex alias(R"(^\s*using\s+(\w+)\s*=\s*(.*)$)");
  static const std::regex pointerType(R"(\(\s*\*\s*\)\s*\()");
  for (const auto& [file, text] : texts) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (std::regex_match(line, m, alias) && (std::regex_search(m[2].str(), pointerType) ||
                                               m[2].str().find("std::function<") != std::string::npos))
        aliases.insert(m[1].str());
    }
  }
  Scanner scanner(aliases);
  for (const auto& [file, text] : texts) scanner.Read(file, text);
  HookSourceScan scan = scanner.Result();
  // Counts every file listed, including any that read as empty.
  scan.FilesRead = static_cast<int>(texts.size());
  return scan;
}
