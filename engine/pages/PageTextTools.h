// String chores shared by the page readers: replacing and removing texts,
// letter case, bounded copies into the records' fixed buffers and numbers
// read from page texts. Pure functions; any thread.
#pragma once
#include <initializer_list>
#include <string>

bool Contains(const std::string& text, const char* what);
// Every occurrence, left to right, without rescanning what was put in.
std::string& ReplaceAll(std::string& text, const char* what, const char* with);
std::string& RemoveAll(std::string& text, const char* what);
// Removes "\n" and "\r".
std::string& RemoveLineBreaks(std::string& text);
std::string ToLower(const std::string& text);
// Case-insensitive equality of two whole texts.
bool EqualsNoCase(const std::string& a, const std::string& b);
// Copies at most size - 1 bytes and terminates.
void CopyToBuffer(char* out, int size, const std::string& text);
// The first run of decimal digits (commas inside it skipped), as
// a number; -1 when there is no digit, the run is cut at 9 digits.
int ReadDigits(const std::string& text);
// Whether the text, trimmed of blanks, is made of digits only (at least one).
bool IsAllDigits(const std::string& text);
// FirstTextNode as a value; empty when there is none.
std::string FirstTextOf(const std::string& markup);
// Whether the page holds any of the texts.
bool PageHoldsAny(const std::string& page, std::initializer_list<const char*> texts);

// The element that starts at `marker`, tags included, up to its `endTag`
// (ExtractElement's first match); empty when there is none.
std::string ElementText(const std::string& text, const char* marker, const char* endTag);
// The text between the first `start` and the next `end` after it; empty when
// either is missing.
std::string TextBetween(const std::string& text, const char* start, const char* end);
