// Names with "&" as users type them, and a canvas on which a test draws a
// text itself, to compare it with what a window or a menu drew: a name shown
// as typed looks exactly like the name drawn without prefix processing.
#pragma once
#include <functional>
#include <string>

#include "framework/Win.h"

class CWindowCapture;

namespace text_rendering {
// Names in which Windows would read "&" as an access key's mark, each with
// the text that shows it as typed where "&" is read so (every "&" doubled),
// and whether the name given as it is would look otherwise (DrawText shows a
// lone "&" at the end as it is).
struct AmpersandName {
  const char* typed;
  const char* shownAs;
  bool misreadAsItIs;
};
inline const AmpersandName kAmpersandNames[] = {
    {"Tools & parts", "Tools && parts", true},
    {"A&&B", "A&&&&B", true},
    {"&", "&&", false},
    {"Parts &", "Parts &&", false},
};

// The menu font of the system's non-client metrics (the caller deletes it).
HFONT CreateMenuFont();

// A 32-bit top-down DIB selected into a memory DC.
class Canvas {
public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  COLORREF At(int x, int y) const;
  void Fill(COLORREF colour);
  // Draws text in rc with the font (null: the DC's), the colour and the
  // format, on a transparent background.
  void Text(const std::string& text, HFONT font, const RECT& rc, COLORREF colour, UINT format);

private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  unsigned* m_bits = nullptr;
  int m_width = 0, m_height = 0;
};

// Pixels that differ between two pictures of the same size (counted over the
// smaller one's area).
int DifferingPixels(const Canvas& a, const Canvas& b);
// Pixels that differ from colour within the canvas.
int PixelsNotOf(const Canvas& canvas, COLORREF colour);
// A static label's own painting (PrintWindow) against its text drawn as a
// left-aligned static draws it (word breaks, tabs expanded), in its font, on
// the brush and colours its dialog gives, with the extra DrawText format
// (DT_NOPREFIX or 0): the pixels that differ; -1 when it could not be drawn.
int LabelDifference(HWND label, UINT extraFormat);

// Whether the picture of a window, as the screen showed it, holds the ink
// (the dark pixels) of the text drawn on the canvas somewhere, pixel for
// pixel: the text's box of dark pixels, with the light ones in it light.
bool HoldsInkOf(const CWindowCapture& shown, const Canvas& text);

// The popup menu that open shows (a TrackPopupMenu or a pane's menu, owned
// by owner, on this thread), as the screen showed it: a timer on owner takes
// the picture once the menu is visible, then closes the menu. False when no
// menu opened.
bool CaptureOpenedMenu(HWND owner, const std::function<void()>& open, CWindowCapture* shown);
}  // namespace text_rendering
