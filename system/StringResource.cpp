#include "system/StringResource.h"

#include "framework/Win.h"

const char* LoadStringResource(unsigned int id) {
  // One buffer per thread: the text may be asked for off the window thread too.
  thread_local char text[510];
  text[0] = '\0';
  if (::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof(text)) <= 0) text[0] = '\0';
  text[sizeof(text) - 1] = '\0';
  return text;
}
