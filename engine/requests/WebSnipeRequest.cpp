/*
 * Builds what the web snipe exchange sends: formatted request and row texts, enciphered in pieces
 * and written as hex, and the request address. Format renders printf patterns into std::string.
 * WebSnipeHex and WebSnipeUnhex split their input into pieces of at most 127 blocks and join what
 * each piece gives. The body builder hexes each formatted row and joins the rows as numbered
 * fields. The address builder checks the base address before adding the script and the hex.
 */
#include "engine/requests/WebSnipeRequest.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "settings/StoredTextCipher.h"
#include "settings/TextCodecs.h"

namespace {

// DesCryptText takes at most 127 blocks; ECB enciphers each block alone, so
// a longer text goes through in pieces of whole blocks.
constexpr size_t kPieceBytes = 127 * 8;

// Measures the output with a null buffer first, then formats again into a string of that size. The
// va_list copy is needed because the first vsnprintf uses up its arguments. A zero or negative
// count gives an empty string. The second call is given size+1 so that its terminator lands in the
// string's own terminator slot.
std::string Format(const char* pattern, ...) __attribute__((format(gnu_printf, 1, 2)));
std::string Format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, pattern, args);
  va_end(args);
  return out;
}

// A text shorter than the prefix is false at once, without a comparison.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = std::strlen(prefix);
  return text.size() >= n && _strnicmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

std::string WebSnipeHex(const std::string& text, const char* key) {
  std::string hex;
  // Pieces are at most 1016 bytes. A 2500-byte text goes as pieces of 1016, 1016 and 468 bytes,
  // each enciphered alone, with their hex appended in order. An empty text gives an empty result.
  for (size_t at = 0; at < text.size(); at += kPieceBytes) {
    CipherBuffer plain, cipher;
    plain.length = static_cast<uint32_t>(std::min(kPieceBytes, text.size() - at));
    std::memcpy(plain.data, text.data() + at, plain.length);
    DesCryptText(cipher, plain, key, 1);
    char piece[kPieceBytes * 2 + 1];
    HexEncode(piece, sizeof(piece), cipher.data, cipher.length);
    hex += piece;
  }
  return hex;
}

std::string WebSnipeUnhex(const std::string& hex, const char* key) {
  std::string text;
  // A full enciphered piece is 1016 bytes, which is 2032 hex characters, so these slices line up
  // with WebSnipeHex's pieces.
  for (size_t at = 0; at < hex.size(); at += kPieceBytes * 2) {
    size_t len = std::min(kPieceBytes * 2, hex.size() - at);
    CipherBuffer cipher, plain;
    size_t bytes =
        HexDecode(reinterpret_cast<unsigned char*>(cipher.data), sizeof(cipher.data), hex.data() + at, len);
    // A slice that decodes to nothing, or to a number of bytes that is not a multiple of 8,
    // empties the whole result; no partial text is returned.
    if (bytes == 0 || bytes % 8) return std::string();
    cipher.length = static_cast<uint32_t>(bytes);
    DesCryptText(plain, cipher, key, 0);
    text.append(plain.data, plain.length);
  }
  return text;
}

std::string FormatWebSnipeGetText(const char* user, const char* passwordDigest) {
  return Format("tw:tarnwick;user:%s;pass:%s;empty:1;empty2:2", user, passwordDigest);
}

std::string FormatWebSnipeSendText(const char* user, const char* passwordDigest, int rows) {
  return Format("tw:tarnwick;req:3;user:%s;pass:%s;rows:%d", user, passwordDigest, rows);
}

std::string FormatWebSnipeRowText(int index, const WebSnipeRow& row) {
  // A Time of 0 leaves the twt element empty. ItemNumber is cut to 159 characters and EbayUser to
  // 511.
  std::string time = row.Time.GetTime() != 0 ? row.Time.Format("%Y%m%d%H%M%S") : std::string();
  return Format(
      "tw:tarnwick;data:<row%03d><r>%d</r><a>%s</a><s>%d</s><q>%d</q><p>%d</p><t>%d</t><eu>%s</eu><ep>%s</"
      "ep><twt>%s</twt></row>",
      index, row.Number, row.ItemNumber.substr(0, 159).c_str(), row.S, row.Quantity, row.MaxBid,
      row.LeadSeconds, row.EbayUser.substr(0, 511).c_str(), row.EbayPassword.c_str(), time.c_str());
}

std::string BuildWebSnipeRowsBody(const std::vector<WebSnipeRow>& rows, const char* key) {
  std::string body;
  for (size_t i = 0; i < rows.size(); ++i) {
    int index = static_cast<int>(i);
    // Each field's number is the same index as the row text's own rowNNN tag, so a field and its
    // row agree.
    body += Format("%srow%03d=%s\n", index == 0 ? "" : "&", index,
                   WebSnipeHex(FormatWebSnipeRowText(index, rows[i]), key).c_str());
  }
  return body;
}

int MakeWebSnipeUrl(const std::string& base, const char* script, const std::string& hex, std::string& url,
                    std::string& text) {
  // url is cleared first, so it is empty after either refusal.
  url.clear();
  if (base.empty()) {
    text = "No web snipe server address is set";
    return kWebSnipeNoAddress;
  }
  if (!StartsWithNoCase(base, "https://")) {
    text = "The web snipe server address must begin with https://";
    return kWebSnipeAddressRefused;
  }
  std::string trimmed = base;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  url = Format("%s/%s?req=%s", trimmed.c_str(), script, hex.c_str());
  return 0;
}
