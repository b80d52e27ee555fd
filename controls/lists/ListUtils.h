// Small helpers that dialogs and views use around list, combo and list-box
// controls: column widths kept in the registry profile, selection by item
// data, image lists from toolbar bitmaps. They keep no state; call them on
// the UI thread that owns the control.
#pragma once
#include "framework/Win.h"

// Saves the list control's column count and widths in the application's
// registry profile as "<key>_Count" and "<key>_Size<n>". Returns 0.
int SaveListColumns(HWND list, const char* section, const char* key);
// Restores what SaveListColumns stored; columns the list lacks are skipped.
int LoadListColumns(HWND list, const char* section, const char* key);

// Selects the first combo entry whose item data is value, or none.
// Returns the CB_SETCURSEL result.
LRESULT SelectComboByData(HWND combo, LPARAM value);
// Item data of the selected combo entry, 0 when none; index -1 when none.
LPARAM GetComboSelData(HWND combo, int* index = nullptr);
// The same for a single-selection list box.
LPARAM GetListBoxSelData(HWND listBox, int* index = nullptr);
// Item data of the first selected row of a list control, 0 when none.
LPARAM GetListCtrlSelData(HWND list, int* index = nullptr);
// Selects, focuses and scrolls to the first row whose item data is value.
void SelectListCtrlByData(HWND list, LPARAM value);

// Enables and shows a window for a non-zero flag, else disables and hides it;
// a null or destroyed window is left alone.
void EnableAndShowIfCreated(HWND window, int flag);

// Fills the image list with the 16x16 images of a toolbar bitmap resource,
// teal (RGB 0,128,128) transparent. Returns the result of freeing the bitmap.
BOOL LoadImageListBitmap(HIMAGELIST* imageList, UINT bitmapId);

// Reads a registry key's default value into buffer (at most size - 1
// characters). Returns the error code of opening the key, 0 on success.
LONG ReadRegistryDefaultValue(HKEY root, const char* subKey, char* buffer, int size);

// The process-wide image lists filled by the main window.
HIMAGELIST& SharedImageList(int which);

// Gives a list view an image list that it only borrows: the list view is
// first told to share its lists (without LVS_SHAREIMAGELISTS it would
// destroy the list when it goes, emptying it for every other user).
void LendImageList(HWND listView, int which, HIMAGELIST images);
