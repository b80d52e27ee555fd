// The import sheet's Blocked Sellers page: the list of sellers whose
// auctions imports leave out, with Add, Delete and the deletion of a
// seller's auctions. It runs no import. UI thread only.
#pragma once
#include "base/ObjectList.h"
#include "features/imports/BaseImportPage.h"

class CBlockedSeller;

class CDlgImportPageBlockSeller : public CBaseImportPage {
public:
  CDlgImportPageBlockSeller();
  void UpdateButtons() override;
  // "&Add": the normalised combo text becomes a blocked seller (selected);
  // 1 when one was added.
  int AddSeller();
  int DeleteSelected();
  // "Delete auctions": the number of auctions deleted.
  int DeleteSellerAuctions();
  int RowCount() const;
  std::string RowText(int row) const;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) override;

private:
  int InsertRow(CBlockedSeller* seller);

  CObjectList m_sellers{true};
};
