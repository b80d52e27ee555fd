// Small encoders and decoders shared by the settings, the auction file and the
// eBay client: hexadecimal text, MD5 digests, percent-encoding of form values,
// address clean-up and the clean-up of texts taken from eBay's pages.
// Free functions without shared state; any thread may call them. Buffers are
// bounded by the sizes given and always terminated.
#pragma once
#include <cstddef>
#include <string>

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for any other character.
int HexDigitValue(char c);

// Decodes hexLen characters of hex into bytes; an odd last character gives a
// final byte whose low half is 0. Returns the number of bytes, or 0 when the
// output is too small (outSize must exceed hexLen / 2) or a character is not a
// hex digit; the output is zeroed first.
size_t HexDecode(unsigned char* out, size_t outSize, const char* hex, size_t hexLen);

// Upper-case hex text of count bytes, two characters per byte, cut at a whole
// byte to fit outSize and terminated. Returns the characters written.
size_t HexEncode(char* out, size_t outSize, const void* bytes, size_t count);

// The 32-character upper-case hex MD5 digest of the bytes. Returns 1, or 0 when
// the output cannot hold 33 characters or a digest step fails (output empty).
int Md5Hex(char* out, size_t outSize, const void* bytes, size_t count);

// Percent-encodes, in place, every byte below 33, from 123 up, and each of the
// characters " < > % \ ^ [ ] ` + $ , @ : ; / ! # ? = & as "%XX" (upper case).
std::string& UrlEncode(std::string& text);

// Makes an address taken from a page usable: blanks become "%20" and every
// "&amp;" becomes "&". In place.
std::string& CleanUrl(std::string& text);

// Turns each "%" followed by two hex digits into that byte, in place; a "%"
// without two hex digits after it stays as it is, and "+" is kept.
std::string& UrlDecode(std::string& text);

// Cleans a text taken from an eBay page, in place, into the program's ANSI
// code page: UTF-8 is converted (a text that is not valid UTF-8 is taken as
// ANSI already), numeric character references ("&#39;", "&#xfc;") become
// their characters (a blank when the code page has none; a reference that is
// not a number is removed), and the registered sign becomes "(R)". The result
// is cut to at most limit - 1 bytes (it fits a buffer of limit bytes), only
// ever between whole characters.
std::string& DecodePageText(std::string& text, size_t limit);
