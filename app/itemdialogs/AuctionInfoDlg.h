// CAuctionInfoDlg: the common base of the windows that show one auction, or
// a selection of auctions, in detail (the detail panel and the item
// dialog): the detail labels, the picture, the price block summed over the
// selection, the "( customize )" shipping link, the condition line and the
// buttons for refresh, notes, flag, custom alert and bid group. UI thread;
// the records are read there and written under the data lock.
//
// The selection is kept as record pointers for drawing, with the item
// numbers beside them: every open window of this kind lets go of auctions
// that left the collection when the grid handles the collection's leaving
// notice (LetGoOfLeftAuctions), before any of them can be freed. A command
// that keeps the shown auction across a modal wait keeps its number and
// finds it again afterwards.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "controls/dialogs/BaseDialog.h"
#include "controls/labels/HtmlStatic.h"
#include "controls/buttons/ImageButton.h"
#include "controls/pictures/PictureStatic.h"

class CAuctionItem;
class CAuctionInfoDlg;

// The buttons whose windows belong to other parts: the custom alert set-up
// (1181) and the bid group's properties (1247). Null: the button does nothing.
struct AuctionInfoHooks {
  // Opens the alert set-up for the auction; the icon is updated afterwards.
  void (*CustomAlert)(CAuctionInfoDlg& dialog, CAuctionItem* auction) = nullptr;
  // Opens the group's properties; non-zero unless cancelled (the group
  // combo is then filled again).
  int (*GroupProperties)(CAuctionInfoDlg& dialog, int groupId) = nullptr;
};
AuctionInfoHooks& GetAuctionInfoHooks();

// How the detail windows open a web address (null: OpenInBrowser). Tests
// replace it to read the addresses back.
using InfoBrowserOpener = int (*)(const char* address);
void SetInfoBrowserOpener(InfoBrowserOpener opener);
int OpenInfoAddress(const char* address);

class CAuctionInfoDlg : public CBaseDialog {
public:
  static constexpr COLORREF kDetailBack = RGB(238, 238, 248);
  static constexpr COLORREF kDetailText = RGB(78, 78, 78);
  static constexpr COLORREF kBandColour = RGB(95, 101, 238);

  CAuctionInfoDlg(UINT templateId, HWND parent);
  ~CAuctionInfoDlg() override;

  // Replaces the selection (1); the same auctions change nothing (1); an
  // empty selection clears the labels (0). Rebuilds when visible.
  virtual int SetSelection(const std::vector<CAuctionItem*>& auctions);
  virtual void RefreshSelection();
  virtual void BuildAuctionDetailText(int force);
  virtual void FillBidFields(int reset) { (void)reset; }
  virtual void UpdateTotal() {}

  // The window the refresh and flag buttons talk to (the grid); the
  // program's grid when not set.
  void SetGridWindow(HWND grid) { m_grid = grid; }
  HWND GetGridWindow() const;

  CAuctionItem* GetShownAuction() const { return m_shown; }
  // The shown auction's item number: the dialog's key to it. Kept when the
  // record goes, so that the dialog can say which auction is gone.
  const std::string& GetShownNumber() const { return m_shownNumber; }
  // Finds the selection again by its item numbers (under lock #1) and drops
  // what is gone; a record made again under the same number (a file switch)
  // takes the old one's place. The answer for the shown auction (see
  // AuctionKey.h); with no auction shown, kAuctionGone.
  int RecheckSelection();
  const std::vector<CAuctionItem*>& GetSelection() const { return m_selection; }
  int GetPictureAttempts() const { return m_pictureAttempts; }
  CHtmlStatic* Label(int id);
  CImageButton& Button(int id);
  // Rebuilds the price block (the display-currency switch changed).
  void ShowPriceBlock();
  // Every open window of this kind finds its selection again and drops
  // what is gone (the grid calls it on the collection's leaving notice).
  // False when one of them could not look (lock #1 not had): it still holds
  // what it held, and the notice must not be acknowledged yet.
  static bool LetGoOfLeftAuctions();
  // Shows the shown auction's time left again (the once-a-second tick).
  void UpdateTimeLeft();
  // The timer that keeps "Time left" counting while the window lives.
  static constexpr UINT_PTR kTimeLeftTimer = 0x7410;

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override;
  bool OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

  // Whether the auction's picture file is there (tests count the look-ups).
  virtual bool PictureFileExists(const char* path) const;
  // The panel's display-currency toggle.
  virtual bool DisplaySwitch() const { return false; }
  // Paints the background: the detail area, the band and the rest.
  virtual void PaintBackground(HDC dc);
  // The colour of the area below the band.
  virtual COLORREF LowerColour() const { return ::GetSysColor(COLOR_BTNFACE); }
  // The bottom of the detail area (client coordinates).
  int DetailBottom() const;
  // True for a control drawn on the detail area.
  virtual bool IsDetailControl(int id) const;

  // The shown auction (its number: number) is no longer in the list: the
  // window says so. The panel shows nothing of it any more.
  virtual void OnShownAuctionGone(const std::string& number) { (void)number; }

  void ShowConditionText();
  void UpdateFlagButton();
  void UpdateGroupSummary();
  void ClearLabels();
  void ShowPicture();
  void EditNotes();
  void EditCustomAlert();
  void SetGroupOfSelection();

  std::vector<CAuctionItem*> m_selection;
  CAuctionItem* m_shown = nullptr;
  CAuctionItem* m_shownLast = nullptr;
  // The selection's keys, in the selection's order.
  std::vector<std::string> m_selectionNumbers;
  std::string m_shownNumber;
  int m_pictureAttempts = 0;
  HWND m_grid = nullptr;
  CPictureStatic m_picture;
  HBRUSH m_detailBrush = nullptr;
  HBRUSH m_lowerBrush = nullptr;

private:
  static const std::array<int, 17> kLabelIds;
  static const std::array<int, 9> kButtonIds;
  std::array<CHtmlStatic, 17> m_labels;
  std::array<CImageButton, 9> m_buttons;
  CHtmlStatic m_condition;
};
