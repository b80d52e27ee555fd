// The auction's picture (707), saved in the data folder under the item
// number.
#include <cstdio>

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
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return kFileNotCreated;
  m_stream.downloadFile = file;
  int result = PerformStream();
  std::fclose(file);
  m_stream.downloadFile = nullptr;
  if (result != 0) ::DeleteFileA(path);
  return result;
}
