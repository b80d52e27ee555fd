/*
 * Writes each built-in WAVE resource listed in kSounds into a folder under its default file name,
 * unless a file of that name is already there, and counts the files written.
 */
#include "features/alerts/DefaultAlertSounds.h"

#include <string_view>

#include "framework/Wnd.h"
#include "resources/resource.h"
#include "system/AtomicFileWriter.h"

namespace {
struct SoundResource {
  const char* file;
  UINT id;
};
constexpr SoundResource kSounds[] = {
    {"Won.wav", IDR_SOUND_WON},
    {"OutBid.wav", IDR_SOUND_OUTBID},
    {"ChangedBid.wav", IDR_SOUND_CHANGED_BID},
    {"ChangedWatch.wav", IDR_SOUND_CHANGED_WATCH},
    {"EndSoon.wav", IDR_SOUND_END_SOON},
    {"EndSoonWatch.wav", IDR_SOUND_END_SOON_WATCH},
    {"EndSoonNoBid.wav", IDR_SOUND_END_SOON_NO_BID},
};

// Returns a view of the resource's bytes inside the loaded module, with no copy made. The view is
// empty when the resource cannot be found, loaded or locked.
std::string_view SoundBytes(UINT id) {
  HINSTANCE instance = GetResourceInstance();
  HRSRC found = ::FindResourceA(instance, MAKEINTRESOURCEA(id), "WAVE");
  if (found == nullptr) return {};
  HGLOBAL loaded = ::LoadResource(instance, found);
  const char* bytes = loaded != nullptr ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  return bytes != nullptr ? std::string_view(bytes, ::SizeofResource(instance, found)) : std::string_view();
}
}  // namespace

int InstallDefaultAlertSounds(const std::string& folder) {
  int written = 0;
  for (const SoundResource& sound : kSounds) {
    const std::string path = folder + "\\" + sound.file;
    // Any existing entry of that name is left alone and not counted.
    if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const std::string_view bytes = SoundBytes(sound.id);
    // An empty resource, or a write that returns nonzero, is skipped without counting, and the
    // loop goes on to the next sound.
    if (!bytes.empty() && WriteFileReplacing(path, bytes) == 0) ++written;
  }
  return written;
}
