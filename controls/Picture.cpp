/*
 * Holds one OLE picture and its source path. Load reads the whole file into movable global memory,
 * wraps that in a stream that owns it, and hands the stream to OleLoadPicture; DrawFit then
 * renders the held picture centred in a box. Release drops the picture, and Load calls it first,
 * so at most one picture is held at a time.
 */
#include "controls/Picture.h"

#include <ole2.h>
#include <olectl.h>
#include <algorithm>

CPicture::~CPicture() {
  Release();
}

void CPicture::Release() {
  if (m_picture != nullptr) m_picture->Release();
  m_picture = nullptr;
}

// Paths are compared as exact strings; clearing the path after a failed load means the same path
// keeps giving 0 without further checks here.
int CPicture::IsPath(const char* path) {
  if (path == nullptr || m_path != path) return 0;
  if (m_picture != nullptr) return 1;
  m_path.clear();
  return 0;
}

bool CPicture::Load(const char* path) {
  Release();
  // The path is recorded before any reading, so it stays set when the load fails; a null path
  // becomes empty and fails at once.
  m_path = path ? path : "";
  if (m_path.empty()) return false;
  HANDLE file = ::CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  // The file must hold 1 byte to just under 64 MB (64 << 20 is 67,108,864 bytes), which also keeps
  // the DWORD casts below exact.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
  HGLOBAL mem = ok ? ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart)) : nullptr;
  if (mem != nullptr) {
    void* p = ::GlobalLock(mem);
    DWORD read = 0;
    ok = p != nullptr && ::ReadFile(file, p, static_cast<DWORD>(size.QuadPart), &read, nullptr) &&
         read == static_cast<DWORD>(size.QuadPart);
    ::GlobalUnlock(mem);
  }
  ::CloseHandle(file);
  // Reached with no memory when the size check or the allocation failed.
  if (mem == nullptr) return false;
  IStream* stream = nullptr;
  // The stream is created with ownership of the memory, so after this point the memory is freed
  // when the stream is released; only here, with no stream, is it freed directly.
  if (!ok || FAILED(::CreateStreamOnHGlobal(mem, TRUE, &stream))) {
    ::GlobalFree(mem);
    return false;
  }
  void* picture = nullptr;
  HRESULT hr = ::OleLoadPicture(stream, static_cast<LONG>(size.QuadPart), FALSE, IID_IPicture, &picture);
  stream->Release();
  if (FAILED(hr) || picture == nullptr) return false;
  m_picture = static_cast<IPicture*>(picture);
  return true;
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
  // For a 2000 by 1000 HIMETRIC picture in a 100 by 100 box the scale is min(0.05, 0.1) = 0.05,
  // giving 100 by 50 pixels placed 25 pixels down from the top.
  int w = static_cast<int>(hmw * scale), h = static_cast<int>(hmh * scale);
  if (w < 1 || h < 1) return;
  int x = left + (boxW - w) / 2, y = top + (boxH - h) / 2;
  // The source starts at hmh with a negative height because HIMETRIC y runs upward; this draws the
  // whole picture the right way up.
  m_picture->Render(dc, x, y, w, h, 0, hmh, hmw, -hmh, nullptr);
}
