/*
 * CCallbackDropTarget does no reference counting, so OLE never frees it and its owner keeps it
 * alive until Revoke. Each drag step forwards to the matching function pointer with the window
 * given to Register. DragOver gets the data object that DragEnter saved and that DragLeave or Drop
 * clear.
 */
#include "controls/edits/HelperControls.h"
#include <cstdio>

void CLabelStatic::SetInt(int value) {
  std::snprintf(m_text, sizeof(m_text), "%d", value);
  SetWindowText(m_text);
}

HRESULT CCallbackDropTarget::Register(HWND hwnd) {
  m_hwnd = hwnd;
  return ::RegisterDragDrop(hwnd, this);
}

void CCallbackDropTarget::Revoke() {
  // m_hwnd is cleared, so a second Revoke does nothing.
  if (m_hwnd != nullptr) ::RevokeDragDrop(m_hwnd);
  m_hwnd = nullptr;
}

HRESULT CCallbackDropTarget::QueryInterface(REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  // Both interfaces answer with the same object.
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT CCallbackDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
  m_data = data;
  *effect = onEnter ? onEnter(m_hwnd, data, keys, pt.x, pt.y) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CCallbackDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* effect) {
  *effect = onOver ? onOver(m_hwnd, m_data, keys, pt.x, pt.y) : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CCallbackDropTarget::DragLeave() {
  if (onLeave) onLeave(m_hwnd);
  m_data = nullptr;
  return S_OK;
}

HRESULT CCallbackDropTarget::Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
  *effect = onDrop ? onDrop(m_hwnd, data, keys, pt.x, pt.y) : DROPEFFECT_NONE;
  m_data = nullptr;
  return S_OK;
}
