/*
 * Holds one decoded picture as an OLE IPicture, loaded from a file, a resource or a byte block.
 * Each loader releases the old picture first and ends in LoadFromMemory, which copies the bytes
 * into a global-memory stream for OleLoadPicture and caches the pixel size. Load keeps the path so
 * IsPath can tell whether a later request names the picture already held. Draw stretches the
 * picture and DrawFit scales it through IPicture::Render.
 */
#include "controls/pictures/Picture.h"

#include "base/HookCensus.h"
#include <ole2.h>
#include <olectl.h>
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/Wnd.h"

namespace {
// Picks as owner the first visible top-level window of the calling thread that has no owner;
// returning FALSE stops the enumeration there, and with none found the box has no owner.
void ShowErrorBox(const char* title, const char* text) {
  HWND owner = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lp) -> BOOL {
        if (::GetWindow(hwnd, GW_OWNER) != nullptr || !::IsWindowVisible(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&owner));
  ::MessageBoxA(owner, text, title, MB_OK | MB_ICONSTOP);
}
// Every resource failure goes through this; SetErrorReporter puts the message box back when given
// null.
CPicture::ErrorReporter g_reporter = &ShowErrorBox;
const char kErrorTitle[] = "CPicture Error";
}  // namespace

void CPicture::SetErrorReporter(ErrorReporter reporter) {
  g_reporter = reporter ? reporter : &ShowErrorBox;
}

CPicture::~CPicture() {
  Release();
}

// Keeps m_path, so after Release IsPath finds the path without a picture and forgets it.
void CPicture::Release() {
  if (m_picture != nullptr) m_picture->Release();
  m_picture = nullptr;
  m_width = m_height = 0;
  m_dataSize = 0;
}

int CPicture::IsPath(const char* path) {
  if (path == nullptr || m_path != path) return 0;
  if (m_picture != nullptr) return 1;
  m_path.clear();
  return 0;
}

void CPicture::SetSizeFromPicture() {
  m_width = m_height = 0;
  if (m_picture == nullptr) return;
  // Width and height come in HIMETRIC, hundredths of a millimetre, 2540 to the inch; 5080 gives
  // MulDiv(5080, 96, 2540) = 192 pixels.
  OLE_XSIZE_HIMETRIC hmw = 0;
  OLE_YSIZE_HIMETRIC hmh = 0;
  m_picture->get_Width(&hmw);
  m_picture->get_Height(&hmh);
  // HIMETRIC to pixels at 96 per inch, rounded (truncating loses a pixel).
  m_width = ::MulDiv(hmw, 96, 2540);
  m_height = ::MulDiv(hmh, 96, 2540);
}

bool CPicture::LoadFromMemory(const void* data, size_t size) {
  Release();
  m_path.clear();
  // The size must fit the LONG handed to OleLoadPicture.
  if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return false;
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (mem == nullptr) return false;
  void* p = ::GlobalLock(mem);
  if (p == nullptr) {
    ::GlobalFree(mem);
    return false;
  }
  std::memcpy(p, data, size);
  ::GlobalUnlock(mem);
  IStream* stream = nullptr;
  // With TRUE the stream owns the memory and frees it on its last release; only when no stream was
  // made is it freed here.
  if (FAILED(::CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    ::GlobalFree(mem);
    return false;
  }
  void* picture = nullptr;
  HRESULT hr = ::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, &picture);
  stream->Release();
  // Only a missing interface gives false; any other decode failure still returns true with no
  // picture held, which IsLoaded tells apart.
  if (hr == E_NOINTERFACE) return false;
  if (SUCCEEDED(hr) && picture != nullptr) {
    m_picture = static_cast<IPicture*>(picture);
    m_dataSize = size;
  }
  SetSizeFromPicture();
  return true;
}

bool CPicture::LoadFromResource(UINT id, const char* type, HINSTANCE inst) {
  Release();
  m_path.clear();
  if (inst == nullptr) inst = GetResourceInstance();
  HRSRC res = ::FindResourceA(inst, MAKEINTRESOURCEA(id), type);
  if (res == nullptr) {
    g_reporter(kErrorTitle, "FindResource() Failed\t");
    return false;
  }
  HGLOBAL block = ::LoadResource(inst, res);
  if (block == nullptr) {
    g_reporter(kErrorTitle, "LoadResource() Failed\t");
    return false;
  }
  const void* bytes = ::LockResource(block);
  if (bytes == nullptr) {
    g_reporter(kErrorTitle, "LockResource() Failed\t");
    return false;
  }
  // The resource bytes are read in place; the result is whether a picture is now held, not
  // LoadFromMemory's return.
  LoadFromMemory(bytes, ::SizeofResource(inst, res));
  return m_picture != nullptr;
}

bool CPicture::Load(const char* path) {
  Release();
  m_path = path ? path : "";
  if (m_path.empty()) return false;
  HANDLE file = ::CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // Only files from 1 byte up to under 64 MiB are read.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
  std::vector<char> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
         read == static_cast<DWORD>(bytes.size());
  }
  ::CloseHandle(file);
  // A file read only in part is no picture.
  if (!ok) return false;
  // LoadFromMemory clears the path, so it is put back; a path kept with no picture is what IsPath
  // later forgets.
  std::string kept = m_path;
  LoadFromMemory(bytes.data(), bytes.size());
  m_path = kept;
  return m_picture != nullptr;
}

bool CPicture::Draw(HDC dc, int left, int top, int right, int bottom) const {
  if (m_picture == nullptr || dc == nullptr) return false;
  OLE_XSIZE_HIMETRIC hmw = 0;
  OLE_YSIZE_HIMETRIC hmh = 0;
  m_picture->get_Width(&hmw);
  m_picture->get_Height(&hmh);
  // Source y starts at the height with a negative extent because HIMETRIC y runs upward, so the
  // picture is not drawn upside down.
  return SUCCEEDED(m_picture->Render(dc, left, top, right - left, bottom - top, 0, hmh, hmw, -hmh, nullptr));
}

void CPicture::DrawFit(HDC dc, int left, int top, int right, int bottom) const {
  if (m_picture == nullptr) return;
  OLE_XSIZE_HIMETRIC hmw = 0;
  OLE_YSIZE_HIMETRIC hmh = 0;
  m_picture->get_Width(&hmw);
  m_picture->get_Height(&hmh);
  int boxW = right - left, boxH = bottom - top;
  if (hmw <= 0 || hmh <= 0 || boxW <= 0 || boxH <= 0) return;
  // Scale by the tighter side so the picture stays inside both.
  double scale = std::min(static_cast<double>(boxW) / hmw, static_cast<double>(boxH) / hmh);
  // Example: 5080 by 2540 HIMETRIC in a 300 by 100 box gives scale min(0.059, 0.0394) = 0.0394, so
  // 200 by 100 pixels, placed at x = left + 50.
  int w = static_cast<int>(hmw * scale), h = static_cast<int>(hmh * scale);
  if (w < 1 || h < 1) return;
  int x = left + (boxW - w) / 2, y = top + (boxH - h) / 2;
  m_picture->Render(dc, x, y, w, h, 0, hmh, hmw, -hmh, nullptr);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CPicture", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CPicture", g_reporter, LinkSource::kDefault,
              "a test seam; the message box \"CPicture Error\" unless a test replaces it");
});
}  // namespace
