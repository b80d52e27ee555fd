// The search box's word matching: the search text split into upper-case
// words, and the test whether a text holds all of them. Pure functions; any
// thread.
#pragma once
#include <string>
#include <vector>

// Trims the text's trailing blanks and upper-cases it in place, then appends
// each run of text between single blanks to words (two blanks in a row give
// an empty word). Nothing for an empty text.
void SplitWords(std::vector<std::string>& words, char* text);
// True when every word occurs in the upper-cased text; true for no words.
bool MatchAllWords(const std::vector<std::string>& words, const char* text);
// A copy of one word; empty outside the list.
std::string GetStringAt(const std::vector<std::string>& words, int index);
