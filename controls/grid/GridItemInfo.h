// CGridItemInfo: one cell (or row) of the report grid as the grid and its
// owners exchange it: the owner fills one for every cell the grid asks for,
// and reads one back with CReportCtrl::GetItem. It is always copied field by
// field, never shared. Also the notification records the grid sends.
#pragma once
#include <cstdint>
#include <string>
#include "framework/Object.h"
#include "framework/Win.h"

// Which fields of a CGridItemInfo are valid.
enum : UINT {
  GIF_TEXT = 0x0001,
  GIF_TEXTCOLOR = 0x0002,
  GIF_IMAGE = 0x0004,
  GIF_IMAGE2 = 0x0008,  // second image, or the check-box state without a second image list
  GIF_BKCOLOR = 0x0010,
  GIF_SECONDLINE = 0x0020,
  GIF_STATE = 0x0040,
  GIF_PARAM = 0x0080,
  GIF_INDENT = 0x0100,
  GIF_OVERLAY = 0x0200,
  GIF_TIP = 0x0800,      // the cell has a tooltip
  GIF_PICTURE = 0x1000,  // the text is a picture's file path
};

// Row and cell states.
enum : UINT {
  GIS_SELECTED = 0x0002,
  GIS_READONLY = 0x0008,
  GIS_OWNERDRAW = 0x0010,
  GIS_COLLAPSEDNODE = 0x0020,
  GIS_EXPANDEDNODE = 0x0040,
  GIS_FOCUSIMAGE = 0x0080,
  GIS_SELECTEDIMAGE = 0x0100,
  GIS_COLLAPSED = 0x0200,  // a member of a collapsed group (flat list)
  GIS_GROUPSTART = 0x0400,
  GIS_FRAMED = 0x0800,
};
// The state bits a stored row keeps when a descriptor is merged into it.
constexpr UINT kKeptStateBits = 0x63;
constexpr int kGridTextSize = 512;

class CGridItemInfo : public CObject {
public:
  CGridItemInfo() { Reset(true); }

  // Clears the texts, the bold flag, the spare word and the text format;
  // a full reset also sets every other field to its "none" value.
  void Reset(bool full);
  // A stored cell with nothing set counts as absent.
  bool IsEmpty() const {
    return mask == 0 && textColor == CLR_NONE && image == -1 && image2 == -1 && overlay == -1;
  }
  // Copies text into the first text, cut at 511 characters.
  void SetText(const char* value);

  UINT mask;
  int item;     // row index (-2 none, -1 the new-item row)
  int subitem;  // column index (-1 the row itself)
  COLORREF textColor;
  int image;
  int image2;
  COLORREF bkColor;
  int secondLineHeight;
  int indent;
  UINT state;
  LPARAM itemData;  // the owner's value for the row (pointer-sized)
  int overlay;
  int noData;  // a stored cell with this set counts as absent
  int bold;
  int spare;
  UINT textFormat;  // added to the DrawText flags
  char text[kGridTextSize];
  char text2[kGridTextSize];
  char text3[kGridTextSize];
  int extra;
};

// The common notification record (CReportCtrl::SendNotify).
struct NMGRID {
  NMHDR hdr;
  LPARAM key;  // key code, or the point packed as for mouse messages
  int x, y;
  UINT hitFlags;
  LPARAM group;  // the row's group-tree node in grouped mode
  int row;
  int column;
  LPARAM value1;
  LPARAM value2;  // item data where the sender has it
  RECT rect;      // -2048: the second line's rectangle
};

// -2056: a cell's contents are needed.
struct NMGRIDCELL {
  NMHDR hdr;
  CGridItemInfo info;
};

// -2057, -2058 and -2062: the in-place editor.
struct NMGRIDEDIT {
  NMHDR hdr;
  int row;
  int column;
  int button;    // the editor shows a "..." button
  HWND editor;   // -2057: a window of the owner's to edit with
  RECT rect;     // the cell's text rectangle
  int key;       // -2057 the start key, -2058 the key that ended the edit
  LPARAM value;  // the cell's item data
  char text[kGridTextSize];
};

// -2063: the owner may draw a cell itself.
struct NMGRIDDRAW {
  NMHDR hdr;
  HDC dc;
  RECT rect;
  CGridItemInfo* cell;
};

// Notification codes.
enum : int {
  GN_DRAWSECONDLINE = -2048,
  GN_CLICK = -2049,
  GN_DBLCLICK = -2050,
  GN_SELCHANGING = -2051,
  GN_SELCHANGED = -2052,
  GN_HEADERCLICK = -2053,
  GN_COLUMNWIDTH = -2054,
  GN_DELETEITEM = -2055,
  GN_GETCELLINFO = -2056,
  GN_BEGINEDIT = -2057,
  GN_ENDEDIT = -2058,
  GN_KEYDOWN = -2059,
  GN_DIVIDERDBLCLICK = -2060,
  GN_RCLICK = -2061,
  GN_EDITBUTTON = -2062,
  GN_DRAWCELL = -2063,
  GN_EXPANDING = -2064,
  GN_EXPANDED = -2065,
  GN_HEADERRCLICK = -2066,
  GN_LAYOUTCHANGED = -2067,
  GN_GROUPCLICK = -2068,
  GN_GROUPRCLICK = -2070,
  GN_SELECTIONCHANGED = -2071,
  GN_INDENTWIDENED = -2072,
};
