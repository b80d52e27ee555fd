// Export of the auction list as the user sees it in a report grid: the
// header captions and every row's cell texts written as a spreadsheet (an
// HTML table after the workbook head of resource "TXT" 214), as CSV, as a
// tab-delimited or a blank-separated text file, or as an auction file of the
// auctions listed. The file is written beside the target and moved over it
// when complete, so a failed export leaves the previous file as it was.
// User-interface thread (the grid is read through its own calls).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Win.h"
#include "system/AtomicFileWriter.h"

class CObjectList;
class CReportCtrl;

// The save dialog's filter (the filter index counts from 1).
inline constexpr char kExportFilter[] =
    "Excel sheet(*.xls)|*.xls|CSV Files (*.csv)|*.csv|Tab-delimited Files (*.tdf)|*.tdf|Text Files "
    "(*.txt)|*.txt|Tarnwick Files (*.twf)|*.twf|Tarnwick Files 3(*.tw3)|*.tw3|All Files (*.*)|*.*||";

enum ExportFormat : int {
  kExportSheet = 0,
  kExportCsv = 1,
  kExportTab = 2,
  kExportText = 3,        // any other extension
  kExportAuctionFile = 4  // "TWF", or "TW3" with an auction list
};

// Results of the export.
enum ExportResult : int {
  kExportWritten = 0,
  kExportCancelled = 1,
  kExportNotWritten = 209,
};

// The format the extension of the confirmed name chooses (compared in upper
// case); the filter the user had selected plays no part.
ExportFormat ExportFormatForPath(std::string_view path, bool hasAuctionList);
// The field separator: the user's locale list separator (at most six
// characters) or "," for CSV, a tab for tab-delimited files, else a blank.
std::string ExportSeparator(ExportFormat format);

// A CSV field in its quotes, every double quote inside doubled.
std::string QuoteCsvField(std::string_view text);
// "<", ">" and "&" as HTML entities.
std::string EscapeSheetText(std::string_view text);

// What the grid shows: the captions of the header's columns in the
// header's index order, and for each row the cell text of each of those
// columns.
struct ExportTable {
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> Rows;
};
ExportTable ReadGridTable(CReportCtrl& grid);

// The file's content for a table format. sheetHead is written first for the
// spreadsheet.
std::string FormatTableExport(const ExportTable& table, ExportFormat format, const std::string& separator,
                              std::string_view sheetHead);
// "<!TarnwickHeader!>" and the auction file's line of each auction, the
// password always "*". Lock #1 is held while the lines are made: false when
// it could not be had.
bool FormatAuctionExport(const CObjectList& auctions, std::string& out);
// The workbook head (resource "TXT" 214), empty when it is missing.
std::string LoadSheetTemplate();

// What the export does to the world outside, replaceable by tests.
struct ExportSeams {
  // The save dialog: path in (suggested name) and out; false on Cancel.
  std::function<bool(HWND owner, std::string& path, int filterIndex)> AskPath;
  std::function<int(HWND owner, const char* text, const char* caption, UINT type)> MessageBox;
  // Writes the file's chunks (null: WriteFile).
  FileChunkWriter Writer;
  // The locale's list separator (unset: the user default locale's).
  std::function<std::string()> ListSeparator;
};
ExportSeams& GetExportSeams();

// Writes the export of the grid (or, for the auction-file formats, of the
// list) to path: kExportWritten or kExportNotWritten (old file untouched).
int WriteGridExport(CReportCtrl& grid, const std::string& path, const CObjectList* auctions);
// The save dialog with the filter index preselected, then the export; a
// failure is told in a message box on the grid. Returns an ExportResult.
int ExportGridToFile(CReportCtrl& grid, const char* fileName, int filterIndex, const CObjectList* auctions);
