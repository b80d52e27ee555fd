// The cipher that keeps eBay user names and passwords unreadable in the INI
// files and the auction file (DES in ECB mode, written as hex text), and the
// same cipher with a caller's key for the web snipe exchange.
// The stored-text key is a setting: LoadStoredTextKey reads it from the INI
// store at start-up (its default is the key older files were written with).
// Any thread may call these; the key is copied under a lock of its own.
#pragma once
#include <cstddef>
#include <cstdint>

// A length and up to 1023 bytes of text or cipher data, always terminated.
struct CipherBuffer {
  uint32_t length = 0;
  char data[1024] = {};

  // Puts a text in, cut to 1023 characters.
  void SetText(const char* text);
};
static_assert(sizeof(CipherBuffer) == 1028, "cipher buffers are fixed");
static_assert(offsetof(CipherBuffer, data) == 4, "length comes first");

// Where the stored-text key lives and its default.
constexpr const char* kStoredTextKeySection = "Options";
constexpr const char* kStoredTextKeyName = "StoredTextKey";
constexpr const char* kDefaultStoredTextKey = "Qm7Lx2Vp";
constexpr size_t kCipherKeyLength = 8;

// Enciphers (encrypt non-zero) or deciphers the input with an 8-character key,
// block by block, into output (at most 127 blocks). Enciphering pads the text
// with blanks to a multiple of 8; deciphering removes trailing blanks.
// Returns output.data.
const char* DesCryptText(CipherBuffer& output, const CipherBuffer& input, const char* key, int encrypt);

// Stored-text form: hex cipher text with the stored-text key. Both copy at
// most size - 1 characters out and terminate; bad hex deciphers to "".
const char* EncryptStoredText(const char* text, char* out, size_t size);
const char* DecryptStoredText(const char* hex, char* out, size_t size);

// The hex cipher text of a text under a caller's 8-character key.
const char* EncryptToHex(const char* text, const char* key, char* out, size_t size);

// Replaces the stored-text key; it must be exactly 8 characters, else the key
// stays and 0 is returned.
int SetStoredTextKey(const char* key);
// Copies the current stored-text key (8 characters and a terminator).
void GetStoredTextKey(char (&key)[kCipherKeyLength + 1]);
// Reads the key setting from the INI store (default kDefaultStoredTextKey)
// and makes it current. The settings object calls it when it loads. Returns
// 1 when the stored value was taken, 0 when it was unusable and the default
// was kept.
int LoadStoredTextKey();
