/*
 * The seller request page, plus two helpers the other pages share. FillSellerCombo lists the
 * sellers the auction list collects under its data lock, and AskAboutName builds a Yes/No question
 * from a string resource. The page fills its combo from the auctions and its list box from the
 * seller favourites. Picking a favourite puts its name in the seller box and selects its group.
 * FillDefinition turns the trimmed seller name into a seller task, and AddFavorite copies that
 * task into a new favourite.
 */
#include <cstdio>

#include "auctions/AuctionList.h"
#include "controls/lists/ListUtils.h"
#include "features/imports/ImportPages.h"
#include "features/imports/ImportTexts.h"
#include "features/imports/ImportWindowServices.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/BlockedSeller.h"
#include "settings/ImportTask.h"
#include "settings/TextCodecs.h"
#include "site/EbaySite.h"

namespace {
constexpr int kSellerType = 3;

// The buffer starts empty, so a string that fails to load gives an empty text; longer strings are
// cut at 511 characters.
std::string LoadText(UINT id) {
  char text[512] = "";
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}
}  // namespace

// Old records and rows are dropped first, so a refill never mixes old and new; when the data lock
// is not had, the combo stays empty.
void FillSellerCombo(HWND combo, CObjectList& sellers) {
  sellers.RemoveAll();
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (GetAuctionList().Lock(kLockData)) {
    GetAuctionList().CollectSellers(sellers, 2);
    GetAuctionList().Unlock(kLockData);
  }
  for (CObject* object : sellers) {
    auto* seller = static_cast<CBlockedSeller*>(object);
    // Each row's item data points at a record in sellers, so the rows stay valid only while that
    // list keeps its records.
    auto index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(seller->Name.c_str()));
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(seller));
  }
}

int AskAboutName(HWND owner, UINT stringId, const std::string& name) {
  std::string pattern = LoadText(stringId);
  char text[1024];
  // The pattern's format field receives the name; a result longer than 1023 characters is cut.
  std::snprintf(text, sizeof text, pattern.c_str(), name.c_str());
  return ImportMessageBox(owner, text, MB_YESNO | MB_ICONQUESTION);
}

CDlgImportPageSeller::CDlgImportPageSeller() : CBaseImportPage(IDD_IMPORT_PAGE_SELLER, "MaxItemSell") {}

bool CDlgImportPageSeller::OnInitDialog() {
  CBaseImportPage::OnInitDialog();
  FillSellerCombo(GetDlgItem(IDC_IMP_SELLER), m_sellers);
  FillFavoritesListBox(GetDlgItem(IDC_IMP_FAVORITES_LIST), kSellerType);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_FAVORITE), FALSE);
  UpdateButtons();
  return true;
}

void CDlgImportPageSeller::UpdateButtons() {
  if (!m_hWnd) return;
  // Trimmed, so a name of only spaces counts as empty; View and Add Favorite follow the same test
  // as Import.
  BOOL any = !Trim(GetDlgItemString(IDC_IMP_SELLER)).empty();
  EnableImportButtons(any);
  ::EnableWindow(GetDlgItem(IDC_IMP_VIEW_SELLER), any);
  ::EnableWindow(GetDlgItem(IDC_IMP_ADD_FAVORITE), any);
}

std::string CDlgImportPageSeller::ViewSellerAddress() const {
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  std::string seller = Trim(GetDlgItemString(IDC_IMP_SELLER));
  // Empty when there is no site or no seller; the name is URL-encoded before it is appended to the
  // site's address.
  if (!site || seller.empty()) return std::string();
  UrlEncode(seller);
  return site->CgiAddress + "?ViewSellersOtherItems&userid=" + seller + "&ssPageName=STRK:MEWA:MESOI";
}

int CDlgImportPageSeller::FillDefinition(CImportTask& task) {
  task.Type = kSellerType;
  task.GroupID = SelectedGroup();
  // For seller tasks Url holds the seller name, not an address.
  task.Url = Trim(GetDlgItemString(IDC_IMP_SELLER));
  task.Limit = m_limit.m_hWnd ? m_limit.GetInt() : 0;
  task.Source = 0;
  return 1;
}

void CDlgImportPageSeller::AddFavorite() {
  CImportTask request;
  if (!FillDefinition(request)) return;
  // The favourite is a copy of the request's CImportSource part, named after the seller; the list
  // box changes only when AddFavoriteSeller accepts it.
  auto* favourite = new CImportSource(static_cast<const CImportSource&>(request));
  favourite->Name = favourite->Url;
  if (!AddFavoriteSeller(favourite)) return;
  HWND list = GetDlgItem(IDC_IMP_FAVORITES_LIST);
  auto index = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(favourite->Name.c_str()));
  ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(favourite));
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_FAVORITE), TRUE);
  MarkChanged();
}

void CDlgImportPageSeller::DeleteFavorite() {
  HWND list = GetDlgItem(IDC_IMP_FAVORITES_LIST);
  int index = -1;
  auto* favourite = reinterpret_cast<CImportSource*>(GetListBoxSelData(list, &index));
  // Index -1 or no data means no row is selected.
  if (!favourite || index < 0) return;
  if (AskAboutName(m_hWnd, IDS_DELETE_FAVORITE_ASK, favourite->Name) != IDYES) return;
  // After its row is removed the list has no selection, so Delete is disabled again.
  GetAppSettings().DeleteFavorite(favourite);
  ::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_FAVORITE), FALSE);
  MarkChanged();
}

void CDlgImportPageSeller::FavoriteSelected() {
  int index = -1;
  auto* favourite =
      reinterpret_cast<CImportSource*>(GetListBoxSelData(GetDlgItem(IDC_IMP_FAVORITES_LIST), &index));
  ::EnableWindow(GetDlgItem(IDC_IMP_DELETE_FAVORITE), favourite != nullptr);
  SetDlgItemText(IDC_IMP_SELLER, favourite ? favourite->Name.c_str() : "");
  SelectComboByData(GetDlgItem(IDC_IMP_GROUP), favourite ? favourite->GroupID : -1);
  UpdateButtons();
}

bool CDlgImportPageSeller::OnCommand(WORD id, WORD code, HWND ctrl) {
  // Each control acts only on its own notification code; anything else falls through to the base
  // page.
  switch (id) {
    case IDC_IMP_FAVORITES_LIST:
      if (code == LBN_SELCHANGE) {
        FavoriteSelected();
        return true;
      }
      break;
    case IDC_IMP_VIEW_SELLER:
      if (code == BN_CLICKED) {
        ImportOpenAddress(ViewSellerAddress().c_str());
        return true;
      }
      break;
    case IDC_IMP_ADD_FAVORITE:
      if (code == BN_CLICKED) {
        AddFavorite();
        return true;
      }
      break;
    case IDC_IMP_DELETE_FAVORITE:
      if (code == BN_CLICKED) {
        DeleteFavorite();
        return true;
      }
      break;
    default: break;
  }
  return CBaseImportPage::OnCommand(id, code, ctrl);
}
