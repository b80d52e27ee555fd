/*
 * The drop-down colour grid a CColourPicker opens. Open creates the object and its window, which
 * captures the mouse. Mouse moves and arrow keys change the current cell through Select, which
 * repaints the old and new cells and sends each change to the picker window. A button release,
 * Return or Escape calls End, which may run the system colour dialog for the "More..." box, sends
 * the result to the picker and destroys the window; PostNcDestroy then deletes the object, so
 * nothing may touch it after End.
 */
#include "controls/colour/ColourPopup.h"

#include <commdlg.h>

#include "controls/colour/ColourPicker.h"

namespace {
struct ColourRow {
  COLORREF colour;
  const char* name;
};
// Row-major, eight to a row; the names are the cells' tooltips as written.
const ColourRow kTable[CColourPopup::kColours] = {
    {RGB(0, 0, 0), "Black"},
    {RGB(165, 42, 0), "Brown"},
    {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},
    {RGB(0, 0, 94), "Dark Teal"},
    {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},
    {RGB(40, 40, 40), "Dark grey"},
    {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},
    {RGB(139, 139, 0), "Dark yellow"},
    {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},
    {RGB(0, 0, 255), "Blue"},
    {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"},
    {RGB(255, 0, 0), "Red"},
    {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},
    {RGB(60, 179, 113), "Sea green"},
    {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"},
    {RGB(128, 0, 128), "Violet"},
    {RGB(127, 127, 127), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},
    {RGB(255, 215, 0), "Gold"},
    {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"},
    {RGB(64, 224, 208), "Turquoise"},
    {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},
    {RGB(192, 192, 192), "Light grey"},
    {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},
    {RGB(255, 255, 224), "Light yellow"},
    {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"},
    {RGB(104, 131, 139), "Pale blue"},
    {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"},
};

const char kPopupClass[] = "TarnwickColourPopup";

// Reuses an already registered class, so only the first popup registers it.
bool RegisterPopupClass() {
  WNDCLASSEXA wc = {sizeof(wc)};
  if (::GetClassInfoExA(GetResourceInstance(), kPopupClass, &wc)) return true;
  wc = {sizeof(wc)};
  // CS_SAVEBITS lets the system restore what the popup covered rather than repaint it.
  wc.style = CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = GetResourceInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kPopupClass;
  return ::RegisterClassExA(&wc) != 0;
}

void FillSolid(HDC dc, const RECT& rc, COLORREF colour) {
  CBrush brush;
  brush.CreateSolidBrush(colour);
  ::FillRect(dc, &rc, brush);
}
}  // namespace

COLORREF CColourPopup::TableColour(int index) {
  // Out-of-range indexes give CLR_INVALID and an empty name rather than reading past the table.
  return index >= 0 && index < kColours ? kTable[index].colour : CLR_INVALID;
}
const char* CColourPopup::TableName(int index) {
  return index >= 0 && index < kColours ? kTable[index].name : "";
}

CColourPopup::CColourPopup(COLORREF initial, CColourPicker* picker, const char* customText)
    : m_initial(initial),
      m_chosen(initial),
      m_picker(picker),
      m_pickerWnd(picker ? picker->m_hWnd : nullptr) {
  m_margin = ::GetSystemMetrics(SM_CXEDGE);
  m_boxSize = 18;
  // The box must leave at least 5 pixels of colour after margins and insets; a margin of 2 keeps
  // 18 (18 - 4 - 2 = 12), while a margin of 6 or more gives 2m + 7.
  if (m_boxSize - 2 * m_margin - 2 < 5) m_boxSize = 2 * m_margin + 7;
  m_hasCustomText = customText != nullptr && customText[0] != '\0';
  if (m_hasCustomText) m_customText = customText;
  NONCLIENTMETRICSA ncm = {};
  ncm.cbSize = sizeof(ncm);
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
    m_font.CreateFontIndirect(ncm.lfStatusFont);
  // A palette of the table, used when the display has one.
  struct {
    // Laid out like LOGPALETTE but with a full-size entry array, so it can be cast for
    // CreatePalette.
    WORD version, count;
    PALETTEENTRY entries[kColours];
  } pal = {0x300, kColours, {}};
  for (int i = 0; i < kColours; ++i) {
    pal.entries[i].peRed = GetRValue(kTable[i].colour);
    pal.entries[i].peGreen = GetGValue(kTable[i].colour);
    pal.entries[i].peBlue = GetBValue(kTable[i].colour);
  }
  // Entry i holds table colour i, which lets DrawCell use PALETTEINDEX(i).
  m_palette.Attach(::CreatePalette(reinterpret_cast<LOGPALETTE*>(&pal)));
}

CColourPopup* CColourPopup::Open(int x, int y, COLORREF initial, CColourPicker* picker,
                                 const char* customText) {
  // On success the object owns itself and is deleted in PostNcDestroy; on failure it is deleted
  // here and null is returned.
  CColourPopup* popup = new CColourPopup(initial, picker, customText);
  if (!popup->Make(x, y)) {
    delete popup;
    return nullptr;
  }
  return popup;
}

bool CColourPopup::Make(int x, int y) {
  if (!RegisterPopupClass()) return false;
  CreateArgs args;
  args.className = kPopupClass;
  args.title = "";
  args.style = WS_POPUP | WS_VISIBLE;
  args.x = x;
  args.y = y;
  // The 100x100 size is only until Place sets the real size and position.
  args.cx = 100;
  args.cy = 100;
  args.parent = m_pickerWnd;
  if (!Create(args)) return false;
  Place(x, y);
  m_tip.Create(m_hWnd, 0);
  if (m_tip.IsWindow()) {
    for (int i = 0; i < kColours; ++i) {
      TOOLINFOA ti = {};
      ti.cbSize = sizeof(ti);
      ti.uFlags = TTF_SUBCLASS;
      ti.hwnd = m_hWnd;
      // Tool ids are the table index plus one, each covering its own cell.
      ti.uId = static_cast<UINT_PTR>(i + 1);
      ti.rect = CellRect(i / kColumns, i % kColumns);
      ti.lpszText = const_cast<char*>(kTable[i].name);
      m_tip.AddTool(ti);
    }
  }
  // The initial colour marks a grid cell only on an exact match with a table colour; otherwise
  // both become kMoreBox, which never equals a grid row.
  m_initialRow = m_initialColumn = kMoreBox;
  for (int i = 0; i < kColours; ++i) {
    if (kTable[i].colour == m_initial) {
      m_initialRow = i / kColumns;
      m_initialColumn = i % kColumns;
      break;
    }
  }
  ::SetCapture(m_hWnd);
  return true;
}

void CColourPopup::Place(int x, int y) {
  // With eight columns, boxes of 18 and a margin of 2 the grid is 148 wide; the "More..." text can
  // only widen it.
  const int width0 = kColumns * m_boxSize + 2 * m_margin;
  int width = width0;
  int height = Rows() * m_boxSize + 2 * m_margin;
  m_gridTop = m_margin;
  if (m_hasCustomText) {
    HDC dc = ::GetDC(m_hWnd);
    SIZE text = {};
    {
      CSelectObject font(dc, m_font.Get());
      ::GetTextExtentPoint32A(dc, m_customText.c_str(), static_cast<int>(m_customText.size()), &text);
    }
    ::ReleaseDC(m_hWnd, dc);
    // The box is the text height plus four margins and two pixels, and the grid moves down by that
    // plus one margin.
    const int boxHeight = text.cy + 4 * m_margin + 2;
    height += boxHeight + m_margin;
    if (text.cx + 2 * m_margin > width) width = text.cx + 2 * m_margin;
    m_moreRect = {m_margin, m_margin, width - m_margin, m_margin + boxHeight};
    m_gridTop += boxHeight + m_margin;
  }
  // Kept on the screen: left of the right edge, right of 0, and above the
  // picker when it would pass the bottom.
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  if (x + width > screenWidth) x = screenWidth - width;
  if (x < 0) x = 0;
  // A popup that would pass the screen bottom is moved so it ends at the picker's top edge.
  if (y + height > screenHeight) {
    RECT picker = {};
    if (m_pickerWnd != nullptr) ::GetWindowRect(m_pickerWnd, &picker);
    y = picker.top - height;
  }
  m_windowRect = {x, y, x + width, y + height};
  ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT CColourPopup::CellRect(int row, int column) const {
  // kMoreBox as the row stands for the "More..." box's rect.
  if (row == kMoreBox) return m_moreRect;
  RECT rc;
  rc.left = m_margin + column * m_boxSize;
  rc.top = m_gridTop + row * m_boxSize;
  rc.right = rc.left + m_boxSize;
  rc.bottom = rc.top + m_boxSize;
  return rc;
}

bool CColourPopup::HitCell(POINT pt, int* row, int* column) const {
  // The "More..." box is tested first because it lies above the grid.
  if (m_hasCustomText && ::PtInRect(&m_moreRect, pt)) {
    *row = *column = kMoreBox;
    return true;
  }
  if (pt.x < m_margin || pt.y < m_gridTop) return false;
  // Integer division gives the cell; points left of or above the grid and cells past the table's
  // last entry are rejected.
  const int c = (pt.x - m_margin) / m_boxSize, r = (pt.y - m_gridTop) / m_boxSize;
  if (c >= kColumns || r >= Rows() || Index(r, c) >= kColours) return false;
  *row = r;
  *column = c;
  return true;
}

void CColourPopup::Select(int row, int column) {
  // Repeated moves over the same cell do nothing, so the picker is not sent the same colour again.
  if (row == m_row && column == m_column) return;
  const int oldRow = m_row, oldColumn = m_column;
  m_row = row;
  m_column = column;
  if (oldRow != kNone) {
    RECT old = CellRect(oldRow, oldColumn);
    ::InvalidateRect(m_hWnd, &old, FALSE);
  }
  RECT now = CellRect(row, column);
  ::InvalidateRect(m_hWnd, &now, FALSE);
  // The "More..." box previews the initial colour; lParam 0 marks the message as coming from the
  // popup.
  m_chosen = row == kMoreBox ? m_initial : kTable[Index(row, column)].colour;
  if (m_pickerWnd != nullptr) ::SendMessageA(m_pickerWnd, WM_CPN_SELCHANGE, m_chosen, 0);
}

void CColourPopup::OnKey(WPARAM vk) {
  const int last = Rows() - 1;
  // The "More..." box counts as no current cell for Left and Right, and
  // Down and Up leave it for the first or the last row.
  const bool none = m_row == kNone || m_row == kMoreBox;
  switch (vk) {
    case VK_DOWN:
      if (none)
        Select(0, 0);
      else if (m_row < last)
        Select(m_row + 1, m_column);
      else if (m_hasCustomText)
        Select(kMoreBox, kMoreBox);
      break;
    case VK_UP:
      if (none)
        Select(last, 0);
      else if (m_row > 0)
        Select(m_row - 1, m_column);
      else if (m_hasCustomText)
        Select(kMoreBox, kMoreBox);
      break;
    // Left and Right wrap within the row: Right from the last column goes to column 0.
    case VK_RIGHT:
      if (none)
        Select(0, 0);
      else
        Select(m_row, m_column + 1 < kColumns ? m_column + 1 : 0);
      break;
    case VK_LEFT:
      if (none)
        Select(last, kColumns - 1);
      else
        Select(m_row, m_column > 0 ? m_column - 1 : kColumns - 1);
      break;
    case VK_ESCAPE:
      m_chosen = m_initial;
      End(WM_CPN_SELENDCANCEL);
      break;
    case VK_RETURN: End(WM_CPN_SELENDOK); break;
    default: break;
  }
}

void CColourPopup::End(UINT msg) {
  // End acts at most once per popup; later calls return at once.
  if (m_ended) return;
  m_ended = true;
  // Capture is released before the colour dialog or destruction, so the mouse behaves normally
  // again.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (msg == WM_CPN_SELENDCANCEL) {
    m_chosen = m_initial;
  } else if (m_row == kMoreBox) {
    // Static, so the dialog's custom colours persist across popups for the life of the process.
    static COLORREF custom[16];
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = m_hWnd;
    cc.rgbResult = m_initial;
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
    // A cancelled dialog falls back to the initial colour.
    m_chosen = ::ChooseColorA(&cc) ? cc.rgbResult : m_initial;
  }
  // The picker is messaged only while its window still exists.
  if (m_pickerWnd != nullptr && ::IsWindow(m_pickerWnd)) ::SendMessageA(m_pickerWnd, msg, m_chosen, 0);
  // Destruction ends in PostNcDestroy deleting this object, so the caller must not use it
  // afterwards.
  DestroyWindow();
}

void CColourPopup::DrawCell(HDC dc, int row, int column) {
  RECT rc = CellRect(row, column);
  if (row == kMoreBox) {
    FillSolid(dc, rc, ::GetSysColor(COLOR_3DFACE));
    if (m_row == kMoreBox) ::DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
    CSelectObject font(dc, m_font.Get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(dc, m_customText.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  const bool isInitial = row == m_initialRow && column == m_initialColumn;
  const bool isCurrent = row == m_row && column == m_column;
  // The initial cell gets a lighter face unless it is also current, plus a sunken edge; the
  // current cell's raised edge is drawn over it.
  FillSolid(dc, rc, ::GetSysColor(isInitial && !isCurrent ? COLOR_3DLIGHT : COLOR_3DFACE));
  if (isInitial) ::DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  if (isCurrent) ::DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
  HPALETTE oldPalette = nullptr;
  // On palette devices the brush uses the table's palette entry; otherwise the plain RGB value.
  const bool usePalette = (::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 && !m_palette.IsNull();
  if (usePalette) {
    oldPalette = ::SelectPalette(dc, m_palette, FALSE);
    ::RealizePalette(dc);
  }
  // The swatch sits one pixel inside the margin of its box, outlined in the shadow colour.
  const int inset = m_margin + 1;
  CBrush brush;
  brush.CreateSolidBrush(usePalette ? PALETTEINDEX(Index(row, column)) : kTable[Index(row, column)].colour);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  {
    CSelectObject selectBrush(dc, brush);
    CSelectObject selectPen(dc, pen);
    ::Rectangle(dc, rc.left + inset, rc.top + inset, rc.right - inset, rc.bottom - inset);
  }
  if (usePalette) ::SelectPalette(dc, oldPalette, FALSE);
}

void CColourPopup::Paint(HDC dc) {
  for (int i = 0; i < kColours; ++i) DrawCell(dc, i / kColumns, i % kColumns);
  RECT client = {};
  GetClientRect(&client);
  if (m_hasCustomText) {
    DrawCell(dc, kMoreBox, kMoreBox);
    // An etched separator between the "More..." box and the grid: a shadow line with a highlight
    // line below it.
    const int y = m_moreRect.bottom + m_margin / 2;
    CPen shadow, light;
    shadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    light.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHILIGHT));
    {
      CSelectObject pen(dc, shadow);
      ::MoveToEx(dc, m_margin, y - 1, nullptr);
      ::LineTo(dc, client.right - m_margin, y - 1);
    }
    {
      CSelectObject pen(dc, light);
      ::MoveToEx(dc, m_margin, y, nullptr);
      ::LineTo(dc, client.right - m_margin, y);
    }
  }
  ::DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
}

LRESULT CColourPopup::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // WM_PRINTCLIENT draws into the DC it is given, giving the same picture as WM_PAINT.
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_KEYDOWN: OnKey(wp); return 0;
    // Asks for every key, so arrows, Return and Escape reach OnKey.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_MOUSEMOVE: {
      int row, column;
      // With capture, moves outside the popup arrive too; HitCell rejects them, so the selection
      // stays.
      if (HitCell(PointFromLParam(lp), &row, &column)) Select(row, column);
      return 0;
    }
    case WM_LBUTTONUP: {
      POINT pt = PointFromLParam(lp);
      ::ClientToScreen(m_hWnd, &pt);
      RECT window = {};
      GetWindowRect(&window);
      // Because of the capture the release arrives even outside the popup: inside it accepts the
      // current cell, outside it cancels.
      End(::PtInRect(&window, pt) ? WM_CPN_SELENDOK : WM_CPN_SELENDCANCEL);
      return 0;
    }
    case WM_QUERYNEWPALETTE: Invalidate(FALSE); return TRUE;
    case WM_PALETTECHANGED:
      // Palette changes made by the popup itself are skipped, so it does not repaint in a loop.
      if (reinterpret_cast<HWND>(wp) != m_hWnd) Invalidate(FALSE);
      return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

void CColourPopup::PostNcDestroy() {
  // The picker's pointer is cleared only if it still points here, then the object frees itself,
  // which needs it to have come from new as in Open.
  if (m_picker != nullptr && m_picker->m_popup == this) m_picker->m_popup = nullptr;
  delete this;
}
