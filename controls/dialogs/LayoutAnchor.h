// The anchored layout of a resizable window: each anchored child keeps its
// edges at fixed offsets from two points of the client area, given in
// percent of the client width and height.
#pragma once
#include <vector>
#include "framework/Win.h"

struct AnchorPoint {
  int x, y;  // percent of the client width and height; -1, -1 = none
};
constexpr AnchorPoint AnchorNone = {-1, -1};
constexpr AnchorPoint AnchorTopLeft = {0, 0};
constexpr AnchorPoint AnchorTopCenter = {50, 0};
constexpr AnchorPoint AnchorTopRight = {100, 0};
constexpr AnchorPoint AnchorMiddleLeft = {0, 50};
constexpr AnchorPoint AnchorMiddleCenter = {50, 50};
constexpr AnchorPoint AnchorMiddleRight = {100, 50};
constexpr AnchorPoint AnchorBottomLeft = {0, 100};
constexpr AnchorPoint AnchorBottomCenter = {50, 100};
constexpr AnchorPoint AnchorBottomRight = {100, 100};

// One anchored control.
struct LayoutAnchor {
  HWND hwnd = nullptr;
  int inUse = 0;
  int isListBox = 0;
  int repaint = 0;
  AnchorPoint topLeft = {0, 0};
  POINT topLeftOffset = {0, 0};
  AnchorPoint bottomRight = {0, 0};
  POINT bottomRightOffset = {0, 0};
};

// The anchors of one window. Dialogs replace a control's record when it is
// anchored again; property pages keep every record and apply them in order.
class CAnchorLayout {
public:
  explicit CAnchorLayout(bool replaceSame) : m_replaceSame(replaceSame) {}

  void Add(HWND parent, HWND control, AnchorPoint topLeft, AnchorPoint bottomRight);
  // Moves every anchored control to its place in parent's client area.
  void Arrange(HWND parent);
  const std::vector<LayoutAnchor>& Records() const { return m_records; }

private:
  bool m_replaceSame;
  std::vector<LayoutAnchor> m_records;
};
