/*
 * Hands balloon text from any thread to the window thread. Post allocates a string and posts its
 * pointer to a hidden window, whose handler takes the string and shows it; Close clears the target
 * first, then frees any texts still queued.
 */
#include "core/PostedBalloon.h"

#include <memory>

#include "base/AppEvent.h"
#include "base/UiMessageCodes.h"

namespace {
// lParam: the text, a std::string the handler frees.
constexpr UINT kPostedBalloonText = WM_APP + 0x51;
}  // namespace

CPostedBalloon::~CPostedBalloon() {
  Close();
}

bool CPostedBalloon::Open() {
  if (m_window.m_hWnd != nullptr) return true;
  m_window.SetHandler([](UINT msg, WPARAM, LPARAM lp, bool* handled) -> LRESULT {
    if (msg != kPostedBalloonText) return 0;
    *handled = true;
    // The unique_ptr frees the posted string once the balloon call returns or throws.
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lp));
    NotifyMainWindow(kAppTrayBalloon, 0, 0, "%s", text->c_str());
    return 0;
  });
  if (!m_window.Create("TarnwickPostedBalloons")) return false;
  m_target = m_window.m_hWnd;
  return true;
}

void CPostedBalloon::Close() {
  // Cleared first, so that Post on other threads finds no target before the queue is drained.
  m_target = nullptr;
  HWND window = m_window.m_hWnd;
  if (window == nullptr || !::IsWindow(window)) return;
  // Texts not yet shown are freed with their messages.
  MSG msg;
  while (::PeekMessageA(&msg, window, kPostedBalloonText, kPostedBalloonText, PM_REMOVE))
    delete reinterpret_cast<std::string*>(msg.lParam);
  m_window.DestroyWindow();
}

bool CPostedBalloon::Post(const std::string& text) {
  HWND window = m_target.load();
  if (window == nullptr) return false;
  auto* posted = new std::string(text);
  if (::PostMessageA(window, kPostedBalloonText, 0, reinterpret_cast<LPARAM>(posted))) return true;
  // A failed post never reaches the handler, so the string is freed here.
  delete posted;
  return false;
}
