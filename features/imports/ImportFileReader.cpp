#include "features/imports/ImportFileReader.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "auctions/ItemState.h"
#include "base/ItemNumber.h"
#include "base/Money.h"
#include "base/NumberedLock.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/DateReaders.h"
#include "site/MoneyText.h"

namespace {
// A closed auction read from an auction file without an end time is taken
// to have ended this long ago.
constexpr int64_t kFallbackEndAgeSeconds = 172800;
// The shipping amount's source when it came from an import file.
constexpr int kShippingFromImport = 3;
// Lotkeeper writes this year into a date column that holds no date.
const char kLotkeeperNoDate[] = "1899";

// The line without its line-end characters.
void CutLineEnd(char* line) {
  size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
}

// Digits at the end of a piece of a line that the read buffer cut: the
// number they may begin goes on in the next piece. At most one more than an
// item number's digits are kept; more make no number either way.
struct CarriedDigits {
  char digits[kImportMaxItemDigits + 2] = "";
  size_t count = 0;
};

// The next line, or piece of a longer line, into line (kImportLineBufferSize
// bytes), as fgets reads it; a run of digits that reaches the end of a cut
// piece is taken off it and begins the next piece instead, so that a number
// is never read as two. False at the end of the file.
bool ReadPiece(FILE* file, char* line, CarriedDigits& carried, ImportLineEnds& ends) {
  std::memcpy(line, carried.digits, carried.count);
  line[carried.count] = '\0';
  const bool read = std::fgets(line + carried.count, kImportLineBufferSize - static_cast<int>(carried.count),
                               file) != nullptr;
  if (!read && carried.count == 0) return false;
  carried.count = 0;
  const size_t length = std::strlen(line);
  for (size_t i = 0; i < length; ++i) {
    if (line[i] == '\n')
      ++(i > 0 && line[i - 1] == '\r' ? ends.CrLf : ends.Lf);
    else if (line[i] == '\r' && line[i + 1] != '\n' && i + 1 < length)
      ++ends.Cr;
  }
  // A CR that ends the file (or the piece) has no LF after it.
  if (length > 0 && line[length - 1] == '\r') ++ends.Cr;
  // A piece that fills the buffer without a line end was cut mid-line.
  if (!read || length < static_cast<size_t>(kImportLineBufferSize - 1) || line[length - 1] == '\n')
    return true;
  size_t start = length;
  while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
  const size_t run = length - start;
  if (run == 0) return true;
  carried.count = std::min(run, sizeof(carried.digits) - 1);
  std::memcpy(carried.digits, line + start, carried.count);
  line[start] = '\0';
  return true;
}

void RemoveChars(char* text, const char* remove) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in)
    if (std::strchr(remove, *in) == nullptr) *out++ = *in;
  *out = '\0';
}

// A whole number that fills the text (a sign allowed) and fits an int.
bool ReadWholeNumber(const char* text, int* value) {
  if (text[0] == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || number < INT_MIN || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// A decimal amount that fills the text and whose cents fit an int.
bool ReadAmount(const char* text, double* value) {
  if (text[0] == '\0') return false;
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(number) || std::fabs(number) >= INT_MAX / 100.0)
    return false;
  *value = number;
  return true;
}

// "YYYY-MM-DD HH:MM:SS"; false for a column that holds no readable date.
bool ReadDate(const char* text, CTime* time) {
  if (text[0] == '\0') return false;
  CTime read;
  if (ParseYmdDateTime(&read, text) != 0) return false;
  *time = read;
  return true;
}
}  // namespace

CImportFileReader::CImportFileReader() = default;
CImportFileReader::~CImportFileReader() = default;

bool CImportFileReader::IsImportItemNumber(const char* text) {
  return text != nullptr && std::strlen(text) <= static_cast<size_t>(kImportMaxItemDigits) &&
         IsItemNumber(text);
}

void CImportFileReader::CutColumn(int start, int end, const char* line, char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = '\0';
  if (line == nullptr || start < 0 || end <= start) return;
  const size_t length = std::strlen(line);
  if (static_cast<size_t>(start) >= length) return;
  size_t count = std::min(static_cast<size_t>(end), length) - static_cast<size_t>(start);
  const char* from = line + start;
  while (count > 0 && (*from == ' ' || *from == '\t')) {
    ++from;
    --count;
  }
  while (count > 0 && (from[count - 1] == ' ' || from[count - 1] == '\t' || from[count - 1] == '\r' ||
                       from[count - 1] == '\n'))
    --count;
  if (count > outSize - 1) count = outSize - 1;
  std::memcpy(out, from, count);
  out[count] = '\0';
}

void CImportFileReader::Clear() {
  Candidates.RemoveAll();
  m_candidates.clear();
  AlreadyImported = 0;
}

int CImportFileReader::CheckedCount() const {
  int count = 0;
  for (CObject* object : Candidates)
    if (static_cast<CAuctionItem*>(object)->StatusFlags & kStatusImportChecked) ++count;
  return count;
}

void CImportFileReader::TakeKnownNumbers() {
  m_listed.clear();
  m_deleted.clear();
  // Walked under lock #1; the numbers are copies the reader keeps.
  const CAuctionList& list = GetAuctionList();
  list.VisitAuctions([this](CAuctionItem* auction) { m_listed.insert(auction->ItemNumber); });
  list.VisitAuctions([this](CAuctionItem* auction) { m_deleted.insert(auction->ItemNumber); },
                     CAuctionList::kVisitDeleted);
}

bool CImportFileReader::IsKnown(const char* number, bool withDeleted) const {
  return m_listed.count(number) != 0 || (withDeleted && m_deleted.count(number) != 0);
}

void CImportFileReader::Append(CAuctionItem* record) {
  m_candidates.insert(record->ItemNumber);
  Candidates.Add(record);
}

int CImportFileReader::AddImportedItem(CAuctionItem* record) {
  if (!IsImportItemNumber(record->ItemNumber)) {
    delete record;
    return 0;
  }
  if (IsKnown(record->ItemNumber, true)) {
    ++AlreadyImported;
    delete record;
    return 0;
  }
  if (IsCandidate(record->ItemNumber)) {
    delete record;
    return 0;
  }
  Append(record);
  return 1;
}

std::string DescribeLineEnds(const ImportLineEnds& ends) {
  std::string text;
  auto add = [&text](const char* name, int count) {
    if (count == 0) return;
    if (!text.empty()) text += ", ";
    text += name;
    text += " (" + std::to_string(count) + ")";
  };
  add("CR LF", ends.CrLf);
  add("LF alone", ends.Lf);
  add("CR alone", ends.Cr);
  return text.empty() ? "none" : text;
}

int CImportFileReader::ReadFile(int kind, const char* path, const char* separator) {
  m_lineEnds = ImportLineEnds();
  FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) return kImportFileOpenError;
  switch (kind) {
    case kImportFileCsv: ReadDelimitedItemFile(file, separator != nullptr ? separator : ",", 0); break;
    case kImportFileTab: ReadDelimitedItemFile(file, "\t", 0); break;
    case kImportFileText: ReadDelimitedItemFile(file, "", 1); break;
    case kImportFileTwf:
    case kImportFileTw3: ReadAuctionTextFile(file); break;
    case kImportFileLotkeeper: ReadLotkeeperFile(file); break;
    default: break;
  }
  std::fclose(file);
  return Candidates.GetSize();
}

int CImportFileReader::ReadDelimitedItemFile(FILE* file, const char* separator, int textMode) {
  TakeKnownNumbers();
  const int before = Candidates.GetSize();
  char line[kImportLineBufferSize];
  char number[kImportMaxItemDigits + 1];
  CarriedDigits carried;
  while (ReadPiece(file, line, carried, m_lineEnds)) {
    CutLineEnd(line);
    number[0] = '\0';
    if (textMode) {
      // The first run of digits that is an item number; shorter and longer
      // runs are passed over.
      int run = 0;
      for (const char* p = line;; ++p) {
        if (*p >= '0' && *p <= '9') {
          if (run < kImportMaxItemDigits) number[run] = *p;
          ++run;
          continue;
        }
        if (run >= 6 && run <= kImportMaxItemDigits) {
          number[run] = '\0';
          break;
        }
        run = 0;
        if (*p == '\0') {
          number[0] = '\0';
          break;
        }
      }
    } else {
      char* context = nullptr;
      for (char* field = strtok_r(line, separator, &context); field != nullptr;
           field = strtok_r(nullptr, separator, &context)) {
        RemoveChars(field, "\"'");
        if (IsImportItemNumber(field)) {
          std::strcpy(number, field);
          break;
        }
      }
    }
    if (number[0] == '\0') continue;
    auto* record = new CAuctionItem(1);
    CopyItemText(record->ItemNumber, number);
    record->StatusFlags |= kStatusImportChecked;
    AddImportedItem(record);
  }
  return Candidates.GetSize() - before;
}

int CImportFileReader::ReadAuctionTextFile(FILE* file) {
  TakeKnownNumbers();
  const int before = Candidates.GetSize();
  const CTime fallbackEnd = CurrentTime() - CTimeSpan(kFallbackEndAgeSeconds);
  const CTime notSet = TimeNotSet.Get();
  char line[kImportLineBufferSize];
  bool first = true;
  bool withHeader = false;
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    CutLineEnd(line);
    if (first) {
      first = false;
      if (std::strncmp(line, kAuctionFileHeader, sizeof(kAuctionFileHeader) - 1) == 0) {
        withHeader = true;
        continue;
      }
    }
    if (line[0] == '\0') continue;
    int counter = 0;
    if (ReadGroupMarker(line, &counter)) break;
    auto* record = new CAuctionItem(1);
    const int read = withHeader ? ParseAuctionLine(line, *record) : ParseAuctionLineV1(line, *record);
    if (read != kLineRead || !IsImportItemNumber(record->ItemNumber)) {
      delete record;
      break;
    }
    if ((record->State & kStateDeleted) != 0) {
      delete record;
      continue;
    }
    record->StatusFlags |= kStatusImportChecked;
    if (IsKnown(record->ItemNumber, false)) {
      ++AlreadyImported;
      delete record;
      continue;
    }
    if (IsClosedState(record->State)) {
      if (record->EbayFees != 0) record->EndHandledFlags |= kEndHandledByPass;
      if (record->EndTime == notSet) record->EndTime = fallbackEnd;
    }
    Append(record);
  }
  return Candidates.GetSize() - before;
}

void CImportFileReader::ApplyLotkeeperLine(const char* line, CAuctionItem& record) {
  char text[kImportLineBufferSize];
  int whole = 0;
  double amount = 0;
  auto column = [&](int start, int end) -> const char* {
    CutColumn(start, end, line, text, sizeof(text));
    return text;
  };

  CopyItemText(record.ItemNumber, column(2, 22));
  if (column(22, 122)[0] != '\0') record.SetTitle(text);
  if (ReadAmount(column(125, 135), &amount)) record.SetCurrentPriceFromDouble(amount);
  if (ReadWholeNumber(column(155, 159), &whole)) record.SetBidCount(whole < 0 ? 0 : whole, 1);
  const bool haveEnd = ReadDate(column(224, 243), &record.EndTime);
  if (std::strstr(column(249, 264), "RESERVE NOT MET") != nullptr) record.AddItemFlags(kItemReserveNotMet);
  column(269, 289);
  const bool placed = std::strstr(text, "PLACED") != nullptr;
  if (placed || std::strstr(text, "OUTBID") != nullptr) record.SetIsHighBidder(1);
  if (ReadAmount(column(289, 299), &amount)) record.MaxBid = AmountToCents(amount);
  column(399, 418);
  CTime snipeTime;
  if (std::strncmp(text, kLotkeeperNoDate, sizeof(kLotkeeperNoDate) - 1) != 0 && haveEnd &&
      ReadDate(text, &snipeTime)) {
    const int64_t lead = (record.EndTime - snipeTime).GetTotalSeconds();
    if (lead > 0 && lead <= INT_MAX) {
      record.LeadSeconds = static_cast<int>(lead);
      record.SnipeKind = kSnipeAtBidTime;
      record.SetState(kStatePending, 0, 0);
    }
  }
  if (ReadWholeNumber(column(578, 581), &whole)) record.BidQuantity = whole;
  if (column(581, 586)[0] != '\0') record.Currency = ParseAmount(&amount, text);
  if (ReadWholeNumber(column(596, 603), &whole)) record.SetQuantity(whole, -1);
  if (column(605, 855)[0] != '\0') record.SetNotes(text);
  if (column(867, 931)[0] != '\0') record.SetHighBidderEx(text, 0);
  if (column(931, 955)[0] != '\0') CopyItemText(record.Seller, text);
  if (column(955, 1059)[0] != '\0') {
    record.SetBidUserId(text, 0);
    if (placed) record.SetHighBidderEx(text, 0);
    // A copy under lock #5: the reader may run beside the options page.
    CEbayAccount account;
    if (GetAppSettings().CopyFoundAccount(text, 1, record.HighBidder, &account) ==
        CAppSettings::kAccountFound) {
      record.SetBidUserId(account.UserName, 0);
      CopyItemText(record.BidPassword, account.Password);
    }
  }
  if (ReadAmount(column(1059, 1069), &amount)) record.SetBuyItNowPriceFromDouble(amount);
  column(1094, 1109);
  RemoveChars(text, "B\xC2");
  if (std::strstr(text, "Free") != nullptr) {
    record.ShippingCost = kShippingFree;
  } else if (std::strstr(text, "Calculate") != nullptr) {
    record.ShippingCost = kShippingCalculate;
  } else if (text[0] != '\0') {
    ParseAmount(&amount, text);
    if (AmountToCents(amount) != 0) {
      record.SetShippingCostFromDouble(amount);
      record.ShippingSource = kShippingFromImport;
    }
  }
  if (column(1109, 1159)[0] != '\0') CopyItemText(record.Location, text);
}

int CImportFileReader::ReadLotkeeperFile(FILE* file) {
  TakeKnownNumbers();
  const int before = Candidates.GetSize();
  char line[kImportLineBufferSize];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    CutLineEnd(line);
    auto* record = new CAuctionItem(1);
    record->StatusFlags |= kStatusImportChecked;
    record->SetState(kStateOpen, 0, 0);
    ApplyLotkeeperLine(line, *record);
    // Only a record that stays is given its state: the records dropped here
    // never reach the model.
    if (IsImportItemNumber(record->ItemNumber) && !IsKnown(record->ItemNumber, true) &&
        !IsCandidate(record->ItemNumber))
      DeriveDetachedItemState(record);
    AddImportedItem(record);
  }
  return Candidates.GetSize() - before;
}

std::string CsvSeparatorFromLocale(const char* localeText) {
  std::string separator = localeText != nullptr ? localeText : "";
  if (separator.size() > 6) separator.resize(6);
  return separator.empty() ? "," : separator;
}

std::string GetCsvSeparator() {
  char text[16] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLIST, text, 7) == 0) text[0] = '\0';
  return CsvSeparatorFromLocale(text);
}
