#include "core/CoreImportLink.h"

#include <atomic>

#include "core/AppCore.h"
#include "core/DocumentCommands.h"
#include "engine/imports/ImportServices.h"
#include "base/EventLog.h"

namespace {
std::atomic<CAppCore*> g_importCore{nullptr};

AuctionAddResult AddThroughCore(uint32_t source, HWND window, const CObjectList& entries, const char* user) {
  CAppCore* core = g_importCore.load();
  // The core is gone: the program ends, and nothing is added to it.
  if (core == nullptr) return AuctionAddResult(AuctionAddBusy::kFile, "the program's end");
  return core->AddAuctionEntries(source, window, entries, user, nullptr, 0, 0);
}

void SaveThroughCore() {
  // The import's adds stay in the lists and the file stays modified, so
  // the autosave writes them at its next pass.
  const AuctionFileResult saved = SaveSettingsAndAuctions(nullptr);
  if (!saved.Saved())
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The import's save of the auction file did not write it (%d); the autosave tries again",
             saved.Code());
}
}  // namespace

void LinkImportServicesToCore(CAppCore* core) {
  g_importCore.store(core);
  ImportServices& services = GetImportServices();
  services.AddAuctionEntries = &AddThroughCore;
  services.SaveSettingsAndAuctions = &SaveThroughCore;
}

void UnlinkImportServicesFromCore(CAppCore* core) {
  CAppCore* expected = core;
  if (!g_importCore.compare_exchange_strong(expected, nullptr)) return;
  ImportServices& services = GetImportServices();
  if (services.AddAuctionEntries == &AddThroughCore) services.AddAuctionEntries = nullptr;
  if (services.SaveSettingsAndAuctions == &SaveThroughCore) services.SaveSettingsAndAuctions = nullptr;
}
