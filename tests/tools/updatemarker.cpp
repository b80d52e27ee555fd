// A stand-in for the program's downloaded setup program: when started it
// writes "started" into "Tw3Update.marker" beside itself and ends. The
// update tests serve its bytes as the download and look for the marker.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  char path[MAX_PATH + 32] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return 1;
  std::strcpy(slash + 1, "Tw3Update.marker");
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return 1;
  std::fputs("started", file);
  return std::fclose(file) == 0 ? 0 : 1;
}
