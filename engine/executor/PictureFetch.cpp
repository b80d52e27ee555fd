// The auction's picture (707), saved in the data folder under the item
// number.
#include <cstdio>
#include <string>

#include "engine/executor/EbayWorker.h"
#include "auctions/AuctionItem.h"
#include "auctions/ResultCodes.h"
#include "settings/AppSettings.h"
#include "base/LockSwitch.h"

namespace {
constexpr int kFileNotCreated = 209;
}  // namespace

int CEbayWorker::FetchPicture(CAuctionItem* auction) {
  if (auction == nullptr) return 0;
  std::string number, address;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return 0;
    number = auction->ItemNumber;
    address = auction->PictureUrl;
  }
  char path[MAX_PATH] = "";
  if (address.empty() || !m_settings->GetItemPictureFile(path, sizeof(path), number.c_str(), address.c_str()))
    return 0;
  PrepareStream(nullptr, nullptr, kCookieSaveNever);
  m_stream.browserHeaders = 0;
  m_stream.kind = 0;
  m_stream.url = address;
  // The picture is written beside its file and takes its place only when
  // whole: the grid and the panels draw pictures by path, so a half-written
  // one could stay on screen.
  const std::string partial = std::string(path) + ".part";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return kFileNotCreated;
  m_stream.downloadFile = file;
  int result = PerformStream();
  const bool closed = std::fclose(file) == 0;
  m_stream.downloadFile = nullptr;
  if (result == 0 && (!closed || !::MoveFileExA(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING)))
    result = kFileNotCreated;
  if (result != 0) ::DeleteFileA(partial.c_str());
  return result;
}
