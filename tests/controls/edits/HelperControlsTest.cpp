// The number label, the zero test and the callback drop target driven
// through IDropTarget with a CF_TEXT data object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/edits/HelperControls.h"

namespace {
// A data object holding one CF_TEXT text.
class TextData : public IDataObject {
public:
  // Keeps its own std::string copy of the text, so every GetData call can hand it out again.
  explicit TextData(const char* text) : m_text(text) {}
  // Hands out this object only for IUnknown and IDataObject; for any other interface the out
  // pointer is cleared, as COM callers expect.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed at 1 and nothing is ever deleted, because each TextData lives on the
  // test's stack and dies with the test's scope.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Answers only CF_TEXT; each call allocates a fresh moveable block, and with pUnkForRelease null
  // the receiver's ReleaseStgMedium frees it.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* fmt, STGMEDIUM* medium) override {
    if (fmt->cfFormat != CF_TEXT) return DV_E_FORMATETC;
    // The size includes the terminator, e.g. "item 12345" has 10 characters and takes 11 bytes.
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, m_text.size() + 1);
    std::memcpy(::GlobalLock(g), m_text.c_str(), m_text.size() + 1);
    ::GlobalUnlock(g);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = g;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* fmt) override {
    return fmt->cfFormat == CF_TEXT ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
  std::string m_text;
};

// The callbacks below capture nothing, so whatever they see is left in these globals for the test
// to check afterwards.
std::string g_dropped;
int g_leaves = 0;
POINT g_at = {};

// Reads the CF_TEXT of a data object; a null object or a failed GetData gives an empty string.
std::string TextOf(IDataObject* data) {
  FORMATETC fmt = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  if (data == nullptr || data->GetData(&fmt, &medium) != S_OK) return std::string();
  // The text is copied into a std::string before the unlock and ReleaseStgMedium, since the locked
  // pointer is gone once the medium is freed.
  std::string text = static_cast<const char*>(::GlobalLock(medium.hGlobal));
  ::GlobalUnlock(medium.hGlobal);
  ::ReleaseStgMedium(&medium);
  return text;
}
}  // namespace

TEST(CallbackDropTarget, WithoutCallbacksRefusesEveryStep) {
  CCallbackDropTarget target;
  TextData data("https://example.invalid/item/1");
  DWORD effect = DROPEFFECT_COPY;
  // Each effect is preset to DROPEFFECT_COPY, so DROPEFFECT_NONE afterwards shows the target
  // itself overwrote it with no callback set.
  EXPECT_EQ(target.DragEnter(&data, 0, POINTL{1, 2}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  target.DragOver(0, POINTL{1, 2}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  effect = DROPEFFECT_COPY;
  target.Drop(&data, 0, POINTL{1, 2}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(target.DragLeave(), S_OK);
}

TEST(CallbackDropTarget, HandsEachStepToItsCallbackWithTheTextData) {
  CCallbackDropTarget target;
  // Enter and Over both read the text; a non-empty text gives a different effect for each (COPY,
  // LINK), so the test can tell which callback answered.
  target.onEnter = [](HWND, IDataObject* d, DWORD, int, int) -> DWORD {
    return TextOf(d).empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
  };
  target.onOver = [](HWND, IDataObject* d, DWORD, int x, int y) -> DWORD {
    // POINTL{7, 8} must reach the callback as x = 7, y = 8.
    g_at = {x, y};
    return TextOf(d).empty() ? DROPEFFECT_NONE : DROPEFFECT_LINK;
  };
  target.onDrop = [](HWND, IDataObject* d, DWORD, int, int) -> DWORD {
    g_dropped = TextOf(d);
    return DROPEFFECT_COPY;
  };
  target.onLeave = [](HWND) { ++g_leaves; };
  TextData data("item 12345");
  DWORD effect = 0;
  target.DragEnter(&data, MK_LBUTTON, POINTL{5, 6}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target.DragOver(MK_LBUTTON, POINTL{7, 8}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_EQ(g_at.x, 7);
  EXPECT_EQ(g_at.y, 8);
  // Only the dropped text is checked here, not the effect that Drop returns.
  target.Drop(&data, 0, POINTL{7, 8}, &effect);
  EXPECT_EQ(g_dropped, "item 12345");
  target.DragLeave();
  EXPECT_EQ(g_leaves, 1);
  IDropTarget* asTarget = nullptr;
  // The target must answer for IDropTarget with its own address, the same pointer a static cast
  // gives.
  EXPECT_EQ(target.QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&asTarget)), S_OK);
  EXPECT_EQ(asTarget, static_cast<IDropTarget*>(&target));
}

TEST(HelperControls, LabelShowsItsNumberAndTheZeroTestUsesTenThousandths) {
  CWnd host;
  CWnd::CreateArgs a;
  a.style = WS_POPUP;
  ASSERT_TRUE(host.Create(a));
  CLabelStatic label;
  ASSERT_TRUE(label.SubclassWindow(
      ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 50, 20, host.m_hWnd, nullptr, nullptr, nullptr)));
  // These values cover zero, a negative number and INT_MAX, whose ten digits fit the 32-byte
  // buffer; each is expected exactly as std::to_string writes it.
  for (int v : {0, -42, 2147483647}) {
    label.SetInt(v);
    char text[32] = {};
    ::GetWindowTextA(label.m_hWnd, text, sizeof(text));
    EXPECT_EQ(std::string(text), std::to_string(v));
  }
  // Both exact zero and negative zero count as zero; 0.0001 and -1e-9 do not.
  EXPECT_TRUE(IsZeroAmount(0.0));
  EXPECT_TRUE(IsZeroAmount(-0.0));
  EXPECT_FALSE(IsZeroAmount(0.0001));
  EXPECT_FALSE(IsZeroAmount(-1e-9));
  host.DestroyWindow();
}
