/*
 * Edits one note for one or more auctions. The constructor reads the caption and the starting note
 * from the records while the caller still holds them, and keeps only their item numbers.
 * OnInitDialog fills and caps the edit, then subclasses it with EditProc so that Ctrl+Enter posts
 * OK. EN_CHANGE keeps the character counter current. OnOK turns tabs into blanks and writes
 * through WriteRefoundAuctionsOrTell, which finds the auctions again by number.
 */
#include "app/itemdialogs/NotesDlg.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "base/MarkupText.h"
#include "base/SafeText.h"
#include "resources/itemdialogs_ids.h"

namespace {
const char kDialogProperty[] = "TwNotesDialog";
}

CNotesDlg::CNotesDlg(std::vector<CAuctionItem*> auctions, HWND parent)
    : CDialog(IDD_NOTES, parent), m_numbers(AuctionNumbers(auctions)), m_single(auctions.size() == 1) {
  // What it shows is read now, while the caller holds the records.
  if (m_single) {
    const CAuctionItem* auction = auctions.front();
    // The title comes from eBay's page: it must not make markup of its own.
    m_caption1 = "<font color=\"blue\">" + EscapeMarkup(auction->ItemNumber) + " " +
                 EscapeMarkup(auction->Title) + "</font>";
    m_note = auction->Notes;
  } else {
    // An empty selection starts as not same, so the edit opens blank. With notes "x", "x", "y" the
    // third comparison clears same, and the edit also opens blank.
    bool same = !auctions.empty();
    for (const CAuctionItem* auction : auctions)
      same = same && std::strcmp(auction->Notes, auctions.front()->Notes) == 0;
    if (same) m_note = auctions.front()->Notes;
  }
}

CNotesDlg::~CNotesDlg() = default;

// Only tabs change, so the length stays the same: "a\tb" becomes "a b" and still fits the limit.
std::string CNotesDlg::StoredNote(const std::string& text) {
  std::string note = text;
  for (char& c : note)
    if (c == '\t') c = ' ';
  return note;
}

bool CNotesDlg::OnInitDialog() {
  m_caption.SubclassDlgItem(m_hWnd, IDC_NOTES_CAPTION);
  // A copy, so that the cut below leaves m_note as it was read.
  std::string note = m_note;
  m_caption.SetHtmlText(m_single ? m_caption1.c_str()
                                 : "<font color=\"blue\"><b>Multiple auctions</b></font>");
  HWND edit = GetDlgItem(IDC_NOTES_EDIT);
  ::SendMessageA(edit, EM_LIMITTEXT, kMaxNoteLength, 0);
  // EM_LIMITTEXT only stops typing, so a longer stored note is cut here first: a 300-character
  // note opens with its first 256.
  if (note.size() > static_cast<size_t>(kMaxNoteLength)) note.resize(kMaxNoteLength);
  ::SetWindowTextA(edit, note.c_str());
  ::SetPropA(edit, kDialogProperty, this);
  m_editProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNotesDlg::EditProc)));
  UpdateCounter();
  ::SetFocus(edit);
  // The caret goes to the end of the note, so typing appends to it.
  const int length = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  // False keeps the dialog manager from moving the focus set just above.
  return false;  // the focus is set
}

LRESULT CALLBACK CNotesDlg::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Once WM_NCDESTROY has removed the property, dialog is null and messages go to DefWindowProcA.
  auto* dialog = static_cast<CNotesDlg*>(::GetPropA(hwnd, kDialogProperty));
  WNDPROC previous = dialog != nullptr ? dialog->m_editProc : nullptr;
  if (dialog != nullptr) {
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Posting rather than sending lets the key message return before OnOK runs and perhaps ends
    // the dialog.
    if (msg == WM_KEYDOWN && wp == VK_RETURN && ctrl) {
      ::PostMessageA(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return 0;
    }
    // Ctrl+Enter also types a line feed: it is not part of the note.
    if (msg == WM_CHAR && wp == '\n' && ctrl) return 0;
    // The property is removed and the original procedure restored, but this last message still
    // goes on to the previous procedure below.
    if (msg == WM_NCDESTROY) {
      ::RemovePropA(hwnd, kDialogProperty);
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
  }
  return previous != nullptr ? ::CallWindowProcA(previous, hwnd, msg, wp, lp)
                             : ::DefWindowProcA(hwnd, msg, wp, lp);
}

bool CNotesDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_NOTES_EDIT && code == EN_CHANGE) {
    UpdateCounter();
    return true;
  }
  // Setting the text makes the edit send EN_CHANGE, so the counter drops to 0 through the branch
  // above.
  if (id == IDC_NOTES_CLEAR && code == BN_CLICKED) {
    SetDlgItemText(IDC_NOTES_EDIT, "");
    return true;
  }
  return CDialog::OnCommand(id, code, ctrl);
}

// The counter reads, for example, "12 / 256" for twelve characters.
void CNotesDlg::UpdateCounter() {
  char text[32];
  SafeFormat(text, sizeof(text), "%d / %d", ::GetWindowTextLengthA(GetDlgItem(IDC_NOTES_EDIT)),
             kMaxNoteLength);
  SetDlgItemText(IDC_NOTES_COUNTER, text);
}

void CNotesDlg::OnOK() {
  // One byte above the limit, so GetWindowTextA takes up to 256 characters plus the terminator.
  char text[kMaxNoteLength + 1] = "";
  ::GetWindowTextA(GetDlgItem(IDC_NOTES_EDIT), text, sizeof(text));
  const std::string note = StoredNote(text);
  // The auctions may have gone while the dialog was open: found again by
  // number, and written only when every one is still there. Busy: the
  // dialog stays open with the note, for another OK.
  const int answer = WriteRefoundAuctionsOrTell(m_numbers, kLookupWithDeleted, m_hWnd, "Tarnwick",
                                                [&note](const std::vector<CAuctionItem*>& auctions) {
                                                  for (CAuctionItem* auction : auctions)
                                                    auction->SetNotes(note.c_str());
                                                });
  if (answer == kAuctionLockFailed) return;
  // A found set of auctions ends with IDOK. Any other answer ends with IDCANCEL, since nothing was
  // written.
  EndDialog(answer == kAuctionFound ? IDOK : IDCANCEL);
}
