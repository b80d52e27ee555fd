// Loads texts from the program's string table.
// The result lives in a buffer of the calling thread, so each thread may call
// it; the next call on the same thread overwrites it.
#pragma once

// The string resource id of the program's module, at most 509 characters,
// always terminated; an empty text when the resource does not exist.
const char* LoadStringResource(unsigned int id);
