// IsItemNumber: whether a text is an eBay item number (at least six decimal
// digits and nothing else). Pure function; any thread.
#pragma once

bool IsItemNumber(const char* text);
