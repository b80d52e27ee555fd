// CPicture: one picture in memory, loaded from a file with OLE's picture
// loader (BMP, JPEG, GIF, ICO, WMF), and drawn scaled to fit a rectangle.
// Used by the grid's picture cache; one thread at a time.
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
  // Reads the picture file; false (and no picture held) when it cannot.
  bool Load(const char* path);
  // Draws the picture as large as fits inside the rectangle, aspect ratio
  // kept, centred; nothing without a picture or for an empty one.
  void DrawFit(HDC dc, int left, int top, int right, int bottom) const;
  bool IsLoaded() const { return m_picture != nullptr; }
  void Release();

private:
  std::string m_path;
  IPicture* m_picture = nullptr;
};
