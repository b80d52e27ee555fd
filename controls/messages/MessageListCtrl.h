// CMessageListCtrl: a self-drawn, vertically scrolling list of variable-height
// text items: markup text (kind 1), word-wrapped plain text (kind 2) or one
// line shortened like a path (kind 3). The alert messages dialog shows its
// alert texts in it. A plain window carrying CUiReceiver; user-interface
// thread only (the markup renderer's colour stack is one per process).
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/UiReceiver.h"
#include "framework/GdiObjects.h"
#include "framework/Wnd.h"

struct MessageListItem {
  int id = 0;
  int height = 0;
  int kind = 2;
  std::string text;
  DWORD data1 = 0, data2 = 0;
  RECT rect = {};  // where it was last painted (client, scrolled)
  int checked = 0;
  int fixedHeight = 0;
  int image = -1;
};

enum : int { kMessageMarkup = 1, kMessagePlain = 2, kMessagePath = 3 };
enum : int { kListCheckBoxes = 0x01, kListSeparators = 0x02, kListImages = 0x04 };

class CMessageListCtrl : public CWnd, public CUiReceiver {
public:
  static constexpr int kScrollStep = 50;
  static constexpr int kWheelStep = 40;

  CMessageListCtrl();
  ~CMessageListCtrl() override;

  bool Create(HWND parent, int left, int top, int right, int bottom, int id, DWORD style);
  // Appends an item and has the list repainted; height 0 measures it.
  // Returns its id.
  int AddItem(const char* text, int image, int kind, int height);
  void DeleteAllItems();
  DWORD GetItemData(int id) const;
  MessageListItem* SetItemData(int id, DWORD word1, DWORD word2);
  int GetCurSel() const { return m_current; }
  void SetCurSel(int id);
  int EnsureVisible(int id);
  void SetListStyle(int style);
  void SetListFont(HFONT font);
  void SetImageList(HIMAGELIST images) { m_images = images; }
  RECT GetItemRect(int id) const;
  int GetCheck(int id) const;
  void SetCheck(int id, int checked);
  int GetItemCount() const { return m_count; }
  int GetTotalHeight() const { return m_totalHeight; }
  int GetItemHeight(int id) const;
  int GetScrollPosition() const;
  COLORREF GetSelectionColor() const { return m_selectionColor; }
  HFONT GetListFont() const { return m_font; }

  virtual void DrawItem(HDC dc, int left, int top, int right, int bottom, MessageListItem* item,
                        bool current);
  virtual void OnItemSelected(int id, DWORD word1, DWORD word2) {
    (void)id;
    (void)word1;
    (void)word2;
  }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int MeasureItem(const char* text, int kind, int image, int width);
  void RecalcHeights();
  void UpdateScrollRange();
  int ScrollLimit() const;
  void ScrollTo(int pos, bool redrawBar = true);
  void Paint(HDC dc);
  void OnLButtonDown(POINT pt);
  void OnKeyDown(WPARAM key);
  void InvalidateItem(int id);
  MessageListItem* Find(int id) const;
  int ImageIndent(int image) const;

  std::vector<std::unique_ptr<MessageListItem>> m_items;
  std::unordered_map<int, MessageListItem*> m_idMap;
  int m_count = 0;
  int m_controlId = 0;
  int m_totalHeight = 0;
  int m_width = 0, m_height = 0;
  CFont m_font;
  COLORREF m_selectionColor;
  int m_current = -1;
  int m_hasFocus = 0;
  int m_style = 0;
  HIMAGELIST m_images = nullptr;
};

// The selection colour: the window colour less 0x16 in each channel, never
// below 0.
COLORREF DarkenForSelection(COLORREF window);
