// Turns a text (an account name, for one) into something safe inside a file
// name. Free function without shared state; any thread may call it.
#pragma once
#include <string>

// Replaces, in place, each character that a Windows file name cannot hold
// with a letter: slash "a", backslash "b", asterisk "c", double quote "d",
// less-than "e", greater-than "f", bar "g", colon "h". Returns 1.
int SanitizeFileName(char* text);
int SanitizeFileName(std::string& text);
