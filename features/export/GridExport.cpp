// The export's save dialog and the writing of the file.
#include "features/export/GridExport.h"

#include "base/HookCensus.h"
#include <commdlg.h>

#include <cstring>

#include "base/SafeText.h"
#include "controls/grid/ReportCtrl.h"
#include "resources/resource.h"

namespace {

// Loads a resource string into a 512-byte buffer, so longer texts come back cut short; a missing
// string gives "" because the buffer starts zeroed.
std::string LoadText(UINT id) {
  char buffer[512] = {};
  ::LoadStringA(GetResourceInstance(), id, buffer, sizeof(buffer));
  return buffer;
}

// Uses the test seam when one is set, else a real message box with an exclamation icon and only
// OK; returns what the box returns.
int ShowMessage(HWND owner, const char* text) {
  ExportSeams& seams = GetExportSeams();
  if (seams.MessageBox) return seams.MessageBox(owner, text, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
  return ::MessageBoxA(owner, text, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
}

// The extension of the filter at a 1-based index ("xls" for 1), used as
// the default extension: a name typed without one gets the chosen filter's.
std::string FilterExtension(int filterIndex) {
  static const char* const kExtensions[] = {"xls", "csv", "tdf", "txt", "twf", "tw3"};
  // Indices outside 1..6, such as 7 for "All Files", give "", which leaves the dialog with no
  // default extension.
  if (filterIndex < 1 || filterIndex > 6) return "";
  return kExtensions[filterIndex - 1];
}

bool AskSavePath(HWND owner, std::string& path, int filterIndex) {
  // Turning each '|' into '\0' gives the double-NUL-ended list the save dialog wants, since
  // kExportFilter ends in "||".
  std::string filter = kExportFilter;
  for (char& c : filter)
    if (c == '|') c = '\0';
  char file[MAX_PATH] = {};
  // The suggested name goes into the dialog's MAX_PATH buffer, which the dialog overwrites with
  // the chosen path.
  SafeFormat(file, sizeof(file), "%s", path.c_str());
  const std::string extension = FilterExtension(filterIndex);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(filterIndex);
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof(file);
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  // Cancel or a dialog failure leaves path unchanged and returns false.
  if (!::GetSaveFileNameA(&dialog)) return false;
  path = file;
  return true;
}

// Whether the target can take a file: its folder exists and an existing
// target is a writable file that no one holds open.
bool CanOpenTarget(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const size_t slash = path.find_last_of("\\/");
    // A bare name with no folder part is accepted here and left to the write to judge.
    if (slash == std::string::npos) return true;
    const DWORD folder = ::GetFileAttributesA(path.substr(0, slash).c_str());
    return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return false;
  // Opening for writing with no sharing fails while any other handle is open on the file, so a
  // file in use is reported before anything is written.
  HANDLE file =
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

}  // namespace

ExportSeams& GetExportSeams() {
  static ExportSeams seams;
  return seams;
}

int WriteGridExport(CReportCtrl& grid, const std::string& path, const CObjectList* auctions) {
  // Only the chosen path's extension decides the format; whether a list was passed decides whether
  // "tw3" means the auction form or text.
  const ExportFormat format = ExportFormatForPath(path, auctions != nullptr);
  std::string content;
  if (format == kExportAuctionFile) {
    // A first-generation name from a command without a list: written like
    // the version-3 name without one.
    if (auctions == nullptr) {
      content = FormatTableExport(ReadGridTable(grid), kExportText, ExportSeparator(kExportText), "");
    } else if (!FormatAuctionExport(*auctions, content)) {
      return kExportNotWritten;
    }
  } else {
    const std::string head = format == kExportSheet ? LoadSheetTemplate() : std::string();
    content = FormatTableExport(ReadGridTable(grid), format, ExportSeparator(format), head);
  }
  // An unset Writer seam is passed as null, so the real file writes are used; WriteFileReplacing
  // returning 0 means the file was replaced.
  const FileChunkWriter& writer = GetExportSeams().Writer;
  return WriteFileReplacing(path, content, writer ? &writer : nullptr) == 0 ? kExportWritten
                                                                            : kExportNotWritten;
}

int ExportGridToFile(CReportCtrl& grid, const char* fileName, int filterIndex, const CObjectList* auctions) {
  // A null fileName becomes an empty suggestion in the save dialog.
  std::string path = fileName != nullptr ? fileName : "";
  ExportSeams& seams = GetExportSeams();
  const bool chosen = seams.AskPath ? seams.AskPath(grid.m_hWnd, path, filterIndex)
                                    : AskSavePath(grid.m_hWnd, path, filterIndex);
  // An empty path counts as cancelled too, so nothing is written and no message is shown.
  if (!chosen || path.empty()) return kExportCancelled;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  int result = kExportNotWritten;
  // A target that cannot be opened stops the export before any content is built; the result stays
  // kExportNotWritten and the cursor is restored before the message.
  if (!CanOpenTarget(path)) {
    ::SetCursor(previous);
    ShowMessage(grid.m_hWnd, LoadText(IDS_EXPORT_OPEN_FAILED).c_str());
    return result;
  }
  result = WriteGridExport(grid, path, auctions);
  ::SetCursor(previous);
  if (result != kExportWritten) {
    char text[MAX_PATH + 64];
    // The resource text is the format string and the chosen path its argument.
    SafeFormat(text, sizeof(text), LoadText(IDS_EXPORT_WRITE_FAILED).c_str(), path.c_str());
    ShowMessage(grid.m_hWnd, text);
  }
  return result;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ExportSeams", [](CHookCensus& census) {
  // Each row records one seam of the shared ExportSeams as it stands when the census runs this
  // callback, with text saying what an empty seam falls back to.
  const ExportSeams& seams = GetExportSeams();
  TW_HOOK_ROW(census, "ExportSeams", seams, AskPath, LinkSource::kDefault,
              "a test seam; empty means the save file dialog");
  TW_HOOK_ROW(census, "ExportSeams", seams, MessageBox, LinkSource::kDefault, kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "ExportSeams", seams, Writer, LinkSource::kDefault,
              "a test seam; empty means WriteFile");
  TW_HOOK_ROW(census, "ExportSeams", seams, ListSeparator, LinkSource::kDefault,
              "a test seam; empty means the user default locale's list separator");
});
}  // namespace
