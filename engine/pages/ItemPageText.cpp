/*
 * Bounded text searches that the item page readers are built on: the element around a marker, an
 * element closed by its own tag name, the text between two markers, a money text read into cents,
 * and markup with its tags dropped. A missing piece gives false, so a reader can try one page form
 * after another.
 */
#include "engine/pages/ItemPageText.h"

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "site/MoneyText.h"

namespace {
constexpr size_t kLongestFieldText = 4096;
}  // namespace

bool ElementFrom(const std::string& page, const char* marker, const char* endTag, std::string& out,
                 size_t from) {
  if (from > page.size()) return false;
  int end = 0;
  return ExtractElement(page, out, marker, endTag, &end, static_cast<int>(from), 1) == 0;
}

bool ElementFrom(CPageScan& scan, const char* marker, const char* endTag, std::string& out, size_t from) {
  if (from > scan.Page().size()) return false;
  int end = 0;
  return ExtractElement(scan, out, marker, endTag, &end, static_cast<int>(from), 1) == 0;
}

bool OwnElement(const std::string& page, const char* marker, std::string& out) {
  std::string tag;
  if (ExtractTagAround(page, tag, marker) != 0 || tag.size() < 2) return false;
  size_t nameEnd = tag.find_first_of(" \t\r\n/>", 1);
  // The name runs from after '<' to the first blank, '/' or '>': "<div class=x>" gives "div" and
  // the end tag "</div>", and "<br/>" gives "br".
  std::string name = tag.substr(1, nameEnd == std::string::npos ? std::string::npos : nameEnd - 1);
  if (name.empty()) return false;
  return ElementFrom(page, marker, ("</" + name + ">").c_str(), out);
}

bool TextBetween(const std::string& page, const std::string& start, const char* end, std::string& out,
                 size_t from) {
  if (from > page.size() || start.empty()) return false;
  size_t at = page.find(start, from);
  if (at == std::string::npos) return false;
  // With start "<b>" found at 100, begin is 103 and the end search is bounded at begin + 4097 =
  // 4200.
  size_t begin = at + start.size();
  // Only a field's longest length is searched for the end.
  size_t stop = FindBefore(page, end, begin, begin + kLongestFieldText + 1);
  if (stop == std::string::npos) return false;
  out = page.substr(begin, stop - begin);
  return true;
}

bool ReadMoneyText(const std::string& text, int* cents, int* currency) {
  int value = 0;
  CurrencyRow* row = ParseMoney(&value, text.c_str());
  // A zero amount counts as missing, and *cents and *currency then keep their values.
  if (value == 0) return false;
  *cents = value;
  *currency = row ? row->CurrencyId : 0;
  return true;
}

std::string TextWithoutTags(const std::string& markup) {
  std::string text;
  bool inTag = false;
  for (char c : markup) {
    if (c == '<')
      inTag = true;
    else if (c == '>')
      inTag = false;
    else if (!inTag)
      text += c;
  }
  return text;
}
