// Small readers of tag attributes and addresses used across the eBay client:
// the quoted value of an attribute in a piece of markup and the host part of
// an address. Pure functions; any thread.
#pragma once
#include <string>

// The value of attribute `name` in `text`: the first "name=" anywhere in the
// text (when there is none, "NAME=" once more), then what stands between the
// next two double quotes. 0 with the value; kHtmlNotFound (205) when the
// attribute or its quote pair is missing (value empty).
int GetHtmlAttribute(const std::string& text, const char* name, std::string& value);

// The host of an address, copied into host (room for maximum + 1 bytes). The
// host ends at the first "/" not followed by another "/" once a "." has been
// seen (or at the end of the text); it starts at "http:" when that comes
// before the end, 7 characters later without keepScheme. A host whose end lies
// beyond index maximum gives an empty text. Returns host.
char* GetUrlHost(const char* address, char* host, int maximum, int keepScheme);
