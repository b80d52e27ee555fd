/*
 * Converts text between forms: hex and bytes, MD5 hex digests through OpenSSL's EVP interface,
 * percent-encoding and decoding, and page-text clean-up. DecodePageText runs a chain: ToWide
 * chooses UTF-8 or the ANSI code page, DecodeCharacterReferences replaces "&#...;" through
 * ReadCharacterReference and CodePointInCodePage, the registered sign is spelled out, ToAnsi
 * converts back, and WholeCharacterPrefix cuts to the limit. The helpers in the unnamed namespace
 * keep no state between calls.
 */
#include "settings/TextCodecs.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "framework/Win.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Characters that have a meaning of their own in an address or a form body.
const char kUrlSpecials[] = "\"<>%\\^[]`+$,@:;/!#?=&";

bool NeedsPercent(unsigned char c) {
  // Below 33 covers control characters and the blank; 123 and up covers "{", "|", "}", "~", DEL
  // and every byte with the high bit set.
  return c < 33 || c >= 123 || std::strchr(kUrlSpecials, c) != nullptr;
}

void ReplaceAll(std::string& text, const char* from, const char* to) {
  const size_t fromLen = std::strlen(from), toLen = std::strlen(to);
  // Searching resumes past the inserted text, so replaced text is not scanned again: "&amp;amp;"
  // becomes "&amp;", not "&".
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + toLen))
    text.replace(pos, fromLen, to);
}

// The text as UTF-16: from UTF-8 when it is valid UTF-8, else from the ANSI
// code page (some pages arrive in a single-byte charset already).
std::wstring ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  UINT cp = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  // With MB_ERR_INVALID_CHARS the size call fails on invalid UTF-8, and that failure starts the
  // retry with the ANSI code page.
  int n = ::MultiByteToWideChar(cp, flags, text.data(), (int)text.size(), nullptr, 0);
  if (n <= 0) {
    cp = CP_ACP;
    flags = 0;
    n = ::MultiByteToWideChar(cp, flags, text.data(), (int)text.size(), nullptr, 0);
    if (n <= 0) return std::wstring();
  }
  std::wstring wide((size_t)n, L'\0');
  ::MultiByteToWideChar(cp, flags, text.data(), (int)text.size(), wide.data(), n);
  return wide;
}

std::string ToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out((size_t)n, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), out.data(), n, nullptr, nullptr);
  return out;
}

// The code page's own character for a code point, as UTF-16; a blank when the
// code page cannot show it (a "?" would look like page text).
std::wstring CodePointInCodePage(unsigned long code) {
  std::wstring w;
  // Code points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D followed by 0xDE00.
  if (code >= 0x10000) {
    code -= 0x10000;
    w.push_back((wchar_t)(0xD800 + (code >> 10)));
    w.push_back((wchar_t)(0xDC00 + (code & 0x3FF)));
  } else {
    w.push_back((wchar_t)code);
  }
  char probe[8];
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS stops look-alike substitutions, so usedDefault is set for any character
  // the code page lacks.
  int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), (int)w.size(), probe, sizeof(probe),
                                nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return L" ";
  return w;
}

// Reads the content between "&#" and ";": decimal digits, or "x" and hex
// digits. Returns false when it is not such a number or not a valid code point.
bool ReadCharacterReference(const std::wstring& content, unsigned long& code) {
  size_t i = 0;
  int base = 10;
  if (!content.empty() && (content[0] == L'x' || content[0] == L'X')) {
    base = 16;
    i = 1;
  }
  if (i >= content.size()) return false;
  unsigned long value = 0;
  for (; i < content.size(); ++i) {
    wchar_t c = content[i];
    int digit = -1;
    if (c >= L'0' && c <= L'9')
      digit = c - L'0';
    else if (base == 16 && c < 128)
      digit = HexDigitValue((char)c);
    if (digit < 0) return false;
    value = value * base + (unsigned long)digit;
    // Checked after each digit, so a long run of digits stops before value can grow further.
    if (value > 0x10FFFF) return false;
  }
  // Zero and lone surrogate values are refused, and the caller then drops the reference.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return false;
  code = value;
  return true;
}

// Longest reference content looked at: "x10FFFF" or "1114111".
const size_t kMaxReferenceContent = 8;

void DecodeCharacterReferences(std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == L'&' && i + 1 < text.size() && text[i + 1] == L'#') {
      size_t end = text.find(L';', i + 2);
      // The content must be 1 to 8 characters long; otherwise the "&" is copied as ordinary text
      // and scanning goes on from the next character.
      if (end != std::wstring::npos && end > i + 2 && end - (i + 2) <= kMaxReferenceContent) {
        std::wstring content = text.substr(i + 2, end - (i + 2));
        // An "&" inside means the ";" belongs to a later reference, so this "&#" is kept as text.
        if (content.find(L'&') == std::wstring::npos) {
          unsigned long code = 0;
          // A reference that is not a number carries nothing worth showing.
          if (ReadCharacterReference(content, code)) out += CodePointInCodePage(code);
          i = end + 1;
          continue;
        }
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  text.swap(out);
}

// Length of the longest prefix of an ANSI text of at most maxBytes bytes that
// does not split a double-byte character.
size_t WholeCharacterPrefix(const std::string& text, size_t maxBytes) {
  size_t i = 0;
  while (i < text.size()) {
    // With maxBytes 2, "a" followed by a double-byte character gives 1, because the pair would end
    // at byte 3. A lead byte in last place counts as one byte.
    size_t step = ::IsDBCSLeadByte((BYTE)text[i]) && i + 1 < text.size() ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t HexDecode(unsigned char* out, size_t outSize, const char* hex, size_t hexLen) {
  // An odd hexLen still needs room for its last half byte: 5 characters need an outSize of at
  // least 3.
  if (!out || !hex || outSize <= hexLen / 2) return 0;
  std::memset(out, 0, outSize);
  size_t bytes = 0;
  for (size_t i = 0; i < hexLen; i += 2) {
    int high = HexDigitValue(hex[i]);
    // A missing low digit counts as 0, so "ABC" decodes to 0xAB, 0xC0.
    int low = i + 1 < hexLen ? HexDigitValue(hex[i + 1]) : 0;
    if (high < 0 || low < 0) {
      std::memset(out, 0, outSize);
      return 0;
    }
    out[bytes++] = (unsigned char)(high << 4 | low);
  }
  return bytes;
}

size_t HexEncode(char* out, size_t outSize, const void* bytes, size_t count) {
  if (!out || outSize == 0) return 0;
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  // One byte is kept for the terminator, so outSize 8 fits 3 bytes (6 characters).
  size_t fit = (outSize - 1) / 2;
  if (count > fit) count = fit;
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = kHexDigits[b[i] >> 4];
    out[2 * i + 1] = kHexDigits[b[i] & 0xF];
  }
  out[2 * count] = '\0';
  return 2 * count;
}

int Md5Hex(char* out, size_t outSize, const void* bytes, size_t count) {
  if (!out || outSize == 0) return 0;
  out[0] = '\0';
  // The 16 digest bytes need 32 hex characters and a terminator.
  if (outSize < 2 * 16 + 1) return 0;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (!EVP_Digest(bytes, count, digest, &digestLen, EVP_md5(), nullptr) || digestLen != 16) return 0;
  HexEncode(out, outSize, digest, digestLen);
  return 1;
}

std::string& UrlEncode(std::string& text) {
  std::string out;
  // Each byte grows to at most three characters.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (NeedsPercent(c)) {
      out.push_back('%');
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 0xF]);
    } else {
      out.push_back((char)c);
    }
  }
  text.swap(out);
  return text;
}

std::string& CleanUrl(std::string& text) {
  ReplaceAll(text, " ", "%20");
  ReplaceAll(text, "&amp;", "&");
  return text;
}

std::string& UrlDecode(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The i + 2 check makes sure both digits exist, so a "%4" at the end is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out.push_back((char)(HexDigitValue(text[i + 1]) << 4 | HexDigitValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  text.swap(out);
  return text;
}

std::string& DecodePageText(std::string& text, size_t limit) {
  std::wstring wide = ToWide(text);
  DecodeCharacterReferences(wide);
  std::wstring out;
  out.reserve(wide.size());
  for (wchar_t c : wide) {
    // 0x00AE, the registered sign, is replaced before the ANSI conversion, whatever the code page
    // can show.
    if (c == 0x00AE)
      out += L"(R)";
    else
      out.push_back(c);
  }
  std::string ansi = ToAnsi(out);
  // A limit of 0 gives an empty text; a limit of 10 allows 9 bytes.
  size_t maxBytes = limit > 0 ? limit - 1 : 0;
  if (ansi.size() > maxBytes) ansi.resize(WholeCharacterPrefix(ansi, maxBytes));
  text.swap(ansi);
  return text;
}
