#include "tests/support/FuzzSupport.h"

#include "tests/support/TestPaths.h"

std::string FuzzInputPath(const std::string& fileName) {
  return WinPathOf(std::string(TW_TEST_DATA_DIR) + "/fuzz/" + fileName);
}

std::string LoadFuzzInput(const std::string& fileName) {
  return ReadWholeFile(FuzzInputPath(fileName));
}

CFuzzMutator::CFuzzMutator(uint32_t seed, std::vector<std::string> fragments)
    : m_random(seed), m_fragments(std::move(fragments)) {
  if (m_fragments.empty()) m_fragments.push_back("<");
}

size_t CFuzzMutator::Below(size_t bound) {
  return bound == 0 ? 0 : static_cast<size_t>(m_random() % bound);
}

std::string CFuzzMutator::Mutate(const std::string& seed) {
  std::string out = seed;
  const size_t edits = 1 + Below(8);
  for (size_t e = 0; e < edits; ++e) EditOnce(out);
  return out;
}

void CFuzzMutator::EditOnce(std::string& text) {
  static const char* const kOdd[] = {
      "99999999999999999999999999",  // a number beyond every integer type
      "-2147483649",
      "1e308",
      "\xC3",              // a cut UTF-8 sequence
      "\xF8\x88\x80\x80",  // no UTF-8 at all
      "\xED\xA0\x80",      // a lone high surrogate in UTF-8
      "\xED\xBF\xBF",      // a lone low surrogate
      "\x00\xD8",          // the same in UTF-16
      "\xEF\xBB\xBF",      // a UTF-8 mark inside the text
  };
  const size_t at = Below(text.size() + 1);
  switch (Below(12)) {
    case 0:
      if (at < text.size()) text[at] = static_cast<char>(Below(256));
      break;
    case 1: text.erase(at, Below(64)); break;
    case 2: text.insert(at, m_fragments[Below(m_fragments.size())]); break;
    case 3: text.resize(at); break;
    case 4:
      if (!text.empty()) text.insert(at, text.substr(Below(text.size()), Below(128)));
      break;
    case 5: {
      const char* odd = kOdd[Below(sizeof kOdd / sizeof kOdd[0])];
      text.insert(at, odd[0] == '\0' ? std::string(odd, 2) : std::string(odd));
      break;
    }
    case 6: text.insert(at, std::string(1 + Below(3), '\0')); break;
    case 7: text.insert(at, std::string(1000 + Below(20000), static_cast<char>('a' + Below(26)))); break;
    case 8: {
      // One marker many times over: nesting, or a long element.
      const std::string& fragment = m_fragments[Below(m_fragments.size())];
      std::string run;
      for (size_t n = 1 + Below(400); n > 0; --n) run += fragment;
      text.insert(at, run);
      break;
    }
    case 9: {
      // Every line end of the text made CR only, LF CR or mixed.
      static const char* const kEnds[] = {"\r", "\n\r", "\n", "\r\r\n"};
      const std::string end = kEnds[Below(4)];
      std::string out;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
          out += end;
          ++i;
        } else if (text[i] == '\n') {
          out += end;
        } else {
          out += text[i];
        }
      }
      text.swap(out);
      break;
    }
    case 10:
      if (at < text.size())
        text.erase(at, text.find('\n', at) == std::string::npos ? 1 : text.find('\n', at) - at + 1);
      break;
    default: text.insert(at, std::string(1 + Below(3), static_cast<char>(Below(32)))); break;
  }
}
