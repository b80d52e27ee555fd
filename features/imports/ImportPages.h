// The import sheet's request pages: From My eBay (the user's lists, signed
// in as an account), From seller (a seller's items, seller favourites) and
// From search (a search-result address, search favourites in folders).
// UI thread only.
#pragma once
#include "base/ObjectList.h"
#include "features/imports/BaseImportPage.h"
#include "features/imports/ImportFavorites.h"

class CImportSource;

// Fills a seller combo with the sellers of the auctions in the list (the
// records go into sellers, which owns them; item data: the record).
void FillSellerCombo(HWND combo, CObjectList& sellers);
// A Yes/No question made of a string resource and a name; the answer.
int AskAboutName(HWND owner, UINT stringId, const std::string& name);

class CDlgImportPageMyEbay : public CBaseImportPage {
public:
  CDlgImportPageMyEbay();
  void UpdateButtons() override;
  int FillDefinition(CImportTask& task) override;
  // The OR of the checked lists' bits.
  int CheckedBits() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
};

class CDlgImportPageSeller : public CBaseImportPage {
public:
  CDlgImportPageSeller();
  void UpdateButtons() override;
  int FillDefinition(CImportTask& task) override;
  // "View seller's auctions": the address opened (empty for none).
  std::string ViewSellerAddress() const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void AddFavorite();
  void DeleteFavorite();
  void FavoriteSelected();

  CObjectList m_sellers{true};
};

class CDlgImportPageSearch : public CBaseImportPage {
public:
  CDlgImportPageSearch();
  void UpdateButtons() override;
  int FillDefinition(CImportTask& task) override;
  CFavoritesTreeCtrl& Tree() { return m_tree; }
  // Behind "&Add Favorite", "Add Folder" and "&Edit ...": 1 when changed.
  int AddOrEditFavorite(bool add, bool isFolder);
  int DeleteSelected();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;

private:
  void SelectionChanged();
  HTREEITEM ItemOfFolder(int folderId);

  CFavoritesTreeCtrl m_tree;
};
