/*
 * Turns texts into DES cipher text in ECB mode, written as upper-case hex, and back, with a
 * process-wide key that SetStoredTextKey and LoadStoredTextKey replace and GetStoredTextKey copies
 * out under g_keyMutex. Enciphering runs text into a CipherBuffer, then DesCryptText, HexEncode
 * and CopyOut into the caller's buffer; deciphering runs HexDecode, DesCryptText and CopyOut. Each
 * call copies the key first, so a key change between two calls affects only the later call. Output
 * is always cut to the caller's size and terminated.
 */
#include "settings/StoredTextCipher.h"

// The single-DES calls are deprecated in OpenSSL 3 but are what the stored
// files and the web snipe peer were written with.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstring>
#include <mutex>
#include <string>

#include "settings/ProfileStore.h"
#include "settings/TextCodecs.h"

namespace {

// 127 blocks of 8 bytes is 1016 bytes, the most whole blocks that fit the 1023 usable bytes of a
// CipherBuffer.
const size_t kMaxBlocks = 127;
const size_t kHexBufferSize = 1024;

// Guards g_storedKey; every read and write of the key goes through it.
std::mutex g_keyMutex;
// Stays current until LoadStoredTextKey or SetStoredTextKey replaces it; its terminator sits at
// index 8.
char g_storedKey[kCipherKeyLength + 1] = "Qm7Lx2Vp";

// Copies as much of text as fits in size - 1 bytes and terminates, so size 4 with "ABCDEF" writes
// "ABC"; with no buffer or size 0 nothing is written.
void CopyOut(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// Shared by EncryptStoredText and EncryptToHex: a null text is taken as empty, SetText cuts it to
// 1023 characters, DesCryptText pads and enciphers it, and the cipher bytes are written as hex.
const char* EncryptWithKey(const char* text, const char* key, char* out, size_t size) {
  CipherBuffer plain, cipher;
  plain.SetText(text ? text : "");
  DesCryptText(cipher, plain, key, 1);
  char hex[kHexBufferSize];
  HexEncode(hex, sizeof(hex), cipher.data, cipher.length);
  CopyOut(hex, out, size);
  return out;
}

}  // namespace

void CipherBuffer::SetText(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  if (n > sizeof(data) - 1) n = sizeof(data) - 1;
  if (n) std::memcpy(data, text, n);
  data[n] = '\0';
  length = (uint32_t)n;
}

const char* DesCryptText(CipherBuffer& output, const CipherBuffer& input, const char* key, int encrypt) {
  // Zeroed so that every byte after the copied input is defined.
  unsigned char work[kMaxBlocks * 8 + 8] = {};
  // The length is capped twice: at the buffer's 1023 bytes and at 127 whole blocks (1016 bytes).
  size_t len = input.length < sizeof(input.data) - 1 ? input.length : sizeof(input.data) - 1;
  if (len > kMaxBlocks * 8) len = kMaxBlocks * 8;
  std::memcpy(work, input.data, len);
  // Only enciphering pads, so 13 bytes become 16 with 3 trailing blanks; when deciphering, a
  // partial last block is left out by the block count below.
  if (encrypt && len % 8) {
    size_t padded = (len + 7) / 8 * 8;
    std::memset(work + len, ' ', padded - len);
    len = padded;
  }

  DES_cblock keyBlock = {};
  size_t keyLen = key ? std::strlen(key) : 0;
  // Only the first 8 characters of a longer key are used; a shorter key is filled out with zero
  // bytes.
  std::memcpy(keyBlock, key ? key : "", keyLen < 8 ? keyLen : 8);
  // Sets the low bit of each key byte for odd parity; DES does not use these bits.
  DES_set_odd_parity(&keyBlock);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);

  size_t blocks = len / 8;
  for (size_t i = 0; i < blocks; ++i) {
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(work + 8 * i),
                    reinterpret_cast<DES_cblock*>(output.data + 8 * i), &schedule,
                    encrypt ? DES_ENCRYPT : DES_DECRYPT);
  }
  // done is at most 1016, so the terminator stays inside data.
  size_t done = blocks * 8;
  output.data[done] = '\0';
  // Removes the blanks that padding added, and with them any blanks the original text itself ended
  // with.
  if (!encrypt) {
    while (done > 0 && output.data[done - 1] == ' ') output.data[--done] = '\0';
  }
  output.length = (uint32_t)done;
  // Clears the key schedule from the stack once the blocks are done.
  std::memset(&schedule, 0, sizeof(schedule));
  return output.data;
}

const char* EncryptStoredText(const char* text, char* out, size_t size) {
  char key[kCipherKeyLength + 1];
  GetStoredTextKey(key);
  return EncryptWithKey(text, key, out, size);
}

const char* EncryptToHex(const char* text, const char* key, char* out, size_t size) {
  return EncryptWithKey(text, key, out, size);
}

const char* DecryptStoredText(const char* hex, char* out, size_t size) {
  CipherBuffer cipher, plain;
  size_t hexLen = hex ? std::strlen(hex) : 0;
  // Hex that is not valid or is too long decodes to length 0, so the text that comes back is
  // empty.
  cipher.length = (uint32_t)HexDecode(reinterpret_cast<unsigned char*>(cipher.data), sizeof(cipher.data),
                                      hex ? hex : "", hexLen);
  char key[kCipherKeyLength + 1];
  GetStoredTextKey(key);
  DesCryptText(plain, cipher, key, 0);
  CopyOut(plain.data, out, size);
  return out;
}

int SetStoredTextKey(const char* key) {
  // Only exactly 8 characters are taken, so the 9-byte copy below includes the terminator.
  if (!key || std::strlen(key) != kCipherKeyLength) return 0;
  std::lock_guard<std::mutex> hold(g_keyMutex);
  std::memcpy(g_storedKey, key, kCipherKeyLength + 1);
  return 1;
}

void GetStoredTextKey(char (&key)[kCipherKeyLength + 1]) {
  std::lock_guard<std::mutex> hold(g_keyMutex);
  std::memcpy(key, g_storedKey, kCipherKeyLength + 1);
}

int LoadStoredTextKey() {
  // A missing entry gives the default; an entry of the wrong length is refused by
  // SetStoredTextKey, and the default is set in its place.
  std::string key = GetProfileStringEx(kStoredTextKeySection, kStoredTextKeyName, kDefaultStoredTextKey);
  if (SetStoredTextKey(key.c_str())) return 1;
  SetStoredTextKey(kDefaultStoredTextKey);
  return 0;
}
