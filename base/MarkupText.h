// Texts taken from eBay's pages (titles, seller names) that go into the
// markup texts of the message list and the tooltips: "<" and "&" are written
// as "&lt;" and "&amp;" so a page text can never open a tag. Pure function;
// any thread.
#pragma once
#include <string>

std::string EscapeMarkup(const char* text);
