// The export's file contents: choosing the format, reading the grid and
// laying out the spreadsheet, delimited and auction-file forms.
#include <cctype>
#include <memory>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "base/SyncObjects.h"
#include "controls/grid/GridItemInfo.h"
#include "controls/grid/ReportCtrl.h"
#include "features/export/GridExport.h"
#include "features/imports/ImportFileReader.h"
#include "base/ObjectList.h"
#include "resources/resource.h"

namespace {

constexpr char kRowEnd[] = "\r\n";

std::string UpperExtension(std::string_view path) {
  // A dot before the last slash belongs to a folder name, so "C:\a.b\list" gives "";
  // "C:\x\list.Csv" gives "CSV".
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

// Line breaks inside a cell would start a new row in every format.
std::string WithoutLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string WithoutCharacter(std::string text, char removed) {
  // std::erase removes every occurrence, not just the first.
  std::erase(text, removed);
  return text;
}

// CSV quotes every field, so the separator may stay inside it; in other formats a data cell loses
// each copy of the separator's first character so it cannot split the cell, e.g. "Blue car" with a
// blank separator becomes "Bluecar". Captions are written unchanged.
void AppendDelimitedRow(std::string& out, const std::vector<std::string>& fields, ExportFormat format,
                        const std::string& separator, bool captions) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    if (format == kExportCsv) {
      out += QuoteCsvField(fields[i]);
    } else if (captions || separator.empty()) {
      out += fields[i];
    } else {
      out += WithoutCharacter(fields[i], separator[0]);
    }
  }
  out += kRowEnd;
}

// cellOpen lets the caption row use the styled cell "<td class=xl11>" while data rows use plain
// "<td>".
void AppendSheetRow(std::string& out, const std::vector<std::string>& fields, const char* cellOpen) {
  out += "<tr>\r\n";
  for (const std::string& field : fields) {
    out += cellOpen;
    out += EscapeSheetText(field);
    out += "</td>\r\n";
  }
  out += "</tr>";
  out += kRowEnd;
}

}  // namespace

ExportFormat ExportFormatForPath(std::string_view path, bool hasAuctionList) {
  const std::string extension = UpperExtension(path);
  if (extension == "XLS") return kExportSheet;
  if (extension == "CSV") return kExportCsv;
  if (extension == "TDF") return kExportTab;
  if (extension == "TWF") return kExportAuctionFile;
  // A first-generation name always means the auction form; the version-3
  // name only when there are auctions to write, so a command without a list
  // gives the blank-separated text it gives for every other name.
  if (extension == "TW3" && hasAuctionList) return kExportAuctionFile;
  return kExportText;
}

std::string ExportSeparator(ExportFormat format) {
  // For CSV the separator comes from the ListSeparator seam through CsvSeparatorFromLocale when
  // set, else from GetCsvSeparator; every format but CSV and tab-delimited, the spreadsheet
  // included, gets a blank.
  switch (format) {
    case kExportCsv:
      // The file import reads CSV with the same separator.
      return GetExportSeams().ListSeparator ? CsvSeparatorFromLocale(GetExportSeams().ListSeparator().c_str())
                                            : GetCsvSeparator();
    case kExportTab: return "\t";
    default: return " ";
  }
}

std::string QuoteCsvField(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote is written twice: the text a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string EscapeSheetText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c; break;
    }
  }
  return out;
}

ExportTable ReadGridTable(CReportCtrl& grid) {
  ExportTable table;
  std::vector<int> columns;
  HWND header = grid.GetHeaderWnd();
  // Without a header window there are no columns, so Captions is empty and each row is an empty
  // list.
  const int count = header != nullptr ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    char caption[512] = {};
    HDITEMA item = {};
    item.mask = HDI_LPARAM | HDI_TEXT;
    item.pszText = caption;
    item.cchTextMax = sizeof(caption);
    // A header item that cannot be read is skipped in both lists, so Captions and columns stay the
    // same length and in step.
    if (!::SendMessageA(header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item))) continue;
    // The header item's lParam is used as the subitem when reading cells, so each caption pairs
    // with the cells of that column.
    columns.push_back(static_cast<int>(item.lParam));
    table.Captions.emplace_back(caption);
  }
  // One cell record serves every read and is reset before each request.
  auto cell = std::make_unique<CGridItemInfo>();
  const int rows = grid.GetItemCount();
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> texts;
    for (int column : columns) {
      cell->Reset(true);
      cell->item = row;
      cell->subitem = column;
      cell->mask = GIF_TEXT;
      // A cell the grid will not return becomes "", keeping every row as long as Captions.
      texts.emplace_back(grid.GetItem(cell.get()) ? WithoutLineBreaks(cell->text) : std::string());
    }
    table.Rows.push_back(std::move(texts));
  }
  return table;
}

std::string FormatTableExport(const ExportTable& table, ExportFormat format, const std::string& separator,
                              std::string_view sheetHead) {
  std::string out;
  if (format == kExportSheet) {
    out.append(sheetHead);
    // The caption row follows the whole template head, then one row per grid row and the closing
    // tags.
    AppendSheetRow(out, table.Captions, "<td class=xl11>");
    for (const auto& row : table.Rows) AppendSheetRow(out, row, "<td>");
    out += "</table></body></html>";
    return out;
  }
  AppendDelimitedRow(out, table.Captions, format, separator, true);
  for (const auto& row : table.Rows) {
    std::vector<std::string> cells;
    // Line breaks are removed again here, so tables built other than by ReadGridTable still give
    // one line per row.
    for (const std::string& text : row) cells.push_back(WithoutLineBreaks(text));
    AppendDelimitedRow(out, cells, format, separator, false);
  }
  return out;
}

bool FormatAuctionExport(const CObjectList& auctions, std::string& out) {
  // The header line is written before the lock is tried, so on failure out holds only it while
  // false is returned.
  out = kAuctionFileHeader;
  out += "\r\n";
  if (!AcquireLock(kLockData)) return false;
  // Each object is treated as a CAuctionItem; the lock is held across all lines and released once
  // after.
  for (CObject* object : auctions) {
    AppendAuctionLine(out, *static_cast<const CAuctionItem*>(object), 0);
    out += kAuctionLineEnd;
  }
  ReleaseLock(kLockData);
  return true;
}

std::string LoadSheetTemplate() {
  HINSTANCE instance = GetResourceInstance();
  HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(IDR_TXT_EXPORT_SHEET), "TXT");
  if (found == nullptr) return "";
  HGLOBAL loaded = ::LoadResource(instance, found);
  const void* data = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) return "";
  // The resource's bytes are copied with its size, so no terminating NUL is needed.
  return std::string(static_cast<const char*>(data), ::SizeofResource(instance, found));
}
