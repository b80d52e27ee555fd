/*
 * Finds raw CAuctionItem and CEbayAccount pointers that a source file keeps beyond one call, by
 * reading its text with regular expressions. Clean first blanks comments, literals and directives
 * while keeping every character position, so Lines can map any offset in the cleaned text back to
 * its line. PointerNames then gathers every name the file declares as a record pointer, file-wide
 * and without regard to scope, and the call, lambda and item-data scans report only those names;
 * the declaration scan reads types directly. All four scans append to one vector, which
 * ScanForHolders sorts by line and name.
 */
#include "tests/support/HolderScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The record types whose raw pointers are looked for.
const char kTypes[] = "(?:CAuctionItem|CEbayAccount)";

// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Comments, string and character literals and preprocessor lines blanked;
// newlines kept, so that positions keep their lines.
std::string Clean(const std::string& text) {
  // The copy has the input's length and only characters other than newlines are overwritten with
  // spaces, so an offset into the result points at the same line and column as in the input.
  std::string out = text;
  const size_t n = text.size();
  size_t i = 0;
  // A '#' counts as a directive only while nothing but spaces, tabs or carriage returns come
  // before it on its line.
  bool lineStart = true;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    const char c = text[i];
    if (lineStart && c == '#') {
      // A directive, with its continuation lines.
      size_t end = i;
      while (end < n && !(text[end] == '\n' && text[end - 1] != '\\')) ++end;
      // The scan stops at the first newline not preceded by a backslash, so a directive continued
      // with a trailing backslash is blanked over all its lines; i is left on that newline, which
      // then sets lineStart again.
      blank(i, end);
      i = end;
      continue;
    }
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r') lineStart = false;
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      blank(i, end);
      i = end;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      // An unterminated block comment is blanked to the end of the text.
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? n : end + 2;
      blank(i, end);
      i = end;
    } else if (c == '"' || c == '\'') {
      // An escape skips two characters so an escaped quote does not end the literal; only the
      // contents are blanked and the quotes stay, so a call still shows an argument where the
      // literal was.
      size_t end = i + 1;
      while (end < n && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
      blank(i + 1, end);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// Line index: m_starts holds, in ascending order, the offset of the first character of every line
// after the first.
class Lines {
public:
  explicit Lines(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') m_starts.push_back(i + 1);
  }
  int At(size_t pos) const {
    return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), pos) - m_starts.begin()) + 1;
  }

private:
  std::vector<size_t> m_starts;
};

// Runs of whitespace become one space and leading or trailing whitespace is dropped, because a
// space is written only before a following character and never at the start.
std::string Squash(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  // Capped at 160 characters: 157 kept plus "...".
  if (out.size() > 160) out = out.substr(0, 157) + "...";
  return out;
}

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

// The index of the bracket that closes the one at open (same kind), or npos.
size_t Matching(const std::string& text, size_t open) {
  // Any opening character other than '(' or '[' is paired with '}', so open must index '(', '[' or
  // '{'. Only brackets of that one kind are counted: "(a(b))" from 0 reaches depths 1, 2, 1, 0 and
  // returns 5.
  const char o = text[open];
  const char c = o == '(' ? ')' : o == '[' ? ']' : '}';
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == o) ++depth;
    if (text[i] == c && --depth == 0) return i;
  }
  return std::string::npos;
}

// The arguments of the call whose '(' is at open, split at top-level commas.
std::vector<std::string> Arguments(const std::string& text, size_t open) {
  // No arguments when the '(' is unmatched; otherwise at least one, since the text after the last
  // comma is pushed even when empty, so "f()" gives one empty string.
  std::vector<std::string> args;
  const size_t close = Matching(text, open);
  if (close == std::string::npos) return args;
  int depth = 0;
  std::string current;
  for (size_t i = open + 1; i < close; ++i) {
    const char c = text[i];
    // Angle brackets count as nesting, so a template argument list such as "Make<A, B>" inside a
    // call stays one argument.
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ')' || c == ']' || c == '}' || c == '>') --depth;
    if (c == '-' && i + 1 < close && text[i + 1] == '>') {  // "->" is no bracket
      current += "->";
      ++depth;
      ++i;
      continue;
    }
    if (c == ',' && depth == 0) {
      args.push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  args.push_back(Trim(current));
  return args;
}

// The names the file declares as record pointers (or containers of them).
std::set<std::string> PointerNames(const std::string& text) {
  // Each pattern captures the declared name in group 1: a direct declaration such as "const
  // CAuctionItem * const p" or "CEbayAccount** pp" (parameters included), an auto variable whose
  // initializer before ';' or '{' names a record type, as in "auto* p =
  // static_cast<CAuctionItem*>(x)", and a container of record pointers, as in
  // "std::vector<CAuctionItem*>& items".
  std::set<std::string> names;
  const std::string patterns[] = {
      std::string("\\b") + kTypes + "\\s*(?:const\\s*)?\\*+\\s*(?:const\\s+)?([A-Za-z_]\\w*)",
      std::string("\\bauto\\s*\\*?\\s*&?\\s*([A-Za-z_]\\w*)\\s*=[^;{]*?\\b") + kTypes + "\\b",
      std::string("<\\s*(?:const\\s+)?") + kTypes + "\\s*\\*\\s*>\\s*&?\\s*([A-Za-z_]\\w*)",
  };
  for (const std::string& pattern : patterns) {
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
      names.insert((*it)[1].str());
  }
  return names;
}

// Whether an argument is a record pointer of names (or a field of one),
// casts aside.
bool IsPointerArgument(std::string arg, const std::set<std::string>& names, std::string* name) {
  // Casts are peeled repeatedly, so "reinterpret_cast<LPARAM>((void*)item)" becomes "(void*)item"
  // and then "item".
  static const std::regex cast("^(?:reinterpret_cast|static_cast|const_cast)\\s*<[^>]*>\\s*\\((.*)\\)$");
  static const std::regex cStyle("^\\(\\s*(?:const\\s+)?[A-Za-z_][\\w:]*\\s*\\**\\s*\\)\\s*(.*)$");
  // What remains must be an optional '&', a name and a chain of '.' or '->' field accesses; a call
  // such as "item->Get()" or arithmetic fails. Only the leading name is checked against names and
  // written to *name, which is left untouched when the result is false.
  static const std::regex access("^&?\\s*([A-Za-z_]\\w*)(?:\\s*(?:->|\\.)\\s*[A-Za-z_]\\w*)*$");
  for (;;) {
    arg = Trim(arg);
    std::smatch m;
    if (std::regex_match(arg, m, cast) || std::regex_match(arg, m, cStyle)) {
      arg = m[1].str();
      continue;
    }
    break;
  }
  std::smatch m;
  if (!std::regex_match(arg, m, access) || names.count(m[1].str()) == 0) return false;
  *name = m[1].str();
  return true;
}

// A class member that is a list which does not own its objects: what a
// window keeps auctions in without naming their type. Its name, or empty.
std::string DeclaredBorrowingList(std::string stmt) {
  // The whole statement must match: an optional mutable, then CObjectList and a name with no
  // initializer, an empty brace, "{false}" or "(false)"; "CObjectList m_list{true}" gives empty.
  static const std::regex list(
      "^\\s*(?:mutable\\s+)?CObjectList\\s+([A-Za-z_]\\w*)\\s*(?:\\{\\s*(false)?\\s*\\}|\\(\\s*false\\s*\\))?"
      "\\s*$");
  // Access labels and GUARDED_BY annotations are removed first, so "private: CObjectList m_items
  // GUARDED_BY(m_lock) {false}" yields "m_items".
  static const std::regex access("\\b(?:public|private|protected)\\s*:(?!:)");
  stmt = std::regex_replace(stmt, access, " ");
  // The lock a member is guarded by says nothing of what it holds.
  static const std::regex guarded("\\b(?:PT_)?GUARDED_BY\\s*\\([^)]*\\)");
  stmt = std::regex_replace(stmt, guarded, " ");
  std::smatch m;
  if (!std::regex_match(stmt, m, list)) return "";
  return m[1].str();
}

// What a declaration statement at class, namespace or static scope names
// as its variable when its type is a record pointer; empty when it is none
// (a function, a function pointer or std::function taking a record, ...).
std::string DeclaredPointer(std::string stmt) {
  static const std::regex access("\\b(?:public|private|protected)\\s*:(?!:)");
  stmt = Trim(std::regex_replace(stmt, access, " "));
  static const std::regex skip("^(?:using|typedef|friend|return|template|operator)\\b");
  // Aliases, friend declarations, return statements, templates and operators are not treated as
  // variables.
  if (std::regex_search(stmt, skip)) return "";
  static const std::regex type(std::string("\\b") + kTypes + "\\s*(?:const\\s*)?\\*");
  std::smatch m;
  if (!std::regex_search(stmt, m, type)) return "";
  const size_t at = static_cast<size_t>(m.position(0));
  const size_t paren = stmt.find('(');
  const size_t assign = stmt.find('=');
  // A '(' rules the statement out unless both an '=' and the record type come before it:
  // "CAuctionItem* m_p = Find(id)" is kept, while "CAuctionItem* Get(int)" (no '=') and "void
  // (*cb)(CAuctionItem*)" (paren first) are not.
  if (paren != std::string::npos && (paren < at || assign == std::string::npos || assign > paren)) return "";
  // The name: the last identifier before the initializer.
  size_t end = std::min({assign, stmt.find('{'), stmt.find('['), stmt.size()});
  // A failed find returns npos, the largest size_t, so the min picks the first of '=', '{' or '['
  // that is present; "CAuctionItem* m_slots[4]" is cut at '[' and gives "m_slots".
  std::string head = Trim(stmt.substr(0, end));
  size_t e = head.size();
  while (e > 0 && !IsIdentChar(head[e - 1])) --e;
  size_t b = e;
  while (b > 0 && IsIdentChar(head[b - 1])) --b;
  return head.substr(b, e - b);
}

// Enum scope is kept apart so that enumerators are not checked as members or variables.
enum class Scope { kFile, kNamespace, kClass, kBlock, kEnum };

// Reads the statement text before a '{'. enum is tested first so "enum class E" counts as an enum;
// class, struct or union beside a '(' or '=' is a function head or initializer, such as "void
// f(struct S* s)", and opens a block.
Scope ScopeOpenedBy(const std::string& stmt) {
  static const std::regex enumHead("\\benum\\b");
  static const std::regex classHead("\\b(?:class|struct|union)\\b");
  static const std::regex namespaceHead("\\bnamespace\\b|\\bextern\\s*$");
  if (std::regex_search(stmt, enumHead)) return Scope::kEnum;
  if (std::regex_search(stmt, classHead) && stmt.find('(') == std::string::npos &&
      stmt.find('=') == std::string::npos)
    return Scope::kClass;
  if (std::regex_search(stmt, namespaceHead)) return Scope::kNamespace;
  return Scope::kBlock;
}

// Used in block scope, where only static or thread_local declarations outlive the call.
bool StartsStatic(const std::string& stmt) {
  static const std::regex re("^\\s*(?:static|thread_local)\\b");
  return std::regex_search(stmt, re);
}

// Members, namespace-scope and static variables.
void ScanDeclarations(const std::string& file, const std::string& clean, const Lines& lines,
                      std::vector<HolderFinding>& out) {
  // Walks the cleaned text once, collecting the characters of the current statement since the last
  // ';', '{' or '}'. scopes follows brace nesting and never pops the file scope, so an unbalanced
  // '}' cannot empty it.
  std::vector<Scope> scopes{Scope::kFile};
  std::string stmt;
  size_t stmtStart = std::string::npos;
  // braced is the whole brace block when the check runs at '{', so a list member initialized with
  // "{false}" can be matched.
  auto check = [&](bool atBrace, const std::string& braced) {
    const Scope top = scopes.back();
    const bool kept = top == Scope::kClass || top == Scope::kNamespace || top == Scope::kFile ||
                      (top == Scope::kBlock && StartsStatic(stmt));
    if (!kept || stmtStart == std::string::npos) return;
    // At a brace outside function bodies, statements that open a class, namespace or enum are
    // skipped; a function head or a brace initializer such as "CAuctionItem* m_p{nullptr}" is
    // still checked, and DeclaredPointer turns away the function heads.
    if (atBrace && top != Scope::kBlock && ScopeOpenedBy(stmt) != Scope::kBlock) return;
    std::string name = DeclaredPointer(stmt);
    std::string kind = top == Scope::kClass ? "member" : "variable";
    // Only class members are tried as borrowing lists.
    if (name.empty() && top == Scope::kClass) {
      name = DeclaredBorrowingList(stmt + braced);
      kind = "list";
    }
    if (name.empty()) return;
    HolderFinding f;
    f.file = file;
    // The line of the statement's first non-blank character.
    f.line = lines.At(stmtStart);
    f.kind = kind;
    f.name = name;
    f.text = Squash(stmt);
    out.push_back(f);
  };
  for (size_t i = 0; i < clean.size(); ++i) {
    const char c = clean[i];
    if (c == '{') {
      const size_t close = Matching(clean, i);
      check(true, close == std::string::npos ? "" : clean.substr(i, close - i + 1));
      // The scope is pushed after the check, so a statement is judged in the scope that contains
      // it; a brace initializer pushes a block that its '}' pops.
      scopes.push_back(ScopeOpenedBy(stmt));
      stmt.clear();
      stmtStart = std::string::npos;
    } else if (c == '}') {
      if (scopes.size() > 1) scopes.pop_back();
      stmt.clear();
      stmtStart = std::string::npos;
    } else if (c == ';') {
      check(false, "");
      stmt.clear();
      stmtStart = std::string::npos;
    } else {
      if (stmtStart == std::string::npos && !std::isspace(static_cast<unsigned char>(c))) stmtStart = i;
      stmt += c;
      // An access label ends nothing but starts the next declaration.
      static const std::regex label("^\\s*(?:public|private|protected)\\s*:$");
      // A ':' followed by another ':' belongs to a qualified name; only a statement that is just a
      // label is dropped, so the next member's statement and its line start after it.
      if (c == ':' && (i + 1 >= clean.size() || clean[i + 1] != ':') && std::regex_match(stmt, label)) {
        stmt.clear();
        stmtStart = std::string::npos;
      }
    }
  }
}

// Posted messages' data and the arguments of threads and timers.
void ScanCalls(const std::string& file, const std::string& clean, const Lines& lines,
               const std::set<std::string>& names, std::vector<HolderFinding>& out) {
  struct Call {
    const char* pattern;
    const char* kind;
  };
  // Each pattern ends at the call's opening bracket; the third matches constructing std::thread or
  // std::jthread, with or without a variable name, opened by '(' or '{'.
  static const Call calls[] = {
      {"\\b(?:PostMessageA|PostMessageW|PostMessage|PostThreadMessageA|PostThreadMessage|PostUiMessageTo|"
       "SendNotifyMessageA)\\s*\\(",
       "posted"},
      {"\\b(?:CreateThread|_beginthreadex|_beginthread|QueueUserWorkItem|CreateThreadpoolWork|"
       "TrySubmitThreadpoolCallback|CreateTimerQueueTimer|SetTimer|async)\\s*\\(",
       "thread"},
      {"\\bstd::(?:thread|jthread)\\s*(?:[A-Za-z_]\\w*\\s*)?[({]", "thread"},
  };
  for (const Call& call : calls) {
    const std::regex re(call.pattern);
    for (auto it = std::sregex_iterator(clean.begin(), clean.end(), re); it != std::sregex_iterator(); ++it) {
      // open is the last character of the match: '(' or, for the brace form, '{'.
      const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
      if (clean[open] != '(') continue;  // a brace-made thread takes a lambda (below)
      // Every argument that reduces to a record pointer gives its own finding, so "PostMessage(h,
      // WM_X, (WPARAM)acc, (LPARAM)item)" gives two when both names are record pointers.
      for (const std::string& arg : Arguments(clean, open)) {
        std::string name;
        if (!IsPointerArgument(arg, names, &name)) continue;
        HolderFinding f;
        f.file = file;
        // Reported at the call name, with the text running to its matching ')'.
        f.line = lines.At(static_cast<size_t>(it->position(0)));
        f.kind = call.kind;
        f.name = name;
        const size_t close = Matching(clean, open);
        f.text = Squash(clean.substr(
            static_cast<size_t>(it->position(0)),
            (close == std::string::npos ? clean.size() : close + 1) - static_cast<size_t>(it->position(0))));
        out.push_back(f);
      }
    }
  }
}

// Record pointers stored in a control's item data, which outlives the call
// (a combo's, list box's, list view's or tree view's entries): the data
// messages, an item record's lParam, and the SetItemData wrappers.
void ScanItemData(const std::string& file, const std::string& clean, const Lines& lines,
                  const std::set<std::string>& names, std::vector<HolderFinding>& out) {
  auto report = [&](size_t at, const std::string& name, const std::string& text) {
    HolderFinding f;
    f.file = file;
    f.line = lines.At(at);
    f.kind = "itemdata";
    f.name = name;
    f.text = Squash(text);
    out.push_back(f);
  };
  // A call that names a data message, or a SetItemData wrapper: any of its
  // arguments that is a record pointer.
  static const std::regex call(
      "\\b(?:SendMessageA|SendMessageW|SendMessage|SendDlgItemMessageA|"
      "SendDlgItemMessageW|SendDlgItemMessage|SetItemDataPtr|SetItemData)\\s*\\(");
  static const std::regex dataMessage("\\b(?:CB_SETITEMDATA|LB_SETITEMDATA)\\b");
  // The pattern ends in '(', so open always indexes it.
  for (auto it = std::sregex_iterator(clean.begin(), clean.end(), call); it != std::sregex_iterator(); ++it) {
    const size_t open = static_cast<size_t>(it->position(0) + it->length(0) - 1);
    const std::vector<std::string> args = Arguments(clean, open);
    // The search for "SetItemData" also matches SetItemDataPtr.
    const bool wrapper = it->str().find("SetItemData") != std::string::npos;
    bool namesMessage = false;
    for (const std::string& arg : args)
      if (std::regex_search(arg, dataMessage)) namesMessage = true;
    // A send naming neither data message is ignored; "SendMessage(h, CB_SETITEMDATA, i,
    // (LPARAM)item)" reports "item" at the start of SendMessage.
    if (!wrapper && !namesMessage) continue;
    const size_t close = Matching(clean, open);
    const size_t from = static_cast<size_t>(it->position(0));
    const std::string text =
        clean.substr(from, (close == std::string::npos ? clean.size() : close + 1) - from);
    for (const std::string& arg : args) {
      std::string name;
      if (IsPointerArgument(arg, names, &name)) report(from, name, text);
    }
  }
  // An item record's lParam (LVITEM, TVITEM, COMBOBOXEXITEM, ...).
  static const std::regex lparam("(?:\\.|->)\\s*lParam\\s*=(?!=)\\s*([^;]*);");
  // The lookahead leaves out the comparison "lParam == x"; the whole right side up to ';' is
  // tested, so "lvi.lParam = (LPARAM)item;" reports "item" at the '.'.
  for (auto it = std::sregex_iterator(clean.begin(), clean.end(), lparam); it != std::sregex_iterator();
       ++it) {
    std::string name;
    if (IsPointerArgument((*it)[1].str(), names, &name))
      report(static_cast<size_t>(it->position(0)), name, it->str());
  }
}

// Lambdas that capture a record pointer and are kept for later: assigned to
// a member or field, or handed to a thread or a background task.
void ScanLambdas(const std::string& file, const std::string& clean, const Lines& lines,
                 const std::set<std::string>& names, std::vector<HolderFinding>& out) {
  // Matches when the text from the statement start to the call's '(' ends in a thread
  // construction, async, Start, CreateThread, _beginthreadex or QueueUserWorkItem.
  static const std::regex deferredCall(
      "\\b(?:(?:thread|jthread)(?:\\s+[A-Za-z_]\\w*)?|async|Start|CreateThread|_beginthreadex|"
      "QueueUserWorkItem)"
      "\\s*$");
  // Matches when the text before the lambda ends in an assignment to an m_ name or to a field
  // reached by '.' or '->'.
  static const std::regex storedAssign("(?:\\bm_\\w+|[\\w\\]\\)]\\s*(?:\\.|->)\\s*[A-Za-z_]\\w*)\\s*=\\s*$");
  static const std::regex ident("[A-Za-z_]\\w*");
  for (size_t at = clean.find('['); at != std::string::npos; at = clean.find('[', at + 1)) {
    // A lambda's introducer follows an operator, an opening bracket or a
    // comma, never a name (that is a subscript).
    size_t p = at;
    while (p > 0 && std::isspace(static_cast<unsigned char>(clean[p - 1]))) --p;
    // The character before must be one of "(,={;:?" or the word "return" must precede, so a
    // subscript such as "items[i]" is skipped.
    if (p > 0 && std::string("(,={;:?").find(clean[p - 1]) == std::string::npos) {
      if (p < 6 || clean.compare(p - 6, 6, "return") != 0) continue;
    }
    const size_t close = Matching(clean, at);
    if (close == std::string::npos) continue;
    size_t q = close + 1;
    while (q < clean.size() && std::isspace(static_cast<unsigned char>(clean[q]))) ++q;
    size_t paramsOpen = std::string::npos;
    if (q < clean.size() && clean[q] == '(') {
      paramsOpen = q;
      q = Matching(clean, q);
      if (q == std::string::npos) continue;
      ++q;
    }
    const size_t body = clean.find('{', q);
    if (body == std::string::npos) continue;
    // Only specifiers may stand between the parameters and the body.
    const std::string between = clean.substr(q, body - q);
    // A trailing return type such as "-> int" is allowed; otherwise a ';', '(', ')' or '=' before
    // the next '{' means the bracket was no lambda introducer.
    if (between.find_first_of(";()=") != std::string::npos && between.find("->") == std::string::npos)
      continue;
    const size_t bodyEnd = Matching(clean, body);
    if (bodyEnd == std::string::npos) continue;

    // Is it kept? The statement so far, and the call it is an argument of.
    size_t s = at;
    int depth = 0;
    size_t innerOpen = std::string::npos;
    // Walks back to the statement start, a ';', '{' or '}' outside brackets; innerOpen becomes the
    // nearest unclosed '(', the call the lambda is an argument of. For "m_worker =
    // std::thread([this, item] { ... });" that is the '(' after thread, and the text before it
    // ends in "thread".
    while (s > 0) {
      const char c = clean[s - 1];
      if (c == ')' || c == ']') ++depth;
      if (c == '(' || c == '[') {
        if (depth == 0 && innerOpen == std::string::npos && c == '(') innerOpen = s - 1;
        if (depth > 0) --depth;
      }
      if (depth == 0 && (c == ';' || c == '{' || c == '}')) break;
      --s;
    }
    bool kept = false;
    if (innerOpen != std::string::npos) {
      const std::string before = clean.substr(s, innerOpen - s);
      kept = std::regex_search(before, deferredCall);
    }
    const std::string lead = clean.substr(s, at - s);
    if (!kept && std::regex_search(lead, storedAssign)) kept = true;
    if (!kept) continue;

    // What it captures.
    const std::string captures = clean.substr(at + 1, close - at - 1);
    std::set<std::string> captured;
    bool byDefault = false;
    // Arguments splits the capture list at top-level commas. A lone '&' or '=' marks a default
    // capture; every other item adds all its identifiers, so "&item" adds "item" and "p = item"
    // adds both "p" and "item".
    for (std::string item : Arguments(clean, at)) {
      item = Trim(item);
      if (item == "&" || item == "=") {
        byDefault = true;
        continue;
      }
      for (auto it = std::sregex_iterator(item.begin(), item.end(), ident); it != std::sregex_iterator();
           ++it)
        captured.insert(it->str());
    }
    (void)captures;
    const std::string own =
        (paramsOpen != std::string::npos ? clean.substr(paramsOpen, q - paramsOpen) : "") +
        clean.substr(body, bodyEnd - body);
    // With a default capture any identifier in the body may be captured, so all are taken, less
    // the record pointers the lambda's own parameters and body declare: in "[&](CAuctionItem* it)
    // { Use(it, item); }" "it" is dropped and "item" stays.
    if (byDefault) {
      const std::string text = clean.substr(body, bodyEnd - body);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), ident); it != std::sregex_iterator();
           ++it)
        captured.insert(it->str());
      // Its own parameters and locals are not captured.
      for (const std::string& local : PointerNames(own)) captured.erase(local);
    }
    // Only names declared as record pointers somewhere in the file are reported, one finding for
    // each.
    for (const std::string& name : captured) {
      if (names.count(name) == 0) continue;
      HolderFinding f;
      f.file = file;
      f.line = lines.At(at);
      f.kind = "lambda";
      f.name = name;
      // body comes before bodyEnd, so the text runs from the statement start through the body's
      // '{'.
      f.text = Squash(clean.substr(s, std::min(bodyEnd + 1, body + 1) - s));
      out.push_back(f);
    }
  }
}

}  // namespace

// names is computed once for the whole file and shared by the three scans that need it.
std::vector<HolderFinding> ScanForHolders(const std::string& file, const std::string& text) {
  std::vector<HolderFinding> out;
  const std::string clean = Clean(text);
  const Lines lines(clean);
  const std::set<std::string> names = PointerNames(clean);
  ScanDeclarations(file, clean, lines, out);
  ScanCalls(file, clean, lines, names, out);
  ScanLambdas(file, clean, lines, names, out);
  ScanItemData(file, clean, lines, names, out);
  // std::sort is not stable, so findings with the same line and name may come in either order.
  std::sort(out.begin(), out.end(), [](const HolderFinding& a, const HolderFinding& b) {
    return a.line != b.line ? a.line < b.line : a.name < b.name;
  });
  return out;
}

std::vector<HolderFinding> ScanTreeForHolders(const std::string& root,
                                              const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::vector<HolderFinding> out;
  std::vector<fs::path> files;
  for (const std::string& folder : folders) {
    const fs::path dir = fs::path(root) / folder;
    std::error_code error;
    // A folder that is not a directory under root is skipped.
    if (!fs::is_directory(dir, error)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
  }
  // Sorting the paths makes the order of the findings independent of the order the directories are
  // listed in.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    // Read in binary, byte for byte; Clean treats a '\r' like a space when looking for a
    // directive's '#'.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // generic_string gives forward slashes on every platform.
    std::string relative = fs::relative(path, root).generic_string();
    for (HolderFinding& f : ScanForHolders(relative, text.str())) out.push_back(std::move(f));
  }
  return out;
}

// Exactly the text the scans read.
std::string CodeOnly(const std::string& text) {
  return Clean(text);
}

std::string DescribeFinding(const HolderFinding& f) {
  return f.file + ":" + std::to_string(f.line) + ": " + f.kind + " " + f.name + ": " + f.text;
}
