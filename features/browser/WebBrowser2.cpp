/*
 * Hosts the system's WebBrowser ActiveX control inside a plain child window and presents it as an
 * IBrowserControl. Create checks the HTML engine, makes the host window, creates the control,
 * gives it Host as its client site, activates it in place, takes its IDispatch and connects Host
 * as the event sink. Each navigation call and the LocationURL read go through IDispatch::Invoke
 * with a fixed dispatch id, and Destroy undoes Create in reverse order. MakeBrowserControl returns
 * the system control unless a test has set a factory with SetBrowserControlFactory.
 */
#include "features/browser/WebBrowser2.h"

#include "base/HookCensus.h"
#include <ole2.h>
#include <ocidl.h>
#include <oleauto.h>

#include <cstring>
#include <string>

namespace {

// {8856F961-340A-11D0-A96B-00C04FD705A2}
const CLSID kWebBrowserClass = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
// DWebBrowserEvents2 {34A715A0-6587-11D0-924A-0020AFC7AC4D}
const IID kBrowserEvents = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// HTMLDocument {25336920-03F9-11CF-8FD0-00AA00686F13}: the engine pages are shown with.
const CLSID kHtmlDocumentClass = {
    0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

constexpr DISPID kDispGoBack = 100;
constexpr DISPID kDispGoForward = 101;
constexpr DISPID kDispNavigate = 104;
constexpr DISPID kDispStop = 106;
constexpr DISPID kDispLocationUrl = 211;
constexpr DISPID kDispRefresh = -550;
// Event ids that arrive through Host::Invoke from the control's connection point.
constexpr DISPID kEventBeforeNavigate2 = 250;
constexpr DISPID kEventDocumentComplete = 259;
constexpr DISPID kEventCommandStateChange = 105;

const char kHostClass[] = "TarnwickBrowserHost";

void RegisterHostClass() {
  // The static flag stays false after a failed registration, so the next Create tries again;
  // DefWindowProcA suffices because the window only holds the control.
  static bool registered = false;
  if (registered) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = kHostClass;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  registered = ::RegisterClassA(&wc) != 0;
}

}  // namespace

// The control's site in the host window and the sink of its events.
struct CWebBrowser2::Host : public IOleClientSite, public IOleInPlaceSite, public IDispatch {
  HWND window = nullptr;
  IBrowserEvents* events = nullptr;
  IOleObject* object = nullptr;
  IDispatch* dispatch = nullptr;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
  // Release never frees the Host; it lives until CWebBrowser2::Destroy deletes it, so the count
  // never governs its life.
  LONG references = 1;
  virtual ~Host() = default;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown resolves to the client-site base so every query for it yields the same pointer, and
    // the events IID maps to the IDispatch base so Advise in Create accepts the sink.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IDispatch || iid == kBrowserEvents)
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(::InterlockedIncrement(&references));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    return static_cast<ULONG>(::InterlockedDecrement(&references));
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow / IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  // No frame or document window is offered; the control's position and clip are both the whole
  // client area of the host window.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    *frame = nullptr;
    *doc = nullptr;
    ::GetClientRect(window, pos);
    ::GetClientRect(window, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = ::GetParent(window);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IDispatch: the control's events.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Every event id returns S_OK, including those the page does not follow.
    if (events == nullptr) return S_OK;
    switch (id) {
      case kEventBeforeNavigate2: events->OnBeforeNavigate2(); break;
      case kEventDocumentComplete: events->OnDocumentComplete(); break;
      case kEventCommandStateChange:
        // Arguments come last to first: enable, then command.
        if (params != nullptr && params->cArgs >= 2) {
          VARIANT command, enable;
          ::VariantInit(&command);
          ::VariantInit(&enable);
          // Both values are converted into fresh VARIANTs; VT_I4 and VT_BOOL hold no allocated
          // data, so they are not cleared afterwards.
          if (SUCCEEDED(::VariantChangeType(&command, &params->rgvarg[1], 0, VT_I4)) &&
              SUCCEEDED(::VariantChangeType(&enable, &params->rgvarg[0], 0, VT_BOOL)))
            events->OnCommandStateChange(command.lVal, enable.boolVal != VARIANT_FALSE);
        }
        break;
      default: break;
    }
    return S_OK;
  }
};

namespace {
std::unique_ptr<IBrowserControl> MakeSystemBrowser() {
  return std::make_unique<CWebBrowser2>();
}
BrowserControlFactory& Factory() {
  // A function-local static is built on first use and starts empty, which means the system
  // control.
  static BrowserControlFactory factory;
  return factory;
}
}  // namespace

void SetBrowserControlFactory(BrowserControlFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<IBrowserControl> MakeBrowserControl() {
  return Factory() ? Factory()() : MakeSystemBrowser();
}

CWebBrowser2::CWebBrowser2() = default;

CWebBrowser2::~CWebBrowser2() {
  Destroy();
}

// Creating and at once releasing a document object proves the HTML engine is registered in
// process; Create refuses to go further without it.
bool CWebBrowser2::IsHtmlEngineAvailable() {
  IUnknown* document = nullptr;
  const HRESULT made = ::CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                          reinterpret_cast<void**>(&document));
  if (FAILED(made) || document == nullptr) return false;
  document->Release();
  return true;
}

bool CWebBrowser2::Create(HWND parent, const RECT& rect, int id, IBrowserEvents* events) {
  // Clearing first means a second Create tears down the earlier control and window before making
  // new ones.
  Destroy();
  if (!IsHtmlEngineAvailable()) return false;
  RegisterHostClass();
  m_window = ::CreateWindowExA(0, kHostClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left,
                               rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr),
                               nullptr);
  if (m_window == nullptr) return false;
  m_host = new Host;
  m_host->window = m_window;
  m_host->events = events;
  // Each step runs only when every earlier one succeeded; the connection-point steps below do not
  // affect ok, so a control without events still counts as created.
  bool ok = SUCCEEDED(::CoCreateInstance(kWebBrowserClass, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                         reinterpret_cast<void**>(&m_host->object)));
  ok = ok && SUCCEEDED(m_host->object->SetClientSite(static_cast<IOleClientSite*>(m_host)));
  RECT client = {};
  ::GetClientRect(m_window, &client);
  ok = ok && SUCCEEDED(m_host->object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                              static_cast<IOleClientSite*>(m_host), 0, m_window, &client));
  ok = ok &&
       SUCCEEDED(m_host->object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_host->dispatch)));
  if (ok) {
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(m_host->object->QueryInterface(IID_IConnectionPointContainer,
                                                 reinterpret_cast<void**>(&container)))) {
      if (SUCCEEDED(container->FindConnectionPoint(kBrowserEvents, &m_host->point)))
        m_host->point->Advise(static_cast<IDispatch*>(m_host), &m_host->cookie);
      container->Release();
    }
  }
  // Destroy releases whatever part of the chain was made before the failing step.
  if (!ok) Destroy();
  return ok;
}

// Unadvise comes before the point is released, and the client site is cleared before the Host is
// deleted, so the control keeps no pointer into freed memory. A second call finds both members
// null and does nothing.
void CWebBrowser2::Destroy() {
  if (m_host != nullptr) {
    if (m_host->point != nullptr) {
      m_host->point->Unadvise(m_host->cookie);
      m_host->point->Release();
    }
    if (m_host->dispatch != nullptr) m_host->dispatch->Release();
    if (m_host->object != nullptr) {
      m_host->object->Close(OLECLOSE_NOSAVE);
      m_host->object->SetClientSite(nullptr);
      m_host->object->Release();
    }
    delete m_host;
    m_host = nullptr;
  }
  if (m_window != nullptr) ::DestroyWindow(m_window);
  m_window = nullptr;
}

void CWebBrowser2::Invoke(long dispatchId, WORD flags, void* arguments, void* result) {
  // Before a successful Create or after Destroy every call is a no-op; the HRESULT of Invoke is
  // not checked.
  if (m_host == nullptr || m_host->dispatch == nullptr) return;
  DISPPARAMS empty = {};
  m_host->dispatch->Invoke(dispatchId, IID_NULL, LOCALE_USER_DEFAULT, flags,
                           arguments != nullptr ? static_cast<DISPPARAMS*>(arguments) : &empty,
                           static_cast<VARIANT*>(result), nullptr, nullptr);
}

void CWebBrowser2::GoBack() {
  Invoke(kDispGoBack, DISPATCH_METHOD, nullptr, nullptr);
}

void CWebBrowser2::GoForward() {
  Invoke(kDispGoForward, DISPATCH_METHOD, nullptr, nullptr);
}

void CWebBrowser2::Refresh() {
  Invoke(kDispRefresh, DISPATCH_METHOD, nullptr, nullptr);
}

void CWebBrowser2::Stop() {
  Invoke(kDispStop, DISPATCH_METHOD, nullptr, nullptr);
}

void CWebBrowser2::Navigate(const std::string& url) {
  const int wide = ::MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, nullptr, 0);
  std::wstring text(static_cast<size_t>(wide > 0 ? wide : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, text.data(), wide);
  // Arguments last to first: headers, post data, target frame, flags, address.
  VARIANT args[5];
  for (VARIANT& v : args) ::VariantInit(&v);
  args[4].vt = VT_BSTR;
  args[4].bstrVal = ::SysAllocString(text.c_str());
  // Five positional arguments and no named ones; the four unset VARIANTs are VT_EMPTY from
  // VariantInit.
  DISPPARAMS params = {args, nullptr, 5, 0};
  Invoke(kDispNavigate, DISPATCH_METHOD, &params, nullptr);
  ::VariantClear(&args[4]);
}

std::string CWebBrowser2::GetLocationUrl() {
  VARIANT value;
  ::VariantInit(&value);
  Invoke(kDispLocationUrl, DISPATCH_PROPERTYGET, nullptr, &value);
  std::string url;
  if (value.vt == VT_BSTR && value.bstrVal != nullptr) {
    const int n = ::WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, nullptr, 0, nullptr, nullptr);
    if (n > 1) {
      url.resize(static_cast<size_t>(n));
      ::WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, url.data(), n, nullptr, nullptr);
      url.resize(static_cast<size_t>(n - 1));
    }
  }
  ::VariantClear(&value);
  return url;
}

void CWebBrowser2::Move(const RECT& rect) {
  if (m_window == nullptr) return;
  ::MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  if (m_host != nullptr && m_host->object != nullptr) {
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(
            m_host->object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
      // The window is placed in its parent's coordinates, but the control's rectangles are
      // relative to the host window, so they start at 0,0.
      RECT client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
      inPlace->SetObjectRects(&client, &client);
      inPlace->Release();
    }
  }
}

void CWebBrowser2::Focus() {
  if (m_window != nullptr) ::SetFocus(m_window);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CWebBrowser2", [](CHookCensus& census) {
  // Lists the factory seam with the census so the test hook is recorded where it is defined.
  TW_HOOK_NAMED(census, "CWebBrowser2", "factory", Factory(), LinkSource::kDefault,
                "a test seam; empty means the system's WebBrowser control");
});
}  // namespace
