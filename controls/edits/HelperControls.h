// Small helpers of the edits and windows: the static that shows a number,
// the zero test of the numeric edits, and an OLE drop target that hands
// each drag step to a function the window set.
#pragma once
#include <ole2.h>
#include "framework/Wnd.h"

// A static control showing an integer.
class CLabelStatic : public CWnd {
public:
  void SetInt(int value);
  const char* GetText() const { return m_text; }

private:
  char m_text[256] = {};
};

// A value counts as zero when value x 10000 is 0.0.
inline bool IsZeroAmount(double value) {
  return value * 10000.0 == 0.0;
}

// IDropTarget forwarding to four functions; a step without one refuses
// (effect 0, no drop).
class CCallbackDropTarget : public IDropTarget {
public:
  using DragFn = DWORD (*)(HWND, IDataObject*, DWORD keyState, int x, int y);
  using LeaveFn = void (*)(HWND);

  DragFn onEnter = nullptr;
  DragFn onOver = nullptr;
  DragFn onDrop = nullptr;
  LeaveFn onLeave = nullptr;

  // Registers with OLE for hwnd (OLE must be initialised on the thread).
  HRESULT Register(HWND hwnd);
  void Revoke();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

private:
  HWND m_hwnd = nullptr;
  IDataObject* m_data = nullptr;  // the object of the drag in progress (not owned)
};
