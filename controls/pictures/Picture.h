// CPicture: one picture in memory, loaded from a file, a resource or memory
// with OLE's picture loader (BMP, JPEG, GIF, ICO, WMF), and drawn stretched
// or scaled to fit a rectangle. Used by the grid's picture cache and the
// picture static; one thread at a time.
#pragma once
#include <string>
#include "framework/Object.h"
#include "framework/Win.h"

struct IPicture;

class CPicture : public CObject {
public:
  CPicture() = default;
  ~CPicture() override;
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;

  // 1 when this holds a loaded picture of that path; a different path gives
  // 0; the same path without a picture forgets the path and gives 0.
  int IsPath(const char* path);
  int IsSameFile(const char* path) { return IsPath(path); }
  // Reads the picture file; false (and no picture held) when it cannot be
  // read whole or decoded.
  bool Load(const char* path);
  // Decodes the resource of that id and type (a resource type name or
  // MAKEINTRESOURCE); a resource that cannot be found, loaded or locked is
  // reported in a message box (see SetErrorReporter) and gives false.
  bool LoadFromResource(UINT id, const char* type, HINSTANCE inst = nullptr);
  // Decodes a copy of the bytes; false only when no stream could be made or
  // the loader has no picture interface (then IsLoaded tells).
  bool LoadFromMemory(const void* data, size_t size);
  // Draws the whole picture stretched into the rectangle; false without a
  // picture or context, or when rendering failed.
  bool Draw(HDC dc, int left, int top, int right, int bottom) const;
  // Pixel size at 96 pixels per inch, 0 without a picture.
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  size_t GetDataSize() const { return m_dataSize; }
  void Free() { Release(); }

  // Where resource failures are told: the title and the text. The default
  // shows a stop message box owned by the application's main window.
  using ErrorReporter = void (*)(const char* title, const char* text);
  static void SetErrorReporter(ErrorReporter reporter);
  // Draws the picture as large as fits inside the rectangle, aspect ratio
  // kept, centred; nothing without a picture or for an empty one.
  void DrawFit(HDC dc, int left, int top, int right, int bottom) const;
  bool IsLoaded() const { return m_picture != nullptr; }
  void Release();

private:
  void SetSizeFromPicture();

  std::string m_path;
  IPicture* m_picture = nullptr;
  int m_height = 0;
  size_t m_dataSize = 0;
  int m_width = 0;
};
