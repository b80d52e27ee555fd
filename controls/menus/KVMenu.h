// KVMenu: an owner-drawn menu with a 16 x 16 image beside each command, drawn
// flat with a shaded image column; it loads from a menu template (the menu
// bar stays plain, its popups are owner-drawn). Images come from the shared
// image list, filled from toolbar resources, each followed by its washed-out,
// shadow and grey forms. User-interface thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "framework/ImageList.h"
#include "framework/Object.h"
#include "framework/Win.h"

struct KVMenuItem {
  std::wstring text;
  int ownImage = -1;
  int globalImage = -1;
  int ownOffset = -1;
  UINT flags = 0;
  UINT_PTR id = 0;
  std::unique_ptr<CImageList> images;  // a private copy, when given one
};

class KVMenu : public CObject {
public:
  KVMenu();
  ~KVMenu() override;
  KVMenu(const KVMenu&) = delete;
  KVMenu& operator=(const KVMenu&) = delete;

  HMENU GetSafeHmenu() const { return m_menu; }
  bool CreatePopupMenu();

  virtual void DrawItem(DRAWITEMSTRUCT* dis);
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis);
  // From a menu resource (the resource module first, then the executable).
  virtual BOOL LoadMenu(UINT resourceId);
  virtual BOOL LoadMenu(const char* resourceName);
  virtual BOOL DestroyMenu();
  // From a menu template in memory; a template that ends early keeps what
  // was read and answers FALSE.
  BOOL LoadMenuTemplate(const void* data, size_t size);

  // image: -1 takes the image registered for the id, else it is the id of a
  // toolbar resource whose button for this command gives the image.
  BOOL AppendODMenu(const wchar_t* text, UINT flags, UINT_PTR idOrPopup, int image = -1);
  BOOL AppendODMenu(const wchar_t* text, UINT flags, UINT_PTR idOrPopup, HIMAGELIST list, int index);
  BOOL AppendItemA(const char* text, UINT flags, UINT_PTR idOrPopup, int image = -1);
  BOOL AppendImageItemA(const char* text, UINT flags, UINT_PTR idOrPopup, HIMAGELIST list, int index);

  const std::vector<std::unique_ptr<KVMenuItem>>& Items() const { return m_items; }
  const std::vector<std::unique_ptr<KVMenu>>& SubMenus() const { return m_subMenus; }
  bool IsLoaded() const { return m_loaded != 0; }

  // The process-wide parts.
  static int GetVersionCode();
  static bool IsClassicThemeActive();
  static bool IsXpThemeActive() { return GetVersionCode() == 7 && !IsClassicThemeActive(); }
  static bool IsOwnMenu(HMENU menu);
  static HIMAGELIST SharedImages();
  // Index of the command's image in the shared list, -1 when none.
  static int FindImage(UINT_PTR id);
  static bool HasDerivedImages(int index);
  // Adds the image of a toolbar resource's button for the command; its index.
  static int AddToolbarImage(UINT toolbarId, UINT_PTR id, COLORREF background);
  static COLORREF Lighten(COLORREF c, double f);
  static COLORREF Darken(COLORREF c, double f);
  // The menu font (non-client metrics).
  static bool GetMenuFont(LOGFONTW* lf);

private:
  void MakeTopLevelPlain();
  void AlignAccelerators();
  void DrawFlat(DRAWITEMSTRUCT* dis, const KVMenuItem& item);
  void DrawClassic(DRAWITEMSTRUCT* dis, const KVMenuItem& item);
  void DrawImage(HDC dc, const KVMenuItem& item, int x, int y, UINT state, bool raised);

  HMENU m_menu = nullptr;
  std::vector<std::unique_ptr<KVMenuItem>> m_items;
  std::vector<std::unique_ptr<KVMenu>> m_subMenus;
  COLORREF m_background = 0xC0C0C0;
  int m_loaded = 0;
};
